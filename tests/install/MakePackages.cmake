# Builds the game configured for /usr, as a Debian package is, packs it with CPack as a .deb and
# a tarball, and unpacks both: the .deb with dpkg -x, as a player can without installing it.
# Usage: cmake -DSOURCE_DIR=<dir> -DOUT_DIR=<dir> -DGENERATOR=<generator> -DBUILD_TYPE=<type>
#              -DJOBS=<n> -DCPACK=<cpack> -P MakePackages.cmake
cmake_minimum_required(VERSION 3.16)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed with ${status}: ${command}")
  endif()
endfunction()

set(build ${OUT_DIR}/build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_INSTALL_PREFIX=/usr
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DMORBLECK_TESTS=OFF)
run(${CMAKE_COMMAND} --build ${build} -j ${JOBS})

file(GLOB old ${build}/*.deb ${build}/*.tar.gz)
if(old)
  file(REMOVE ${old})
endif()
foreach(generator DEB TGZ)
  run(${CPACK} -G ${generator} WORKING_DIRECTORY ${build})
endforeach()

file(GLOB deb ${build}/*.deb)
file(GLOB tarball ${build}/*.tar.gz)
file(REMOVE_RECURSE ${OUT_DIR}/deb-root ${OUT_DIR}/tgz-root)
file(MAKE_DIRECTORY ${OUT_DIR}/tgz-root)
run(dpkg -x ${deb} ${OUT_DIR}/deb-root)
run(${CMAKE_COMMAND} -E tar xzf ${tarball} WORKING_DIRECTORY ${OUT_DIR}/tgz-root)
