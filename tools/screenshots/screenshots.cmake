# morbleck_screenshots: plays the game in its window on a private Xvfb server and saves the
# pictures in docs/screenshots (run take-screenshots.sh). Included from the root CMakeLists.txt
# with the tests, whose real-window driver, scripted player and X helpers it uses. Run only by
# hand, so built only when asked for (take-screenshots.sh does), not with everything.
add_executable(morbleck_screenshots EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenshotTour.cpp
  ${PROJECT_SOURCE_DIR}/tests/app/RealWindowDriver.cpp
)
target_link_libraries(morbleck_screenshots PRIVATE morbleck_scripted_player morbleck_test_support)
