#!/bin/sh
# The two commands of the README on a bare Debian as a container starts it,
# without a container engine: a minimal root file system made by mmdebstrap,
# entered with chroot as root, HOME=/root (mode 0700), no locale, no TERM, no
# sudo, the project cloned into /root. Run by hand, as root (it is not part
# of `make test`):
#   tests/container_trial.sh RELEASE ROOT [JOBS]
# RELEASE is a Debian release (bookworm, trixie); ROOT the directory of its
# root file system, made on the first trial and kept for the next ones (the
# packages `make test` installs stay there). The commit cloned is HEAD of the
# repository this script is in. It runs `make run </dev/null && make test`,
# prints their wall time, and fails when they fail or when they left anything
# in /root (but the clone) or in /tmp. Remove ROOT afterwards with
#   umount -R -l ROOT/dev ROOT/proc ROOT/sys ROOT/tmp; rm -rf --one-file-system ROOT
# (this script unmounts them itself when it ends).
set -eu
release=$1
root=$2
jobs=${3:-4}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "FAILED: the trial needs root (mmdebstrap, mount, chroot)"; exit 1; }

if [ ! -x "$root/usr/bin/make" ]; then
  command -v mmdebstrap >/dev/null 2>&1 ||
    { echo "FAILED: no mmdebstrap (Debian: mmdebstrap)"; exit 1; }
  mmdebstrap --variant=minbase --include=git,make,ca-certificates "$release" "$root"
fi

unmount() {
  for m in dev proc sys tmp; do
    mountpoint -q "$root/$m" && umount -R -l "$root/$m"
  done
  return 0
}
trap unmount EXIT
trap 'exit 1' INT TERM HUP
unmount
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount -t tmpfs tmpfs "$root/tmp"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"

rm -rf "$root/root/sampler"
git clone -q "$source_dir" "$root/root/sampler"
chmod 0700 "$root/root"
# What /root and /tmp hold before: whatever the suite adds is a fault.
listing() { chroot "$root" find /root /tmp -path /root/sampler -prune -o -print | sort; }
lists=$(mktemp -d)
listing > "$lists/before"

start=$(date +%s)
status=0
chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin CI=true \
  bash -c "cd /root/sampler && make run </dev/null && make test JOBS=$jobs" || status=$?
end=$(date +%s)
echo "container trial ($release): status $status, $((end - start)) s (make run and make test, JOBS=$jobs)"

listing > "$lists/after"
left=$(comm -13 "$lists/before" "$lists/after")
rm -rf "$lists"
if [ -n "$left" ]; then
  echo "FAILED: left behind in HOME or /tmp:"
  echo "$left"
  status=1
fi
exit "$status"
