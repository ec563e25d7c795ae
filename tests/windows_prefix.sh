#!/bin/sh
# Makes the wine prefixes that the tests of the Windows program run in, once:
# $1 for the user running the tests and, when that is root, $1-nobody for the
# unprivileged runs (wine takes a prefix only from its owner).
set -eu
prefix=$1
export WINEDEBUG=-all
if ! command -v wine >/dev/null 2>&1; then
  echo "wine is not installed (Debian: wine, wine64): the Windows tests are skipped"
  exit 0
fi

make_prefix() {  # directory, then the command prefix that runs as its owner
  dir=$1
  shift
  [ -f "$dir/system.reg" ] && return 0
  "$@" env WINEPREFIX="$dir" wine wineboot.exe --init </dev/null
  "$@" env WINEPREFIX="$dir" wineserver --wait
  [ -f "$dir/system.reg" ] || { echo "wine made no prefix in $dir"; exit 1; }
}

make_prefix "$prefix"
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$prefix-nobody"
  chown 65534:65534 "$prefix-nobody"
  make_prefix "$prefix-nobody" setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp
fi
# A Russian locale beside them (for LOCPATH), where wine takes code pages
# 1251 and 866 and its Russian messages from: the machine may have none.
if [ ! -f "$prefix-locale/ru_RU.UTF-8/LC_CTYPE" ] && command -v localedef >/dev/null 2>&1; then
  mkdir -p "$prefix-locale"
  localedef -i ru_RU -f UTF-8 "$prefix-locale/ru_RU.UTF-8" ||
    echo "no Russian locale in $prefix-locale: the tests that need it are skipped"
fi
echo "wine prefixes ready in $prefix"
