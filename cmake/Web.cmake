# The browser build (the "web" preset): Debian's emscripten, and the third-party libraries
# built for WebAssembly from Debian's sources by tools/build-wasm-deps.sh into a cache
# folder outside the build tree (built at the first configure, found at every later one).
set(MAHJONG_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(MAHJONG_BUILD_BENCH OFF CACHE BOOL "" FORCE)

execute_process(
  COMMAND "${PROJECT_SOURCE_DIR}/tools/build-wasm-deps.sh"
  OUTPUT_VARIABLE wasm_deps_output
  RESULT_VARIABLE wasm_deps_result)
if(NOT wasm_deps_result EQUAL 0)
  message(FATAL_ERROR "tools/build-wasm-deps.sh failed; see the lines above")
endif()
string(STRIP "${wasm_deps_output}" wasm_deps_output)
string(REGEX REPLACE ".*\n" "" MAHJONG_WASM_DEPS "${wasm_deps_output}")
message(STATUS "WebAssembly libraries: ${MAHJONG_WASM_DEPS}")
# New sources or a new script make a new folder (the old one stays for other builds):
# whatever an earlier configure found in another folder of the cache is looked for again.
get_filename_component(wasm_root "${MAHJONG_WASM_DEPS}" DIRECTORY)
get_cmake_property(cached_variables CACHE_VARIABLES)
foreach(variable ${cached_variables})
  get_property(value CACHE ${variable} PROPERTY VALUE)
  string(FIND "${value}" "${wasm_root}/" in_cache)
  string(FIND "${value}" "${MAHJONG_WASM_DEPS}" in_current)
  if(in_cache GREATER -1 AND in_current EQUAL -1)
    unset(${variable} CACHE)
  endif()
endforeach()
# First: emscripten's own sysroot has an SDL2 package that would use its download ports.
list(PREPEND CMAKE_FIND_ROOT_PATH "${MAHJONG_WASM_DEPS}")

# Debian's emscripten runs its JavaScript tools with node, and they need Debian's node
# modules, which a node from elsewhere does not look for by itself.
set(node_env "${CMAKE_COMMAND}" -E env "NODE_PATH=/usr/share/nodejs")
set(CMAKE_CXX_COMPILER_LAUNCHER ${node_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${node_env})

# C++ exceptions are caught (the JSON reader and the routines rely on it); emscripten
# leaves catching off unless asked.
add_compile_options(-fexceptions)
# libc++ 13 has only the experimental coroutine header (platform/Coroutine.h picks it); clang
# warns at every coroutine that it will go in LLVM 15, which says nothing about this code.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# The runtime's JavaScript for the browsers the page supports: strings decoded by TextDecoder
# alone (no fallback decoder), and nothing run through eval or new Function.
add_link_options(-sTEXTDECODER=2 -sDYNAMIC_EXECUTION=0)
# A phone downloads the code before anything shows: it is built for size, not speed, at
# compile and at link time (MAHJONG_WEB_LTO: across the program's own code, the third-party
# libraries, which tools/build-wasm-deps.sh builds as bitcode, and emscripten's libraries,
# which have link-time variants).
option(MAHJONG_WEB_LTO "Link-time optimisation of the web build" ON)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-Oz)
  add_link_options(-Oz)
  if(MAHJONG_WEB_LTO)
    add_compile_options(-flto)
    add_link_options(-flto)
  endif()
endif()
