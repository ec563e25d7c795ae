#!/bin/sh
# The install rules and the Debian package, checked on the Release tree that
# `make package` uses (build/, the release preset of the source tree).
#   package_test.sh build SOURCE         bring the Release tree up to date, pack it
#   package_test.sh contents SOURCE      install rules, the package's files and fields
#   package_test.sh lintian SOURCE       Debian's package checker has nothing to say
#   package_test.sh hardening SOURCE     the programs are built as Debian hardens them
#   package_test.sh reproducible SOURCE  a second build elsewhere gives the same bytes
#   package_test.sh manual SOURCE        the manual pages are lint-clean
set -eu
what=$1
source_dir=$(cd "$2" && pwd)
release=$source_dir/build
jobs=${JOBS:-4}
# The package's time stamps, as `make package` takes them.
SOURCE_DATE_EPOCH=$("$source_dir/tools/source-date-epoch" "$source_dir")
export SOURCE_DATE_EPOCH

fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds the release preset of the source tree $1 in the directory $2 (the
# preset's own, build/ inside it, when not given) and packs it, under the
# umask that `make package` packs with.
build_package() {
  build=${2:-$1/build}
  (cd "$1" && cmake --preset release -B "$build" >/dev/null &&
    cmake --build "$build" -j "$jobs" >/dev/null)
  rm -f "$build"/sampler_*.deb
  (cd "$build" && umask 0022 && cpack -G DEB >/dev/null)
}

package() {
  set -- "$release"/sampler_*.deb
  [ -f "$1" ] || fail "no package in $release: the Package.Build test makes it"
  echo "$1"
}

case $what in
build)
  build_package "$source_dir"
  echo "package: $(package)"
  ;;

contents)
  # make install: the two programs, their manual pages and documents under the prefix.
  cmake --install "$release" --prefix "$work/prefix" >/dev/null
  for f in bin/sampler bin/grfdump share/man/man1/sampler.1.gz share/man/man1/grfdump.1.gz \
           share/doc/sampler/copyright share/doc/sampler/changelog.gz; do
    [ -f "$work/prefix/$f" ] || fail "install: $f missing"
  done
  [ -x "$work/prefix/bin/sampler" ] || fail "install: sampler not executable"
  gzip -dc "$work/prefix/share/man/man1/sampler.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "man page"

  # make package: exactly these files, the programs stripped, and its fields.
  deb=$(package)
  dpkg-deb -c "$deb" | awk '{print $NF}' | grep -v '/$' | sort > "$work/contents"
  cat > "$work/expected" <<'LIST'
./usr/bin/grfdump
./usr/bin/sampler
./usr/share/doc/sampler/changelog.gz
./usr/share/doc/sampler/copyright
./usr/share/lintian/overrides/sampler
./usr/share/man/man1/grfdump.1.gz
./usr/share/man/man1/sampler.1.gz
LIST
  diff -u "$work/expected" "$work/contents" || fail "package contents"
  dpkg-deb -x "$deb" "$work/root"
  for program in sampler grfdump; do
    readelf -S -W "$work/root/usr/bin/$program" | grep -qE '\.symtab|\.debug_|\.comment' &&
      fail "$program is not stripped"
  done
  # No file of the package, nor the programs with their debug information,
  # names the directory they were built in.
  if grep -rlF "$source_dir" "$work/root" "$release/bin/sampler" "$release/bin/grfdump"; then
    fail "build path $source_dir in the files above"
  fi
  version=$(dpkg-deb -f "$deb" Version)
  [ "$(dpkg-deb -f "$deb" Package)" = sampler ] || fail "Package field"
  [ "$version" = "$(dpkg-parsechangelog -l "$source_dir/CHANGELOG" -S Version)" ] ||
    fail "Version field $version is not the latest in CHANGELOG"
  dpkg-deb -f "$deb" Maintainer | grep -q . || fail "Maintainer field"
  dpkg-deb -f "$deb" Description | grep -q 'sine' || fail "Description field"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends field: $(dpkg-deb -f "$deb" Depends)"
  # The copyright file carries the licence of LICENSE, word for word.
  copyright=$work/root/usr/share/doc/sampler/copyright
  head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright file not machine-readable"
  awk '/^License:/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" |
    sed 's/^ //; s/^\.$//' > "$work/licence"
  sed -n '/^Permission/,$p' "$source_dir/LICENSE" | diff -u - "$work/licence" || fail "licence text"
  echo "package: $(basename "$deb"), version $version, depends on $(dpkg-deb -f "$deb" Depends)"
  ;;

lintian)
  deb=$(package)
  lintian --pedantic -I "$deb" > "$work/lintian" 2>/dev/null || true
  [ ! -s "$work/lintian" ] || { cat "$work/lintian"; fail "lintian has something to say"; }
  echo "lintian --pedantic -I: nothing"
  ;;

hardening)
  # Each of the programs, as built in the Release tree (with its debug
  # information, where the compiler records the flags of every file) and as
  # the package holds it.
  dpkg-deb -x "$(package)" "$work/root"
  for program in sampler grfdump; do
    for elf in "$release/bin/$program" "$work/root/usr/bin/$program"; do
      readelf -h -W "$elf" | grep -q 'Type:.*DYN' || fail "$elf: not position-independent"
      readelf -d -W "$elf" | grep -q 'FLAGS_1.*PIE' || fail "$elf: not a PIE"
      readelf -d -W "$elf" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$elf: not bound now"
      readelf -l -W "$elf" | grep -q GNU_RELRO || fail "$elf: no read-only relocations"
      readelf --dyn-syms -W "$elf" | grep -q '__stack_chk_fail' || fail "$elf: no stack protector"
    done
    # Every C++ file the program is built from, as its compiler recorded the
    # flags (the C start-up files belong to the C library).
    readelf --debug-dump=info "$release/bin/$program" 2>/dev/null |
      grep 'DW_AT_producer' | grep 'GNU C++' > "$work/producers" || fail "$program: no debug information"
    for flag in ' -fstack-protector-strong' ' -fstack-clash-protection' ' -fPI[CE]' ' -O[1-3s]'; do
      if grep -vE -- "$flag( |$)" "$work/producers" | grep -q .; then
        fail "$program: a file compiled without$flag"
      fi
    done
  done
  # Fortified calls appear where a size is not known when compiled; the
  # reader has some (the sampler's calls all have sizes the compiler checks).
  readelf --dyn-syms -W "$release/bin/grfdump" | grep -qE '__[a-z]+_chk@' ||
    fail "grfdump: no fortified calls"
  echo "PIE, BIND_NOW, RELRO, stack protector, stack clash protection, fortify: present"
  ;;

reproducible)
  # The same source copied elsewhere, with fresh file times, built later
  # under another umask, and outside its source tree.
  first=$(package)
  mkdir "$work/source"
  (cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$work/source" -xmf -
  sleep 1
  (umask 0002 && build_package "$work/source" "$work/build")
  second=$(echo "$work"/build/sampler_*.deb)
  if ! cmp "$first" "$second"; then
    dpkg-deb -c "$first" > "$work/first.list"
    dpkg-deb -c "$second" > "$work/second.list"
    diff -u "$work/first.list" "$work/second.list" || true
    fail "two builds of the same source differ"
  fi
  echo "built in $release and $work/build: the same $(wc -c < "$first") bytes"
  ;;

manual)
  for page in "$source_dir"/man/*.1; do
    mandoc -Tlint -Wall "$page" || fail "mandoc -Tlint $page"
  done
  echo "mandoc -Tlint: clean"
  ;;

*) fail "no such check: $what" ;;
esac
