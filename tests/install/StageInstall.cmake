# Installs a build into a fresh DESTDIR, as a packager does: cmake --install with DESTDIR set.
# Usage: cmake -DBUILD_DIR=<dir> -DDESTDIR=<dir> -P StageInstall.cmake
cmake_minimum_required(VERSION 3.16)

file(REMOVE_RECURSE "${DESTDIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR} ${CMAKE_COMMAND} --install ${BUILD_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with ${status}")
endif()
