# The browser build: the game's sources compiled by Emscripten into morbleck.html, .js, .wasm
# and .data, with the files that make it an installable page that plays offline (index.html,
# manifest.webmanifest, icons/ and service-worker.js). Included from the root CMakeLists.txt
# when configured with emcmake; see README.md.
#
# Emscripten's own SDL 1.2 stands in for SDL, SDL_image and SDL_mixer, and its legacy GL
# emulation for the immediate-mode OpenGL 1.1 calls. The blocking frame loop runs unchanged:
# Asyncify returns to the browser while it waits for the display's next frame (FramePacing.cpp).

set(WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(WEB_DATA_DIR "${WEB_DIR}/../data" ABSOLUTE)
# The page's script is minified by terser after the link (Minify.cmake); without it the page
# would be built otherwise, so its absence stops the build here.
find_program(TERSER terser)
if(NOT TERSER)
  message(FATAL_ERROR "The browser build needs terser: apt-get install terser")
endif()
# Node, which terser runs on, also makes the page's modules one script (bundle-page.mjs).
find_program(NODE node)
if(NOT NODE)
  message(FATAL_ERROR "The browser build needs Node: apt-get install nodejs")
endif()

add_library(morbleck_core STATIC ${APP_SOURCES} ${GFX_SOURCES} ${AUDIO_SOURCES} ${GAME_SOURCES})
target_include_directories(morbleck_core PUBLIC src)

include(${WEB_DIR}/MasterBus.cmake)

# The master bus for the page's audio worklet: the desktop's own BusCompressor, PeakLimiter and
# MasterBus, and the MusicMix that mixes the music into the bus, compiled on their own into a
# WebAssembly module with no imports and a small memory of its own (one bus and one mix to an
# instance; the stack is a few frames deep). Beside the page's build, not in it: the page
# carries its bytes (below).
add_executable(master_bus_worklet ${WEB_DIR}/MasterBusWorklet.cpp ${WEB_DIR}/MusicWorklet.cpp
  src/audio/MasterBus.cpp src/audio/BusCompressor.cpp src/audio/PeakLimiter.cpp
  src/audio/MusicMix.cpp)
target_include_directories(master_bus_worklet PRIVATE src)
set_target_properties(master_bus_worklet PROPERTIES SUFFIX ".wasm"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/page)
target_link_options(master_bus_worklet PRIVATE -g0 -sSTANDALONE_WASM --no-entry
  -sTOTAL_STACK=16384 -sINITIAL_MEMORY=131072)

# The page that emcc takes as its shell: shell.html with its style sheet and its script's modules
# (page/) written into it, and the bus's WebAssembly in base64 in its script, so that the page
# stays one file.
file(GLOB WEB_PAGE_SOURCES CONFIGURE_DEPENDS ${WEB_DIR}/page/*.mjs ${WEB_DIR}/page/*.css)
set(WEB_SHELL ${CMAKE_CURRENT_BINARY_DIR}/page/shell.html)
add_custom_command(OUTPUT ${WEB_SHELL}
  COMMAND ${NODE} ${WEB_DIR}/bundle-page.mjs ${WEB_DIR}/shell.html ${WEB_SHELL}
    @MASTER_BUS_WASM@=$<TARGET_FILE:master_bus_worklet>
  DEPENDS ${WEB_DIR}/shell.html ${WEB_DIR}/bundle-page.mjs ${WEB_PAGE_SOURCES} master_bus_worklet
  VERBATIM)
add_custom_target(morbleck_shell DEPENDS ${WEB_SHELL})

add_executable(morbleck src/app/main.cpp)
add_dependencies(morbleck morbleck_shell)
target_link_libraries(morbleck PRIVATE morbleck_core)
set_target_properties(morbleck PROPERTIES SUFFIX ".html")
# File by file in sorted order: a whole folder would be packed in the order the file system
# lists it, which differs from one machine to the next.
file(GLOB WEB_DATA_FILES CONFIGURE_DEPENDS ${WEB_DATA_DIR}/img/* ${WEB_DATA_DIR}/snd/*)
set(WEB_PRELOAD_FILES "")
foreach(file IN LISTS WEB_DATA_FILES)
  file(RELATIVE_PATH name ${WEB_DATA_DIR} ${file})
  # Quoted within SHELL:, which splits at spaces, for a checkout whose path has them.
  list(APPEND WEB_PRELOAD_FILES "SHELL:--preload-file \"${file}@/data/${name}\"")
endforeach()
target_link_options(morbleck PRIVATE
  # The page carries no debug information, whatever the build type.
  -g0
  -sLEGACY_GL_EMULATION=1
  # The page's start: the emulation asks for none of WebGL's extensions (it draws the game's
  # quads without any) and fills a quarter of its default temporary buffers. At 24 bytes a
  # vertex, 512 KB hold a batch of 5461 quads; the game's busiest frames draw a few hundred.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_MAX_TEMP_BUFFER_SIZE=524288
  # Only a browser's page runs the script: no code for Node or shells in it.
  -sENVIRONMENT=web
  -sASYNCIFY
  # The frame's wait for the display (src/app/FramePacing.cpp) returns to the browser.
  -sASYNCIFY_IMPORTS=waitForDisplayFrame
  # Only the functions on a chain of direct calls to a wait (the frame loop's) are made able to
  # unwind; calls through pointers never wait. A third smaller WebAssembly, and faster.
  -sASYNCIFY_IGNORE_INDIRECT=1
  -sALLOW_MEMORY_GROWTH=1
  # The page learns of the end of the game through Module.onExit, which needs a real exit.
  -sEXIT_RUNTIME=1
  # emcc 3.1.6 fails while minifying the page at -O1 and above; Minify.cmake does it instead.
  -sMINIFY_HTML=0
  # The game reads ./data/img and ./data/snd from the working directory, which is / here.
  # The plugins decode the PNG images in advance, as IMG_Load needs them.
  ${WEB_PRELOAD_FILES}
  --use-preload-plugins
  "SHELL:--shell-file \"${WEB_SHELL}\""
  # Module.masterBus: the master bus's settings for the page's sound (MasterBus.cmake).
  "SHELL:--pre-js \"${MASTER_BUS_SCRIPT}\""
)
# Relink when the page or the data change; the compiler does not track them.
set_property(TARGET morbleck APPEND PROPERTY LINK_DEPENDS ${WEB_SHELL} ${WEB_DATA_FILES}
  ${MASTER_BUS_SCRIPT})
# The files for installing and offline play, and the music, which the page fetches after its
# start, are written after the link (OfflinePage.cmake).
file(GLOB WEB_ICON_FILES CONFIGURE_DEPENDS ${WEB_DIR}/icons/*.png)
file(GLOB WEB_MUSIC_FILES CONFIGURE_DEPENDS ${WEB_DATA_DIR}/music/*.ogg)
set_property(TARGET morbleck APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/manifest.webmanifest
  ${WEB_DIR}/service-worker.js ${WEB_DIR}/OfflinePage.cmake ${WEB_DIR}/Minify.cmake
  ${WEB_ICON_FILES} ${WEB_MUSIC_FILES})

# The data's loader carries a random package id (for a cache the page does not use); an id made
# from the data instead keeps two builds of one commit alike.
add_custom_command(TARGET morbleck POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=$<TARGET_FILE_DIR:morbleck>/morbleck.js
    -DDATA=$<TARGET_FILE_DIR:morbleck>/morbleck.data -P ${WEB_DIR}/PackageId.cmake
  VERBATIM)
# Then the script and the page are minified, before the service worker hashes them.
add_custom_command(TARGET morbleck POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DTERSER=${TERSER} -DPAGE_DIR=$<TARGET_FILE_DIR:morbleck>
    -P ${WEB_DIR}/Minify.cmake
  VERBATIM)
# Then, with the page's files final: index.html, the manifest, the icons and the service worker.
add_custom_command(TARGET morbleck POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=$<TARGET_FILE_DIR:morbleck> -DWEB_DIR=${WEB_DIR}
    -P ${WEB_DIR}/OfflinePage.cmake
  VERBATIM)
