# What each test holds of the machine's cores, for a CTest run that starts more tests at once
# than there are cores (test.sh: -j of two a core, and a resource "cores" of one slot a core in
# build/cores.json). Many tests mostly wait on real time: whole games, the game's memory over
# three minutes, screenshots, sound recorded at the pace of real time. They hold no core and run
# beside the builds, the browsers and the tests that keep a core busy, which hold one each.
# Without a resource file (a plain `ctest -j2`) only -j counts. Included last from the root
# CMakeLists.txt, once every test is added.

# The tests that keep a core busy and name no PROCESSORS of their own.
set(one_core_tests
  arm64_unit_tests arm64_game_tests
  artgen_reproducible artgen_data_check
  morbleck_bench_smoke
  sanitized_game compat.sanitized_game sanitized_app sanitized_app_games sanitized_app_music)
foreach(part RANGE 8)
  list(APPEND one_core_tests sanitized_game_tests_${part})
endforeach()
foreach(test IN LISTS one_core_tests)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES PROCESSORS 1)
  endif()
endforeach()

# CTest starts whatever fits as a core comes free, so a test that held both would wait until
# nothing else was left, and then run alone: the sanitized and arm64 builds did, at the end of
# the run, with the tests that need them after them. So no test holds more than one core, but
# the page's build, which starts first of all while both are free: nearly half the suite's work,
# the page in the three browsers, waits for it. A build or a browser that runs more processes
# than that shares the other core. PROCESSORS, which counts against CTest's -j, goes down to one
# with it: two builds of two would fill the four places of a 2-core machine, and the tests that
# only wait on real time would wait for them.
get_property(scheduled_tests DIRECTORY PROPERTY TESTS)
foreach(test IN LISTS scheduled_tests)
  get_test_property(${test} PROCESSORS processors)
  if(test STREQUAL web_page_build)
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "cores:${processors}" COST 3000)
  elseif(processors)
    set_tests_properties(${test} PROPERTIES PROCESSORS 1 RESOURCE_GROUPS cores:1)
  endif()
endforeach()

# The builds that other tests wait for start next, the longest chain first: the sanitized build
# and the sanitized whole games after it, then the release, then arm64.
set(build_costs sanitize_build 2500 release_build 1500 arm64_build 1400)
while(build_costs)
  list(POP_FRONT build_costs test cost)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endif()
endwhile()

# The GoogleTest cases of TEST_LIST (gtest_discover_tests' list variable) whose names match
# PATTERN each hold CORES cores: they exist only at test time, so a script of ours sets it then,
# read after them.
function(discovered_tests_hold_cores TEST_LIST PATTERN CORES)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${TEST_LIST}_cores.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${TEST_LIST})\n"
    "  if(test MATCHES \"${PATTERN}\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES PROCESSORS ${CORES} RESOURCE_GROUPS cores:${CORES})\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The game tests play whole games in-process as fast as a core goes.
discovered_tests_hold_cores(game_tests_TESTS "." 1)
# The whole games in the App's real window wait on real time, but the scripted player aims frame
# by frame and its keys go through the X server: on a busy machine the frames grow long enough
# for it to lose the race it is scripted to win. They hold a core.
if(TARGET app_tests)
  discovered_tests_hold_cores(app_tests_TESTS RealWindowGameTest 1)
  discovered_tests_hold_cores(app_tests_compat_tests RealWindowGameTest 1)
endif()
