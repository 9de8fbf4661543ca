# The documents' own checks: the four key lists name the same keys with the same actions.

set(KEY_LISTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KeyLists.cmake)
set(KEY_LISTS_FILES
  -DREADME=${PROJECT_SOURCE_DIR}/README.md
  -DMANPAGE=${PROJECT_SOURCE_DIR}/packaging/morbleck.6.in
  -DMETAINFO=${PROJECT_SOURCE_DIR}/packaging/morbleck.metainfo.xml.in)
add_test(NAME key_lists
  COMMAND ${CMAKE_COMMAND} ${KEY_LISTS_FILES} -DPAGE=${PROJECT_SOURCE_DIR}/web/shell.html
    -P ${KEY_LISTS_SCRIPT})
# The check itself: a page that has lost the pause key is caught, and the key is named.
add_test(NAME key_lists_catch_a_missing_key
  COMMAND ${CMAKE_COMMAND} ${KEY_LISTS_FILES}
    -DPAGE=${CMAKE_CURRENT_LIST_DIR}/PageWithoutPause.html -P ${KEY_LISTS_SCRIPT})
set_tests_properties(key_lists_catch_a_missing_key PROPERTIES PASS_REGULAR_EXPRESSION
  "\"P or Pause: pause the game, and go on\" is in README, MANPAGE, METAINFO but missing from PAGE.*The key lists differ")
