# How the folders of src/ become libraries, and how the build holds them to the dependency
# rule (DESIGN.md, "Layers and folders"):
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
# The tests named structure.* prove the walls stand (tests/structure/CMakeLists.txt).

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
mahjong_package(PNG::PNG png.h pngconf.h pnglibconf.h libpng16/png.h)
mahjong_package(PkgConfig::LIBDEFLATE libdeflate.h)
mahjong_package(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann/json_fwd.hpp)
mahjong_package(pugixml::pugixml pugixml.hpp)
mahjong_package(PkgConfig::CPP_HTTPLIB httplib.h)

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
        "${package} may (see DESIGN.md, Layers and folders)\"\n")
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
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    set_property(TARGET ${name} PROPERTY MAHJONG_ALLOWED_PACKAGES "${allowed}")
    return()
  endif()
  add_library(${name} STATIC ${sources} ${check_sources})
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
