#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero on any failure.
# Its arguments go to CTest, for a part of the suite with the same set-up: ./test.sh -R rates,
# ./test.sh -L web. MORBLECK_TEST_LOAD=1 runs one busy process per core beside the tests, to
# see them pass on a busy machine (docs/testing.md). At the end it prints where the time went.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh

cores="$(nproc)"
logs="$(mktemp -d)"
phase=packages
phase_start=$SECONDS
phase_times=()

# Ends the phase under way, notes its time, and starts the next one.
next_phase() {
  phase_times+=("$(printf '%-9s %5d s' "$phase" $((SECONDS - phase_start)))")
  phase="$1"
  phase_start=$SECONDS
}

# The phases' times and the ten slowest tests, on success and on failure alike; and what still
# runs in the background stopped: the busy processes of the load mode, or the unpacking and npm
# after a failure.
finish() {
  local status=$?
  local running
  running="$(jobs -p)"
  if [ -n "$running" ]; then
    kill $running 2>/dev/null || true
    wait $running 2>/dev/null || true
  fi
  if [ "$phase" != done ]; then
    next_phase done
    phase_times[-1]+=" (stopped here)"
  fi
  echo
  echo "Time per phase:"
  printf '  %s\n' "${phase_times[@]}"
  printf '  %-9s %5d s\n' total "$SECONDS"
  if [ -s build/junit.xml ]; then
    echo "The ten slowest tests:"
    # CTest's JUnit file: one <testcase name="..." ... time="seconds" ...> per test.
    sed -n 's/.*<testcase name="\([^"]*\)".* time="\([0-9.]*\)".*/\2 \1/p' build/junit.xml |
      sort -rn | head -10 | awk '{ printf "  %7.1f s  %s\n", $1, $2 }'
  fi
  rm -rf "$logs"
  return $status
}
trap finish EXIT

# The arm64 sysroot comes from Debian's archive through apt lists of its own, beside the
# machine's packages: it is unpacked while they are installed.
unpack_arm64_sysroot "$PWD/.cache/arm64-sysroot" >"$logs/sysroot" 2>&1 &
sysroot=$!

# Every package in one round of apt: building and playing, the tests, the browser build's tests
# (Emscripten, the three browser engines), tools/release.sh and the arm64 tests.
packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
  "${RELEASE_PACKAGES[@]}")
if ! npm_comes_with_nodejs; then
  packages+=(npm)
fi
install_missing "${packages[@]}"
# The display tests run a second time on sdl12-compat, unpacked here, not installed.
unpack_sdl12_compat "$PWD/.cache/sdl12-compat"
if ! wait "$sysroot"; then
  cat "$logs/sysroot" >&2
  echo "The arm64 sysroot could not be unpacked." >&2
  exit 1
fi
next_phase build

# Puppeteer from npm, at the versions locked in tests/web/package-lock.json, downloaded while
# the build runs.
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error >"$logs/npm" 2>&1 &
npm_install=$!
cmake -S . -B build -DMORBLECK_TESTS=ON
cmake --build build -j "$cores"
if ! wait "$npm_install"; then
  cat "$logs/npm" >&2
  echo "npm ci in tests/web failed." >&2
  exit 1
fi
next_phase tests

# More tests at once than cores: those that wait on real time run beside the builds and the
# browsers, which hold the cores (tests/support/Scheduling.cmake). The sanitized build and its
# tests are part of the run (tests/support/SanitizedTests.cmake).
slots=$((cores < 2 ? 2 : cores))
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' \
  "$slots" >build/cores.json
if [ "${MORBLECK_TEST_LOAD:-0}" = 1 ]; then
  echo "Load mode: $cores busy processes beside the tests."
  for _ in $(seq "$cores"); do
    (while :; do :; done) &
  done
fi
rm -f build/junit.xml
ctest --test-dir build --output-on-failure --timeout 300 -j $((2 * cores)) \
  --resource-spec-file "$PWD/build/cores.json" --output-junit "$PWD/build/junit.xml" "$@"
next_phase done

echo "All tests passed."
