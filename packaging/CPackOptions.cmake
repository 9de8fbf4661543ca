# Read by cpack once per generator: what a Debian package needs that CPack would let go, and
# what the tarball holds on top of the installed tree.
if(CPACK_GENERATOR STREQUAL "DEB")
  # The package is laid out at configure time for /usr (/usr/games, /usr/share/games); a tree
  # configured for another prefix cannot give it.
  if(NOT CPACK_MORBLECK_CONFIGURED_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The Debian package needs a build configured with "
      "-DCMAKE_INSTALL_PREFIX=/usr; this one is for ${CPACK_MORBLECK_CONFIGURED_PREFIX}.")
  endif()
  # Without dpkg-shlibdeps CPack leaves the libraries out of Depends, and the package installs
  # on systems where the game cannot start.
  find_program(MORBLECK_SHLIBDEPS dpkg-shlibdeps)
  if(NOT MORBLECK_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps (package dpkg-dev) to work "
      "out its Depends; install it and run cpack again.")
  endif()
endif()
# The tarball's folder also gets a launcher at its top and a README (Tarball.cmake); the .deb
# installs the launcher on PATH, and needs neither.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_INSTALLED_DIRECTORIES "${CPACK_MORBLECK_TARBALL_TOP};.")
endif()
