# The install tests (label `install`): a DESTDIR install of this build, and the .deb and the
# tarball of a build configured for /usr, each unpacked and looked at, the game among them
# started on a private X server. Included from packaging/Packaging.cmake.

set(INSTALL_TEST_DIR ${PROJECT_BINARY_DIR}/install-test)
include(ProcessorCount)
ProcessorCount(install_test_jobs)
if(install_test_jobs EQUAL 0)
  set(install_test_jobs 2)
endif()

add_test(NAME install_stage
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DDESTDIR=${INSTALL_TEST_DIR}/stage
    -P ${CMAKE_CURRENT_LIST_DIR}/StageInstall.cmake)
add_test(NAME install_packages
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT_DIR=${INSTALL_TEST_DIR}/package
    -DGENERATOR=${CMAKE_GENERATOR} -DBUILD_TYPE=${CMAKE_BUILD_TYPE} -DJOBS=${install_test_jobs} -DCPACK=${CMAKE_CPACK_COMMAND}
    -P ${CMAKE_CURRENT_LIST_DIR}/MakePackages.cmake)
set_tests_properties(install_stage install_packages PROPERTIES
  LABELS install FIXTURES_SETUP install_trees TIMEOUT 900)

add_executable(install_tests
  tests/install/InstalledTree.cpp
  tests/install/InstalledGameTest.cpp
  tests/install/LauncherTest.cpp
  tests/install/InstalledFilesTest.cpp
  tests/install/DebPackageTest.cpp
)
# The tests install what this build made, so building them builds that too.
add_dependencies(install_tests morbleck morbleck_packaging_files)
target_include_directories(install_tests PRIVATE tests/install)
target_link_libraries(install_tests PRIVATE morbleck_game_fixture GTest::gtest_main)
morbleck_runs_the_game(install_tests)
target_compile_definitions(install_tests PRIVATE
  MORBLECK_VERSION="${PROJECT_VERSION}"
  MORBLECK_APP_ID="${MORBLECK_APP_ID}"
  MORBLECK_STAGED_ROOT="${INSTALL_TEST_DIR}/stage${CMAKE_INSTALL_PREFIX}"
  MORBLECK_STAGED_LAUNCHERDIR="${MORBLECK_INSTALL_LAUNCHERDIR}"
  MORBLECK_STAGED_GAMEDIR="${MORBLECK_INSTALL_GAMEDIR}"
  MORBLECK_STAGED_PROGRAMDIR="${MORBLECK_INSTALL_PROGRAMDIR}"
  MORBLECK_STAGED_DATAROOTDIR="${CMAKE_INSTALL_DATADIR}"
  MORBLECK_STAGED_MANDIR="${CMAKE_INSTALL_MANDIR}"
  MORBLECK_STAGED_DOCDIR="${MORBLECK_INSTALL_DOCDIR}"
  MORBLECK_PACKAGE_DIR="${INSTALL_TEST_DIR}/package/build"
  MORBLECK_DEB_ROOT="${INSTALL_TEST_DIR}/package/deb-root/usr"
  MORBLECK_TGZ_ROOT="${INSTALL_TEST_DIR}/package/tgz-root/${MORBLECK_TARBALL_NAME}")
gtest_discover_tests(install_tests DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS install FIXTURES_REQUIRED install_trees TIMEOUT 120)

# The tarball's own launcher on a system that lacks the game's libraries, hidden in a mount
# namespace of the test's own; skipped where the user cannot make one.
add_test(NAME install_tarball_missing_library
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/missing-library-test.sh
    ${INSTALL_TEST_DIR}/package/tgz-root/${MORBLECK_TARBALL_NAME} ${INSTALL_TEST_DIR}/missing-library)
set_tests_properties(install_tarball_missing_library PROPERTIES
  LABELS install FIXTURES_REQUIRED install_trees SKIP_RETURN_CODE 77 TIMEOUT 120)
