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

# Hardening, as Debian builds its packages: fortified libc calls, stack
# protector and stack clash protection, a position-independent executable and
# a read-only relocation table bound at start. The sanitized build goes
# without: the sanitizers replace the fortified calls with their own checks.
# These are flags of the ELF linker and the GNU C library: not for Windows.
set(sampler_hardening OFF)
if(SAMPLER_HARDENING AND NOT SAMPLER_SANITIZE AND NOT WIN32)
  set(sampler_hardening ON)
  include(CheckPIESupported)
  check_pie_supported()
  sampler_supported_flags(sampler_hardening_compile -fstack-protector-strong
                          -fstack-clash-protection)
  sampler_supported_flags(sampler_hardening_link LINK -Wl,-z,relro,-z,now)
endif()
# The file names recorded in objects (below).
sampler_supported_flags(sampler_prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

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
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
      ${sampler_hardening_compile})
    if(NOT type STREQUAL "STATIC_LIBRARY" AND sampler_hardening_link)
      target_link_options(${target} PRIVATE ${sampler_hardening_link})
    endif()
  endif()

  # A release carries debug information, as Debian builds it: the package
  # strips it, and the hardening test reads the flags each file was compiled
  # with from it. The Windows programs are shipped as built: without.
  if(NOT WIN32)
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
