#!/bin/sh
# Runs tests with every terminal slow to answer: each terminal call and each
# screen clear of every process (the tests, the harness, the programs, wine)
# waits 100 ms first (tests/support/slow_terminal.c). Nothing may fail.
#   tests/slow_terminal.sh [BUILD] [CTEST-ARGUMENTS...]
# BUILD is the test preset's tree (build/test); the arguments default to the
# labels that use a terminal: -L "terminal|windows".
set -eu
build=${1:-build/test}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- -L "terminal|windows"
library=$(cd "$build" && pwd)/tests/libslow_terminal.so
[ -f "$library" ] || { echo "no $library: build the test preset first" >&2; exit 1; }
cd "$build"
LD_PRELOAD="$library${LD_PRELOAD:+ $LD_PRELOAD}" \
  ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  ctest --output-on-failure "$@"
