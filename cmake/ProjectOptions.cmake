# Warnings, hardening and sanitizers for every target of the project, set in
# one place. Each library calls sampler_target_options() on itself.

# Warnings are errors while developing and in CI (the test preset turns this
# on); a user building a release with a newer compiler gets them as warnings.
option(SAMPLER_WERROR "Treat compiler warnings as errors" OFF)

function(sampler_target_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    $<$<BOOL:${SAMPLER_WERROR}>:-Werror>)
endfunction()

# ----------------------------------------------------------------------------
# The flags below that not every compiler or target takes (a cross compiler,
# an older or another compiler): each is used where the compiler takes it,
# and a build without it says so.
# ----------------------------------------------------------------------------

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# add_compile_options(flag) for each flag the compiler takes; with LINK,
# add_link_options(flag) for each its link takes. Flags alike up to an "="
# are checked once.
function(sampler_supported_options)
  cmake_parse_arguments(ARG "LINK" "" "" ${ARGN})
  foreach(flag IN LISTS ARG_UNPARSED_ARGUMENTS)
    string(REGEX REPLACE "=.*" "" name "${flag}")
    string(MAKE_C_IDENTIFIER "SAMPLER_TAKES${name}" supported)
    if(ARG_LINK)
      check_linker_flag(CXX ${flag} ${supported})
    else()
      check_cxx_compiler_flag(${flag} ${supported})
    endif()
    if(NOT ${supported})
      message(STATUS "The compiler does not take ${name}: built without it")
    elseif(ARG_LINK)
      add_link_options(${flag})
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
endfunction()

# ----------------------------------------------------------------------------
# Hardening, as Debian builds its packages: fortified libc calls, stack
# protector and stack clash protection, a position-independent executable and
# a read-only relocation table bound at start. The sanitized build goes
# without: the sanitizers replace the fortified calls with their own checks.
# These are flags of the ELF linker and the GNU C library: not for Windows.
# ----------------------------------------------------------------------------

option(SAMPLER_HARDENING "Build with Debian's hardening flags" ON)
if(SAMPLER_HARDENING AND NOT SAMPLER_SANITIZE AND NOT WIN32)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  # Fortification needs the optimizer; a Debug build goes without it.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  sampler_supported_options(-fstack-protector-strong -fstack-clash-protection)
  sampler_supported_options(LINK -Wl,-z,relro,-z,now)
endif()

# A release carries debug information, as Debian builds it: the package
# strips it, and the hardening test reads the flags each file was compiled
# with from it. The Windows programs are shipped as built: without.
if(NOT WIN32)
  add_compile_options($<$<CONFIG:Release>:-g>)
endif()

# ----------------------------------------------------------------------------
# Reproducible builds: the same source gives the same bytes wherever it is
# built. No build path goes into an object file (file names in debug
# information and __FILE__). The build tree's map comes after the source
# tree's: the build tree may lie inside the source tree, and the last
# matching map wins.
# ----------------------------------------------------------------------------

sampler_supported_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                          -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

if(SAMPLER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
