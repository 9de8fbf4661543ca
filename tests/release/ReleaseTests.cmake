# The release (label "release"): tools/release.sh run twice, each time in a fresh clone of this
# commit, and what it made: the same bytes both times, checksums that hold, a hardened game in
# the .deb, a web zip that plays from a static server, an earlier release kept until the new one
# is whole; and the folders it refuses. Also the arm64 sysroot's unpacking, the changelog's hold
# on the version, and Morbleck built as another project's subproject (label "install").
# Included from packaging/Packaging.cmake.

set(RELEASE_TEST_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
set(RELEASE_TEST_DIR ${PROJECT_BINARY_DIR}/release-test)
set(RELEASE_DIST ${RELEASE_TEST_DIR}/dist-1)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE release_deb_architecture
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(RELEASE_FILES
  morbleck_${PROJECT_VERSION}_${release_deb_architecture}.deb
  ${MORBLECK_TARBALL_NAME}.tar.gz
  morbleck-${PROJECT_VERSION}-web.zip
  morbleck-${PROJECT_VERSION}-source.tar.gz
  morbleck_${PROJECT_VERSION}_arm64.deb
  morbleck-${PROJECT_VERSION}-linux-aarch64.tar.gz)

# Two whole release builds (started early: tests/support/Scheduling.cmake).
add_test(NAME release_build
  COMMAND ${RELEASE_TEST_SCRIPTS}/release-twice.sh ${PROJECT_SOURCE_DIR} ${RELEASE_TEST_DIR})
set_tests_properties(release_build PROPERTIES
  FIXTURES_SETUP release LABELS release PROCESSORS 2 TIMEOUT 1500
  # The sysroot of tests/arm64/Arm64Tests.cmake, shared by both runs.
  ENVIRONMENT "MORBLECK_ARM64_SYSROOT=${MORBLECK_ARM64_SYSROOT}")

add_test(NAME release_reproducible
  COMMAND ${RELEASE_TEST_SCRIPTS}/compare-releases.sh ${RELEASE_DIST} "${RELEASE_TEST_DIR}/dist 2")
# Every download is there, under its name, and listed with a checksum that holds.
add_test(NAME release_checksums
  COMMAND sh -c [[cd "$1" && shift && sha256sum -c SHA256SUMS && for file; do
    grep -q "  $file\$" SHA256SUMS || { echo "$file is missing"; exit 1; }; done]]
    sh ${RELEASE_DIST} ${RELEASE_FILES})
list(GET RELEASE_FILES 0 release_deb)
list(GET RELEASE_FILES 4 release_arm64_deb)
add_test(NAME release_hardening
  COMMAND ${RELEASE_TEST_SCRIPTS}/check-hardening.sh ${RELEASE_DIST}/${release_deb}
    ${RELEASE_DIST}/${release_arm64_deb})
add_test(NAME release_web_zip
  COMMAND node --test --test-reporter=spec ${PROJECT_SOURCE_DIR}/tests/web/release.test.mjs
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/web)
list(GET RELEASE_FILES 2 release_zip)
set_tests_properties(release_web_zip PROPERTIES PROCESSORS 2
  ENVIRONMENT "MORBLECK_RELEASE_ZIP=${RELEASE_DIST}/${release_zip};MORBLECK_WEB_SHOTS=${PROJECT_BINARY_DIR}/web-shots")
# The same zip in Firefox and in WebKitGTK (tests/web/engines.mjs).
foreach(engine firefox webkit)
  add_test(NAME release_web_zip_${engine}
    COMMAND node --test --test-reporter=spec ${PROJECT_SOURCE_DIR}/tests/web/release.test.mjs
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/web)
  set_tests_properties(release_web_zip_${engine} PROPERTIES PROCESSORS 1
    ENVIRONMENT "MORBLECK_ENGINE=${engine};MORBLECK_RELEASE_ZIP=${RELEASE_DIST}/${release_zip};MORBLECK_WEB_SHOTS=${PROJECT_BINARY_DIR}/web-shots-${engine}")
endforeach()

# The arm64 game of the release under qemu-user, on Xvfb.
add_executable(arm64_game_tests tests/release/Arm64GameTest.cpp)
target_link_libraries(arm64_game_tests PRIVATE morbleck_game_fixture GTest::gtest_main)
target_compile_definitions(arm64_game_tests PRIVATE
  MORBLECK_ARM64_DEB="${RELEASE_DIST}/${release_arm64_deb}"
  MORBLECK_ARM64_SYSROOT="${MORBLECK_ARM64_SYSROOT}"
  MORBLECK_QEMU_AARCH64="${MORBLECK_QEMU_AARCH64}")
morbleck_runs_the_game(arm64_game_tests)
add_test(NAME release_arm64_game COMMAND arm64_game_tests)

# The earlier release in the second run's folder, as it was and as it stood while the new one
# was being put together: unchanged until the new one is whole.
add_test(NAME release_kept_until_complete
  COMMAND diff ${RELEASE_TEST_DIR}/earlier.txt ${RELEASE_TEST_DIR}/assembling.txt)

set_tests_properties(release_reproducible release_checksums release_hardening release_web_zip
  release_web_zip_firefox release_web_zip_webkit
  release_arm64_game release_kept_until_complete PROPERTIES
  FIXTURES_REQUIRED release LABELS release TIMEOUT 300)

# Folders that hold anything but a release are refused before anything is built, and kept.
add_test(NAME release_safe_folder
  COMMAND ${RELEASE_TEST_SCRIPTS}/safe-folder-test.sh ${PROJECT_SOURCE_DIR}
    ${RELEASE_TEST_DIR}/safe-folder)
set_tests_properties(release_safe_folder PROPERTIES LABELS release TIMEOUT 600)

# The arm64 sysroot's unpacking, with a stand-in for apt: a package apt cannot give, and a
# download cut short.
add_test(NAME release_sysroot_unpack
  COMMAND ${RELEASE_TEST_SCRIPTS}/sysroot-unpack-test.sh ${PROJECT_SOURCE_DIR}
    ${RELEASE_TEST_DIR}/sysroot-unpack)
set_tests_properties(release_sysroot_unpack PROPERTIES LABELS release TIMEOUT 120)

add_test(NAME release_changelog_version
  COMMAND ${RELEASE_TEST_SCRIPTS}/changelog-version-test.sh ${PROJECT_SOURCE_DIR}
    ${RELEASE_TEST_DIR}/changelog)
set_tests_properties(release_changelog_version PROPERTIES LABELS release TIMEOUT 120)

add_test(NAME install_as_subproject
  COMMAND ${RELEASE_TEST_SCRIPTS}/subproject-test.sh ${PROJECT_SOURCE_DIR}
    ${PROJECT_BINARY_DIR}/install-test/subproject ${install_test_jobs})
set_tests_properties(install_as_subproject PROPERTIES LABELS install PROCESSORS 2 TIMEOUT 900)
