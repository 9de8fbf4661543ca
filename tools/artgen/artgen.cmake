# artgen: generates data/img, data/snd, data/music, packaging/icons and web/icons, with tests
# that keep them in step.
# Included from the root CMakeLists.txt.

set(ARTGEN_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(ARTGEN_DATA_DIR "${ARTGEN_DIR}/../../data" ABSOLUTE)
# The desktop icons, drawn from the sprites, are committed with the packaging files.
get_filename_component(ARTGEN_ICON_DIR "${ARTGEN_DIR}/../../packaging/icons" ABSOLUTE)
# The web page's icons are committed with the page.
get_filename_component(ARTGEN_WEB_ICON_DIR "${ARTGEN_DIR}/../../web/icons" ABSOLUTE)

add_executable(artgen
  ${ARTGEN_DIR}/main.cpp
  ${ARTGEN_DIR}/Image.cpp
  ${ARTGEN_DIR}/PixelArt.cpp
  ${ARTGEN_DIR}/Font.cpp
  ${ARTGEN_DIR}/FontArt.cpp
  ${ARTGEN_DIR}/Sprites.cpp
  ${ARTGEN_DIR}/Title.cpp
  ${ARTGEN_DIR}/Icons.cpp
  ${ARTGEN_DIR}/PngWriter.cpp
  ${ARTGEN_DIR}/Synth.cpp
  ${ARTGEN_DIR}/Sounds.cpp
  ${ARTGEN_DIR}/WavWriter.cpp
  ${ARTGEN_DIR}/Music.cpp
  ${ARTGEN_DIR}/OggWriter.cpp
)
target_compile_features(artgen PRIVATE cxx_std_17)
# The music is encoded with Debian's libvorbisenc (libvorbis-dev); its bytes are checked against
# the committed files like everything else.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(artgen PRIVATE PkgConfig::VORBISENC)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Fused multiply-add would round differently on some machines and change the sound bytes.
  target_compile_options(artgen PRIVATE -Wall -Wextra -ffp-contract=off)
endif()

if(NOT DEFINED MORBLECK_TESTS OR MORBLECK_TESTS)
  enable_testing()

  add_executable(artgen_check ${ARTGEN_DIR}/tests/DataCheck.cpp)
  target_compile_features(artgen_check PRIVATE cxx_std_17)
  # The music is checked as the game decodes it.
  pkg_check_modules(VORBISFILE_CHECK REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
  target_link_libraries(artgen_check PRIVATE PkgConfig::VORBISFILE_CHECK)

  # The committed files must be exactly what the generator writes today.
  add_test(NAME artgen_reproducible
    COMMAND ${CMAKE_COMMAND}
      -DARTGEN=$<TARGET_FILE:artgen>
      -DOUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/artgen-output
      -DDATA_DIR=${ARTGEN_DATA_DIR}
      -DICON_DIR=${ARTGEN_ICON_DIR}
      -DWEB_ICON_DIR=${ARTGEN_WEB_ICON_DIR}
      -P ${ARTGEN_DIR}/CompareOutput.cmake)

  # The committed files must be loadable by the game and fit their uses.
  add_test(NAME artgen_data_check COMMAND artgen_check ${ARTGEN_DATA_DIR})
endif()
