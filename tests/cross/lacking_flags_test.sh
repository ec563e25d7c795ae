#!/bin/sh
# The build with a compiler that takes none of the flags some targets lack
# (stack clash protection, file prefix maps, -z now): it refuses them, as
# such a compiler does, and the build must go on without them, keeping the
# flags that it does take.
#
#   lacking_flags_test.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
# The flags under test are the project's own: none from the environment
# (dpkg-buildflags' -ffile-prefix-map would be refused too).
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
rm -rf "$work"
mkdir -p "$work/bin"

for pair in cc:gcc c++:g++; do
  name=${pair%%:*}
  real=$(command -v "${pair#*:}")
  cat >"$work/bin/$name" <<SCRIPT
#!/bin/sh
for a in "\$@"; do
  case "\$a" in
    -fstack-clash-protection | -ffile-prefix-map=* | *-z,now*)
      echo "$name: error: unrecognized command-line option '\$a'" >&2
      exit 1 ;;
  esac
done
exec "$real" "\$@"
SCRIPT
  chmod +x "$work/bin/$name"
done

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$work/bin/cc" -DCMAKE_CXX_COMPILER="$work/bin/c++" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DSAMPLER_NUMERIC_DIGEST=ON >"$work/configure.log"
cmake --build "$work/build" --target numeric_digest >"$work/build.log" 2>&1 || {
  cat "$work/build.log"
  exit 1
}
commands="$work/build/compile_commands.json"
grep -q -- -fstack-protector-strong "$commands" || {
  echo "the flags the compiler takes are gone too" >&2
  exit 1
}
"$work/build/bin/numeric_digest" sine 1000 >/dev/null
rm -rf "$work"
