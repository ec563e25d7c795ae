# How every target of the project is compiled and linked, in one place: the
# language standard, the warnings, the hardening, the sanitizers, the debug
# information and the file names recorded in objects. Each target calls
#   sampler_target_options(target [NO_SANITIZE])
# on itself; NO_SANITIZE leaves the sanitizers out of a target that must run
# without their run-time (a library loaded before them).

# Warnings are errors while developing and in CI (the test preset turns this
# on); a user building a release with a newer compiler gets them as warnings.
option(SAMPLER_WERROR "Treat compiler warnings as errors" OFF)
option(SAMPLER_HARDENING "Build with Debian's hardening flags" ON)

# The flags below that not every compiler or target takes (a cross compiler,
# an older or another compiler) go in only where the compiler takes them;
# a build without one says so. sampler_supported_flags(var [LINK] flag...)
# sets var to those of the flags that the compiler (with LINK, its link)
# takes; flags alike up to an "=" are checked once.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
function(sampler_supported_flags out)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "LINK" "" "")
  set(taken "")
  foreach(flag IN LISTS ARG_UNPARSED_ARGUMENTS)
    string(REGEX REPLACE "=.*" "" name "${flag}")
    string(MAKE_C_IDENTIFIER "SAMPLER_TAKES${name}" supported)
    if(ARG_LINK)
      check_linker_flag(CXX ${flag} ${supported})
    else()
      check_cxx_compiler_flag(${flag} ${supported})
    endif()
    if(${supported})
      list(APPEND taken ${flag})
    else()
      message(STATUS "The compiler does not take ${name}: built without it")
    endif()
  endforeach()
  set(${out} ${taken} PARENT_SCOPE)
endfunction()

# The flags the caller gave (CXXFLAGS and LDFLAGS, which CMake took at the
# first configure, or CMAKE_CXX_FLAGS and the linker flags): a distribution
# passes its own hardening and prefix maps there, and they win. The project
# adds a flag of its own only where the caller's say nothing of that kind,
# so none is passed twice and none undoes the caller's (a -D_FORTIFY_SOURCE=3
# stays 3). sampler_caller_sets(var regex) sets var to whether a word of the
# caller's compile (or, with LINK, link) flags matches regex.
function(sampler_caller_sets out regex)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "LINK" "" "")
  if(ARG_LINK)
    set(flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
  else()
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(found FALSE)
  foreach(flag IN LISTS flags)
    if(flag MATCHES "${regex}")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Hardening, as Debian builds its packages: fortified libc calls, stack
# protector and stack clash protection, a position-independent executable and
# a read-only relocation table bound at start; each only where the caller's
# flags leave it out. The sanitized build goes without: the sanitizers
# replace the fortified calls with their own checks. These are flags of the
# ELF linker and the GNU C library: not for Windows.
set(sampler_hardening OFF)
set(sampler_fortify OFF)
if(SAMPLER_HARDENING AND NOT SAMPLER_SANITIZE AND NOT WIN32)
  set(sampler_hardening ON)
  include(CheckPIESupported)
  check_pie_supported()
  sampler_caller_sets(caller_fortify "^-[DU]_FORTIFY_SOURCE")
  # A compiler that fortifies of itself when it optimizes (Ubuntu's, at
  # level 3) is left to it: the project's level 2 would lower it. (Asked
  # only without the caller's word on it, so that the answer kept in the
  # cache is the compiler's own.)
  if(NOT caller_fortify)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -O2)
    check_cxx_source_compiles([[
#ifndef _FORTIFY_SOURCE
#error the compiler does not fortify of itself
#endif
int main() { return 0; }]] SAMPLER_COMPILER_FORTIFIES)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT SAMPLER_COMPILER_FORTIFIES)
      set(sampler_fortify ON)
    endif()
  endif()
  # Each flag, and the words of the caller's that say the same or otherwise.
  set(wanted)
  set(flags -fstack-protector-strong -fstack-clash-protection)
  set(kinds "^-f(no-)?stack-protector" "^-f(no-)?stack-clash-protection")
  foreach(flag kind IN ZIP_LISTS flags kinds)
    sampler_caller_sets(caller "${kind}")
    if(NOT caller)
      list(APPEND wanted ${flag})
    endif()
  endforeach()
  sampler_supported_flags(sampler_hardening_compile ${wanted})
  set(wanted)
  set(flags -Wl,-z,relro -Wl,-z,now)
  set(kinds "-z,?relro(,|$)" "-z,?now(,|$)")
  foreach(flag kind IN ZIP_LISTS flags kinds)
    sampler_caller_sets(caller "${kind}" LINK)
    if(NOT caller)
      list(APPEND wanted ${flag})
    endif()
  endforeach()
  sampler_supported_flags(sampler_hardening_link LINK ${wanted})
endif()
# Debug information (below), unless the caller asks for some of its own.
sampler_caller_sets(sampler_caller_debug "^-g")
# The file names recorded in objects (below), unless the caller maps them.
set(sampler_prefix_maps)
sampler_caller_sets(caller_maps "^-f(file|debug|macro)-prefix-map=")
if(NOT caller_maps)
  sampler_supported_flags(sampler_prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                          -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
unset(flags)
unset(kinds)
unset(wanted)
unset(caller)
unset(caller_fortify)
unset(caller_maps)

function(sampler_target_options target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_SANITIZE" "" "")
  get_target_property(type ${target} TYPE)

  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    $<$<BOOL:${SAMPLER_WERROR}>:-Werror>)

  if(sampler_hardening)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # Fortification needs the optimizer; a Debug build goes without it.
    if(sampler_fortify)
      target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
    endif()
    target_compile_options(${target} PRIVATE ${sampler_hardening_compile})
    if(NOT type STREQUAL "STATIC_LIBRARY" AND sampler_hardening_link)
      target_link_options(${target} PRIVATE ${sampler_hardening_link})
    endif()
  endif()

  # A release carries debug information, as Debian builds it: the package
  # strips it, and the hardening test reads the flags each file was compiled
  # with from it. The Windows programs are shipped as built: without.
  if(NOT WIN32 AND NOT sampler_caller_debug)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-g>)
  endif()

  # Reproducible builds: the same source gives the same bytes wherever it is
  # built. No build path goes into an object file (file names in debug
  # information and __FILE__). The build tree's map comes after the source
  # tree's: the build tree may lie inside the source tree, and the last
  # matching map wins.
  target_compile_options(${target} PRIVATE ${sampler_prefix_maps})

  # A sanitized library needs the sanitizers' run-time wherever it is linked.
  if(SAMPLER_SANITIZE AND NOT ARG_NO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
