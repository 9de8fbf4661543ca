# The game as players get it (the release, the .deb, an install from source): built with the
# hardening that Debian's own packages get from dpkg-buildflags, stripped, and free of the
# folders it was built in, so that two builds of one commit give the same bytes. Included from
# Packaging.cmake. The test and sanitizer builds keep their own flags.

if(MORBLECK_TESTS OR MORBLECK_SANITIZE)
  set(hardening_default OFF)
else()
  set(hardening_default ON)
endif()
option(MORBLECK_HARDENING
  "Harden, strip and drop build paths from the game, as a distribution's package is built"
  ${hardening_default})

if(MORBLECK_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(MORBLECK_HARDENING_COMPILE_OPTIONS
    # A compiler may define its own level already.
    -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2
    -fstack-protector-strong
    -Wformat -Werror=format-security
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  set(MORBLECK_HARDENING_LINK_OPTIONS -Wl,-z,relro -Wl,-z,now)

  include(CheckPIESupported)
  check_pie_supported()
  foreach(target morbleck_core morbleck)
    target_compile_options(${target} PRIVATE ${MORBLECK_HARDENING_COMPILE_OPTIONS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
  target_link_options(morbleck PRIVATE ${MORBLECK_HARDENING_LINK_OPTIONS})

  # As Debian's dh_strip does it: the compiler's notes in .comment and .note say nothing to a
  # player and differ from one compiler release to the next.
  add_custom_command(TARGET morbleck POST_BUILD
    COMMAND ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
      $<TARGET_FILE:morbleck>
    VERBATIM)
endif()
