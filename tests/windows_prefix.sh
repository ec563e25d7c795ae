#!/bin/sh
# Makes the wine prefixes that the tests of the Windows program run in, once:
# $1 for the user running the tests and, when that is root, $1-nobody for the
# unprivileged runs (wine takes a prefix only from its owner), with
# $1-nobody-tmp as nobody's TMPDIR and HOME, where wine makes its server's
# directory. Where nobody cannot get through the build tree (a clone under
# /root, mode 0700) these two are links to a directory in TMPDIR (else /tmp)
# that it can reach, removed again when the tests end.
#   windows_prefix.sh PREFIX stop   ends the wine servers of the prefixes, which
#                                   would outlive the tests by a few seconds,
#                                   and removes nobody's directory from TMPDIR
# Wine writes nothing outside the build tree: its server's directory goes in
# $1-tmp (TMPDIR), and its menu builder, which would put the prefix's menus
# and file types into HOME, is turned off. The tests' programs run under wine
# with the same settings (tests/support/program.cpp).
set -eu
prefix=$1
given_tmp=${TMPDIR:-/tmp}
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
export TMPDIR="$prefix-tmp" XDG_RUNTIME_DIR="$prefix-tmp"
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

as_nobody() {
  nobody_tmp=$(readlink -f "$prefix-nobody-tmp")
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$nobody_tmp" TMPDIR="$nobody_tmp" XDG_RUNTIME_DIR="$nobody_tmp" "$@"
}
nobody_reaches() { setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$1"; }

if [ "${2:-}" = stop ]; then
  [ -f "$prefix/system.reg" ] && WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  if [ "$(id -u)" -eq 0 ] && [ -f "$prefix-nobody/system.reg" ]; then
    as_nobody env WINEPREFIX="$(readlink -f "$prefix-nobody")" wineserver -k 2>/dev/null || true
  fi
  if [ -L "$prefix-nobody" ]; then
    place=$(dirname "$(readlink "$prefix-nobody")")
    if [ -f "$prefix-nobody/system.reg" ]; then
      as_nobody env WINEPREFIX="$place/prefix" wineserver -w 2>/dev/null || true
    fi
    rm -rf "$place"
    rm -f "$prefix-nobody" "$prefix-nobody-tmp"
  fi
  exit 0
fi

# Each prefix's wine server runs from here to the end of the Windows tests
# (or five minutes after its last program), in a session of its own: started
# by a test's program instead, it would be ended with that test's process
# group, under the feet of the other tests' programs.
serve() {  # directory, then the command prefix that runs as its owner
  dir=$1
  shift
  "$@" env WINEPREFIX="$dir" wineserver -k 2>/dev/null || true
  "$@" env WINEPREFIX="$dir" wineserver -w  # the one killed gone, not still ending
  "$@" env WINEPREFIX="$dir" setsid wineserver -p300 </dev/null >/dev/null 2>&1
}

mkdir -p "$prefix-tmp"
chmod 700 "$prefix-tmp"
make_prefix "$prefix"
serve "$prefix"
if [ "$(id -u)" -eq 0 ]; then
  # Links left by a run that did not end, to a directory gone since: made anew.
  if [ -L "$prefix-nobody" ] && [ ! -d "$prefix-nobody" ]; then
    rm -f "$prefix-nobody" "$prefix-nobody-tmp"
  fi
  if [ ! -e "$prefix-nobody" ]; then
    if nobody_reaches "$(dirname "$prefix")"; then
      mkdir -p "$prefix-nobody" "$prefix-nobody-tmp"
    else
      [ -d "$given_tmp" ] && nobody_reaches "$given_tmp" || given_tmp=/tmp
      place=$(mktemp -d "$given_tmp/sampler-wine-nobody-XXXXXX")
      chmod 755 "$place"
      mkdir "$place/prefix" "$place/tmp"
      ln -s "$place/prefix" "$prefix-nobody"
      ln -s "$place/tmp" "$prefix-nobody-tmp"
    fi
  fi
  chown 65534:65534 "$prefix-nobody/" "$prefix-nobody-tmp/"
  chmod 700 "$prefix-nobody-tmp/"
  make_prefix "$(readlink -f "$prefix-nobody")" as_nobody
  serve "$(readlink -f "$prefix-nobody")" as_nobody
fi
# A Russian locale beside them (for LOCPATH), where wine takes code pages
# 1251 and 866 and its Russian messages from: the machine may have none.
if [ ! -f "$prefix-locale/ru_RU.UTF-8/LC_CTYPE" ] && command -v localedef >/dev/null 2>&1; then
  mkdir -p "$prefix-locale"
  localedef -i ru_RU -f UTF-8 "$prefix-locale/ru_RU.UTF-8" ||
    echo "no Russian locale in $prefix-locale: the tests that need it are skipped"
fi
echo "wine prefixes ready in $prefix, their servers running"
