# mahjong_web_page(TARGET SITE): links TARGET as the page's program (SITE/TARGET.js, .wasm
# and .data, the game's assets packed) and puts the page's own files beside it: index.html,
# the web app manifest, the icons and a service worker whose cache is named after a hash of
# everything the page loads, so that a new build replaces the old one in the browser.
set(MAHJONG_WEB_PAGE_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")

function(mahjong_web_page target site)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js")
  # Lists with a "$" in them lose it on the way through Ninja: they go in a response file.
  set(rsp "${CMAKE_CURRENT_BINARY_DIR}/${target}-link.rsp")
  file(WRITE "${rsp}"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n"
    "-sEXPORTED_FUNCTIONS=['_main','_mahjong_state','_mahjong_frames','_mahjong_address_changed','_mahjong_keep_position','_mahjong_press','_mahjong_touch_tile','_mahjong_audio_fallback']\n"
    "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','ccall']\n")
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${MAHJONG_ASSET_DIR}/*")
  # The music and the end-of-game jingles are not packed: the page fetches them as files of
  # their own once a table is playable (the game plays without them until they arrive).
  file(GLOB late_sounds CONFIGURE_DEPENDS RELATIVE "${MAHJONG_ASSET_DIR}"
    "${MAHJONG_ASSET_DIR}/audio/music_*.ogg" "${MAHJONG_ASSET_DIR}/audio/win_*.ogg"
    "${MAHJONG_ASSET_DIR}/audio/fail_*.ogg")
  list(TRANSFORM late_sounds REPLACE "\\.ogg$" "" OUTPUT_VARIABLE late_names)
  list(JOIN late_names "," late_list)
  target_compile_definitions(${target} PRIVATE "MAHJONG_LATE_SOUNDS=\"${late_list}\"")
  list(JOIN late_sounds "," late_files)
  target_link_options(${target} PRIVATE "@${rsp}" -sENVIRONMENT=web -sMIN_WEBGL_VERSION=1
    -sINITIAL_MEMORY=33554432
    --preload-file "${MAHJONG_ASSET_DIR}@/assets"
    # SHELL: each flag stays with its pattern (CMake drops repeated options otherwise).
    "SHELL:--exclude-file *tiles_preview.png" "SHELL:--exclude-file */desktop/*"
    "SHELL:--exclude-file */audio/music_*" "SHELL:--exclude-file */audio/win_*"
    "SHELL:--exclude-file */audio/fail_*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${rsp}" ${asset_files})
  # A phone downloads the faces and icons before its first table: they go as a few WebP
  # strips, which the page has the browser decode and hands to the game as pixels
  # (pictures.js), in place of the PNGs in the package.
  set(strips "")
  set(strip_files "")
  mahjong_picture_strip(${target} faces "Tiles/*.png" "-near_lossless;60")
  mahjong_picture_strip(${target} icons "icons/*.png;!icons/app.png" "-lossless;-exact")
  mahjong_picture_strip(${target} app "icons/app.png" "-lossless;-exact")
  mahjong_web_fonts(${target})
  list(JOIN strips ",\n  " PICTURE_STRIPS)
  set(pictures_js "${CMAKE_CURRENT_BINARY_DIR}/${target}-pictures.js")
  configure_file("${MAHJONG_WEB_PAGE_DIR}/pictures.js.in" "${pictures_js}" @ONLY)
  target_link_options(${target} PRIVATE "SHELL:--pre-js ${pictures_js}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${pictures_js}")
  list(JOIN strip_files "," strip_list)
  file(GLOB page_files CONFIGURE_DEPENDS "${MAHJONG_WEB_PAGE_DIR}/*")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -DSITE=${site} -DPAGE=${MAHJONG_WEB_PAGE_DIR} -DPROGRAM=${target}
      -DASSETS=${MAHJONG_ASSET_DIR} -DLATE=${late_files} "-DSTRIPS=${strip_list}"
      -P "${MAHJONG_WEB_PAGE_DIR}/MakeSite.cmake"
    COMMENT "Page files and service worker in ${site}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_files})
endfunction()

# The web build's tools for the strips: cwebp (Debian's webp) and Debian's Python with PIL.
find_program(CWEBP cwebp)
find_program(MAHJONG_PIL_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(MAHJONG_PIL_PYTHON)
  execute_process(COMMAND "${MAHJONG_PIL_PYTHON}" -c "import PIL" RESULT_VARIABLE no_pil
    OUTPUT_QUIET ERROR_QUIET)
  if(no_pil)
    set(MAHJONG_PIL_PYTHON "")
  endif()
endif()

# mahjong_picture_strip(TARGET NAME PATTERNS CWEBP_OPTIONS): the assets PATTERNS names (globs
# under the asset folder; "!path" leaves one out), all of one size, stacked into one strip
# and written as NAME.webp with CWEBP_OPTIONS; they leave TARGET's package. Appends the
# strip's entry for pictures.js to `strips` and its file to `strip_files` in the caller.
# Without the tools the pictures stay in the package as they are.
function(mahjong_picture_strip target name patterns options)
  if(NOT CWEBP OR NOT MAHJONG_PIL_PYTHON)
    message(STATUS "${name}: sent as PNGs in the package (no cwebp or no Python PIL)")
    return()
  endif()
  set(files "")
  set(left_out "")
  foreach(pattern ${patterns})
    if(pattern MATCHES "^!(.*)")
      list(APPEND left_out "${MAHJONG_ASSET_DIR}/${CMAKE_MATCH_1}")
    else()
      file(GLOB found CONFIGURE_DEPENDS "${MAHJONG_ASSET_DIR}/${pattern}")
      list(APPEND files ${found})
    endif()
  endforeach()
  list(REMOVE_ITEM files ${left_out})
  list(SORT files)
  set(names "")
  foreach(file ${files})
    file(RELATIVE_PATH relative "${MAHJONG_ASSET_DIR}" "${file}")
    string(REGEX REPLACE "\\.png$" "" relative "${relative}")
    list(APPEND names "\"${relative}\"")
    target_link_options(${target} PRIVATE "SHELL:--exclude-file */assets/${relative}.png")
  endforeach()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-pictures")
  set(webp "${dir}/${name}.webp")
  add_custom_command(OUTPUT "${webp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${MAHJONG_PIL_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/assets/picture_strip.py"
      "${dir}/${name}.png" ${files}
    COMMAND "${CWEBP}" -quiet ${options} -z 9 -metadata none "${dir}/${name}.png" -o "${webp}"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/tools/assets/picture_strip.py" VERBATIM)
  add_custom_target(${target}_${name} DEPENDS "${webp}")
  add_dependencies(${target} ${target}_${name})
  list(GET files 0 first)
  execute_process(COMMAND "${MAHJONG_PIL_PYTHON}" -c
    "import sys; from PIL import Image; print('%d %d' % Image.open(sys.argv[1]).size)" "${first}"
    OUTPUT_VARIABLE size OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE " " ";" size "${size}")
  list(GET size 0 width)
  list(GET size 1 height)
  list(JOIN names ", " name_list)
  set(entry "{url: \"pictures/${name}.webp\", width: ${width}, height: ${height}, ")
  set(strips ${strips} "${entry}names: [${name_list}]}" PARENT_SCOPE)
  set(strip_files ${strip_files} "${webp}" PARENT_SCOPE)
endfunction()

# mahjong_web_fonts(TARGET): TARGET's package gets the game's fonts without the tables only a
# text shaper reads (the page's font library has none: it draws the same pixels without
# them), some 30 % smaller; the desktop's fonts keep them. Without fontTools the fonts go as
# they are.
function(mahjong_web_fonts target)
  if(NOT MAHJONG_PIL_PYTHON)
    return()
  endif()
  execute_process(COMMAND "${MAHJONG_PIL_PYTHON}" -c "import fontTools.subset"
    RESULT_VARIABLE no_font_tools OUTPUT_QUIET ERROR_QUIET)
  if(no_font_tools)
    message(STATUS "fonts: sent as they are (no python3-fonttools)")
    return()
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-fonts")
  file(GLOB fonts CONFIGURE_DEPENDS "${MAHJONG_ASSET_DIR}/fonts/*.ttf")
  set(outputs "")
  foreach(font ${fonts})
    get_filename_component(name "${font}" NAME)
    add_custom_command(OUTPUT "${dir}/${name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
      COMMAND "${MAHJONG_PIL_PYTHON}" -m fontTools.subset "${font}" "--unicodes=*"
        --layout-features= --drop-tables+=GDEF,GPOS,GSUB,MATH,FFTM "--output-file=${dir}/${name}"
      DEPENDS "${font}" VERBATIM)
    list(APPEND outputs "${dir}/${name}")
    target_link_options(${target} PRIVATE "SHELL:--exclude-file */assets/fonts/${name}"
      "SHELL:--preload-file ${dir}/${name}@/assets/fonts/${name}")
  endforeach()
  add_custom_target(${target}_fonts DEPENDS ${outputs})
  add_dependencies(${target} ${target}_fonts)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
endfunction()
