#!/bin/sh
# The install rules, the Makefile's recipes and the Debian packages, checked
# on the packages that `make package` builds in the source tree (build/, from
# a copy of the source in build/package) or, where a check builds or
# installs, on a copy of the source of its own.
#   package_test.sh build SOURCE         `make package`: the Debian packages, their time stamps
#   package_test.sh makefile SOURCE      what the Makefile computes when, and the jobs it asks for
#   package_test.sh install SOURCE       `make install` and `make uninstall` of a copy, into DESTDIR
#   package_test.sh uninstall SOURCE     `make uninstall` by a user who cannot remove every file
#   package_test.sh contents SOURCE      the packages' files and fields
#   package_test.sh lintian SOURCE       Debian's package checker has nothing to say
#   package_test.sh hardening SOURCE     the programs are built as Debian hardens them
#   package_test.sh reproducible SOURCE  builds, each from a clean copy of the source, are the same
#   package_test.sh autopkgtest SOURCE   the tests of debian/tests, on the packages' files
#   package_test.sh flags SOURCE         a distribution's flags win over the project's own
#   package_test.sh neighbour SOURCE     a parent project with targets of the same common names adds it
#   package_test.sh manualpages SOURCE   the manual pages are lint-clean, and man reads them quietly
set -eu
what=$1
source_dir=$(cd "$2" && pwd)
release=$source_dir/build
jobs=${JOBS:-4}
# The makes run here are a user's own, not sub-makes of one that ran the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
# The packages' time stamps, as dpkg-buildpackage takes them: the latest
# entry of the change log.
epoch=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)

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

# The package $1 (sampler, libsampler-numeric-dev) that `make package` made.
package() {
  set -- "$release/${1}_${version}_$arch.deb"
  [ -f "$1" ] || fail "no package $1: the Package.Build test makes it"
  echo "$1"
}
# Both packages unpacked in the directory $1.
unpack_packages() {
  for name in sampler libsampler-numeric-dev; do dpkg-deb -x "$(package $name)" "$1"; done
}

case $what in
build)
  rm -f "$release"/*.deb
  make -C "$source_dir" package JOBS="$jobs" > "$work/log" 2>&1 || { cat "$work/log"; fail "make package"; }
  # Each member of each package bears the packages' time.
  stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  for name in sampler libsampler-numeric-dev; do
    deb=$(package $name)
    for part in --ctrl-tarfile --fsys-tarfile; do
      dpkg-deb "$part" "$deb" > "$work/part.tar"
      TZ=UTC tar -tvf "$work/part.tar" --full-time | awk -v stamp="$stamp" '$4 " " $5 != stamp' > "$work/other"
      [ ! -s "$work/other" ] || { cat "$work/other"; fail "$deb $part: not all at $stamp"; }
    done
  done
  # Built with nocheck, as make package asks: no tests configured.
  set -- "$release"/package/source/obj-*/CMakeCache.txt
  grep -q '^SAMPLER_TESTS:BOOL=OFF$' "$1" || fail "make package: the tests configured in $1"
  # Nothing of the build is left in the source tree.
  if (cd "$source_dir" && ls -d obj-* debian/files debian/tmp debian/.debhelper 2>/dev/null); then
    fail "make package left the above in the source tree"
  fi
  echo "packages: $(cd "$release" && echo ./*.deb), their files at $stamp"
  ;;

makefile)
  # Reading the Makefile runs nothing: the packages are built in its recipe,
  # once ensure-packages has installed what builds them (dpkg-dev,
  # debhelper). Stand-ins for those say whether anything ran them.
  stand_in git dpkg-parsechangelog dpkg-buildpackage
  PATH=$work/bin:$PATH make -n -C "$source_dir" package > "$work/recipe"
  [ ! -e "$work/called" ] || fail "reading the Makefile ran: $(cat "$work/called")"
  awk '/ensure-packages .*dpkg-dev.*debhelper/ { ensured = NR } /dpkg-buildpackage/ { built = NR }
       END { exit !(ensured && built > ensured) }' "$work/recipe" ||
    { cat "$work/recipe"; fail "make package: not built after ensure-packages"; }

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
  echo "make -n package: built after ensure-packages; -j and JOBS followed"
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

  # The two programs, stripped, and their manual pages, and the library; the
  # packages' own documents and lintian's overrides are the packages' alone.
  (cd "$stage" && find . ! -type d | sort) > "$work/installed"
  diff -u - "$work/installed" <<'LIST' || fail "make install: not these files"
./usr/local/bin/grfdump
./usr/local/bin/other
./usr/local/bin/sampler
./usr/local/include/sampler/numeric/decimal.hpp
./usr/local/include/sampler/numeric/six_byte_real.hpp
./usr/local/include/sampler/numeric/stored_form.hpp
./usr/local/lib/cmake/sampler/samplerConfig.cmake
./usr/local/lib/cmake/sampler/samplerConfigVersion.cmake
./usr/local/lib/cmake/sampler/samplerTargets-release.cmake
./usr/local/lib/cmake/sampler/samplerTargets.cmake
./usr/local/lib/libsampler-numeric.a
./usr/local/lib/pkgconfig/sampler-numeric.pc
./usr/local/share/man/man1/grfdump.1.gz
./usr/local/share/man/man1/sampler.1.gz
LIST
  # The README's example builds against the library installed there, under
  # another prefix than the one configured.
  "$source_dir/tools/readme-example" "$source_dir/README.md" "$work/example"
  { cmake -S "$work/example" -B "$work/example/build" -DCMAKE_PREFIX_PATH="$stage/usr/local" &&
    cmake --build "$work/example/build"; } > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "the README's example against make install"; }
  [ "$("$work/example/build/bytes_of" 0.01)" = "7A 71 3D 0A D7 23" ] || fail "bytes_of 0.01"
  # The package's one component is numeric: asked for another, it is not found.
  while read -r expected components; do
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(c NONE)\n%s\n' \
      "find_package(sampler CONFIG REQUIRED COMPONENTS $components)" > "$work/example/CMakeLists.txt"
    found=yes
    cmake -S "$work/example" -B "$work/example/components" -DCMAKE_PREFIX_PATH="$stage/usr/local" \
      > "$work/log" 2>&1 || found=no
    rm -rf "$work/example/components"
    [ "$found" = "$expected" ] || { cat "$work/log"; fail "COMPONENTS $components: found $found"; }
  done <<'CASES'
yes numeric
no numeric plot
CASES
  for program in sampler grfdump; do
    [ -x "$stage/usr/local/bin/$program" ] || fail "install: $program not executable"
    if readelf -S -W "$stage/usr/local/bin/$program" | grep -E '\.symtab|\.debug_|\.comment'; then
      fail "install: $program is not stripped"
    fi
  done
  gzip -dc "$stage/usr/local/share/man/man1/sampler.1.gz" | grep -q '^\.SH EXIT STATUS' ||
    fail "install: sampler.1.gz"

  # Uninstalling removes those and nothing else, also after the packages
  # were made (they install elsewhere); a second time, there is nothing left
  # to remove.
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

  echo "make install: $(grep -c . "$work/installed") files into DESTDIR, make uninstall: all gone"
  ;;

contents)
  # Exactly these files, the programs stripped, and their fields.
  for name in sampler libsampler-numeric-dev; do
    echo "== $name"
    dpkg-deb -c "$(package $name)" | awk '{print $NF}' | grep -v '/$' | sort
  done > "$work/contents"
  sed "s/MULTIARCH/$multiarch/" > "$work/expected" <<'LIST'
== sampler
./usr/bin/grfdump
./usr/bin/sampler
./usr/share/doc/sampler/changelog.gz
./usr/share/doc/sampler/copyright
./usr/share/man/man1/grfdump.1.gz
./usr/share/man/man1/sampler.1.gz
== libsampler-numeric-dev
./usr/include/sampler/numeric/decimal.hpp
./usr/include/sampler/numeric/six_byte_real.hpp
./usr/include/sampler/numeric/stored_form.hpp
./usr/lib/MULTIARCH/cmake/sampler/samplerConfig.cmake
./usr/lib/MULTIARCH/cmake/sampler/samplerConfigVersion.cmake
./usr/lib/MULTIARCH/cmake/sampler/samplerTargets-none.cmake
./usr/lib/MULTIARCH/cmake/sampler/samplerTargets.cmake
./usr/lib/MULTIARCH/libsampler-numeric.a
./usr/lib/MULTIARCH/pkgconfig/sampler-numeric.pc
./usr/share/doc/libsampler-numeric-dev/changelog.gz
./usr/share/doc/libsampler-numeric-dev/copyright
LIST
  diff -u "$work/expected" "$work/contents" || fail "package contents"
  unpack_packages "$work/root"
  for program in sampler grfdump; do
    readelf -S -W "$work/root/usr/bin/$program" | grep -qE '\.symtab|\.debug_|\.comment' &&
      fail "$program is not stripped"
  done
  # No file of the packages, nor the programs with their debug information,
  # names the directory they were built in.
  built=$release/package/source
  if grep -rlF "$built" "$work/root" "$built"/obj-*/bin/sampler "$built"/obj-*/bin/grfdump; then
    fail "build path $built in the files above"
  fi
  # The public headers include nothing of the program's but each other.
  if grep -h '#include "' "$work/root/usr/include/sampler/numeric"/*.hpp |
    grep -v '^#include "six_byte_real.hpp"'; then
    fail "a public header includes the above"
  fi
  # (Fields read whole: a dpkg-deb whose output pipe closes early leaves its
  # temporary directory behind.)
  field() { dpkg-deb -f "$(package "$1")" "$2"; }
  for name in sampler libsampler-numeric-dev; do
    [ "$(field $name Package)" = $name ] || fail "$name: Package field"
    [ "$(field $name Version)" = "$version" ] || fail "$name: Version field"
    [ -n "$(field $name Maintainer)" ] || fail "$name: Maintainer field"
  done
  # The programs say the version of the change log, as the packages do.
  "$work/root/usr/bin/grfdump" --version > "$work/version"
  grep -qF " $version" "$work/version" || { cat "$work/version"; fail "grfdump --version is not $version"; }
  # The project's version is the change log's upstream part, also where the
  # latest entry's version has more: a Debian revision, an epoch, a stable
  # update's or a binary-only rebuild's suffix (which a build daemon adds as
  # an entry of its own before it builds).
  copy_source "$work/versioned"
  upstream=${version#*:}
  upstream=${upstream%%[-+~]*}
  for entry in "$upstream-1" "$upstream+b1" "1:$upstream+deb12u1"; do
    printf 'sampler (%s) unstable; urgency=low\n\n  * Rebuild.\n\n -- %s  %s\n\n' "$entry" \
      "A Builder <builder@example.org>" "Wed, 23 Dec 2026 12:00:00 +0000" |
      cat - "$source_dir/debian/changelog" > "$work/versioned/debian/changelog"
    cmake -S "$work/versioned" -B "$work/versioned/build" > "$work/log" 2>&1 ||
      { cat "$work/log"; fail "configure with the change log's latest version $entry"; }
    grep -qF "set(PACKAGE_VERSION \"$upstream\")" "$work/versioned/build/package/samplerConfigVersion.cmake" ||
      fail "change log's version $entry: not the project version $upstream"
  done
  case $(field sampler Description) in *sine*) ;; *) fail "Description field" ;; esac
  depends=$(field sampler Depends)
  case $depends in *libc6*) ;; *) fail "Depends field: $depends" ;; esac
  # The copyright file carries the licence of LICENSE, word for word.
  copyright=$work/root/usr/share/doc/sampler/copyright
  head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright file not machine-readable"
  awk '/^License:/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$copyright" |
    sed 's/^ //; s/^\.$//' > "$work/licence"
  sed -n '/^Permission/,$p' "$source_dir/LICENSE" | diff -u - "$work/licence" || fail "licence text"
  echo "packages: sampler and libsampler-numeric-dev $version; sampler depends on $depends"
  ;;

lintian)
  # The upload as a whole: both packages, the debug symbols and the
  # build's record.
  changes=$release/package/sampler_${version}_$arch.changes
  [ -f "$changes" ] || fail "no $changes: the Package.Build test makes it"
  lintian --pedantic -I "$changes" > "$work/lintian" 2>/dev/null || true
  [ ! -s "$work/lintian" ] || { cat "$work/lintian"; fail "lintian has something to say"; }
  echo "lintian --pedantic -I: nothing"
  ;;

hardening)
  # Each of the programs, as built for the package (with its debug
  # information, where the compiler records the flags of every file) and as
  # the package holds it.
  dpkg-deb -x "$(package sampler)" "$work/root"
  set -- "$release"/package/source/obj-*/bin
  built=$1
  for program in sampler grfdump; do
    for elf in "$built/$program" "$work/root/usr/bin/$program"; do
      readelf -h -W "$elf" | grep -q 'Type:.*DYN' || fail "$elf: not position-independent"
      readelf -d -W "$elf" | grep -q 'FLAGS_1.*PIE' || fail "$elf: not a PIE"
      readelf -d -W "$elf" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$elf: not bound now"
      readelf -l -W "$elf" | grep -q GNU_RELRO || fail "$elf: no read-only relocations"
      readelf --dyn-syms -W "$elf" | grep -q '__stack_chk_fail' || fail "$elf: no stack protector"
    done
    # Every C++ file the program is built from, as its compiler recorded the
    # flags (the C start-up files belong to the C library).
    readelf --debug-dump=info "$built/$program" 2>/dev/null |
      grep 'DW_AT_producer' | grep 'GNU C++' > "$work/producers" || fail "$program: no debug information"
    for flag in ' -fstack-protector-strong' ' -fstack-clash-protection' ' -fPI[CE]' ' -O[1-3s]'; do
      if grep -vE -- "$flag( |$)" "$work/producers" | grep -q .; then
        fail "$program: a file compiled without$flag"
      fi
    done
  done
  # Fortified calls appear where a size is not known when compiled; the
  # reader has some (the sampler's calls all have sizes the compiler checks).
  readelf --dyn-syms -W "$built/grfdump" | grep -qE '__[a-z]+_chk@' ||
    fail "grfdump: no fortified calls"
  echo "PIE, BIND_NOW, RELRO, stack protector, stack clash protection, fortify: present"
  ;;

reproducible)
  # Builds of the last commit, each from a clean copy of its own: `make
  # package` in a clone, and in the tarball of `git archive` (no history, the
  # files' times those of the commit) later, under another umask, on another
  # kind of file system where there is one (a tmpfs, whose disk usage
  # differs), with the machine's flags in the environment as
  # `eval "$(dpkg-buildflags --export=sh)"` puts them there (for the other
  # builds: their prefix maps name that tree, not the copy the packages are
  # built in); then a distribution's build of the clone, dpkg-buildpackage
  # with the tests, which must pass and change nothing. Outside a git
  # checkout: two copies of the source.
  other=$work
  if [ -d /dev/shm ] && [ -w /dev/shm ] &&
    [ "$(stat -f -c %T /dev/shm)" != "$(stat -f -c %T "$work")" ]; then
    other=$(mktemp -d /dev/shm/package-test.XXXXXX)
    trap 'rm -rf "$work" "$other"' EXIT
  fi
  if git -C "$source_dir" rev-parse --verify -q HEAD > /dev/null; then
    git clone -q "$source_dir" "$work/clone/sampler"
    mkdir "$other/archive"
    git -C "$source_dir" archive HEAD | tar -C "$other/archive" -xf -
    what="a clone and git archive of $(git -C "$source_dir" rev-parse --short HEAD)"
  else
    mkdir "$work/clone"
    copy_source "$work/clone/sampler"
    copy_source "$other/archive"
    what="two copies of the source"
  fi
  clone=$work/clone/sampler
  make -C "$clone" package JOBS="$jobs" > "$work/log" 2>&1 || { cat "$work/log"; fail "make package"; }
  sleep 1
  (umask 0002 && cd "$other/archive" && eval "$(dpkg-buildflags --export=sh)" &&
    make package JOBS="$jobs") > "$work/log" 2>&1 || { cat "$work/log"; fail "make package"; }
  (cd "$clone" && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc -b) > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "dpkg-buildpackage -us -uc -b"; }
  grep -q '^100% tests passed' "$work/log" || { cat "$work/log"; fail "dpkg-buildpackage ran no tests"; }
  for name in sampler libsampler-numeric-dev; do
    first=$clone/build/${name}_${version}_$arch.deb
    for second in "$other/archive/build/${name}_${version}_$arch.deb" \
      "$work/clone/${name}_${version}_$arch.deb"; do
      if ! cmp "$first" "$second"; then
        { dpkg-deb -I "$first" && dpkg-deb -c "$first"; } > "$work/first.list"
        { dpkg-deb -I "$second" && dpkg-deb -c "$second"; } > "$work/second.list"
        diff -u "$work/first.list" "$work/second.list" || true
        fail "$name: two builds of the same source differ"
      fi
    done
  done
  echo "built from $what, and by dpkg-buildpackage with its tests: the same bytes"
  ;;

autopkgtest)
  # The tests of debian/tests, as autopkgtest runs them against the
  # installed packages, here on the packages unpacked in a directory: each
  # test of debian/tests/control, from the source tree, with the programs,
  # the CMake package and the pkg-config file found there.
  unpack_packages "$work/root"
  tests=$(sed -n 's/^Tests: *//p' "$source_dir/debian/tests/control")
  [ -n "$tests" ] || fail "debian/tests/control names no test"
  for test in $tests; do
    mkdir "$work/$test"
    (cd "$source_dir" && PATH=$work/root/usr/bin:$PATH CMAKE_PREFIX_PATH=$work/root/usr \
      PKG_CONFIG_PATH=$work/root/usr/lib/$multiarch/pkgconfig AUTOPKGTEST_TMP=$work/$test \
      "debian/tests/$test") > "$work/log" 2>&1 || { cat "$work/log"; fail "debian/tests/$test"; }
  done
  echo "debian/tests: $(echo "$tests" | tr "\n" " ")passed"
  ;;

flags)
  # Configured as a distribution builds it (debhelper's build type None,
  # dpkg-buildflags' flags with a caller's -D_FORTIFY_SOURCE=3 and
  # hardening), no flag of a compile or a link is given twice, and the
  # caller's fortification is not undone, nor a compiler's own; configured
  # without flags, the project's own hardening is all there.
  caller="-g -O2 -ffile-prefix-map=$source_dir=. -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=3"
  CXXFLAGS=$caller CFLAGS=$caller LDFLAGS="-Wl,-z,relro -Wl,-z,now" \
    cmake -S "$source_dir" -B "$work/distribution" -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake"; }
  env -u CXXFLAGS -u CFLAGS -u LDFLAGS -u CPPFLAGS \
    cmake -S "$source_dir" -B "$work/plain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake"; }
  # Each command of a tree: the compiles, and the link of each program.
  commands() {
    sed -n 's/^ *"command": "\(.*\)",$/\1/p' "$1/compile_commands.json"
    cat "$1"/sampler/CMakeFiles/sampler.dir/link.txt "$1"/grfdump/CMakeFiles/sampler_grfdump.dir/link.txt
  }
  commands "$work/distribution" > "$work/commands"
  [ -s "$work/commands" ] || fail "no commands in the configured tree"
  while read -r command; do
    # shellcheck disable=SC2086 # the words of the command
    twice=$(printf '%s\n' $command | grep '^-[fDUWOgz]' | sort | uniq -d)
    [ -z "$twice" ] || fail "given twice: $twice, in: $command"
    case " $command " in
    *" -U_FORTIFY_SOURCE "* | *" -D_FORTIFY_SOURCE=2 "*) fail "the caller's fortification undone: $command" ;;
    esac
  done < "$work/commands"
  count=$(grep -c . "$work/commands")
  # A compiler that fortifies of itself when it optimizes, at level 3 (as
  # Ubuntu's does): its fortification is not lowered either.
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nexec c++ -D_FORTIFY_SOURCE=3 "$@"\n' > "$work/bin/fortifying-c++"
  chmod +x "$work/bin/fortifying-c++"
  env -u CXXFLAGS -u CFLAGS -u LDFLAGS -u CPPFLAGS CXX="$work/bin/fortifying-c++" \
    cmake -S "$source_dir" -B "$work/fortifying" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake"; }
  if commands "$work/fortifying" | grep -E -- ' -(U_FORTIFY_SOURCE|D_FORTIFY_SOURCE=2) '; then
    fail "the compiler's own fortification undone in the above"
  fi
  commands "$work/plain" > "$work/commands"
  for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection \
    -Wl,-z,relro -Wl,-z,now "-ffile-prefix-map=$source_dir=."; do
    grep -qF -- " $flag " "$work/commands" || fail "without the caller's flags: no $flag"
  done
  echo "$count commands: the caller's flags once each; the project's own where the caller gives none"
  ;;

neighbour)
  # A parent project with targets of the names a project commonly has adds
  # this one as a subdirectory and builds the README's example against its
  # sampler::numeric; the parent's install holds its own files alone. The
  # parent builds shared libraries of its own (BUILD_SHARED_LIBS, as some
  # distributions' CMake set it by default): ours stay static, since none of
  # them is installed, so that the parent's installed program runs, as our
  # own two do when a top-level build is configured so.
  "$source_dir/tools/readme-example" "$source_dir/README.md" "$work/parent"
  cat > "$work/parent/CMakeLists.txt" <<PARENT
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
set(BUILD_SHARED_LIBS ON)
add_custom_target(uninstall)
add_custom_target(test)
add_library(numeric INTERFACE)
add_library(host INTERFACE)
add_library(console INTERFACE)
add_library(runtime INTERFACE)
add_library(text INTERFACE)
add_library(utf8 INTERFACE)
add_library(samples INTERFACE)
add_subdirectory("$source_dir" sampler)
add_executable(bytes_of bytes_of.cpp)
target_link_libraries(bytes_of PRIVATE sampler::numeric)
install(TARGETS bytes_of)
PARENT
  { cmake -S "$work/parent" -B "$work/parent/build" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$work/parent/build" -j "$jobs" --target bytes_of; } > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "a parent project with its own targets of those names"; }
  [ "$("$work/parent/build/bytes_of" 0.01)" = "7A 71 3D 0A D7 23" ] || fail "bytes_of 0.01"
  DESTDIR=$work/stage cmake --install "$work/parent/build" --prefix /usr > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "the parent's install"; }
  installed=$(cd "$work/stage" && find . ! -type d)
  [ "$installed" = ./usr/bin/bytes_of ] || fail "the parent's install holds: $installed"
  [ "$("$work/stage/usr/bin/bytes_of" 0.01)" = "7A 71 3D 0A D7 23" ] || fail "the installed bytes_of 0.01"
  # The whole of the parent's build, our programs too: no shared library of ours.
  cmake --build "$work/parent/build" -j "$jobs" > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "the parent's build of everything"; }
  shared=$(find "$work/parent/build/sampler" -name '*.so*')
  [ -z "$shared" ] || fail "shared libraries of ours, which nothing installs: $shared"
  echo "a parent with targets uninstall, test, numeric, host, console...: built, and installs its own alone"
  ;;

manualpages)
  # mandoc's lint, and man as a user runs it, in the plain and in a UTF-8
  # locale: none of them has anything to say.
  for page in "$source_dir"/man/*.1; do
    mandoc -Tlint -Wall "$page" || fail "mandoc -Tlint $page"
    # Each page names the version of the change log, which the packages and
    # the programs carry (the page is written by hand: a new version is a
    # change to it too).
    grep -q "^\.TH .* \"sampler $version\" " "$page" || fail "$page: not the version $version"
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
