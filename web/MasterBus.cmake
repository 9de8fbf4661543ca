# The master bus's settings for the page: src/audio/MasterBusSettings.h, the desktop's own
# constants, written as Module.masterBus into a script that emcc runs before the game
# (--pre-js), so that the page's Web Audio graph never drifts from the desktop's bus.
# Included from web.cmake; sets MASTER_BUS_SCRIPT and MASTER_BUS_SETTINGS.

set(MASTER_BUS_SETTINGS "${CMAKE_CURRENT_LIST_DIR}/../src/audio/MasterBusSettings.h")
set(MASTER_BUS_SCRIPT "${CMAKE_CURRENT_BINARY_DIR}/master-bus.js")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${MASTER_BUS_SETTINGS}")

# Each `const double kBusSomeName = value;` becomes `someName: value`.
file(STRINGS "${MASTER_BUS_SETTINGS}" setting_lines
  REGEX "^const double kBus[A-Za-z]+ = -?[0-9.]+;$")
if(NOT setting_lines)
  message(FATAL_ERROR "no `const double kBus... = value;` lines in ${MASTER_BUS_SETTINGS}")
endif()
set(entries "")
foreach(line IN LISTS setting_lines)
  string(REGEX REPLACE "^const double kBus([A-Z])([A-Za-z]*) = (-?[0-9.]+);$" "\\1;\\2;\\3"
    parts "${line}")
  list(GET parts 0 first)
  list(GET parts 1 rest)
  list(GET parts 2 value)
  string(TOLOWER "${first}" first)
  string(APPEND entries "  ${first}${rest}: ${value},\n")
endforeach()
file(WRITE "${MASTER_BUS_SCRIPT}.in"
  "// Made by web/MasterBus.cmake from src/audio/MasterBusSettings.h; do not edit.\n"
  "Module['masterBus'] = {\n${entries}};\n")
# Rewritten only when it changes, so that an unchanged header relinks nothing.
configure_file("${MASTER_BUS_SCRIPT}.in" "${MASTER_BUS_SCRIPT}" COPYONLY)
