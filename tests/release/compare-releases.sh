#!/usr/bin/env bash
# Compares two releases byte for byte; for each file that differs, diffoscope shows how.
# Usage: compare-releases.sh DIST_1 DIST_2
set -uo pipefail
first="$1"
second="$2"
status=0
if ! diff <(ls -A "$first") <(ls -A "$second"); then
  echo "The two releases hold different files (above)."
  status=1
fi
for file in "$first"/*; do
  name="$(basename "$file")"
  [ -e "$second/$name" ] || continue
  if cmp -s "$file" "$second/$name"; then
    echo "identical: $name"
  else
    echo "DIFFERS: $name"
    diffoscope --text - --max-report-size 200000 "$file" "$second/$name"
    status=1
  fi
done
exit "$status"
