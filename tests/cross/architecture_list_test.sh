#!/bin/sh
# The one list of the cross architectures, tests/cross/architectures, and
# those that follow it: the README's table in "Other architectures", the
# compilers the Makefile installs, and the trees of the cross tests (the
# table tests/cross/CMakeLists.txt made for cross_test, after this machine's
# own trees), each in the list's order.
#
#   architecture_list_test.sh SOURCE_DIR ARCHITECTURES_HPP
set -eu
source_dir=$1
generated=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$*" >&2
  exit 1
}

# architecture, triple, qemu, bits, byte order
awk '!/^#/ && NF { print $1, $2, $4, $5, $6 }' "$source_dir/tests/cross/architectures" \
  > "$work/list"
[ "$(wc -l < "$work/list")" -ge 10 ] || fail "tests/cross/architectures: too few rows"

awk -F'|' '/^\| Architecture \|/ { table = 1; next }
           table && /^\|---/ { next }
           table && /^\|/ { gsub(/ /, ""); print $2, $3, $4, $5, $6; next }
           table { exit }' "$source_dir/README.md" > "$work/readme"
diff -u "$work/list" "$work/readme" || fail "README: the table of architectures is not the list"

make -s --no-print-directory -C "$source_dir" \
  --eval 'architecture-list-triples: ; @echo $(CROSS_TRIPLES); echo $(CROSS_PACKAGES)' \
  architecture-list-triples > "$work/make"
awk '{ printf "%s%s", sep, $2; sep = " " } END { print "" }' "$work/list" > "$work/triples"
head -n 1 "$work/make" | diff -u "$work/triples" - || fail "Makefile: CROSS_TRIPLES is not the list"
for triple in $(cat "$work/triples"); do
  tail -n 1 "$work/make" | tr ' ' '\n' | grep -qx "g++-$triple" ||
    fail "Makefile: g++-$triple is not installed"
done

sed -n 's/^ *{"\([^"]*\)".*/\1/p' "$generated" | grep -v '^native' > "$work/trees"
awk '{ print $1 }' "$work/list" | diff -u - "$work/trees" ||
  fail "tests/cross/CMakeLists.txt: the trees are not the list's"
echo "$(wc -l < "$work/list") architectures: the README, the Makefile and the cross trees agree"
