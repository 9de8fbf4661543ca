# sdl12-compat, the SDL 1.2 that current distributions ship (SDL 1.2's interface on SDL 2), for
# a second run of the display tests. ./test.sh unpacks Debian's package into the folder below
# (unpack_sdl12_compat in tools/packages.sh), not installing it, so the system keeps the classic
# library; the second run puts it first on LD_LIBRARY_PATH. The same binaries serve both runs:
# the two libraries share one ABI. Configuring only looks for the folder: it never downloads.
set(SDL12_COMPAT_ROOT ${PROJECT_SOURCE_DIR}/.cache/sdl12-compat CACHE PATH
  "Where Debian's libsdl1.2-compat is unpacked (dpkg -x) for the compat tests")

file(GLOB_RECURSE SDL12_COMPAT_LIBRARY ${SDL12_COMPAT_ROOT}/*/libSDL-1.2.so.0)
if(SDL12_COMPAT_LIBRARY)
  list(GET SDL12_COMPAT_LIBRARY 0 SDL12_COMPAT_LIBRARY)
  get_filename_component(SDL12_COMPAT_LIBRARY_DIR ${SDL12_COMPAT_LIBRARY} DIRECTORY)
else()
  # Where Debian's package has it: the tests look there when they run, so unpacking it after
  # configuring is enough.
  set(SDL12_COMPAT_LIBRARY_DIR
    ${SDL12_COMPAT_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat)
  message(STATUS "sdl12-compat is not unpacked in ${SDL12_COMPAT_ROOT}: the compat tests will "
    "fail until it is. ./test.sh unpacks it (unpack_sdl12_compat in tools/packages.sh).")
endif()
set(SDL12_COMPAT_ENVIRONMENT LD_LIBRARY_PATH=${SDL12_COMPAT_LIBRARY_DIR})

# Every compat test needs this one: without it, a missing library would let the second run pass
# quietly on the classic one.
add_test(NAME sdl12_compat_loaded
  COMMAND sh -c [[
if [ ! -e "$2/libSDL-1.2.so.0" ]; then
  echo "sdl12-compat is missing: no libSDL-1.2.so.0 below $3." >&2
  echo "Unpack it with: . tools/packages.sh && unpack_sdl12_compat $3 (./test.sh does)" >&2
  exit 1
fi
ldd "$1" | grep -F "$2/libSDL-1.2.so.0" && ldd "$1" | grep -F libSDL2-2.0.so
]] sh $<TARGET_FILE:morbleck> ${SDL12_COMPAT_LIBRARY_DIR} ${SDL12_COMPAT_ROOT})
set_tests_properties(sdl12_compat_loaded PROPERTIES
  LABELS compat ENVIRONMENT "${SDL12_COMPAT_ENVIRONMENT}" FIXTURES_SETUP sdl12_compat)

# add_sdl12_compat_test(NAME name COMMAND ...): one more test run on sdl12-compat, labelled compat.
function(add_sdl12_compat_test)
  cmake_parse_arguments(COMPAT "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${COMPAT_NAME} COMMAND ${COMPAT_COMMAND} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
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
