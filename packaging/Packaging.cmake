# Installing and packing Morbleck: where `cmake --install` puts each file, and the DEB and TGZ
# packages that CPack makes of that tree. Included from the root CMakeLists.txt.

include(GNUInstallDirs)

set(MORBLECK_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MORBLECK_APP_ID org.morbleck.morbleck)
set(MORBLECK_MAINTAINER "The Morbleck developers <developers@morbleck.invalid>"
  CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(MORBLECK_ICON_SIZES 32 48 64 128 256)

# The version is project()'s; the changelog gives the release's date and notes.
include(${MORBLECK_PACKAGING_DIR}/Changelog.cmake)
include(${MORBLECK_PACKAGING_DIR}/Hardening.cmake)

# --- where things go ------------------------------------------------------------
# Debian and its derivatives keep games' commands in /usr/games and their data in
# /usr/share/games. Fedora, Arch and the others install games to /usr like any program, and
# have no /usr/games on PATH. The real binary stays off PATH either way: only the launcher
# starts it, in the folder that holds the data.
set(games_layout_default OFF)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_ids REGEX "^ID(_LIKE)?=")
  if(os_ids MATCHES "(^|[=\" ;])debian([\" ;]|$)")
    set(games_layout_default ON)
  endif()
endif()
option(MORBLECK_GAMES_LAYOUT "Install to games/ and share/games/, as Debian lays games out"
  ${games_layout_default})
if(MORBLECK_GAMES_LAYOUT)
  set(MORBLECK_INSTALL_LAUNCHERDIR games)
  set(MORBLECK_INSTALL_GAMEDIR ${CMAKE_INSTALL_DATADIR}/games/morbleck)
else()
  set(MORBLECK_INSTALL_LAUNCHERDIR ${CMAKE_INSTALL_BINDIR})
  set(MORBLECK_INSTALL_GAMEDIR ${CMAKE_INSTALL_DATADIR}/morbleck)
endif()
set(MORBLECK_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/morbleck)
set(MORBLECK_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/morbleck)

foreach(dir LAUNCHERDIR GAMEDIR PROGRAMDIR)
  if(IS_ABSOLUTE "${MORBLECK_INSTALL_${dir}}")
    set(MORBLECK_FULL_${dir} "${MORBLECK_INSTALL_${dir}}")
  else()
    set(MORBLECK_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${MORBLECK_INSTALL_${dir}}")
  endif()
endforeach()
set(MORBLECK_FULL_PROGRAM "${MORBLECK_FULL_PROGRAMDIR}/morbleck")

# --- files made from templates ---------------------------------------------------
set(MORBLECK_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

# The launcher finds the game relative to itself, so the installed tree can be moved.
file(RELATIVE_PATH MORBLECK_LAUNCHER_TO_GAMEDIR "${MORBLECK_FULL_LAUNCHERDIR}"
  "${MORBLECK_FULL_GAMEDIR}")
file(RELATIVE_PATH MORBLECK_LAUNCHER_TO_PROGRAM "${MORBLECK_FULL_LAUNCHERDIR}"
  "${MORBLECK_FULL_PROGRAM}")
configure_file(${MORBLECK_PACKAGING_DIR}/morbleck.in ${MORBLECK_PACKAGING_OUT}/morbleck @ONLY)

configure_file(${MORBLECK_PACKAGING_DIR}/morbleck.metainfo.xml.in
  ${MORBLECK_PACKAGING_OUT}/${MORBLECK_APP_ID}.metainfo.xml @ONLY)

# The copyright file in Debian's format carries the notice and the text of LICENSE, each line
# of the text indented and blank lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" notice "${licence}")
set(MORBLECK_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(MORBLECK_LICENSE_TEXT " ${licence}")
configure_file(${MORBLECK_PACKAGING_DIR}/copyright.in ${MORBLECK_PACKAGING_OUT}/copyright @ONLY)

# The manual page and the changelog are installed compressed, as Debian wants them: gzip at
# its best compression and without a time stamp, so the bytes do not depend on the build time.
configure_file(${MORBLECK_PACKAGING_DIR}/morbleck.6.in ${MORBLECK_PACKAGING_OUT}/morbleck.6 @ONLY)
configure_file(${MORBLECK_PACKAGING_DIR}/changelog ${MORBLECK_PACKAGING_OUT}/changelog COPYONLY)
foreach(name morbleck.6 changelog)
  add_custom_command(OUTPUT ${MORBLECK_PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9 -n -f -k ${name}
    DEPENDS ${MORBLECK_PACKAGING_OUT}/${name}
    WORKING_DIRECTORY ${MORBLECK_PACKAGING_OUT}
    COMMENT "Compressing ${name}")
endforeach()
add_custom_target(morbleck_packaging_files ALL
  DEPENDS ${MORBLECK_PACKAGING_OUT}/morbleck.6.gz ${MORBLECK_PACKAGING_OUT}/changelog.gz)

# --- install rules -----------------------------------------------------------------
install(PROGRAMS ${MORBLECK_PACKAGING_OUT}/morbleck DESTINATION ${MORBLECK_INSTALL_LAUNCHERDIR})
install(TARGETS morbleck RUNTIME DESTINATION ${MORBLECK_INSTALL_PROGRAMDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/img ${PROJECT_SOURCE_DIR}/data/snd
  ${PROJECT_SOURCE_DIR}/data/music
  DESTINATION ${MORBLECK_INSTALL_GAMEDIR}/data
  FILES_MATCHING PATTERN "*.png" PATTERN "*.wav" PATTERN "*.ogg")

install(FILES ${MORBLECK_PACKAGING_DIR}/morbleck.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS MORBLECK_ICON_SIZES)
  install(FILES ${MORBLECK_PACKAGING_DIR}/icons/morbleck-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME morbleck.png)
endforeach()
install(FILES ${MORBLECK_PACKAGING_OUT}/${MORBLECK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MORBLECK_PACKAGING_OUT}/morbleck.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${MORBLECK_PACKAGING_OUT}/copyright ${MORBLECK_PACKAGING_OUT}/changelog.gz
  DESTINATION ${MORBLECK_INSTALL_DOCDIR})

# --- packages ------------------------------------------------------------------------
# Only a build of Morbleck itself makes packages: a project that takes it in with
# add_subdirectory keeps its own CPack set-up, and installs the game with its own files.
if(NOT PROJECT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
  return()
endif()

set(CPACK_PACKAGE_NAME morbleck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morbleck developers")
set(CPACK_PACKAGE_CONTACT "${MORBLECK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade shooter against one giant alien")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CPACK_GENERATOR DEB TGZ)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_SOURCE_GENERATOR "")
# The tarball, and the folder inside it: morbleck-1.0.0-linux-x86_64.
string(TOLOWER "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}"
  MORBLECK_TARBALL_NAME)
set(CPACK_PACKAGE_FILE_NAME ${MORBLECK_TARBALL_NAME})
# Its own launcher and README at the top of the tarball's folder.
include(${MORBLECK_PACKAGING_DIR}/Tarball.cmake)
set(CPACK_MORBLECK_TARBALL_TOP ${MORBLECK_TARBALL_TOP})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps adds what the binary links to. SDL opens OpenGL only at run time, where
# dpkg-shlibdeps cannot see it, and no SDL package pulls it in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
# A cross build (aarch64-linux-gnu.cmake) packs for its target architecture, and
# dpkg-shlibdeps reads the target's libraries, and their symbols files, from the sysroot.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MORBLECK_DEB_ARCHITECTURE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${MORBLECK_ARM64_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
    ${MORBLECK_ARM64_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pulseaudio
    ${MORBLECK_ARM64_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(CPACK_PACKAGE_DESCRIPTION "Morbleck is a small single-player arcade shooter for the desktop. You steer
a cannon along the bottom of the screen, behind four bunkers, and shoot one
large alien that marches, grows, circles behind its satellites and sweeps
the screen. Every tenth hit sends it on to its next attack. There are no
lives: the score counts shots, hits and the bombs you take.

The game is played with the keyboard in a window or at full screen.")
# The DEB generator installs under its own prefix; the tree must have been laid out for it.
set(CPACK_MORBLECK_CONFIGURED_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE ${MORBLECK_PACKAGING_DIR}/CPackOptions.cmake)
include(CPack)

if(MORBLECK_TESTS)
  include(${PROJECT_SOURCE_DIR}/tests/install/InstallTests.cmake)
  include(${PROJECT_SOURCE_DIR}/tests/release/ReleaseTests.cmake)
endif()
