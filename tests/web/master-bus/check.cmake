# web/MasterBus.cmake on the headers beside this file: forms.h, with every form of a setting that
# C++ takes and we would write, gives forms.js; each bad header stops it with a message naming
# the setting that the page cannot read, and writes no script (a setting left out would reach
# the page as NaN, and silence its sound).
# Usage: cmake -DMASTER_BUS=<web/MasterBus.cmake> -DWORK_DIR=<scratch folder> -P check.cmake
cmake_minimum_required(VERSION 3.16)

# Each: a header that must fail, and the setting its message names.
set(kBadHeaders
  "bad-expression.h kBusRatio"
  "bad-hex.h kBusRatio"
  "bad-octal.h kBusRatio"
  "bad-name.h kLimiterGain"
  "bad-two.h kBusAttackMs")

set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# Runs MasterBus.cmake on `header`; sets `result` and `errors` in the caller.
function(read_settings header script)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${here}/${header} -DSCRIPT=${script} -P ${MASTER_BUS}
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  set(result "${result}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

read_settings(forms.h ${WORK_DIR}/forms.js)
if(NOT result EQUAL 0)
  string(APPEND failures "forms.h was refused: ${errors}\n")
else()
  file(READ ${here}/forms.js expected)
  file(READ ${WORK_DIR}/forms.js written)
  if(NOT written STREQUAL expected)
    string(APPEND failures "forms.h gave\n${written}instead of\n${expected}")
  endif()
endif()

foreach(row IN LISTS kBadHeaders)
  separate_arguments(row UNIX_COMMAND "${row}")
  list(GET row 0 header)
  list(GET row 1 setting)
  read_settings(${header} ${WORK_DIR}/${header}.js)
  if(result EQUAL 0)
    string(APPEND failures "${header} was read without a word\n")
  elseif(NOT errors MATCHES "setting[ \n]+${setting}[ \n]")
    string(APPEND failures "${header}: the message does not name ${setting}: ${errors}\n")
  endif()
  if(EXISTS ${WORK_DIR}/${header}.js)
    string(APPEND failures "${header} gave a script all the same\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
