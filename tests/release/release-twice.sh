#!/usr/bin/env bash
# Makes the release of the commit checked out in SOURCE_DIR twice, each time with
# tools/release.sh in a fresh clone: the clones lie in folders of different names and depths,
# the second is checked out with another file-creation mask and runs in another time zone and
# locale, minutes after the first. The second clone's path has spaces, and the second run is
# given a relative folder with a space that holds an earlier release, which it replaces. The
# downloads go to OUT_DIR/dist-1 and "OUT_DIR/dist 2", the time each run took to
# OUT_DIR/times.txt.
# Usage: release-twice.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source_dir="$1"
out="$2"
commit="$(git -C "$source_dir" rev-parse HEAD)"
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "Note: $source_dir has uncommitted changes; the release is made from $commit without them."
fi

rm -rf "$out"
mkdir -p "$out"
clones=("$out/first/morbleck" "$out/the second clone/of the game")
dists=("$out/dist-1" "dist 2")
# An earlier release of another version in the second run's folder: its files go, as they
# are the script's own.
mkdir -p "$out/dist 2"
for name in morbleck_0.9.0_amd64.deb morbleck-0.9.0-web.zip SHA256SUMS; do
  echo "an earlier release" >"$out/dist 2/$name"
done
# What the second run changes in its surroundings: a release must not depend on any of it.
variations=("" "umask 0002; export TZ=Pacific/Auckland LC_ALL=C LANG=fr_FR.UTF-8")
for run in 1 2; do
  clone="${clones[$((run - 1))]}"
  started="$(date +%s)"
  (
    eval "${variations[$((run - 1))]}"
    git clone --quiet "$source_dir" "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"
    cd "$out"
    "$clone/tools/release.sh" "${dists[$((run - 1))]}"
  )
  echo "run $run in $clone: $(($(date +%s) - started)) s" | tee -a "$out/times.txt"
  rm -rf "$clone"
done
