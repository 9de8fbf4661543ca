# Makes the built page installable and playable offline: copies the manifest, the icons and the
# music beside it, the page as index.html, and writes service-worker.js with the page's files,
# their hashes, and an id made from all their bytes. Runs after each link, and on a copy of a
# build whose files were changed since (the tests).
# Usage: cmake -DPAGE_DIR=<built page's folder> -DWEB_DIR=<web/ of the sources> -P OfflinePage.cmake
cmake_minimum_required(VERSION 3.16)

foreach(var PAGE_DIR WEB_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "OfflinePage.cmake needs -D${var}=...")
  endif()
endforeach()

set(kBase64Digits "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")

# The base64 form of `hex` (an even number of hex digits), as Subresource Integrity writes it.
function(hex_to_base64 hex out)
  string(LENGTH "${hex}" hex_length)
  set(text "")
  set(start 0)
  while(start LESS hex_length)
    # Three bytes at a time; the last group may hold one or two, and pads with "=".
    string(SUBSTRING "${hex}" ${start} 6 group)
    string(LENGTH "${group}" group_length)
    math(EXPR bytes "${group_length} / 2")
    math(EXPR missing "3 - ${bytes}")
    string(REPEAT "00" ${missing} zeros)
    math(EXPR value "0x${group}${zeros}")
    math(EXPR digits "${bytes} + 1")
    foreach(shift 18 12 6 0)
      if(digits GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${kBase64Digits}" ${index} 1 digit)
        string(APPEND text "${digit}")
        math(EXPR digits "${digits} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR start "${start} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

configure_file(${PAGE_DIR}/morbleck.html ${PAGE_DIR}/index.html COPYONLY)
configure_file(${WEB_DIR}/manifest.webmanifest ${PAGE_DIR}/manifest.webmanifest COPYONLY)
file(GLOB icons RELATIVE ${WEB_DIR} ${WEB_DIR}/icons/*.png)
list(SORT icons)
foreach(icon IN LISTS icons)
  configure_file(${WEB_DIR}/${icon} ${PAGE_DIR}/${icon} COPYONLY)
endforeach()
# The music, which the page fetches after its start rather than in its data (music.mjs).
file(GLOB music RELATIVE ${WEB_DIR}/../data ${WEB_DIR}/../data/music/*.ogg)
list(SORT music)
foreach(piece IN LISTS music)
  configure_file(${WEB_DIR}/../data/${piece} ${PAGE_DIR}/${piece} COPYONLY)
endforeach()

# The worker's own source counts towards the id: a new worker starts a new cache.
file(SHA256 ${WEB_DIR}/service-worker.js build_hashes)
set(entries "")
foreach(name index.html morbleck.js morbleck.wasm morbleck.data manifest.webmanifest ${icons}
    ${music})
  file(SHA256 ${PAGE_DIR}/${name} hash)
  string(APPEND build_hashes " ${name} ${hash}")
  hex_to_base64(${hash} integrity)
  list(APPEND entries "\n  { name: '${name}', integrity: 'sha256-${integrity}' }")
endforeach()
string(SHA256 build_hash "${build_hashes}")
string(SUBSTRING "${build_hash}" 0 16 build_id)
list(JOIN entries "," files)

file(READ ${WEB_DIR}/service-worker.js worker)
string(REPLACE "@BUILD_ID@" "${build_id}" worker "${worker}")
string(REPLACE "@PAGE_FILES@" "[${files}\n]" worker "${worker}")
file(WRITE ${PAGE_DIR}/service-worker.js "${worker}")
