#!/bin/sh
# tools/ensure-packages, on the machines it meets: as root or as a user with
# or without sudo, sudo with or without a password, packages installed for
# several architectures. dpkg-query, dpkg, apt-get, sudo and id are
# stand-ins on the PATH, nothing else is there; the tool runs without a
# controlling terminal, as in CI (setsid), unless a case gives it one.
#
#   ensure_packages_test.sh SOURCE_DIR
set -eu
tool=$(cd "$1" && pwd)/tools/ensure-packages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
setsid=$(command -v setsid)
script=$(command -v script)
mkdir "$bin"
for program in grep env; do ln -s "$(command -v "$program")" "$bin/$program"; done
failures=0

# The stand-ins find their tables and notes in $WORK.
export WORK="$work"
# dpkg-query -W -f=FORMAT NAME, from the table in status (a line per
# installed instance: name, architecture, status), as dpkg prints it: the
# format once for each instance, run together; status 1 for a name it lacks.
cat >"$bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
exec /usr/bin/awk -v format="${2#-f=}" -v name="$3" '
  $1 == name {
    s = format
    sub(/\$\{Status\}/, $3 " " $4 " " $5, s)
    sub(/\$\{Architecture\}/, $2, s)
    gsub(/\\n/, "\n", s)
    printf "%s", s
    found = 1
  }
  END { exit !found }' "$WORK/status"
STAND_IN
printf '#!/bin/sh\necho amd64\n' >"$bin/dpkg"
printf '#!/bin/sh\n' >"$bin/true"
# apt-get notes its call, with "sudo" before it when sudo ran it.
cat >"$bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "${SUDO_USER:+sudo }apt-get $*" >>"$WORK/called"
[ ! -e "$WORK/apt-fails" ]
STAND_IN
# sudo without a password: runs the command as root.
cat >"$work/sudo-nopasswd" <<'STAND_IN'
#!/bin/sh
[ "$1" != -n ] || shift
SUDO_USER=user exec "$@"
STAND_IN
# sudo with a password: `sudo -n` refuses; plain sudo would ask on the
# terminal, which is noted.
cat >"$work/sudo-password" <<'STAND_IN'
#!/bin/sh
[ "$1" = -n ] || echo "sudo asks" >>"$WORK/called"
echo "sudo: a password is required" >&2
exit 1
STAND_IN
chmod +x "$bin/dpkg-query" "$bin/dpkg" "$bin/true" "$bin/apt-get" "$work"/sudo-*

# check NAME UID SUDO STATUS_TABLE PACKAGES EXPECTED_STATUS EXPECTED_TEXT EXPECTED_CALLS [fails]
# SUDO: none, nopasswd or password. EXPECTED_TEXT: a fixed string in the
# output ("" for no output at all). EXPECTED_CALLS: the calls of apt-get
# and of sudo asking, one per line, apt-get's options left out. With
# "fails", apt-get fails; with "terminal", the tool runs on a
# pseudo-terminal of its own (script), where sudo could ask.
check() {
  name=$1
  printf '#!/bin/sh\necho %s\n' "$2" >"$bin/id"
  rm -f "$bin/sudo" "$work/called" "$work/apt-fails"
  : >"$work/called"
  chmod +x "$bin/id"
  [ "$3" = none ] || cp "$work/sudo-$3" "$bin/sudo"
  printf '%s\n' "$4" >"$work/status"
  [ "${9:-}" != fails ] || touch "$work/apt-fails"
  status=0
  if [ "${9:-}" = terminal ]; then
    SHELL=/bin/sh "$script" -q -e -c "PATH=$bin /bin/sh $tool $5" /dev/null </dev/null \
      >"$work/out" 2>&1 || status=$?
  else
    # shellcheck disable=SC2086
    PATH=$bin "$setsid" -w /bin/sh "$tool" $5 >"$work/out" 2>&1 || status=$?
  fi
  sed 's/ -o [^ ]*//g; s/ -y//; s/ -qq//; s/ --no-install-recommends//' \
    "$work/called" >"$work/calls"
  if [ "$status" != "$6" ]; then
    echo "$name: status $status, not $6"
  elif [ -z "$7" ] && [ -s "$work/out" ]; then
    echo "$name: said something"
  elif [ -n "$7" ] && ! grep -q -F -- "$7" "$work/out"; then
    echo "$name: did not say: $7"
  elif [ "$(cat "$work/calls")" != "$8" ]; then
    echo "$name: called"
    cat "$work/calls"
    echo "not"
    echo "$8"
  else
    return 0
  fi
  cat "$work/out"
  failures=$((failures + 1))
}

installed_both="libfoo-dev amd64 install ok installed
libfoo-dev i386 install ok installed
locales all install ok installed
libheld-dev amd64 hold ok installed"
other_alone="libfoo-dev i386 install ok installed
libbar-dev amd64 deinstall ok config-files"

check "installed for both architectures, or for all, or held" 1000 none "$installed_both" \
  "libfoo-dev locales libheld-dev" 0 "" ""
check "installed for another architecture alone" 0 none "$other_alone" \
  "libfoo-dev" 0 "Installing missing packages: libfoo-dev" "apt-get update
apt-get install libfoo-dev"
check "sudo asks for a password, no terminal to ask on" 1000 password "$other_alone" \
  "libfoo-dev libbar-dev" 1 \
  "Install them with: sudo apt-get install --no-install-recommends libfoo-dev libbar-dev" ""
check "sudo asks for a password on the terminal, in vain" 1000 password "$other_alone" \
  "libbar-dev" 1 \
  "Could not install: libbar-dev. Install them with: sudo apt-get install --no-install-recommends libbar-dev" \
  "sudo asks" terminal
check "no sudo" 1000 none "$other_alone" "libbar-dev" 1 \
  "install them as root: apt-get install --no-install-recommends libbar-dev" ""
check "sudo without a password" 1000 nopasswd "$other_alone" "locales libbar-dev" 0 \
  "Installing missing packages: locales libbar-dev" "sudo apt-get update
sudo apt-get install locales libbar-dev"
check "apt-get fails" 0 none "$other_alone" "libbar-dev" 1 \
  "Could not install: libbar-dev. Install them with: apt-get install" "apt-get update" fails

[ "$failures" -eq 0 ] || exit 1
echo "ensure-packages: 7 cases"
