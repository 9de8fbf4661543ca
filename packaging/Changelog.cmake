# Reads packaging/changelog, the one record of the releases: the version and date of its top
# entry, and every entry as an AppStream <release> for the metainfo. Included from
# Packaging.cmake; stops the configuration when the top entry is not this project's version.
#
# Sets MORBLECK_RELEASE_DATE (YYYY-MM-DD, of the top entry) and MORBLECK_RELEASES (the
# metainfo's <release> elements, newest first).

set(MORBLECK_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(MORBLECK_CHANGELOG_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORBLECK_CHANGELOG})

# "Tue, 15 Dec 2026 12:00:00 +0000" -> "2026-12-15" in `out`.
function(morbleck_changelog_date text out)
  if(NOT text MATCHES "^[A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${MORBLECK_CHANGELOG}: cannot read the date \"${text}\"")
  endif()
  set(year ${CMAKE_MATCH_3})
  list(FIND MORBLECK_CHANGELOG_MONTHS ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  set(day ${CMAKE_MATCH_1})
  foreach(part month day)
    string(LENGTH "${${part}}" length)
    if(length EQUAL 1)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(${out} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()

# Each "  * item" of an entry, with its continuation lines, becomes one paragraph.
function(morbleck_changelog_paragraphs items out)
  set(xml "")
  foreach(item IN LISTS items)
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(REPLACE ">" "&gt;" item "${item}")
    string(APPEND xml "\n        <p>${item}</p>")
  endforeach()
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()

file(STRINGS ${MORBLECK_CHANGELOG} changelog_lines)
set(MORBLECK_RELEASES "")
set(changelog_versions "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^morbleck \\(([^)]+)\\)")
    set(version ${CMAKE_MATCH_1})
    list(APPEND changelog_versions ${version})
    set(items "")
  elseif(line MATCHES "^  \\* (.*)$")
    list(APPEND items "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    +(.*)$")
    list(POP_BACK items item)
    list(APPEND items "${item} ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- .*>  (.*)$")
    morbleck_changelog_date("${CMAKE_MATCH_1}" date)
    if(NOT DEFINED MORBLECK_RELEASE_DATE)
      set(MORBLECK_RELEASE_DATE ${date})
    endif()
    morbleck_changelog_paragraphs("${items}" paragraphs)
    string(APPEND MORBLECK_RELEASES
      "\n    <release version=\"${version}\" date=\"${date}\">"
      "\n      <description>${paragraphs}\n      </description>\n    </release>")
  endif()
endforeach()

list(GET changelog_versions 0 changelog_version)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project's version is ${PROJECT_VERSION}, but the top entry of "
    "${MORBLECK_CHANGELOG} is for ${changelog_version}. Add an entry for ${PROJECT_VERSION} "
    "at the top of the changelog (its date becomes the release date).")
endif()
