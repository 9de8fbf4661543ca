#!/usr/bin/env bash
# The release's version comes from project() and its date and notes from packaging/changelog:
# a copy of the sources whose project() says 1.0.1 while the changelog's top entry is older
# does not configure; with an entry for 1.0.1 on top, the metainfo lists that release first,
# with its date and notes, above the older ones, and the manual page carries both.
# Usage: changelog-version-test.sh SOURCE_DIR OUT_DIR
set -uo pipefail
source_dir="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out/source"
for part in CMakeLists.txt LICENSE src data packaging tools/artgen; do
  mkdir -p "$out/source/$(dirname "$part")"
  cp -r "$source_dir/$part" "$out/source/$part"
done
source="$out/source"
old_version="$(sed -n '1s/^morbleck (\(.*\)).*/\1/p' "$source/packaging/changelog")"
sed -i 's/^\(project(Morbleck VERSION\) [0-9.]*/\1 9.8.7/' "$source/CMakeLists.txt"

configure() {
  cmake -S "$source" -B "$out/build" -DMORBLECK_TESTS=OFF >"$out/configure.log" 2>&1
}

source "$(dirname "$0")/../support/failures.sh"

if configure; then
  fail "configured although the changelog's top entry is $old_version and project() says 9.8.7"
elif ! grep -q "top entry of" "$out/configure.log" ||
     ! tr -s ' \n' ' ' <"$out/configure.log" | grep -q "9.8.7.*$old_version\|$old_version.*9.8.7"; then
  cat "$out/configure.log"
  fail "the configure error names neither version"
else
  echo "ok: configuring stops while the changelog's top entry is $old_version"
fi

rm -rf "$out/build"
{
  echo "morbleck (9.8.7) unstable; urgency=medium"
  echo
  echo "  * Faster aliens & <sharper> bunkers, a note that runs on"
  echo "    over two lines."
  echo "  * A second note."
  echo
  echo " -- The Morbleck developers <developers@morbleck.invalid>  Fri, 05 Mar 2027 10:00:00 +0000"
  echo
  cat "$source_dir/packaging/changelog"
} >"$source/packaging/changelog"
if ! configure; then
  cat "$out/configure.log"
  fail "does not configure with a changelog entry for 9.8.7 on top"
  exit 1
fi
metainfo="$(tr -s ' \n' ' ' <"$out/build/packaging/org.morbleck.morbleck.metainfo.xml")"
expected='<releases> <release version="9.8.7" date="2027-03-05"> <description> <p>Faster aliens &amp; &lt;sharper&gt; bunkers, a note that runs on over two lines.</p> <p>A second note.</p> </description> </release> <release version="'"$old_version"'"'
if [[ "$metainfo" == *"$expected"* ]]; then
  echo "ok: the metainfo lists 9.8.7 with its date and notes, above $old_version"
else
  echo "$metainfo"
  fail "the metainfo's releases do not start with: $expected"
fi
if head -2 "$out/build/packaging/morbleck.6" | grep -q '^\.TH MORBLECK 6 2027-03-05 "Morbleck 9.8.7"'; then
  echo "ok: the manual page carries 9.8.7 and its date"
else
  head -2 "$out/build/packaging/morbleck.6"
  fail "the manual page's heading does not carry 9.8.7 and 2027-03-05"
fi
exit $((failures > 0))
