# Before its first run CTest knows nothing of how long a test takes and may start the longest
# ones last, leaving a core idle at the end. A high COST makes it start them first.

# Gives the GoogleTest cases of TEST_LIST (gtest_discover_tests' list variable) whose names match
# PATTERN a high COST. Discovered tests exist only at test time, so a script of ours sets it
# then, read after the discovered tests.
function(start_discovered_tests_first TEST_LIST PATTERN)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${TEST_LIST}_cost.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${TEST_LIST})\n"
    "  if(test MATCHES \"${PATTERN}\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES COST 1000)\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
