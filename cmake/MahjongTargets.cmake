# How the folders of src/ become libraries, and how the build holds them to the dependency
# rule (docs/design.md, section Layers):
#
# - Each folder is one library, mahjong_<folder>, made of the folder's .cpp files. It links
#   what its CMakeLists.txt declares and nothing else.
# - A library exposes only its own headers: they are staged, one link per header, under
#   build/<preset>/include/<library>/<folder>/, and that stage (not src/) is what the library
#   puts on its users' include path. So `#include "play/Game.h"` compiles only in a library
#   that links mahjong_play, directly or through a library it links; elsewhere the compiler
#   stops with "play/Game.h: No such file or directory".
# - Third-party headers sit on the compiler's default include path (/usr/include), where no
#   include-path rule can hide them. So a library that does not link a package gets a wall of
#   stub headers in front of that package's real ones: each stub is an #error that names the
#   rule, e.g. "src/play may not include <curl/curl.h>: only a library that links
#   CURL::libcurl may".
# - Every header of a library is compiled on its own, with the library's flags and wall, as
#   part of the library: a header that breaks the rule, or that does not compile by itself,
#   fails the build even when no .cpp of its folder includes it.
# - Those stubs stop the packages the project knows of; what stops the rest is an allow-list.
#   The build writes, for every object it compiles, what the object may read (header-walls.txt
#   in the build folder): its library's own folder, the stages of the libraries it links, the
#   headers of the packages it links and the toolchain's own (the compiler's, the C++
#   library's and the C library's). tests/structure/check_headers.py holds that against the
#   headers each object was really compiled against (Ninja keeps them: `ninja -t deps`).
# The tests named structure.* prove the walls stand (tests/structure/CMakeLists.txt).

# Every package's targets are seen from every folder: the header check reads them all once
# the whole build is known.
set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)

# The third-party packages the project uses, with the headers each one provides.
function(mahjong_package target)
  string(MAKE_C_IDENTIFIER "${target}" key)
  set_property(GLOBAL APPEND PROPERTY MAHJONG_PACKAGES "${target}")
  set_property(GLOBAL PROPERTY "MAHJONG_HEADERS_${key}" ${ARGN})
endfunction()
# SDL's and curl's headers each include the others of their folder: every one of them is
# walled, not just the main one.
find_path(MAHJONG_SDL2_INCLUDE_DIR SDL.h PATH_SUFFIXES SDL2)
find_path(MAHJONG_CURL_INCLUDE_DIR curl/curl.h)
set(sdl_headers SDL.h SDL2/SDL.h)
if(MAHJONG_SDL2_INCLUDE_DIR)
  file(GLOB found RELATIVE "${MAHJONG_SDL2_INCLUDE_DIR}" "${MAHJONG_SDL2_INCLUDE_DIR}/*.h")
  list(REMOVE_ITEM found SDL_image.h SDL_ttf.h)
  foreach(header ${found})
    list(APPEND sdl_headers "${header}" "SDL2/${header}")
  endforeach()
endif()
set(curl_headers curl/curl.h curl/easy.h curl/multi.h)
if(MAHJONG_CURL_INCLUDE_DIR)
  file(GLOB curl_headers RELATIVE "${MAHJONG_CURL_INCLUDE_DIR}" "${MAHJONG_CURL_INCLUDE_DIR}/curl/*.h")
endif()
mahjong_package(SDL2::SDL2 ${sdl_headers})
mahjong_package(SDL2_image::SDL2_image SDL_image.h SDL2/SDL_image.h)
mahjong_package(SDL2_ttf::SDL2_ttf SDL_ttf.h SDL2/SDL_ttf.h)
mahjong_package(Vorbis::vorbisfile vorbis/vorbisfile.h vorbis/codec.h ogg/ogg.h ogg/os_types.h)
mahjong_package(CURL::libcurl ${curl_headers})
mahjong_package(SQLite::SQLite3 sqlite3.h)
mahjong_package(X11::X11 X11/Xlib.h X11/X.h X11/Xfuncproto.h X11/Xosdefs.h X11/Xatom.h)
mahjong_package(PNG::PNG png.h pngconf.h pnglibconf.h libpng16/png.h)
mahjong_package(PkgConfig::LIBDEFLATE libdeflate.h)
mahjong_package(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann/json_fwd.hpp)
mahjong_package(pugixml::pugixml pugixml.hpp pugiconfig.hpp)
# Debian builds cpp-httplib with TLS and compression: its header includes OpenSSL's and
# brotli's.
mahjong_package(PkgConfig::CPP_HTTPLIB httplib.h openssl/ssl.h openssl/opensslconf.h
  brotli/decode.h)
mahjong_package(ZLIB::ZLIB zlib.h zconf.h)
mahjong_package(GTest::gtest gtest/gtest.h)
mahjong_package(GTest::gmock gmock/gmock.h)
mahjong_package(benchmark::benchmark benchmark/benchmark.h)

# The packages a library may include: those it links, and those of the project libraries it
# links (a library's public headers may show its packages to its users).
function(_mahjong_allowed_packages out)
  get_property(packages GLOBAL PROPERTY MAHJONG_PACKAGES)
  set(allowed "")
  foreach(link ${ARGN})
    if(link IN_LIST packages)
      list(APPEND allowed "${link}")
    elseif(TARGET ${link})
      get_property(inherited TARGET ${link} PROPERTY MAHJONG_ALLOWED_PACKAGES)
      list(APPEND allowed ${inherited})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

# Writes the stub headers of every package not in `allowed` into `wall`.
function(_mahjong_build_wall wall folder allowed)
  file(REMOVE_RECURSE "${wall}")
  get_property(packages GLOBAL PROPERTY MAHJONG_PACKAGES)
  foreach(package ${packages})
    if(package IN_LIST allowed)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${package}" key)
    get_property(headers GLOBAL PROPERTY "MAHJONG_HEADERS_${key}")
    foreach(header ${headers})
      file(WRITE "${wall}/${header}"
        "#error \"src/${folder} may not include <${header}>: only a library that links "
        "${package} may (see docs/design.md, section Layers)\"\n")
    endforeach()
  endforeach()
endfunction()

# mahjong_library(NAME [LINKS ...] [EXCLUDE file.cpp ...]): the library of the folder this
# CMakeLists.txt is in, made of its .cpp files (not its subfolders') but the excluded ones.
function(mahjong_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")

  # The stage: this folder's headers, and nothing else.
  set(stage "${PROJECT_BINARY_DIR}/include/${name}")
  file(REMOVE_RECURSE "${stage}")
  file(MAKE_DIRECTORY "${stage}/${folder}")
  # One file compiled per header, so each header meets the library's wall by itself.
  set(checks "${PROJECT_BINARY_DIR}/header-checks/${name}")
  set(check_sources "")
  foreach(header ${headers})
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${stage}/${folder}/${header}"
      SYMBOLIC)
    string(MAKE_C_IDENTIFIER "${header}" check)
    # Written only when its text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${checks}/${check}.cpp" CONTENT "#include \"${folder}/${header}\"\n")
    list(APPEND check_sources "${checks}/${check}.cpp")
  endforeach()
  if(NOT MAHJONG_CHECK_HEADERS)  # the play build compiles only what the game is made of
    set(check_sources "")
  endif()

  _mahjong_allowed_packages(allowed ${ARG_LINKS})
  if(NOT sources AND NOT check_sources)
    add_library(${name} INTERFACE)
    set_property(TARGET ${name} PROPERTY MAHJONG_FOLDER "${folder}")
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    set_property(TARGET ${name} PROPERTY MAHJONG_ALLOWED_PACKAGES "${allowed}")
    return()
  endif()
  add_library(${name} STATIC ${sources} ${check_sources})
  set_property(TARGET ${name} PROPERTY MAHJONG_FOLDER "${folder}")
  target_include_directories(${name} PUBLIC "${stage}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_property(TARGET ${name} PROPERTY MAHJONG_ALLOWED_PACKAGES "${allowed}")
  set(wall "${PROJECT_BINARY_DIR}/walls/${name}")
  _mahjong_build_wall("${wall}" "${folder}" "${allowed}")
  # BEFORE: the wall is searched ahead of every other folder, the system's too.
  target_include_directories(${name} BEFORE PRIVATE "${wall}")
  set_property(TARGET ${name} PROPERTY MAHJONG_WALL "${wall}")
endfunction()

# mahjong_test(NAME LINKS ...): one GoogleTest program from every .cpp of the folder.
function(mahjong_test name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE MAHJONG_ASSET_DIR="${MAHJONG_ASSET_DIR}"
    MAHJONG_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}.")
endfunction()

# ---- The allow-list of headers (written once every target is known)

# The targets whose headers a target sees: those it links, and those that these pass on to
# their users, aliases resolved (the names as written are kept too: a package is known by
# either).
function(_mahjong_link_closure out target)
  set(seen "")
  set(queue "${target}")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET "${current}")
      continue()
    endif()
    list(APPEND seen "${current}")
    get_target_property(aliased "${current}" ALIASED_TARGET)
    if(aliased)
      list(APPEND queue "${aliased}")
      continue()
    endif()
    get_target_property(links "${current}" INTERFACE_LINK_LIBRARIES)
    get_target_property(type "${current}" TYPE)
    get_target_property(imported "${current}" IMPORTED)
    if(current STREQUAL target AND NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own_links "${current}" LINK_LIBRARIES)
      list(APPEND links ${own_links})
    endif()
    foreach(link ${links})
      # A private link of a static library ($<LINK_ONLY:...>) shows its users no header.
      if(NOT link MATCHES "^\\$<" AND TARGET "${link}")
        list(APPEND queue "${link}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The folders the compiler searches by itself, in its order.
function(_mahjong_compiler_search_folders out compiler)
  execute_process(COMMAND ${compiler} -xc++ -E -v /dev/null
    OUTPUT_QUIET ERROR_VARIABLE listing RESULT_VARIABLE result)
  string(REGEX MATCH "search starts here:\n(.*)End of search list" listing "${listing}")
  string(REGEX REPLACE "#include[^\n]*\n" "" listing "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[ \t]*\n[ \t]*" ";" listing "${listing}")
  set(folders "")
  foreach(folder ${listing})
    string(STRIP "${folder}" folder)
    if(folder)
      cmake_path(NORMAL_PATH folder)
      string(REGEX REPLACE "/$" "" folder "${folder}")
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# Where a package's headers lie: for a header named with a folder (nlohmann/json.hpp) that
# folder, wherever the package's include path or the compiler finds it; for a bare name
# (sqlite3.h) that file alone.
function(_mahjong_package_allowance out package search)
  _mahjong_link_closure(closure "${package}")
  set(folders "")
  foreach(member ${closure})
    get_target_property(includes "${member}" INTERFACE_INCLUDE_DIRECTORIES)
    foreach(folder ${includes})
      if(NOT folder MATCHES "^\\$<" AND IS_DIRECTORY "${folder}")
        cmake_path(NORMAL_PATH folder)
        string(REGEX REPLACE "/$" "" folder "${folder}")
        list(APPEND folders "${folder}")
      endif()
    endforeach()
  endforeach()
  list(APPEND folders ${search})
  list(REMOVE_DUPLICATES folders)
  string(MAKE_C_IDENTIFIER "${package}" key)
  get_property(headers GLOBAL PROPERTY "MAHJONG_HEADERS_${key}")
  set(allowed "")
  foreach(header ${headers})
    string(REGEX MATCH "^[^/]+/" top "${header}")
    foreach(folder ${folders})
      if(EXISTS "${folder}/${header}" AND top)
        list(APPEND allowed "${folder}/${top}")
      elseif(EXISTS "${folder}/${header}")
        list(APPEND allowed "${folder}/${header}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

# Objects that no target of CMake's builds (the fuzzers', compiled by another compiler): what
# the header check holds them to, as for a target's.
function(mahjong_walled_objects object_dir source_dir compiler)
  file(RELATIVE_PATH object_dir "${PROJECT_BINARY_DIR}" "${object_dir}")
  string(MAKE_C_IDENTIFIER "${object_dir}" key)
  set_property(GLOBAL APPEND PROPERTY MAHJONG_EXTRA_OBJECT_DIRS "${object_dir}")
  set_property(GLOBAL PROPERTY "MAHJONG_OBJECT_LIBRARIES_${key}" ${ARGN})
  set_property(GLOBAL PROPERTY "MAHJONG_OBJECT_SOURCE_DIR_${key}" "${source_dir}")
  set_property(GLOBAL PROPERTY "MAHJONG_OBJECT_COMPILER_${key}" "${compiler}")
endfunction()

# Every target of the build, in every folder.
function(_mahjong_all_targets out folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    _mahjong_all_targets(more "${subfolder}")
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# What the objects in `object_dir` may read: the headers of what the given targets link, and
# for a target of src/ the files of its own folder (a source's "Header.h" found beside it).
function(_mahjong_allowance_lines out kind name object_dir own_folder search)
  set(lines "${kind}\t${name}\t${object_dir}")
  get_property(packages GLOBAL PROPERTY MAHJONG_PACKAGES)
  set(closure "")
  foreach(library ${ARGN})
    _mahjong_link_closure(more "${library}")
    list(APPEND closure ${more})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  foreach(member ${closure})
    get_target_property(folder "${member}" MAHJONG_FOLDER)
    if(folder)
      list(APPEND lines "allow\t${PROJECT_BINARY_DIR}/include/${member}/"
        "allow\t${PROJECT_BINARY_DIR}/header-checks/${member}/")
    endif()
    if(member IN_LIST packages)
      _mahjong_package_allowance(headers "${member}" "${search}")
      list(TRANSFORM headers PREPEND "allow\t")
      list(APPEND lines ${headers})
    endif()
  endforeach()
  if(own_folder)
    list(APPEND lines "allow\t${own_folder}/*")
  else()
    # Tests, tools and benchmarks share what lies outside src/ freely.
    file(GLOB tops LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/*")
    foreach(top ${tops})
      get_filename_component(top_name "${top}" NAME)
      if(IS_DIRECTORY "${top}" AND NOT top_name MATCHES "^(src|build|\\.)")
        list(APPEND lines "allow\t${top}/")
      endif()
    endforeach()
    foreach(generated tests tools bench)
      list(APPEND lines "allow\t${PROJECT_BINARY_DIR}/${generated}/")
    endforeach()
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The folder of src/ a target's sources lie in; empty for one outside src/.
function(_mahjong_src_folder out source_dir)
  set(folder "")
  string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/src/" at)
  if(at EQUAL 0)
    set(folder "${source_dir}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The compiler's and the C++ library's folders are theirs alone. A folder searched after
# folders inside it (/usr/include after /usr/include/c++/12) holds every package's headers
# as well, and only the C library's files are the toolchain's there; so does /usr/local.
# Emscripten's sysroot is its toolchain's, whole.
function(_mahjong_toolchain_lines out search)
  set(lines "")
  set(searched "")
  foreach(folder ${search})
    set(kind toolchain)
    foreach(earlier ${searched})
      string(FIND "${earlier}" "${folder}/" at)
      if(at EQUAL 0)
        set(kind shared)
      endif()
    endforeach()
    if(folder MATCHES "/local/include$")
      set(kind shared)
    endif()
    list(APPEND lines "${kind}\t${folder}/")
    list(APPEND searched "${folder}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(_mahjong_write_header_walls)
  _mahjong_compiler_search_folders(search "${CMAKE_CXX_COMPILER_LAUNCHER};${CMAKE_CXX_COMPILER}")
  _mahjong_toolchain_lines(lines "${search}")
  if(EMSCRIPTEN)
    list(APPEND lines "toolchain\t${EMSCRIPTEN_SYSROOT}/")
  endif()

  _mahjong_all_targets(targets "${PROJECT_SOURCE_DIR}")
  foreach(target ${targets})
    get_target_property(type "${target}" TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(binary_dir "${target}" BINARY_DIR)
    file(RELATIVE_PATH object_dir "${PROJECT_BINARY_DIR}" "${binary_dir}/CMakeFiles/${target}.dir")
    get_target_property(source_dir "${target}" SOURCE_DIR)
    get_target_property(walled "${target}" MAHJONG_WALLED_AS)
    set(kind target)
    if(walled)
      # A probe: compiled as a source of that library would be, and checked on its own.
      get_target_property(source_dir "${walled}" SOURCE_DIR)
      set(kind probe)
    else()
      set(walled "")
    endif()
    _mahjong_src_folder(own_folder "${source_dir}")
    _mahjong_allowance_lines(more ${kind} "${target}" "${object_dir}/" "${own_folder}"
      "${search}" ${target} ${walled})
    list(APPEND lines ${more})
  endforeach()
  # Objects built outside CMake's targets (the fuzzers'), each with the libraries it is of.
  get_property(object_dirs GLOBAL PROPERTY MAHJONG_EXTRA_OBJECT_DIRS)
  list(REMOVE_DUPLICATES object_dirs)
  foreach(object_dir ${object_dirs})
    string(MAKE_C_IDENTIFIER "${object_dir}" key)
    get_property(libraries GLOBAL PROPERTY "MAHJONG_OBJECT_LIBRARIES_${key}")
    get_property(source_dir GLOBAL PROPERTY "MAHJONG_OBJECT_SOURCE_DIR_${key}")
    get_property(compiler GLOBAL PROPERTY "MAHJONG_OBJECT_COMPILER_${key}")
    _mahjong_compiler_search_folders(compiler_search "${compiler}")
    _mahjong_toolchain_lines(toolchain "${compiler_search}")
    _mahjong_src_folder(own_folder "${source_dir}")
    _mahjong_allowance_lines(more target "${object_dir}" "${object_dir}/" "${own_folder}"
      "${compiler_search}" ${libraries})
    list(APPEND lines ${toolchain} ${more})
  endforeach()
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/header-walls.txt" CONTENT "${text}\n" @ONLY)
endfunction()
cmake_language(DEFER CALL _mahjong_write_header_walls)
