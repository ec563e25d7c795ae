#!/bin/sh
# Makes the wine prefixes that the tests of the Windows program run in, once:
# $1 for the user running the tests and, when that is root, $1-nobody for the
# unprivileged runs (wine takes a prefix only from its owner), with
# $1-nobody-home as nobody's HOME and XDG_RUNTIME_DIR ($1-runtime is the
# user's). Where nobody cannot get through the build tree (a clone under
# /root, mode 0700), these two of nobody's are links to a directory in
# TMPDIR (else /tmp) that it can reach, removed when the tests end.
#   windows_prefix.sh PREFIX stop   ends the wine servers of the prefixes, which
#                                   would outlive the tests by a few seconds,
#                                   and removes what they left in /tmp
#   windows_prefix.sh DIR check     makes the prefixes afresh in DIR with HOME
#                                   an empty directory, stops them, and fails if
#                                   HOME is not empty then or /tmp still holds
#                                   their servers' or nobody's directories
# Wine runs without TMPDIR (wine 10 aborts with "free(): invalid pointer"
# whenever it is set, even to /tmp), so Debian's wine makes each prefix's
# server directory in /tmp, under the name the prefix's file `wineserver`
# holds; `stop` removes it. Its menu builder, which would put the prefix's
# menus and file types into HOME, is turned off. The tests' programs run
# under wine with the same settings (tests/support/program.cpp).
set -eu
prefix=$1
if [ "${2:-}" = check ]; then
  command -v wine >/dev/null 2>&1 || { echo "wine is not installed: nothing to check"; exit 0; }
  scratch=$1
  rm -rf "$scratch"
  mkdir -p "$scratch/home"
  # Nobody's prefix as a build tree of an earlier version left it, without
  # its home beside it: made whole.
  [ "$(id -u)" -ne 0 ] || mkdir -p "$scratch/prefix-nobody"
  HOME="$scratch/home" sh "$0" "$scratch/prefix"
  left=""
  for dir in "$scratch/prefix" "$scratch/prefix-nobody"; do
    [ -f "$dir/wineserver" ] && left="$left /tmp/$(cat "$dir/wineserver")"
  done
  [ -L "$scratch/prefix-nobody" ] && left="$left $(dirname "$(readlink "$scratch/prefix-nobody")")"
  HOME="$scratch/home" sh "$0" "$scratch/prefix" stop
  status=0
  if [ -n "$(find "$scratch/home" -mindepth 1)" ]; then
    echo "FAILED: wine wrote into HOME:"
    find "$scratch/home" -mindepth 1
    status=1
  fi
  for dir in $left; do
    [ -e "$dir" ] && { echo "FAILED: left behind: $dir"; status=1; }
  done
  [ "$status" -eq 0 ] && echo "nothing left in HOME or /tmp:$left gone"
  rm -rf "$scratch"
  exit "$status"
fi
given_tmp=${TMPDIR:-/tmp}
unset TMPDIR
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d XDG_RUNTIME_DIR="$prefix-runtime"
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
  nobody_home=$(readlink -f "$prefix-nobody-home")
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$nobody_home" XDG_RUNTIME_DIR="$nobody_home" "$@"
}
nobody_reaches() { setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$1"; }

# Ends the server of prefix $1 and removes its directory from /tmp.
end_server() {  # directory, then the command prefix that runs as its owner
  dir=$1
  shift
  [ -f "$dir/system.reg" ] || return 0
  "$@" env WINEPREFIX="$dir" wineserver -k 2>/dev/null || true
  "$@" env WINEPREFIX="$dir" wineserver -w 2>/dev/null || true
  name=$(cat "$dir/wineserver" 2>/dev/null || true)
  case $name in
  wine-??????) rm -rf "/tmp/$name" ;;
  esac
}

if [ "${2:-}" = stop ]; then
  end_server "$prefix"
  if [ "$(id -u)" -eq 0 ] && [ -d "$prefix-nobody" ]; then
    end_server "$(readlink -f "$prefix-nobody")" as_nobody
  fi
  if [ -L "$prefix-nobody" ]; then
    rm -rf "$(dirname "$(readlink "$prefix-nobody")")"
    rm -f "$prefix-nobody" "$prefix-nobody-home"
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

mkdir -p "$prefix-runtime"
chmod 700 "$prefix-runtime"
make_prefix "$prefix"
serve "$prefix"
if [ "$(id -u)" -eq 0 ]; then
  # Links left by a run that did not end, to a directory gone since: made anew.
  if [ -L "$prefix-nobody" ] && [ ! -d "$prefix-nobody" ]; then
    rm -f "$prefix-nobody" "$prefix-nobody-home"
  fi
  # A build tree of an earlier version has the prefix without its home.
  if [ ! -e "$prefix-nobody" ] || [ ! -e "$prefix-nobody-home" ]; then
    if nobody_reaches "$(dirname "$prefix")"; then
      mkdir -p "$prefix-nobody" "$prefix-nobody-home"
    else
      rm -rf "$prefix-nobody" "$prefix-nobody-home"  # out of nobody's reach: of no use
      { [ -d "$given_tmp" ] && nobody_reaches "$given_tmp"; } || given_tmp=/tmp
      place=$(mktemp -d "$given_tmp/sampler-wine-nobody-XXXXXX")
      chmod 755 "$place"
      mkdir "$place/prefix" "$place/home"
      ln -s "$place/prefix" "$prefix-nobody"
      ln -s "$place/home" "$prefix-nobody-home"
    fi
  fi
  chown 65534:65534 "$prefix-nobody/" "$prefix-nobody-home/"
  chmod 700 "$prefix-nobody-home/"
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
