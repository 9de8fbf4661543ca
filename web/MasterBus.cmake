# The master bus's settings for the page: src/audio/MasterBusSettings.h, the desktop's own
# constants, written as Module.masterBus into a script that emcc runs before the game
# (--pre-js), so that the page's Web Audio graph never drifts from the desktop's bus.
# Included from web.cmake; sets MASTER_BUS_SCRIPT and MASTER_BUS_SETTINGS. Also runs on its own,
# for the tests: cmake -DSETTINGS=<header> -DSCRIPT=<script to write> -P MasterBus.cmake

# A number as C++ writes a floating or a decimal integer literal: signed, with digit separators,
# an exponent and a suffix (-30.0, .5, 5., 1e-3, 2.5E+1, 1'000.0, 0.25f, 4). CMake keeps at most
# nine groups of a match, so the number is checked apart from the statement.
set(kBusDigits "[0-9]('?[0-9])*")
set(kBusNumber
  "^[-+]? ?((${kBusDigits})?\\.${kBusDigits}|${kBusDigits}\\.?)([eE][-+]?${kBusDigits})?[fFlL]?$")
# A setting, its white space made one space: `const double kBusName = value`, also constexpr,
# static or inline, float or long double, and with braces.
set(kBusSetting "^ ?((static|inline|constexpr|const) )*(double|float|long double) kBus([A-Z])")
string(APPEND kBusSetting "([A-Za-z0-9]*) ?=? ?{? ?([^ {}=][^{}=]*[^ {}=]|[^ {}=]) ?}? ?$")

# Writes `script` with each setting of `header` as `someName: value` for kBusSomeName. Every
# statement of the header must be such a setting; any other stops the configure, naming it.
function(write_master_bus_script header script)
  file(READ "${header}" text)
  # Comments go (a block comment first, which may hold //), then the preprocessor's lines.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  # Brackets would hold a list's separators together; no setting has one.
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  # The statements, as a list: CMake's separator is C++'s.
  set(entries "")
  foreach(statement IN LISTS text)
    if(statement MATCHES "^ ?$")
      continue()
    endif()
    set(value "")
    if(statement MATCHES "${kBusSetting}")
      string(TOLOWER "${CMAKE_MATCH_4}" first)
      set(name "${first}${CMAKE_MATCH_5}")
      set(value "${CMAKE_MATCH_6}")
    endif()
    # An integer with a leading 0 is octal in C++, and JavaScript has no such numbers.
    if(NOT value MATCHES "${kBusNumber}" OR value MATCHES "^[-+]? ?0['0-9]*[0-9]$")
      if(statement MATCHES "([A-Za-z_][A-Za-z0-9_]*) ?[={]")
        set(setting "${CMAKE_MATCH_1}")
      else()
        string(STRIP "${statement}" setting)
      endif()
      string(STRIP "${statement}" statement)
      message(FATAL_ERROR "${header}: the page cannot read the master bus setting ${setting} "
        "(`${statement};`). Write each setting as `const double kBusName = number;`.")
    endif()
    # The same number in JavaScript: no separators, suffix or space after the sign, and no
    # leading zeros (00.5 is a float in C++, an error in JavaScript).
    string(REGEX REPLACE "['fFlL ]" "" value "${value}")
    string(REGEX REPLACE "^([-+]?)0+([0-9])" "\\1\\2" value "${value}")
    string(APPEND entries "  ${name}: ${value},\n")
  endforeach()
  if(NOT entries)
    message(FATAL_ERROR "no `const double kBus... = value;` lines in ${header}")
  endif()
  file(WRITE "${script}.in"
    "// Made by web/MasterBus.cmake from src/audio/MasterBusSettings.h; do not edit.\n"
    "Module['masterBus'] = {\n${entries}};\n")
  # Rewritten only when it changes, so that an unchanged header relinks nothing.
  configure_file("${script}.in" "${script}" COPYONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(var SETTINGS SCRIPT)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "MasterBus.cmake needs -D${var}=...")
    endif()
  endforeach()
  write_master_bus_script("${SETTINGS}" "${SCRIPT}")
  return()
endif()

get_filename_component(MASTER_BUS_SETTINGS
  "${CMAKE_CURRENT_LIST_DIR}/../src/audio/MasterBusSettings.h" ABSOLUTE)
set(MASTER_BUS_SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/master-bus.js")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${MASTER_BUS_SETTINGS}")
write_master_bus_script("${MASTER_BUS_SETTINGS}" "${MASTER_BUS_SCRIPT}")
