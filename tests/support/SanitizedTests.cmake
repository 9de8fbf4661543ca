# The game under AddressSanitizer and UndefinedBehaviorSanitizer, with leak checking (label
# "sanitize"). A sanitized build (MORBLECK_SANITIZE) runs these tests on its own executables. A
# plain build with the tests builds a sanitized one in build/sanitize as a test of its own
# (sanitize_build) and runs them in the same CTest run as soon as it is built, beside the tests
# that wait on real time, together with the game tests, in a few parts. Included from the root
# CMakeLists.txt.

set(SANITIZED_GAME_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/LeakSuppressions.txt:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1"
  # SDL unloads the system's OpenGL libraries when it quits, before the leak check, and what
  # they still hold would show up as leaks from nameless code. Kept loaded, they go on owning
  # it, and the leak reports can name them.
  "LD_PRELOAD=libGL.so.1 libGLX_mesa.so.0 /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri/swrast_dri.so")

# The sanitized game on random keys, on both SDL 1.2 libraries, and the App's tests, with the
# executables of the sanitized build in BUILD_DIR; each needs the fixtures FIXTURES (none for a
# sanitized build's own).
function(add_sanitized_game_tests BUILD_DIR FIXTURES)
  add_test(NAME sanitized_game
    COMMAND ${BUILD_DIR}/soak_tests --gtest_filter=RandomKeysTest.SanitizedGame*)
  set_tests_properties(sanitized_game PROPERTIES LABELS sanitize TIMEOUT 240
    ENVIRONMENT "${SANITIZED_GAME_ENVIRONMENT}")
  add_test(NAME compat.sanitized_game
    COMMAND ${BUILD_DIR}/soak_tests --gtest_filter=RandomKeysTest.SanitizedGame*)
  set(compat_fixtures sdl12_compat ${FIXTURES})
  set_tests_properties(compat.sanitized_game PROPERTIES LABELS "sanitize;compat" TIMEOUT 240
    ENVIRONMENT "${SANITIZED_GAME_ENVIRONMENT};${SDL12_COMPAT_ENVIRONMENT}"
    FIXTURES_REQUIRED "${compat_fixtures}")
  # The App's tests, with the whole games that reach the game-over screens random keys do not.
  # The sound device opens once a process, with its first game, so the tests that record what
  # it plays get a process of their own: earlier tests' games would have opened it on /dev/null.
  # The recorded whole games are one; the music's layers on their bar lines, which decode the
  # music on the audio thread, another. The other recorded tests run no code that those do not.
  add_test(NAME sanitized_app
    COMMAND ${BUILD_DIR}/app_tests
      --gtest_filter=-RealWindowGameTest.*:MusicAppTest.*:Endings/MusicEndingTest.*
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_test(NAME sanitized_app_games
    COMMAND ${BUILD_DIR}/app_tests --gtest_filter=RealWindowGameTest.ALandedGameThenAWonGame*
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_test(NAME sanitized_app_music
    COMMAND ${BUILD_DIR}/app_tests --gtest_filter=MusicAppTest.TheMusicStartsWithAGame*
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(sanitized_app sanitized_app_games sanitized_app_music PROPERTIES
    LABELS sanitize TIMEOUT 600 COST 1000 ENVIRONMENT "${SANITIZED_GAME_ENVIRONMENT}")
  if(FIXTURES)
    set_tests_properties(sanitized_game sanitized_app sanitized_app_games sanitized_app_music
      PROPERTIES FIXTURES_REQUIRED "${FIXTURES}")
  endif()
endfunction()

if(MORBLECK_SANITIZE)
  add_sanitized_game_tests(${PROJECT_BINARY_DIR} "")
  return()
endif()

set(SANITIZE_BUILD ${PROJECT_BINARY_DIR}/sanitize)
include(ProcessorCount)
ProcessorCount(sanitize_build_jobs)
if(sanitize_build_jobs EQUAL 0)
  set(sanitize_build_jobs 2)
endif()
add_test(NAME sanitize_build
  COMMAND sh -c [[cmake -S "$1" -B "$2" -DMORBLECK_TESTS=ON -DMORBLECK_SANITIZE=ON \
      -DCMAKE_BUILD_TYPE="$4" &&
    cmake --build "$2" -j "$3" --target game_tests morbleck soak_tests app_tests]]
    sh ${PROJECT_SOURCE_DIR} ${SANITIZE_BUILD} ${sanitize_build_jobs} ${CMAKE_BUILD_TYPE})
set_tests_properties(sanitize_build PROPERTIES
  FIXTURES_SETUP sanitize LABELS sanitize PROCESSORS 2 TIMEOUT 1200)

# The game tests, whole games and the random-games soak among them, in parts of their own
# (GoogleTest's shards), so that they share the cores with the rest.
set(SANITIZED_GAME_TEST_PARTS 3)
math(EXPR last_part "${SANITIZED_GAME_TEST_PARTS} - 1")
foreach(part RANGE ${last_part})
  add_test(NAME sanitized_game_tests_${part} COMMAND ${SANITIZE_BUILD}/game_tests
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(sanitized_game_tests_${part} PROPERTIES
    FIXTURES_REQUIRED sanitize LABELS sanitize TIMEOUT 600
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;GTEST_TOTAL_SHARDS=${SANITIZED_GAME_TEST_PARTS};GTEST_SHARD_INDEX=${part}")
endforeach()

add_sanitized_game_tests(${SANITIZE_BUILD} sanitize)
