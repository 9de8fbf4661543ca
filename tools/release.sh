#!/usr/bin/env bash
# Makes every download of a release from the commit checked out (HEAD) into dist/: the .deb,
# the binary tarball, the browser build as a zip, the source tarball and SHA256SUMS.
# Two runs on the same commit give the same bytes, wherever and whenever they run.
#
# Usage: tools/release.sh [DIST_DIR]   (dist/ of the checkout by default)
# Needs the BUILD_PACKAGES, RELEASE_PACKAGES and WEB_PACKAGES of tools/packages.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${1:-$root/dist}"
work="$root/build-release"
jobs="$(nproc)"

# Every time stamp in the release is the commit's, and nothing depends on the caller's locale,
# time zone or file-creation mask.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct HEAD)"
export SOURCE_DATE_EPOCH
export LC_ALL=C.UTF-8 TZ=UTC
umask 022
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the checkout has uncommitted changes; the release is made from HEAD" \
    "without them." >&2
fi

# The binaries are built from the source tarball's own files, so that they come from exactly
# what the source download holds.
rm -rf "$work"
mkdir -p "$work/source"
git -C "$root" -c tar.umask=0022 archive --format=tar HEAD | tar -x -C "$work/source"
source="$work/source"

# The game for /usr with Debian's layout for games, hardened and stripped; artgen and the tests
# are not needed, so installing does not build everything.
cmake -S "$source" -B "$work/game" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMORBLECK_TESTS=OFF -DMORBLECK_HARDENING=ON -DMORBLECK_GAMES_LAYOUT=ON \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$work/game" -j "$jobs" --target morbleck morbleck_packaging_files
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$work/game/CPackConfig.cmake")"
(cd "$work/game" && cpack -G DEB >/dev/null && cpack -G TGZ >/dev/null)

# The browser build. Debian's emcc runs its JavaScript tools with Node, which does not look in
# Debian's own module folder by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$source" -B "$work/web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/web" -j "$jobs"

rm -rf "$dist"
mkdir -p "$dist"
cp "$work/game"/morbleck_"$version"_*.deb "$dist/"
# CPack packs the tarball's members in the order the file system lists them: packed again,
# they are sorted by name, owned by root, stamped with the commit's time.
tarball="$(basename "$work/game/morbleck-$version"-linux-*.tar.gz)"
mkdir -p "$work/tarball"
tar -xzf "$work/game/$tarball" -C "$work/tarball"
tar -C "$work/tarball" --sort=name --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "${tarball%.tar.gz}" | gzip -9 -n >"$dist/$tarball"

# The page at the zip's root as index.html, so that a static host or a game portal opens it by
# itself. zip takes the members in the order given, without owners (-X) or folder entries (-D);
# their times are the commit's, in UTC.
page="$work/web-zip"
mkdir -p "$page"
cp "$work/web/morbleck.html" "$page/index.html"
cp "$work/web"/morbleck.{js,wasm,data} "$page/"
# The manifest, icons and service worker: installable, and offline once opened.
cp "$work/web"/{manifest.webmanifest,service-worker.js} "$page/"
mkdir -p "$page/icons"
cp "$work/web"/icons/*.png "$page/icons/"
chmod 644 "$page"/*.* "$page"/icons/*
touch -d "@$SOURCE_DATE_EPOCH" "$page"/*.* "$page"/icons/*
(cd "$page" && zip -q -X -D -9 "$dist/morbleck-$version-web.zip" index.html morbleck.data \
  morbleck.js morbleck.wasm manifest.webmanifest service-worker.js icons/*.png)

# git archive stamps every member with the commit's time; gzip -n leaves out its own.
git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="morbleck-$version/" HEAD |
  gzip -9 -n >"$dist/morbleck-$version-source.tar.gz"

(cd "$dist" && sha256sum -- morbleck* >SHA256SUMS)
echo "Release $version in $dist:"
ls -l "$dist"
