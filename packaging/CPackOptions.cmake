# Read by cpack once per generator. The Debian package is laid out at configure time for /usr
# (/usr/games, /usr/share/games); a tree configured for another prefix cannot give it.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_MORBLECK_CONFIGURED_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "The Debian package needs a build configured with "
    "-DCMAKE_INSTALL_PREFIX=/usr; this one is for ${CPACK_MORBLECK_CONFIGURED_PREFIX}.")
endif()
