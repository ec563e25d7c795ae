#!/bin/sh
# The builds for other machines with the build machine's flags in the
# environment, as `eval "$(dpkg-buildflags --export=sh)"` leaves them (and
# -fcf-protection, which Debian 13 adds on x86 and an ARM compiler refuses):
# the Windows build of `make windows` (its preset, under mingw's linker,
# which knows no -z relro) and the cross build for armhf configure and link
# the program, taking none of those flags.
#
#   host_flags_test.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

eval "$(dpkg-buildflags --export=sh)"
if echo 'int main(void) { return 0; }' | cc -fcf-protection -x c -o "$work/cf" - 2>/dev/null; then
  CFLAGS="$CFLAGS -fcf-protection"
  CXXFLAGS="$CXXFLAGS -fcf-protection"
fi
export CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

# Configures and builds the program in $work/$1 (cmake's arguments follow);
# a failure shows its log and fails the test.
build() {
  name=$1
  shift
  if ! cmake "$@" -B "$work/$name" >"$work/$name.log" 2>&1 ||
    ! cmake --build "$work/$name" --target sampler >>"$work/$name.log" 2>&1; then
    cat "$work/$name.log"
    echo "the $name build failed with the host's flags in the environment" >&2
    exit 1
  fi
  if grep -E '^CMAKE_(C|CXX|EXE_LINKER)_FLAGS:.*(-z,relro|-fstack-protector-strong)' \
    "$work/$name/CMakeCache.txt"; then
    echo "the $name build took the host's flags" >&2
    exit 1
  fi
}

build windows -S "$source_dir" --preset windows
build armhf -S "$source_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS=-static \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/cross-toolchain.cmake" \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=arm \
  -DCMAKE_C_COMPILER=arm-linux-gnueabihf-gcc -DCMAKE_CXX_COMPILER=arm-linux-gnueabihf-g++
rm -rf "$work"
