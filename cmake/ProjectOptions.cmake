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
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong -fstack-clash-protection)
  add_link_options(-Wl,-z,relro,-z,now)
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

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

if(SAMPLER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
