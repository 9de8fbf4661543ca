#!/usr/bin/env bash
# Makes every download of a release from the commit checked out (HEAD) into dist/: the .deb
# and the binary tarball for amd64 and for arm64, the browser build as a zip, the source
# tarball and SHA256SUMS.
# Two runs on the same commit give the same bytes, wherever and whenever they run.
#
# Usage: tools/release.sh [DIST_DIR]   (dist/ of the checkout by default)
# DIST_DIR is new, empty, or holds an earlier release and nothing else, whose files are
# replaced once the new release is complete; any other folder is refused, so nothing the script
# did not write is ever deleted. A folder reached through a link is checked like any other.
# Needs the BUILD_PACKAGES, RELEASE_PACKAGES and WEB_PACKAGES of tools/packages.sh; it unpacks
# the arm64 sysroot into .cache/arm64-sysroot of the checkout (or MORBLECK_ARM64_SYSROOT) if it
# is not there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${1:-$root/dist}"
# Absolute, so that the last message says where the release went.
case "$dist" in
  /*) ;;
  *) dist="$PWD/$dist" ;;
esac
work="$root/build-release"
jobs="$(nproc)"

refuse() {
  echo "release.sh: $*" >&2
  exit 1
}

# Every command the release needs, before anything is built, each with its Debian package.
check_tools() {
  local need command package
  local missing=() packages=()
  for need in cmake:cmake cpack:cmake make:make g++:g++ pkg-config:pkg-config git:git \
    dpkg-shlibdeps:dpkg-dev emcmake:emscripten terser:terser zip:zip \
    aarch64-linux-gnu-g++:crossbuild-essential-arm64; do
    command="${need%%:*}"
    package="${need#*:}"
    if ! command -v "$command" >/dev/null; then
      missing+=("$command")
      [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
    fi
  done
  for need in sdl:libsdl1.2-dev SDL_image:libsdl-image1.2-dev SDL_mixer:libsdl-mixer1.2-dev; do
    if ! pkg-config --exists "${need%%:*}" 2>/dev/null; then
      missing+=("${need%%:*}")
      packages+=("${need#*:}")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    refuse "missing ${missing[*]}; install the Debian packages ${packages[*]}" \
      "(apt-get install ${packages[*]})."
  fi
}

# The names of the files a release is made of.
is_release_file() {
  case "$1" in
    SHA256SUMS | morbleck_*.deb | morbleck-*.tar.gz | morbleck-*-web.zip) return 0 ;;
  esac
  return 1
}

# The folder the release goes to is new, empty, or an earlier release: its files and nothing
# else, SHA256SUMS among them. Anything else may be the user's, and the script stops.
check_dist_folder() {
  local folder="$1"
  local real real_work name has_sums=0 entries=0
  real="$(realpath -m -- "$folder")"
  real_work="$(realpath -m -- "$work")"
  if [ "$real" = "$real_work" ] || [[ "$real" == "$real_work"/* ]]; then
    refuse "$folder is inside the release's build folder $work; choose another folder."
  fi
  if [ -L "$folder" ] && [ ! -e "$folder" ]; then
    refuse "$folder is a link to nothing; give a new or empty folder."
  fi
  if [ -e "$folder" ] && [ ! -d "$folder" ]; then
    refuse "$folder is not a folder; give a new or empty folder."
  fi
  [ -d "$folder" ] || return 0
  while IFS= read -r -d '' name; do
    entries=$((entries + 1))
    if [ -L "$folder/$name" ] || [ ! -f "$folder/$name" ] || ! is_release_file "$name"; then
      refuse "$folder holds \"$name\", which is not part of a release: give a new or empty" \
        "folder (nothing in $folder was changed)."
    fi
    [ "$name" != SHA256SUMS ] || has_sums=1
  done < <(find -H "$folder" -mindepth 1 -maxdepth 1 -printf '%f\0')
  if [ "$entries" -gt 0 ] && [ "$has_sums" -eq 0 ]; then
    refuse "$folder holds files without the SHA256SUMS of a release: give a new or empty" \
      "folder (nothing in $folder was changed)."
  fi
}

# Moves the release assembled in the folder $1 into the folder $2, after checking $2 again: the
# build took minutes, in which anything may have been put there. The earlier release stays
# until the new one is whole. The order leaves a folder that the next run accepts, should this
# stop part-way: SHA256SUMS first, so that release files never lie there without it; then the
# earlier release's other files go, and the new ones come.
place_release() {
  local built="$1" folder="$2"
  local file name
  check_dist_folder "$folder"
  mkdir -p "$folder"
  mv -f -- "$built/SHA256SUMS" "$folder/SHA256SUMS"
  for file in "$folder"/*; do
    name="$(basename "$file")"
    if [ "$name" != SHA256SUMS ] && [ ! -e "$built/$name" ] && [ -f "$file" ] &&
      is_release_file "$name"; then
      rm -f -- "$file"
    fi
  done
  mv -f -- "$built"/* "$folder/"
}

check_tools
check_dist_folder "$dist"
# The arm64 libraries, unpacked before anything is built (the build itself never downloads);
# the release tests share one sysroot between their runs.
sysroot="${MORBLECK_ARM64_SYSROOT:-$root/.cache/arm64-sysroot}"
source "$root/tools/packages.sh"
unpack_arm64_sysroot "$sysroot"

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

# The game for /usr with Debian's layout for games, hardened and stripped, packed as a .deb and
# a tarball in the folder $1; the arguments after it go to cmake. artgen and the tests are not
# needed, so installing does not build everything.
build_game() {
  local build="$1"
  shift
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DMORBLECK_TESTS=OFF -DMORBLECK_HARDENING=ON -DMORBLECK_GAMES_LAYOUT=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >/dev/null
  cmake --build "$build" -j "$jobs" --target morbleck morbleck_packaging_files
  (cd "$build" && cpack -G DEB >/dev/null && cpack -G TGZ >/dev/null)
}
build_game "$work/game"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$work/game/CPackConfig.cmake")"
# The same for 64-bit ARM (Raspberry Pi OS), with Debian's cross compiler and arm64 libraries.
build_game "$work/game-arm64" --toolchain "$source/packaging/aarch64-linux-gnu.cmake" \
  -DMORBLECK_ARM64_SYSROOT="$sysroot"

# The browser build. Debian's emcc runs its JavaScript tools with Node, which does not look in
# Debian's own module folder by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$source" -B "$work/web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/web" -j "$jobs"

# The whole release is assembled here, and goes to $dist only once it is complete.
assembled="$work/dist"
mkdir -p "$assembled" "$work/tarball"
for game in "$work/game" "$work/game-arm64"; do
  cp "$game"/morbleck_"$version"_*.deb "$assembled/"
  # CPack packs the tarball's members in the order the file system lists them: packed again,
  # they are sorted by name, owned by root, stamped with the commit's time.
  tarball="$(basename "$game/morbleck-$version"-linux-*.tar.gz)"
  tar -xzf "$game/$tarball" -C "$work/tarball"
  tar -C "$work/tarball" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" --format=gnu -cf - "${tarball%.tar.gz}" |
    gzip -9 -n >"$assembled/$tarball"
done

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
# The music, which the page fetches after its start.
mkdir -p "$page/music"
cp "$work/web"/music/*.ogg "$page/music/"
chmod 644 "$page"/*.* "$page"/icons/* "$page"/music/*
touch -d "@$SOURCE_DATE_EPOCH" "$page"/*.* "$page"/icons/* "$page"/music/*
(cd "$page" && zip -q -X -D -9 "$assembled/morbleck-$version-web.zip" index.html morbleck.data \
  morbleck.js morbleck.wasm manifest.webmanifest service-worker.js icons/*.png music/*.ogg)

# git archive stamps every member with the commit's time; gzip -n leaves out its own.
git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="morbleck-$version/" HEAD |
  gzip -9 -n >"$assembled/morbleck-$version-source.tar.gz"

(cd "$assembled" && sha256sum -- morbleck* >SHA256SUMS)
place_release "$assembled" "$dist"
echo "Release $version in $dist:"
ls -l "$dist/"
