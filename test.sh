#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs="$(nproc)"

cmake -S . -B build -DMORBLECK_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

# The random-games soak again, under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -DMORBLECK_TESTS=ON -DMORBLECK_SANITIZE=ON
cmake --build build-sanitize --target game_tests -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize -L sanitize --output-on-failure --timeout 600

echo "All tests passed."
