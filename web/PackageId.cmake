# Replaces the random package id that Emscripten's file packager writes into the page's script
# with one made from the data's bytes, so that the same data always gives the same script.
# Usage: cmake -DSCRIPT=<morbleck.js> -DDATA=<morbleck.data> -P PackageId.cmake
cmake_minimum_required(VERSION 3.16)

file(READ ${SCRIPT} script)
file(SHA256 ${DATA} data_hash)
string(UUID package_id NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${data_hash}"
  TYPE SHA1)
string(REGEX REPLACE "\"package_uuid\": *\"[-0-9a-f]+\"" "\"package_uuid\":\"${package_id}\""
  fixed "${script}")
if(fixed STREQUAL script AND NOT script MATCHES "\"package_uuid\":\"${package_id}\"")
  message(FATAL_ERROR "${SCRIPT} has no package_uuid to replace")
endif()
if(NOT fixed STREQUAL script)
  file(WRITE ${SCRIPT} "${fixed}")
endif()
