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
endif()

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
      -fstack-protector-strong -fstack-clash-protection)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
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
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                                           -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

  # A sanitized library needs the sanitizers' run-time wherever it is linked.
  if(SAMPLER_SANITIZE AND NOT ARG_NO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
