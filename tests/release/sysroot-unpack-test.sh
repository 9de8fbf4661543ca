#!/usr/bin/env bash
# unpack_arm64_sysroot (tools/packages.sh) stops with apt's message when apt cannot give the
# packages, and a failure part-way leaves the earlier sysroot as it was, never half of one that
# the next run refuses. apt is a stand-in here, as the real one downloads from Debian's
# archive: it resolves every name but one, and packs each package it downloads as a small real
# .deb, or as a broken one for the package "cut-short", as a full disk or a Ctrl+C leaves it.
# Usage: sysroot-unpack-test.sh SOURCE_DIR OUT_DIR
set -uo pipefail
source_dir="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"

source "$(dirname "$0")/../support/failures.sh"

apt-get() {
  local words=() argument
  while [ $# -gt 0 ]; do
    argument="$1"
    shift
    case "$argument" in
      -o) shift ;;
      -*) ;;
      *) words+=("$argument") ;;
    esac
  done
  local package
  case "${words[0]}" in
    update) ;;
    install)
      for package in "${words[@]:1}"; do
        if [ "$package" = not-in-the-archive ]; then
          echo "E: Unable to locate package $package" >&2
          return 100
        fi
        echo "Inst $package (1.0 Debian:12/stable [arm64])"
      done
      ;;
    download)
      for package in "${words[@]:1}"; do
        if [ "$package" = cut-short ]; then
          echo "half a package" >"${package}_1.0_arm64.deb"
          continue
        fi
        mkdir -p "$package/DEBIAN" "$package/usr/share/$package"
        printf 'Package: %s\nVersion: 1.0\nArchitecture: arm64\nMaintainer: x <x@x.invalid>\nDescription: x\n' \
          "$package" >"$package/DEBIAN/control"
        echo "$package" >"$package/usr/share/$package/file"
        dpkg-deb --root-owner-group -b "$package" "${package}_1.0_arm64.deb" >/dev/null
        rm -rf "$package"
      done
      ;;
  esac
}

# Runs unpack_arm64_sysroot on the sysroot $2 with the runtime packages $1 (names between
# spaces), with errexit on as test.sh and release.sh have it; prints its status.
unpack() {
  (
    set -euo pipefail
    source "$source_dir/tools/packages.sh"
    read -ra ARM64_SYSROOT_RUNTIME_PACKAGES <<<"$1"
    ARM64_SYSROOT_DEV_PACKAGES=(lib-dev)
    unpack_arm64_sysroot "$2"
  ) 2>"$out/stderr"
  echo $?
}

# Every path in the folder $1, and the checksum of each file.
listing() {
  [ -e "$1" ] || return 0
  (cd "$1" && find . -printf '%p %y\n' && find . -type f -exec sha256sum {} +) | sort
}

# A sysroot of an earlier package list, as an earlier checkout left it.
earlier() {
  rm -rf "$1"
  mkdir -p "$1/DEBIAN" "$1/usr/share/earlier"
  echo "libc6 / lib-dev" >"$1/DEBIAN/packages"
  echo "earlier" >"$1/usr/share/earlier/file"
}

# Each row: what is wrong, the runtime packages asked for, and what stderr must say.
cases=(
  "apt cannot resolve|libc6 not-in-the-archive|Unable to locate package not-in-the-archive"
  "a download cut short|libc6 cut-short|cut-short"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what packages message <<<"$case"
  for before in none earlier; do
    sysroot="$out/$what/$before/arm64 sysroot"
    mkdir -p "$(dirname "$sysroot")"
    [ "$before" = none ] || earlier "$sysroot"
    snapshot="$(listing "$sysroot")"
    status="$(unpack "$packages" "$sysroot")"
    echo "$what, sysroot before: $before: status $status, stderr: $(cat "$out/stderr")"
    [ "$status" -ne 0 ] || fail "$what ($before): not stopped"
    grep -q -- "$message" "$out/stderr" || fail "$what ($before): stderr does not say /$message/"
    [ "$snapshot" = "$(listing "$sysroot")" ] ||
      fail "$what ($before): the sysroot changed"
    [ -z "$(find "$(dirname "$sysroot")" -mindepth 1 -maxdepth 1 ! -name "arm64 sysroot")" ] ||
      fail "$what ($before): left behind: $(ls -A "$(dirname "$sysroot")")"
    # The next run, with the archive whole again, takes its place.
    status="$(unpack "libc6 libsdl" "$sysroot")"
    [ "$status" -eq 0 ] || fail "$what ($before): the next run failed: $(cat "$out/stderr")"
    [ "$(cat "$sysroot/DEBIAN/packages" 2>/dev/null)" = "libc6 libsdl / lib-dev" ] &&
      [ -f "$sysroot/usr/share/libsdl/file" ] && [ -f "$sysroot/usr/share/lib-dev/file" ] &&
      [ ! -e "$sysroot/usr/share/earlier" ] ||
      fail "$what ($before): the next run did not replace the sysroot"
  done
done

exit $((failures > 0))
