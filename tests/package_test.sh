#!/bin/sh
# The install rules and the Debian package, checked on a Release build of
# the source tree made in a temporary directory.
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j "$(nproc)" >/dev/null

fail() { echo "FAILED: $*"; exit 1; }

# make install: the two programs and their manual pages under the prefix.
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
for f in bin/sampler bin/grfdump share/man/man1/sampler.1.gz share/man/man1/grfdump.1.gz; do
  [ -f "$work/prefix/$f" ] || fail "install: $f missing"
done
[ -x "$work/prefix/bin/sampler" ] || fail "install: sampler not executable"
gzip -dc "$work/prefix/share/man/man1/sampler.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "man page"

# make package: a Debian package with exactly these files and its fields.
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/sampler_*.deb)
dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort > "$work/contents"
cat > "$work/expected" <<'LIST'
./usr/bin/grfdump
./usr/bin/sampler
./usr/share/man/man1/grfdump.1.gz
./usr/share/man/man1/sampler.1.gz
LIST
diff -u "$work/expected" "$work/contents" || fail "package contents"
[ "$(dpkg-deb -f "$deb" Package)" = sampler ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0 ] || fail "Version field"
dpkg-deb -f "$deb" Maintainer | grep -q . || fail "Maintainer field"
dpkg-deb -f "$deb" Description | grep -q 'sine' || fail "Description field"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends field: $(dpkg-deb -f "$deb" Depends)"
echo "package: $(basename "$deb"), depends on $(dpkg-deb -f "$deb" Depends)"
