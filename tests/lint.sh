#!/bin/sh
# Format and static checks of the source, run by `make test` (label lint).
#   lint.sh format SOURCE       every C and C++ file is as clang-format (.clang-format) lays it out
#   lint.sh tidy SOURCE BUILD   clang-tidy's checks (.clang-tidy) find nothing in the program's
#                               code and the test support, compiled as BUILD compiles it
# Both are checked with the version the configuration is written for, 19
# (Debian 12 and 13 both have clang-format-19 and clang-tidy-19, which the
# Makefile installs): another version lays out and flags code otherwise, and
# the verdict would follow the machine. The tool is the versioned one, or the
# one on the PATH by its plain name if that is version 19.
set -eu
what=$1
source_dir=$(cd "$2" && pwd)
version=19

tool() {
  for name in "$1-$version" "$1"; do
    if command -v "$name" >/dev/null 2>&1 &&
       "$name" --version | grep -q "version $version\."; then
      echo "$name"
      return
    fi
  done
  echo "FAILED: no $1 $version on PATH (Debian: $1-$version)" >&2
  exit 1
}

case $what in
format)
  clang_format=$(tool clang-format)
  cd "$source_dir"
  find . \( -path ./build -o -path ./.git \) -prune -o \
       \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print |
    sort | xargs "$clang_format" --dry-run --Werror ||
    { echo "FAILED: not formatted; $clang_format -i FILE lays it out"; exit 1; }
  echo "$("$clang_format" --version): every file formatted"
  ;;
tidy)
  clang_tidy=$(tool clang-tidy)
  build_dir=$3
  commands=$build_dir/compile_commands.json
  [ -f "$commands" ] ||
    { echo "FAILED: no $commands: configure with the test preset"; exit 1; }
  # The test programs are left out: mostly GoogleTest's macros, they take
  # five seconds or more each and have little of their own to check.
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$commands" | sort -u |
    grep -v -e '_test\.cpp$' -e '/bench/' > "$build_dir/tidy-files"
  # The checks run are those .clang-tidy names, one by one, and no others.
  sed -n '/^Checks:/,/^[^ ]/s/^  \([a-z][a-z0-9.-]*\),\{0,1\}$/\1/p' "$source_dir/.clang-tidy" |
    sort > "$build_dir/tidy-checks-named"
  "$clang_tidy" -p "$build_dir" --list-checks "$(head -n 1 "$build_dir/tidy-files")" |
    sed -n 's/^ \{4\}\([a-z].*\)$/\1/p' | sort > "$build_dir/tidy-checks-run"
  if ! cmp -s "$build_dir/tidy-checks-named" "$build_dir/tidy-checks-run"; then
    diff "$build_dir/tidy-checks-named" "$build_dir/tidy-checks-run" || true
    echo "FAILED: $clang_tidy runs other checks than .clang-tidy names (<: named, >: run)"
    exit 1
  fi
  xargs -P "${JOBS:-4}" -n 1 "$clang_tidy" -p "$build_dir" --quiet < "$build_dir/tidy-files" \
    2> "$build_dir/tidy-log" ||
    { grep -v -e 'warnings generated' -e '^Suppressed' -e 'header-filter' "$build_dir/tidy-log" || true
      echo "FAILED: clang-tidy"; exit 1; }
  echo "$("$clang_tidy" --version | grep version): $(wc -l < "$build_dir/tidy-checks-run") checks," \
    "$(wc -l < "$build_dir/tidy-files") files clean"
  ;;
*) echo "FAILED: no such check: $what"; exit 1 ;;
esac
