# Makes the page's script and the page itself smaller with terser, as emcc 3.1.6 cannot: it has no
# closure compiler here and fails while minifying the page. Runs after PackageId.cmake and before
# OfflinePage.cmake, whose service worker hashes the files as they are sent.
# Usage: cmake -DTERSER=<terser> -DPAGE_DIR=<built page's folder> -P Minify.cmake
cmake_minimum_required(VERSION 3.16)

foreach(var TERSER PAGE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Minify.cmake needs -D${var}=...")
  endif()
endforeach()

# Top-level names stay: the page, the tests and Emscripten's own code reach the game's script
# through Module and Module["..."]. Quoted keys keep their quotes, as the tests and PackageId.cmake
# read the data package's table ("filename", "package_uuid") from the minified script.
set(kTerserOptions --compress --mangle --format keep_quoted_props=true)

# Debian's terser looks for its modules in Debian's own module folder, where Node does not by itself.
set(ENV{NODE_PATH} "$ENV{NODE_PATH}:/usr/share/nodejs")

# Minifies the script file `in` into `out`.
function(terse in out)
  execute_process(COMMAND ${TERSER} ${in} ${kTerserOptions} -o ${out}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "terser failed on ${in}:\n${errors}")
  endif()
endfunction()

terse(${PAGE_DIR}/morbleck.js ${PAGE_DIR}/morbleck.js.min)
file(RENAME ${PAGE_DIR}/morbleck.js.min ${PAGE_DIR}/morbleck.js)

# The page: its one inline script through terser; around it, the comments and the indentation
# go (the page has no <pre> nor <textarea>, where white space would count).
set(page_file ${PAGE_DIR}/morbleck.html)
file(READ ${page_file} page)
string(FIND "${page}" "<script>" script_start)
string(FIND "${page}" "</script>" script_end)
if(script_start EQUAL -1 OR script_end LESS script_start)
  message(FATAL_ERROR "${page_file} has no inline <script> to minify")
endif()
math(EXPR code_start "${script_start} + 8")
math(EXPR code_length "${script_end} - ${code_start}")
string(SUBSTRING "${page}" 0 ${code_start} head)
string(SUBSTRING "${page}" ${code_start} ${code_length} code)
string(SUBSTRING "${page}" ${script_end} -1 tail)

file(WRITE ${PAGE_DIR}/page-script.js "${code}")
terse(${PAGE_DIR}/page-script.js ${PAGE_DIR}/page-script.min.js)
file(READ ${PAGE_DIR}/page-script.min.js code)
file(REMOVE ${PAGE_DIR}/page-script.js ${PAGE_DIR}/page-script.min.js)

foreach(part head tail)
  string(REGEX REPLACE "<!--([^-]|-[^-]|--[^>])*-->" "" ${part} "${${part}}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" ${part} "${${part}}")
  string(REGEX REPLACE "\n[ \t\n]+" "\n" ${part} "${${part}}")
endforeach()
file(WRITE ${page_file} "${head}${code}${tail}")
