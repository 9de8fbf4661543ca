#!/usr/bin/env bash
# Morbleck taken in by another project with add_subdirectory, laid out for a /usr that is not
# Debian's (Fedora and Arch keep games in /usr/bin): it configures, builds and installs, and the
# installed launcher starts the installed game.
# Usage: subproject-test.sh SOURCE_DIR OUT_DIR JOBS
set -euo pipefail
source_dir="$1"
out="$2"
jobs="$3"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"

# A debug build without hardening, the quickest to compile: the release tests see to the rest.
cmake -S "$here/subproject" -B "$out/build" -DMORBLECK_SOURCE_DIR="$source_dir" \
  -DCMAKE_INSTALL_PREFIX=/usr -DMORBLECK_GAMES_LAYOUT=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_BUILD_TYPE=Debug -DMORBLECK_HARDENING=OFF
cmake --build "$out/build" -j "$jobs" --target morbleck morbleck_packaging_files
DESTDIR="$out/stage" cmake --install "$out/build"

failures=0
# expect WHAT TEST...: TEST is the arguments of [ ].
expect() {
  local what="$1"
  shift
  if [ "$@" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
usr="$out/stage/usr"
expect "the launcher in /usr/bin" -x "$usr/bin/morbleck"
expect "the game in /usr/libexec/morbleck" -x "$usr/libexec/morbleck/morbleck"
expect "the pictures in /usr/share/morbleck" -f "$usr/share/morbleck/data/img/title.png"
expect "the metainfo" -f "$usr/share/metainfo/org.morbleck.morbleck.metainfo.xml"
expect "nothing in /usr/games" ! -e "$usr/games"
expect "the outer project's packaging left alone" ! -e "$out/build/CPackConfig.cmake"

# On SDL's windowless driver the game stops at its window, for want of OpenGL: the launcher
# found the game and its folder.
output="$(cd / && SDL_VIDEODRIVER=dummy "$usr/bin/morbleck" 2>&1)" && status=0 || status=$?
echo "the installed launcher on SDL's dummy video driver: status $status, \"$output\""
expect "the launcher starts the game, which reports that it has no OpenGL" \
  "$status" -eq 1 -a "${output#Video error: }" != "$output"
exit $((failures > 0))
