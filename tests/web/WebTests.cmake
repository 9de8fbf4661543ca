# The browser build tested in Debian's headless Chromium, against the desktop game's own title
# screen. Included from the root CMakeLists.txt with the other tests; label "web".
#
#   web_page_build     builds the page with Emscripten into <build>/web (tools/build-web.sh)
#   web_native_title   saves the desktop game's title screen from a private Xvfb server
#   web_page_chromium  serves the page on 127.0.0.1 and plays it with Puppeteer, with keyboard
#                      and mouse (page.test.mjs; browser.mjs has what every page test shares)
#   web_pause_chromium the pause in the page: P and Pause, a hidden tab, a canvas without the
#                      focus, the first key after it (pause.test.mjs)
#   web_page_pacing    one game frame per animation frame, none while the page is hidden, paused
#                      where it was after it; prints the page's CPU against a plain WebGL page
#                      (pacing.test.mjs)
#   web_rates_chromium with animation frames at 144 Hz and at 30 Hz, the game's timed events come
#                      as long after its start as at 60 Hz (rates.test.mjs)
#   web_gamepad_chromium  the page with a standard gamepad presented to it (gamepad.test.mjs)
#   web_touch_chromium    the page on a phone's screen, by touch (touch.test.mjs)
#   web_input_chromium    a held key's repeated keydowns count once; an unplugged pad lets go
#                      and the pad after it plays on (input.test.mjs)
#   web_tap_chromium   a keydown and its keyup in one task count as one press: Return, Space, P
#                      (tap.test.mjs)
#   web_page_loading   the page when its data or WebAssembly cannot be downloaded, or a picture
#                      cannot be decoded (loading.test.mjs)
#   web_offline_chromium  the page installable and playing offline from its service worker, served
#                      with clean URLs (static-host.py), and a new build taking over, also one
#                      that the browser found first (offline.test.mjs; offline.mjs is shared with
#                      the release's zip test)
#   web_start_time     one run of the start-time benchmark against a bare SDL program
#                      (start-time.mjs, bench/web): figures only
#   web_master_bus     the page's master bus, the desktop's compiled to WebAssembly in a worklet,
#                      renders a list of sound starts offline with the desktop's samples and as
#                      loud, the stand-in nodes nearly as loud; the game's context uses it, and
#                      a key pressed while its worklet loads starts no sound before it is wired
#                      (bus.test.mjs, against bus_render)
#   web_master_bus_settings  the desktop's bus settings read for the page: every form of a number
#                      we would write, and a configure that stops at a setting it cannot read
#                      (master-bus/check.cmake on the headers beside it)
#   web_music_chromium the page's music: it plays with a game through the bus's worklet, P and a
#                      hidden tab hold it and it goes on from there, M silences it, it plays
#                      offline, and a file that did not download leaves the game playing
#                      (music.test.mjs)
#   web_no_webgl_chromium  a browser without WebGL: the page says so and what to try
#                      (no-webgl.test.mjs)
#   web_page_modules   the page's parts that need no browser, in Node: the canvas's scale, the
#                      touches that hold a key, the bundler of its modules (page-modules.test.mjs)
#
# Firefox and WebKitGTK (engines.mjs) run the same files: web_page_firefox, web_pause_webkit,
# web_rates_firefox, web_tap_webkit, web_music_firefox and so on, and web_master_bus_firefox, web_master_bus_webkit.
# Each starts its own Xvfb, and Firefox its own PulseAudio.
#
# Puppeteer comes from npm: ./test.sh runs `npm ci` in tests/web.

set(WEB_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(WEB_PAGE_DIR ${PROJECT_BINARY_DIR}/web)
set(WEB_SHOTS_DIR ${PROJECT_BINARY_DIR}/web-shots)

add_executable(native_title_shot ${WEB_TEST_DIR}/NativeTitleShot.cpp)
target_link_libraries(native_title_shot PRIVATE morbleck_test_support)
add_dependencies(native_title_shot morbleck)

# Both the build and Chromium keep the two cores busy, so neither shares them with another test.
add_test(NAME web_page_build COMMAND ${PROJECT_SOURCE_DIR}/tools/build-web.sh ${WEB_PAGE_DIR})
set_tests_properties(web_page_build PROPERTIES
  FIXTURES_SETUP web_page LABELS web PROCESSORS 2 TIMEOUT 600)

add_test(NAME web_native_title
  COMMAND native_title_shot $<TARGET_FILE:morbleck> ${PROJECT_SOURCE_DIR} ${WEB_SHOTS_DIR}/native)
set_tests_properties(web_native_title PROPERTIES
  FIXTURES_SETUP web_native_title LABELS web TIMEOUT 60)

# Each Puppeteer test file (node --test) against the built page; each starts its own Chromium,
# which keeps the two cores busy.
set(WEB_TEST_ENVIRONMENT
  MORBLECK_WEB_PAGE_DIR=${WEB_PAGE_DIR}
  MORBLECK_NATIVE_TITLE_DIR=${WEB_SHOTS_DIR}/native
  MORBLECK_WEB_SHOTS=${WEB_SHOTS_DIR})
function(add_web_page_test name file)
  add_test(NAME ${name}
    COMMAND node --test --test-reporter=spec ${WEB_TEST_DIR}/${file}
    WORKING_DIRECTORY ${WEB_TEST_DIR})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED "web_page;web_native_title" LABELS web PROCESSORS 2 TIMEOUT 300
    ENVIRONMENT "${WEB_TEST_ENVIRONMENT}")
endfunction()

# The same file in Firefox and in WebKitGTK: <name>_firefox and <name>_webkit. Each holds one
# core, mostly waiting on its browser's screenshots, so they run beside the other tests.
function(add_web_engine_tests name file)
  foreach(engine firefox webkit)
    add_web_page_test(${name}_${engine} ${file})
    # Their screenshots take seconds each on a busy machine.
    set_tests_properties(${name}_${engine} PROPERTIES PROCESSORS 1 LABELS "web;${engine}"
      TIMEOUT 600)
    set_property(TEST ${name}_${engine} APPEND PROPERTY ENVIRONMENT MORBLECK_ENGINE=${engine})
  endforeach()
endfunction()

add_web_page_test(web_page_chromium page.test.mjs)
add_web_page_test(web_pause_chromium pause.test.mjs)
add_web_page_test(web_page_pacing pacing.test.mjs)
add_web_page_test(web_rates_chromium rates.test.mjs)
add_web_page_test(web_gamepad_chromium gamepad.test.mjs)
add_web_page_test(web_touch_chromium touch.test.mjs)
# It plays a whole game in some 12,000 frames, as quickly as the machine draws them: a busy one
# takes minutes.
set_tests_properties(web_touch_chromium PROPERTIES TIMEOUT 600)
add_web_page_test(web_input_chromium input.test.mjs)
add_web_page_test(web_tap_chromium tap.test.mjs)
add_web_page_test(web_page_loading loading.test.mjs)
add_web_page_test(web_offline_chromium offline.test.mjs)
add_web_page_test(web_no_webgl_chromium no-webgl.test.mjs)
add_web_page_test(web_music_chromium music.test.mjs)

add_web_engine_tests(web_page page.test.mjs)
add_web_engine_tests(web_pause pause.test.mjs)
add_web_engine_tests(web_input input.test.mjs)
add_web_engine_tests(web_gamepad gamepad.test.mjs)
add_web_engine_tests(web_offline offline.test.mjs)
add_web_engine_tests(web_no_webgl no-webgl.test.mjs)
add_web_engine_tests(web_rates rates.test.mjs)
add_web_engine_tests(web_tap tap.test.mjs)
add_web_engine_tests(web_music music.test.mjs)

# One cold start of each page, to show that the benchmark still runs; its timings decide nothing.
add_test(NAME web_start_time
  COMMAND node ${WEB_TEST_DIR}/start-time.mjs ${WEB_PAGE_DIR} ${PROJECT_BINARY_DIR}/web-start-time 1
  WORKING_DIRECTORY ${WEB_TEST_DIR})
set_tests_properties(web_start_time PROPERTIES
  FIXTURES_REQUIRED web_page LABELS "web;bench" PROCESSORS 2 TIMEOUT 300)

# The desktop's side of the master bus comparison: the same list through MasterBus.
add_executable(bus_render ${WEB_TEST_DIR}/BusRender.cpp ${PROJECT_SOURCE_DIR}/tests/support/SoundSequence.cpp)
target_include_directories(bus_render PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bus_render PRIVATE morbleck_core)
add_web_page_test(web_master_bus bus.test.mjs)
# It needs the page, not the desktop's title screen.
set_tests_properties(web_master_bus PROPERTIES FIXTURES_REQUIRED web_page)
set_property(TEST web_master_bus APPEND PROPERTY ENVIRONMENT
  MORBLECK_BUS_RENDER=$<TARGET_FILE:bus_render>
  MORBLECK_SOURCE_DIR=${PROJECT_SOURCE_DIR})
add_web_engine_tests(web_master_bus bus.test.mjs)
foreach(engine firefox webkit)
  set_tests_properties(web_master_bus_${engine} PROPERTIES FIXTURES_REQUIRED web_page)
  set_property(TEST web_master_bus_${engine} APPEND PROPERTY ENVIRONMENT
    MORBLECK_BUS_RENDER=$<TARGET_FILE:bus_render>
    MORBLECK_SOURCE_DIR=${PROJECT_SOURCE_DIR})
endforeach()

# Needs neither the page nor a browser: the page's modules in Node.
add_test(NAME web_page_modules
  COMMAND node --test --test-reporter=spec ${WEB_TEST_DIR}/page-modules.test.mjs
  WORKING_DIRECTORY ${WEB_TEST_DIR})
set_tests_properties(web_page_modules PROPERTIES LABELS web TIMEOUT 60)

# Needs neither the page nor a browser: MasterBus.cmake on its own, on small headers.
add_test(NAME web_master_bus_settings
  COMMAND ${CMAKE_COMMAND} -DMASTER_BUS=${PROJECT_SOURCE_DIR}/web/MasterBus.cmake
    -DWORK_DIR=${PROJECT_BINARY_DIR}/master-bus-settings -P ${WEB_TEST_DIR}/master-bus/check.cmake)
set_tests_properties(web_master_bus_settings PROPERTIES LABELS web TIMEOUT 60)
