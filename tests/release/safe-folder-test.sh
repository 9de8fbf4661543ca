#!/usr/bin/env bash
# tools/release.sh refuses, before it builds anything and with a one-line message, a folder that
# holds anything but an earlier release, and leaves it as it was; and it names the package of a
# missing tool before it builds. Run from a checkout whose path has a space, with relative
# folders that have one too.
# Usage: safe-folder-test.sh SOURCE_DIR OUT_DIR
set -uo pipefail
source "$(dirname "$0")/../support/failures.sh"
source_dir="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out/work dir"
ln -s "$source_dir" "$out/a checkout"
release="$out/a checkout/tools/release.sh"
cd "$out/work dir" || exit 1

# Runs release.sh with the arguments after "--", in a minute at most, and checks that it
# refused with one line on stderr that holds PATTERN (grep -E), and left FOLDER unchanged.
expect_refusal() {
  local what="$1" folder="$2" pattern="$3"
  shift 4
  local before after status
  before="$(find "$folder" -printf '%p %s %T@ %m\n' 2>/dev/null | sort)"
  timeout 60 "$@" >"$out/stdout" 2>"$out/stderr"
  status=$?
  after="$(find "$folder" -printf '%p %s %T@ %m\n' 2>/dev/null | sort)"
  echo "$what: status $status, stderr: $(cat "$out/stderr")"
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$what: not refused (status $status)"
  [ "$(wc -l <"$out/stderr")" -eq 1 ] || fail "$what: the message is not one line"
  grep -Eq -- "$pattern" "$out/stderr" || fail "$what: the message does not say /$pattern/"
  [ "$before" = "$after" ] || fail "$what: the folder changed"$'\n'"$before"$'\n'"$after"
}

# Each case: a relative folder and what it holds (names between commas; a name ending in / is
# a folder).
cases=(
  "my downloads|holiday photo.jpg"
  "a release and more|SHA256SUMS,morbleck-1.0.0-source.tar.gz,notes.txt"
  "release names only|morbleck-notes.tar.gz"
  "a release with a folder|SHA256SUMS,morbleck_1.0.0_amd64.deb,old/"
)
for case in "${cases[@]}"; do
  folder="${case%%|*}"
  mkdir -p "$folder"
  IFS=, read -ra names <<<"${case#*|}"
  for name in "${names[@]}"; do
    if [ "${name: -1}" = / ]; then
      mkdir -p "$folder/$name"
      echo "the user's" >"$folder/$name/kept.txt"
    else
      echo "the user's" >"$folder/$name"
    fi
  done
  expect_refusal "$folder" "$folder" "nothing in .* was changed" -- "$release" "$folder"
done

echo "the user's" >"a file"
expect_refusal "a file as the folder" "a file" "not a folder" -- "$release" "a file"

# A link to a folder of the user's is looked into: a release's names alone, without
# SHA256SUMS, are the user's own files.
mkdir -p "their debs"
echo "the user's" >"their debs/morbleck_0.9_amd64.deb"
ln -s "their debs" "linked folder"
expect_refusal "a link to a folder" "their debs" "nothing in .* was changed" -- \
  "$release" "linked folder"
ln -s "nowhere" "a dangling link"
expect_refusal "a link to nothing" "a dangling link" "link to nothing" -- \
  "$release" "a dangling link"

# A PATH without one command, each in turn: every other command the script could call is still
# there. A check made only after building would run into the minute's limit.
mkdir -p "$out/bin"
IFS=: read -ra path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
  # A name found in an earlier folder of PATH stays as it is.
  ln -s "$dir"/* "$out/bin/" 2>/dev/null
done
mkdir -p "new folder"
# Each row: the command taken away, and its Debian package.
for missing in zip:zip terser:terser; do
  command="${missing%%:*}"
  mv "$out/bin/$command" "$out/held back"
  expect_refusal "$command missing" "new folder" \
    "missing $command; install the Debian packages ${missing#*:}" -- \
    env PATH="$out/bin" "$release" "new folder"
  mv "$out/held back" "$out/bin/$command"
done

exit $((failures > 0))
