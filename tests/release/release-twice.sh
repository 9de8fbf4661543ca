#!/usr/bin/env bash
# Makes the release of the commit checked out in SOURCE_DIR twice, each time with
# tools/release.sh in a fresh clone: the clones lie in folders of different names and depths,
# the second is checked out with another file-creation mask and runs in another time zone and
# locale, minutes after the first. The second clone's path has spaces, and so has the path of
# the arm64 sysroot it is given, a copy of the first run's. The second run is given a relative
# folder with a space that holds an earlier release, which it replaces. The downloads go to
# OUT_DIR/dist-1 and "OUT_DIR/dist 2", the time each run took to OUT_DIR/times.txt.
# The earlier release must stay as it was until the new one is whole: a Ctrl+C or a full disk
# part-way would otherwise leave a folder that the next run refuses. The checksums of what that
# folder holds go to OUT_DIR/earlier.txt before the second run, and to OUT_DIR/assembling.txt
# while that run makes the web zip, half-way through putting the new release together.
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
sysroots=("${MORBLECK_ARM64_SYSROOT:-$source_dir/.cache/arm64-sysroot}"
  "$out/an arm64 sysroot/elsewhere")
# An earlier release of another version in the second run's folder: its files go, as they
# are the script's own.
mkdir -p "$out/dist 2"
for name in morbleck_0.9.0_amd64.deb morbleck-0.9.0-web.zip SHA256SUMS; do
  echo "an earlier release" >"$out/dist 2/$name"
done
list_folder() {
  (cd "$1" && sha256sum -- *)
}
list_folder "$out/dist 2" >"$out/earlier.txt"
# zip as the second run finds it: it lists the folder, then zips.
mkdir -p "$out/look in"
cat >"$out/look in/zip" <<EOF
#!/bin/sh
(cd "$out/dist 2" && sha256sum -- *) >"$out/assembling.txt"
exec $(command -v zip) "\$@"
EOF
chmod +x "$out/look in/zip"
# What the second run changes in its surroundings: a release must not depend on any of it.
variations=("" "umask 0002; export TZ=Pacific/Auckland LC_ALL=C LANG=fr_FR.UTF-8
  PATH=\"\$out/look in:\$PATH\"")
for run in 1 2; do
  clone="${clones[$((run - 1))]}"
  sysroot="${sysroots[$((run - 1))]}"
  if [ "$run" -eq 2 ]; then
    # Linked, not copied, where the file system allows it: the same files, another path.
    mkdir -p "$(dirname "$sysroot")"
    cp -al "${sysroots[0]}" "$sysroot" 2>/dev/null || cp -a "${sysroots[0]}" "$sysroot"
  fi
  started="$(date +%s)"
  (
    eval "${variations[$((run - 1))]}"
    export MORBLECK_ARM64_SYSROOT="$sysroot"
    git clone --quiet "$source_dir" "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"
    cd "$out"
    "$clone/tools/release.sh" "${dists[$((run - 1))]}"
  )
  echo "run $run in $clone: $(($(date +%s) - started)) s" | tee -a "$out/times.txt"
  rm -rf "$clone"
done
rm -rf "${sysroots[1]}"
