#!/usr/bin/env bash
# The launcher at the top of the unpacked tarball, on a system that lacks some of the game's
# libraries: it names each missing library and the packages that bring them on Debian and
# Ubuntu, Fedora and Arch, in place of the loader's message, and ends with status 127. The
# README's install commands are the ones it gives when all of them are missing.
# The libraries are hidden in a mount namespace of the test's own (unshare): the folder that
# holds them is covered by one that links to everything else in it. Without the right to make
# one, the test is skipped (status 77).
# Usage: missing-library-test.sh TARBALL_FOLDER OUT_DIR
set -uo pipefail
top="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"

source "$(dirname "$0")/../support/failures.sh"

unshare=(unshare -m)
[ "$(id -u)" -eq 0 ] || unshare=(unshare -rm)
if ! "${unshare[@]}" true 2>/dev/null; then
  echo "Skipped: this user cannot make a mount namespace (${unshare[*]})."
  exit 77
fi

# Where the game's SDL libraries are installed here.
program="$top/libexec/morbleck/morbleck"
library="$(LD_TRACE_LOADED_OBJECTS=1 "$program" | sed -n 's/.* => \(.*libSDL-1\.2\.so\.0\) .*/\1/p')"
[ -n "$library" ] || {
  echo "The game's SDL library was not found here."
  exit 1
}
libraries="$(dirname "$(realpath "$library")")"

# Runs the launcher with the libraries whose file names match the pattern $1 (an extended
# regular expression) hidden; its stderr goes to $out/$2/stderr, its status is printed.
run_without() {
  "${unshare[@]}" bash -c '
    set -e
    pattern="$1" libraries="$2" out="$3" launcher="$4"
    mkdir -p "$out/real" "$out/covered"
    mount --bind "$libraries" "$out/real"
    kept=()
    for file in "$out"/real/*; do
      [[ "${file##*/}" =~ $pattern ]] || kept+=("$file")
    done
    ln -s "${kept[@]}" "$out/covered/"
    mount --bind "$out/covered" "$libraries"
    set +e
    cd /
    "$launcher" >/dev/null 2>"$out/stderr"
    echo $?
  ' bash "$1" "$libraries" "$out/$2" "$top/morbleck"
}

# Each row: a name, the libraries hidden, and the lines the player must see, between commas.
cases=(
  "SDL_mixer;^libSDL_mixer-1\.2\.so;: libSDL_mixer-1.2.so.0\$,apt install libsdl-mixer1.2\$,dnf install SDL_mixer\$,pacman -S sdl_mixer\$"
  "SDL_image;^libSDL_image-1\.2\.so;: libSDL_image-1.2.so.0\$,apt install libsdl-image1.2\$,dnf install SDL_image\$,pacman -S sdl_image\$"
  "SDL;^libSDL-1\.2\.so;: libSDL-1.2.so.0\$,apt install libsdl1.2debian\$,dnf install sdl12-compat\$,pacman -S sdl12-compat\$"
  "all three;^libSDL(_image|_mixer)?-1\.2\.so;libSDL_image-1.2.so.0,libSDL_mixer-1.2.so.0,libSDL-1.2.so.0"
  # One the table does not know: named, with no package to guess.
  "the C++ library;^libstdc\+\+\.so;: libstdc++.so.6\$,holds: libstdc++.so.6\$"
)
for case in "${cases[@]}"; do
  IFS=';' read -r name pattern expected <<<"$case"
  mkdir -p "$out/$name"
  status="$(run_without "$pattern" "$name")"
  stderr="$(cat "$out/$name/stderr" 2>/dev/null)"
  echo "$name missing: status $status, stderr:"$'\n'"$stderr"
  [ "$status" = 127 ] || fail "$name: status $status, not 127"
  IFS=, read -ra lines <<<"$expected"
  for line in "${lines[@]}"; do
    grep -q -- "$line" <<<"$stderr" || fail "$name: stderr does not say /$line/"
  done
  ! grep -q "error while loading shared libraries" <<<"$stderr" ||
    fail "$name: the loader's message is shown"
done

# The README's install commands, each distribution's line as the launcher gives it when all
# three are missing.
commands="$(grep -E '^ +(Debian|Fedora|Arch)' "$top/README")"
[ "$(grep -cE '^ +(Debian|Fedora|Arch)' <<<"$commands")" -eq 3 ] ||
  fail "the README does not name the packages of Debian, Fedora and Arch:"$'\n'"$commands"
while IFS= read -r command; do
  grep -qxF -- "$command" "$out/all three/stderr" ||
    fail "the README's \"$command\" is not what the launcher says"
done <<<"$commands"

exit $((failures > 0))
