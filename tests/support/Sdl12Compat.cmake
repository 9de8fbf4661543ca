# sdl12-compat, the SDL 1.2 that current distributions ship (SDL 1.2's interface on SDL 2), for
# a second run of the display tests. Debian's package is unpacked into the build folder, not
# installed, so the system keeps the classic library; the second run puts it first on
# LD_LIBRARY_PATH. The same binaries serve both runs: the two libraries share one ABI.
set(SDL12_COMPAT_ROOT ${CMAKE_BINARY_DIR}/sdl12-compat)
set(SDL12_COMPAT_PACKAGE libsdl1.2-compat)

file(GLOB_RECURSE SDL12_COMPAT_LIBRARY ${SDL12_COMPAT_ROOT}/root/*/libSDL-1.2.so.0)
if(NOT SDL12_COMPAT_LIBRARY)
  file(REMOVE_RECURSE ${SDL12_COMPAT_ROOT})
  file(MAKE_DIRECTORY ${SDL12_COMPAT_ROOT}/download)
  execute_process(COMMAND apt-get download ${SDL12_COMPAT_PACKAGE}
    WORKING_DIRECTORY ${SDL12_COMPAT_ROOT}/download
    RESULT_VARIABLE download_result OUTPUT_VARIABLE download_output ERROR_VARIABLE download_output)
  execute_process(COMMAND id -u OUTPUT_VARIABLE user_id OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT download_result EQUAL 0 AND user_id STREQUAL "0")
    # A machine whose packages came preinstalled may have no package lists yet.
    execute_process(COMMAND apt-get update -qq)
    execute_process(COMMAND apt-get download ${SDL12_COMPAT_PACKAGE}
      WORKING_DIRECTORY ${SDL12_COMPAT_ROOT}/download
      RESULT_VARIABLE download_result OUTPUT_VARIABLE download_output ERROR_VARIABLE download_output)
  endif()
  file(GLOB SDL12_COMPAT_DEB ${SDL12_COMPAT_ROOT}/download/${SDL12_COMPAT_PACKAGE}_*.deb)
  if(download_result EQUAL 0 AND SDL12_COMPAT_DEB)
    execute_process(COMMAND dpkg -x ${SDL12_COMPAT_DEB} ${SDL12_COMPAT_ROOT}/root)
  else()
    # The compat tests then fail at sdl12_compat_loaded, saying why.
    message(WARNING "Cannot download ${SDL12_COMPAT_PACKAGE} (apt-get update may help):\n"
      "${download_output}")
  endif()
  file(GLOB_RECURSE SDL12_COMPAT_LIBRARY ${SDL12_COMPAT_ROOT}/root/*/libSDL-1.2.so.0)
endif()

if(SDL12_COMPAT_LIBRARY)
  get_filename_component(SDL12_COMPAT_LIBRARY_DIR ${SDL12_COMPAT_LIBRARY} DIRECTORY)
else()
  set(SDL12_COMPAT_LIBRARY_DIR ${SDL12_COMPAT_ROOT}/missing)
endif()
set(SDL12_COMPAT_ENVIRONMENT LD_LIBRARY_PATH=${SDL12_COMPAT_LIBRARY_DIR})

# Every compat test needs this one: without it, a missing library would let the second run pass
# quietly on the classic one.
add_test(NAME sdl12_compat_loaded
  COMMAND sh -c "ldd \"$1\" | grep -F \"$2/libSDL-1.2.so.0\" && ldd \"$1\" | grep -F libSDL2-2.0.so"
    sh $<TARGET_FILE:morbleck> ${SDL12_COMPAT_LIBRARY_DIR})
set_tests_properties(sdl12_compat_loaded PROPERTIES
  LABELS compat ENVIRONMENT "${SDL12_COMPAT_ENVIRONMENT}" FIXTURES_SETUP sdl12_compat)

# add_sdl12_compat_test(NAME name COMMAND ...): one more test run on sdl12-compat, labelled compat.
function(add_sdl12_compat_test)
  cmake_parse_arguments(COMPAT "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${COMPAT_NAME} COMMAND ${COMPAT_COMMAND} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${COMPAT_NAME} PROPERTIES LABELS "display;compat" TIMEOUT ${COMPAT_TIMEOUT}
    ENVIRONMENT "${SDL12_COMPAT_ENVIRONMENT}" FIXTURES_REQUIRED sdl12_compat)
endfunction()

# gtest_discover_tests for the compat run of a GoogleTest executable: names start with "compat.".
# Its PROPERTIES cannot carry a list, so the two labels are set by a script of our own that CTest
# reads after the discovered tests.
function(discover_sdl12_compat_tests TARGET)
  cmake_parse_arguments(COMPAT "" "LABEL;TIMEOUT;WORKING_DIRECTORY" "" ${ARGN})
  if(NOT COMPAT_WORKING_DIRECTORY)
    set(COMPAT_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  gtest_discover_tests(${TARGET} TEST_PREFIX compat. DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${COMPAT_WORKING_DIRECTORY} TEST_LIST ${TARGET}_compat_tests
    PROPERTIES TIMEOUT ${COMPAT_TIMEOUT} ENVIRONMENT "${SDL12_COMPAT_ENVIRONMENT}"
      FIXTURES_REQUIRED sdl12_compat)
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_compat_labels.cmake)
  file(WRITE ${labels_script}
    "foreach(test IN LISTS ${TARGET}_compat_tests)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${COMPAT_LABEL};compat\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
