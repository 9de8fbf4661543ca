# morbleck_screenshots: plays the game in its window on a private Xvfb server and saves the
# pictures in docs/screenshots (run take-screenshots.sh). Included from the root CMakeLists.txt
# with the tests, whose real-window driver, scripted player and X helpers it uses; built with
# everything so that it keeps compiling, but run only by hand.
add_executable(morbleck_screenshots
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotTour.cpp
  ${PROJECT_SOURCE_DIR}/tests/app/RealWindowDriver.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/AimingPlayer.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/SceneHarness.cpp
)
target_link_libraries(morbleck_screenshots PRIVATE morbleck_core morbleck_test_support)
