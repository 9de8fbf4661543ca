# The top of the binary tarball's folder: a launcher `morbleck` that starts the game from
# wherever it is called, and a README that says how, and what to install first. A tarball
# lands everywhere, not only where a .deb would have brought SDL along. Included from
# Packaging.cmake; CPackOptions.cmake adds the files to the TGZ package only.

# The shared libraries the game is linked to that a system may lack, each with the package that
# brings it on Debian and Ubuntu, on Fedora and on Arch.
set(MORBLECK_TARBALL_LIBRARIES
  "libSDL-1.2.so.0|libsdl1.2debian|sdl12-compat|sdl12-compat"
  "libSDL_image-1.2.so.0|libsdl-image1.2|SDL_image|sdl_image"
  "libSDL_mixer-1.2.so.0|libsdl-mixer1.2|SDL_mixer|sdl_mixer")

set(MORBLECK_TARBALL_CASES "")
set(MORBLECK_TARBALL_KNOWN "")
set(packages_debian "")
set(packages_fedora "")
set(packages_arch "")
foreach(row IN LISTS MORBLECK_TARBALL_LIBRARIES)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 library)
  list(GET row 1 debian)
  list(GET row 2 fedora)
  list(GET row 3 arch)
  string(APPEND MORBLECK_TARBALL_CASES "    case \" $missing \" in *\" ${library} \"*)\n"
    "        debian=\"$debian ${debian}\" fedora=\"$fedora ${fedora}\" arch=\"$arch ${arch}\" ;;\n"
    "    esac\n")
  list(APPEND MORBLECK_TARBALL_KNOWN "${library}")
  string(APPEND packages_debian " ${debian}")
  string(APPEND packages_fedora " ${fedora}")
  string(APPEND packages_arch " ${arch}")
endforeach()
list(JOIN MORBLECK_TARBALL_KNOWN " | " MORBLECK_TARBALL_KNOWN)
set(MORBLECK_TARBALL_INSTALL
"  Debian, Ubuntu:  sudo apt install${packages_debian}
  Fedora:          sudo dnf install${packages_fedora}
  Arch:            sudo pacman -S${packages_arch}")

# Relative to the tarball's folder, which holds the tree installed under the prefix.
set(MORBLECK_TARBALL_TO_LAUNCHER "${MORBLECK_INSTALL_LAUNCHERDIR}/morbleck")
set(MORBLECK_TARBALL_TO_PROGRAM "${MORBLECK_INSTALL_PROGRAMDIR}/morbleck")
set(tarball_configured ${MORBLECK_PACKAGING_OUT}/tarball-configured)
configure_file(${MORBLECK_PACKAGING_DIR}/tarball-launcher.in ${tarball_configured}/morbleck @ONLY)
configure_file(${MORBLECK_PACKAGING_DIR}/tarball-README.in ${tarball_configured}/README @ONLY)
set(MORBLECK_TARBALL_TOP ${MORBLECK_PACKAGING_OUT}/tarball-top)
file(COPY ${tarball_configured}/morbleck DESTINATION ${MORBLECK_TARBALL_TOP}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
file(COPY ${tarball_configured}/README DESTINATION ${MORBLECK_TARBALL_TOP}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
