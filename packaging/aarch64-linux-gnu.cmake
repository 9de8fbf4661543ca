# The CMake toolchain of the arm64 build (64-bit Raspberry Pi OS, Debian arm64): Debian's
# aarch64 cross compiler (crossbuild-essential-arm64), and Debian's arm64 libraries from the
# sysroot that tools/packages.sh unpacks (unpack_arm64_sysroot), .cache/arm64-sysroot of the
# checkout unless MORBLECK_ARM64_SYSROOT names another. Programs built for the tests run
# under qemu-user. See packaging/README.md.
#
#   cmake -S . -B build-arm64 --toolchain packaging/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(MORBLECK_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../.cache/arm64-sysroot" CACHE PATH
  "Debian's arm64 packages unpacked (unpack_arm64_sysroot in tools/packages.sh)")
get_filename_component(MORBLECK_ARM64_SYSROOT "${MORBLECK_ARM64_SYSROOT}" ABSOLUTE)
# The compiler's own checks read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORBLECK_ARM64_SYSROOT)
if(NOT EXISTS "${MORBLECK_ARM64_SYSROOT}/usr/include/SDL/SDL.h")
  message(FATAL_ERROR "No arm64 sysroot in ${MORBLECK_ARM64_SYSROOT}; unpack it with:\n"
    "  source tools/packages.sh; unpack_arm64_sysroot \"${MORBLECK_ARM64_SYSROOT}\"")
endif()
set(MORBLECK_DEB_ARCHITECTURE arm64)

# The C library comes with the cross compiler; the sysroot gives the rest. Its headers come
# after the compiler's own, as it holds no C library headers to override them.
set(CMAKE_FIND_ROOT_PATH "${MORBLECK_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(arm64_libs "${MORBLECK_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
# The flags reach the compiler through a shell, so the sysroot's path is quoted: it may hold
# spaces, as the checkout's path may.
set(CMAKE_CXX_FLAGS_INIT "-idirafter \"${MORBLECK_ARM64_SYSROOT}/usr/include\"")
# The libraries' own libraries are looked for at link time in the sysroot too; PulseAudio's
# libraries find their common part through a RUNPATH of their own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "\"-Wl,-rpath-link,${arm64_libs}:${arm64_libs}/pulseaudio:${MORBLECK_ARM64_SYSROOT}/lib/aarch64-linux-gnu\"")
# The game is linked to the sysroot's libraries by their full paths, and CMake would give the
# build tree's program a RUNPATH to the sysroot. Installing takes the entry out but leaves its
# string behind in .dynstr, so the released program's bytes would depend on where the sysroot
# lies. The programs run here under qemu-user with the sysroot as their root (below), and find
# the libraries there without it.
set(CMAKE_SKIP_BUILD_RPATH ON)

# pkg-config reads the sysroot's .pc files only, and their paths lead into it. Debian's .pc
# files derive every path from prefix=/usr, so the sysroot goes in through the prefix, its
# spaces escaped as pkg-config escapes them for CMake to read. PKG_CONFIG_SYSROOT_DIR would do
# the same, but pkgconf puts a path with a space in twice and splits it.
set(ENV{PKG_CONFIG_LIBDIR} "${arm64_libs}/pkgconfig:${MORBLECK_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
string(REPLACE " " "\\ " pkg_config_sysroot "${MORBLECK_ARM64_SYSROOT}")
set(PKG_CONFIG_ARGN "--define-variable=prefix=${pkg_config_sysroot}/usr" CACHE STRING
  "Arguments to supply to pkg-config" FORCE)

# The tests run under qemu-user, with the sysroot as the root for the programs' libraries.
find_program(MORBLECK_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(MORBLECK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${MORBLECK_QEMU_AARCH64};-L;${MORBLECK_ARM64_SYSROOT}")
endif()
