# The arm64 tests (label "arm64"): the unit and game tests, which need no display, built for
# arm64 with packaging/aarch64-linux-gnu.cmake in build/arm64 and run under qemu-user with
# Debian's arm64 libraries. char is unsigned there, and alignment and floating point may differ.
# The display tests are not built for arm64; release_arm64_game (tests/release) plays the
# released arm64 game on Xvfb instead. Included from the root CMakeLists.txt.

# Debian's arm64 packages, unpacked by test.sh (unpack_arm64_sysroot in tools/packages.sh); the
# release tests build and run the arm64 game with them too.
set(MORBLECK_ARM64_SYSROOT ${PROJECT_SOURCE_DIR}/.cache/arm64-sysroot CACHE PATH
  "Debian's arm64 packages unpacked (unpack_arm64_sysroot in tools/packages.sh)")
set(ARM64_TEST_BUILD ${PROJECT_BINARY_DIR}/arm64)
find_program(MORBLECK_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)

add_test(NAME arm64_build
  COMMAND sh -c [[cmake -S "$1" -B "$2" --toolchain "$1/packaging/aarch64-linux-gnu.cmake" \
      -DMORBLECK_TESTS=ON -DMORBLECK_ARM64_SYSROOT="$3" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$2" -j "$4" --target unit_tests game_tests]]
    sh ${PROJECT_SOURCE_DIR} ${ARM64_TEST_BUILD} ${MORBLECK_ARM64_SYSROOT} 2)
set_tests_properties(arm64_build PROPERTIES
  FIXTURES_SETUP arm64 LABELS arm64 PROCESSORS 2 TIMEOUT 900)

foreach(executable unit_tests game_tests)
  add_test(NAME arm64_${executable}
    COMMAND ${MORBLECK_QEMU_AARCH64} -L ${MORBLECK_ARM64_SYSROOT} ${ARM64_TEST_BUILD}/${executable}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(arm64_${executable} PROPERTIES
    FIXTURES_REQUIRED arm64 LABELS arm64 TIMEOUT 300)
endforeach()
