#!/bin/sh
# The install rules, the Makefile's recipes and the Debian package, checked on
# the Release tree that `make package` uses (build/, the release preset of the
# source tree) or, where a check installs, on a copy of the source of its own.
#   package_test.sh build SOURCE         `make package`: the Release tree packed, its time stamps
#   package_test.sh makefile SOURCE      what the Makefile computes when, and the jobs it asks for
#   package_test.sh install SOURCE       `make install` and `make uninstall` of a copy, into DESTDIR
#   package_test.sh uninstall SOURCE     `make uninstall` by a user who cannot remove every file
#   package_test.sh contents SOURCE      the package's files and fields
#   package_test.sh lintian SOURCE       Debian's package checker has nothing to say
#   package_test.sh hardening SOURCE     the programs are built as Debian hardens them
#   package_test.sh reproducible SOURCE  a second build elsewhere gives the same bytes
#   package_test.sh manualpages SOURCE   the manual pages are lint-clean, and man reads them quietly
set -eu
what=$1
source_dir=$(cd "$2" && pwd)
release=$source_dir/build
jobs=${JOBS:-4}
# The makes run here are a user's own, not sub-makes of one that ran the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
# The package's time stamps, as `make package` takes them.
epoch=$("$source_dir/tools/source-date-epoch" "$source_dir")

fail() { echo "FAILED: $*" >&2; exit 1; }

# Each check runs with a temporary directory of its own, which it must leave
# as empty as it found it.
if [ -z "${PACKAGE_TEST_TMPDIR:-}" ]; then
  PACKAGE_TEST_TMPDIR=$(mktemp -d)
  export PACKAGE_TEST_TMPDIR
  status=0
  TMPDIR=$PACKAGE_TEST_TMPDIR sh "$0" "$@" || status=$?
  left=$(ls -A "$PACKAGE_TEST_TMPDIR")
  rm -rf "$PACKAGE_TEST_TMPDIR"
  [ -z "$left" ] || fail "left in TMPDIR: $(echo "$left" | tr '\n' ' ')"
  exit "$status"
fi
# What the tools leave in TMPDIR goes with the work directory: lintian's
# caches, and the directory of a dpkg-deb that a closed pipe ended.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
TMPDIR=$work/tmp
export TMPDIR

# Builds the release preset of the source tree $1 in the directory $2 (the
# preset's own, build/ inside it, when not given) and packs it, as `make
# package` does: under its umask, with its time stamps.
build_package() {
  build=${2:-$1/build}
  (cd "$1" && cmake --preset release -B "$build" >/dev/null &&
    cmake --build "$build" -j "$jobs" >/dev/null)
  rm -f "$build"/sampler_*.deb
  (cd "$build" && umask 0022 && SOURCE_DATE_EPOCH=$epoch cpack >/dev/null)
}

# A copy of the source tree in $1, as a fresh clone or an unpacked release
# has it: without the build trees and the history, with fresh file times.
copy_source() {
  mkdir "$1"
  (cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$1" -xmf -
}

# Stand-ins on the PATH for the programs named: each notes its call in
# $work/called and fails.
stand_in() {
  mkdir -p "$work/bin"
  for program in "$@"; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$program" "$work" > "$work/bin/$program"
    chmod +x "$work/bin/$program"
  done
}

package() {
  set -- "$release"/sampler_*.deb
  [ -f "$1" ] || fail "no package in $release: the Package.Build test makes it"
  echo "$1"
}

case $what in
build)
  rm -f "$release"/sampler_*.deb
  make -C "$source_dir" package JOBS="$jobs" > "$work/log" 2>&1 || { cat "$work/log"; fail "make package"; }
  deb=$(package)
  # Each member of the package bears the package's time.
  stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb "$part" "$deb" > "$work/part.tar"
    TZ=UTC tar -tvf "$work/part.tar" --full-time | awk -v stamp="$stamp" '$4 " " $5 != stamp' > "$work/other"
    [ ! -s "$work/other" ] || { cat "$work/other"; fail "$part: not all at $stamp"; }
  done
  echo "package: $deb, its files at $stamp"
  ;;

makefile)
  # Reading the Makefile computes nothing: the package's time is taken in
  # its recipe, once ensure-packages has installed what tells it (git,
  # dpkg-dev). Stand-ins for those say whether anything ran them.
  stand_in git dpkg-parsechangelog
  PATH=$work/bin:$PATH make -n -C "$source_dir" package > "$work/recipe"
  [ ! -e "$work/called" ] || fail "reading the Makefile ran: $(cat "$work/called")"
  awk '/ensure-packages .*dpkg-dev/ { ensured = NR } /source-date-epoch/ { taken = NR }
       END { exit !(ensured && taken > ensured) }' "$work/recipe" ||
    { cat "$work/recipe"; fail "make package: the time is not taken after ensure-packages"; }

  # The jobs of the build and of the tests: make's -j, else JOBS.
  while read -r expected arguments; do
    # shellcheck disable=SC2086
    make -n -C "$source_dir" $arguments test > "$work/recipe"
    for command in 'cmake --build' 'ctest'; do
      grep -F "$command" "$work/recipe" | grep -q -- "-j $expected\( \|\$\)" ||
        { cat "$work/recipe"; fail "make $arguments test: $command not with -j $expected"; }
    done
  done <<'CASES'
3 -j3
3 -j3 JOBS=5
5 JOBS=5
CASES

  # The README's table of the packages each command installs is what the
  # Makefile's recipes install, for every command the table names.
  grep '^| `make' "$source_dir/README.md" > "$work/rows" || fail "README: no table of packages"
  while IFS='|' read -r _ commands packages _; do
    # shellcheck disable=SC2016
    echo "$commands" | grep -o '`make[^`]*`' | sed 's/`//g; s/^make *//' | while read -r target; do
      # shellcheck disable=SC2086 # no target: the default one
      make -n -C "$source_dir" $target | sed -n 's/^.*ensure-packages //p' | tr ' ' '\n' |
        sort -u > "$work/installs"
      echo "$packages" | tr ' ' '\n' | grep . | sort -u | diff -u "$work/installs" - ||
        fail "README: the packages of 'make $target' are not the Makefile's"
    done
  done < "$work/rows"

  # Without dpkg, ensure-packages names what it cannot find.
  mkdir "$work/empty"
  if PATH=$work/empty /bin/sh "$source_dir/tools/ensure-packages" cmake libgtest-dev 2> "$work/err"; then
    fail "ensure-packages without cmake and dpkg: succeeded"
  fi
  grep -q 'Missing: cmake libgtest-dev' "$work/err" || { cat "$work/err"; fail "ensure-packages"; }
  echo "make -n package: the time taken after ensure-packages; -j and JOBS followed"
  ;;

uninstall)
  # `make uninstall` by a user who may remove one installed file but not the
  # other (its directory is not the user's to write): it removes what it
  # may, says which it could not, fails, and keeps its record, so that the
  # owner can finish it. As root, the user is nobody (root removes anything).
  tree=$work/tree stage=$work/stage
  mkdir -p "$tree/cmake" "$tree/build" "$stage/usr/local/bin" "$stage/usr/local/share/man/man1"
  cp "$source_dir/Makefile" "$tree"
  cp "$source_dir/cmake/Uninstall.cmake" "$tree/cmake"
  printf '%s\n' /usr/local/bin/sampler /usr/local/share/man/man1/sampler.1.gz \
    > "$tree/build/install_manifest.txt"
  touch "$stage/usr/local/bin/sampler" "$stage/usr/local/share/man/man1/sampler.1.gz"
  chmod 555 "$stage/usr/local/bin"
  chmod 777 "$tree/build" "$stage/usr/local/share/man/man1"
  as_user=
  if [ "$(id -u)" = 0 ]; then
    chmod 755 "$PACKAGE_TEST_TMPDIR" "$work"
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  fi
  if $as_user make -C "$tree" uninstall DESTDIR="$stage" > "$work/log" 2>&1; then
    cat "$work/log"; fail "make uninstall that could not remove a file succeeded"
  fi
  chmod 755 "$stage/usr/local/bin"
  grep -q "Could not remove" "$work/log" || { cat "$work/log"; fail "make uninstall: no word of the file it kept"; }
  [ -e "$stage/usr/local/bin/sampler" ] || fail "make uninstall removed the file it could not"
  [ ! -e "$stage/usr/local/share/man/man1/sampler.1.gz" ] || fail "make uninstall kept a file it could remove"
  [ -e "$tree/build/install_manifest.txt" ] || fail "make uninstall lost its record of the file it kept"
  echo "make uninstall as $(${as_user:-env} id -un): kept and named the file it could not remove"
  ;;

install)
  # `make -j3 install` from a fresh copy of the source into a staging
  # directory, as a packager runs it, then `make uninstall`. Building and
  # installing need neither dpkg-query nor apt-get: stand-ins say whether
  # anything ran them.
  copy_source "$work/source"
  stand_in dpkg-query apt-get
  stage="$work/st age"  # a space in DESTDIR, as in any path a user may give
  mkdir -p "$stage/usr/local/bin"
  echo "not ours" > "$stage/usr/local/bin/other"
  PATH=$work/bin:$PATH make -C "$work/source" -j3 install DESTDIR="$stage" > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "make install"; }
  [ ! -e "$work/called" ] || fail "make install ran $(cat "$work/called")"
  # The builds inside keep to their own jobs, not make's job slots.
  if grep -E 'jobserver|forced in submake' "$work/log"; then fail "make -j3 install"; fi

  # The two programs, stripped, and their manual pages; the package's own
  # documents and lintian's overrides are the package's alone.
  (cd "$stage" && find . ! -type d | sort) > "$work/installed"
  diff -u - "$work/installed" <<'LIST' || fail "make install: not these files"
./usr/local/bin/grfdump
./usr/local/bin/other
./usr/local/bin/sampler
./usr/local/share/man/man1/grfdump.1.gz
./usr/local/share/man/man1/sampler.1.gz
LIST
  for program in sampler grfdump; do
    [ -x "$stage/usr/local/bin/$program" ] || fail "install: $program not executable"
    if readelf -S -W "$stage/usr/local/bin/$program" | grep -E '\.symtab|\.debug_|\.comment'; then
      fail "install: $program is not stripped"
    fi
  done
  gzip -dc "$stage/usr/local/share/man/man1/sampler.1.gz" | grep -q '^\.SH EXIT STATUS' ||
    fail "install: sampler.1.gz"

  # Uninstalling removes those and nothing else, also after a package was
  # made (it installs elsewhere); a second time, there is nothing left to
  # remove.
  make -C "$work/source" package > "$work/log" 2>&1 || { cat "$work/log"; fail "make package"; }
  # Under a DESTDIR that holds none of the files, it stops and keeps its
  # record, so that the right DESTDIR can still be given.
  mkdir "$work/elsewhere"
  if make -C "$work/source" uninstall DESTDIR="$work/elsewhere" > "$work/log" 2>&1; then
    fail "make uninstall under another DESTDIR succeeded"
  fi
  [ -e "$work/source/build/install_manifest.txt" ] || fail "make uninstall under another DESTDIR lost its record"
  make -C "$work/source" uninstall DESTDIR="$stage" > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "make uninstall"; }
  left=$(cd "$stage" && find . ! -type d)
  [ "$left" = ./usr/local/bin/other ] || fail "make uninstall left or took: $(echo "$left" | tr '\n' ' ')"
  make -C "$work/source" uninstall DESTDIR="$stage" > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "make uninstall, again"; }
  grep -q 'Nothing to uninstall' "$work/log" || { cat "$work/log"; fail "make uninstall, again"; }

  # Where nothing tells the package's time (no history, dpkg-parsechangelog
  # failing), make package stops instead of packing with the time of day.
  rm "$work/bin"/* "$work/source/build"/sampler_*.deb
  stand_in dpkg-parsechangelog
  if PATH=$work/bin:$PATH make -C "$work/source" package > "$work/log" 2>&1; then
    fail "make package with no time to give the package: made $(echo "$work/source/build"/*.deb)"
  fi
  echo "make install: $(grep -c . "$work/installed") files into DESTDIR, make uninstall: all gone"
  ;;

contents)
  # Exactly these files, the programs stripped, and its fields.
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
  # (Fields read whole: a dpkg-deb whose output pipe closes early leaves its
  # temporary directory behind.)
  field() { dpkg-deb -f "$deb" "$1"; }
  version=$(field Version)
  [ "$(field Package)" = sampler ] || fail "Package field"
  [ "$version" = "$(dpkg-parsechangelog -l "$source_dir/CHANGELOG" -S Version)" ] ||
    fail "Version field $version is not the latest in CHANGELOG"
  [ -n "$(field Maintainer)" ] || fail "Maintainer field"
  case $(field Description) in *sine*) ;; *) fail "Description field" ;; esac
  depends=$(field Depends)
  case $depends in *libc6*) ;; *) fail "Depends field: $depends" ;; esac
  # The copyright file carries the licence of LICENSE, word for word.
  copyright=$work/root/usr/share/doc/sampler/copyright
  head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright file not machine-readable"
  awk '/^License:/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" |
    sed 's/^ //; s/^\.$//' > "$work/licence"
  sed -n '/^Permission/,$p' "$source_dir/LICENSE" | diff -u - "$work/licence" || fail "licence text"
  echo "package: $(basename "$deb"), version $version, depends on $depends"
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
  copy_source "$work/source"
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

manualpages)
  # mandoc's lint, and man as a user runs it, in the plain and in a UTF-8
  # locale: none of them has anything to say.
  for page in "$source_dir"/man/*.1; do
    mandoc -Tlint -Wall "$page" || fail "mandoc -Tlint $page"
    for locale in C C.UTF-8; do
      LC_ALL=$locale MANWIDTH=80 man -l "$page" > "$work/page" 2> "$work/troff" ||
        fail "LC_ALL=$locale man -l $page"
      [ ! -s "$work/troff" ] || { cat "$work/troff"; fail "LC_ALL=$locale man -l $page: warnings"; }
    done
  done
  # The Russian line: in Cyrillic where the terminal has it, else in Latin letters.
  while read -r locale line; do
    LC_ALL=$locale man -l "$source_dir/man/sampler.1" 2>/dev/null > "$work/page"
    grep -qF "$line" "$work/page" || fail "LC_ALL=$locale man sampler.1: no line '$line'"
  done <<'CASES'
C.UTF-8 Файл Graphic.GRF заполнен!
C Fajl Graphic.GRF zapolnen!
CASES
  echo "mandoc -Tlint, man -l under C and C.UTF-8: clean"
  ;;

*) fail "no such check: $what" ;;
esac
