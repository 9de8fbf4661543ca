#!/usr/bin/env bash
# The game in each Debian package built as Debian builds its own: lintian names no hardening tag
# and no unneeded section, and the binary itself, read with readelf, is a position-independent
# executable bound at load (BIND_NOW) behind read-only relocations, with the stack protector
# and fortified calls, stripped and without the compiler's .comment.
# Usage: check-hardening.sh DEB...
set -uo pipefail
failures=0
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

# Each check: what it shows, the text to search, and the pattern (grep -E) that must be there
# (or, after "!", must not).
check() {
  local what="$1" text="$2" pattern="$3"
  local found=0
  if [ "${pattern:0:1}" = "!" ]; then
    grep -Eq -- "${pattern:1}" <<<"$text" || found=1
  else
    grep -Eq -- "$pattern" <<<"$text" && found=1
  fi
  if [ "$found" -eq 1 ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what (readelf: ${pattern})"
    failures=$((failures + 1))
  fi
}
for deb; do
  lintian_output="$(lintian -I --pedantic --fail-on error,warning "$deb" 2>&1)"
  lintian_status=$?
  echo "lintian -I --pedantic $(basename "$deb"):"
  echo "${lintian_output:-(nothing)}"
  if [ "$lintian_status" -ne 0 ]; then
    echo "FAILED: lintian finds errors or warnings"
    failures=$((failures + 1))
  fi
  if grep -E "hardening-|binary-has-unneeded-section" <<<"$lintian_output"; then
    echo "FAILED: lintian names the hardening tags above"
    failures=$((failures + 1))
  fi

  rm -rf "$root/deb"
  dpkg -x "$deb" "$root/deb"
  binary="$root/deb/usr/libexec/morbleck/morbleck"
  header="$(readelf -hW "$binary")"
  dynamic="$(readelf -dW "$binary")"
  segments="$(readelf -lW "$binary")"
  sections="$(readelf -SW "$binary")"
  symbols="$(readelf --dyn-syms -W "$binary")"

  check "position-independent executable" "$header" "Type: +DYN"
  check "PIE flag" "$dynamic" "FLAGS_1.*PIE"
  check "bound at load (BIND_NOW)" "$dynamic" "BIND_NOW|FLAGS_1.*NOW"
  check "read-only relocations (RELRO)" "$segments" "GNU_RELRO"
  check "stack protector" "$symbols" "__stack_chk_fail"
  check "fortified calls" "$symbols" "__[a-z]+_chk\\b"
  check "stripped of its symbol table" "$sections" "!\\.symtab"
  check "no .comment section" "$sections" "!\\.comment"
  echo "fortified calls: $(grep -Eo "__[a-z]+_chk\\b" <<<"$symbols" | sort -u | tr '\n' ' ')"
done
exit $((failures > 0))
