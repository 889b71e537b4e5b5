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
  # A phone downloads the faces before its first table: they go as palettes of 256 colours
  # (pngquant, where installed), some 55 % smaller, each within the bound the web tests
  # check against the faces the desktop draws.
  find_program(PNGQUANT pngquant)
  if(PNGQUANT)
    set(faces_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-faces/Tiles")
    file(GLOB faces CONFIGURE_DEPENDS "${MAHJONG_ASSET_DIR}/Tiles/*.png")
    set(palette_faces "")
    foreach(face ${faces})
      get_filename_component(name "${face}" NAME)
      add_custom_command(OUTPUT "${faces_dir}/${name}"
        COMMAND "${CMAKE_COMMAND}" -DPNGQUANT=${PNGQUANT} -DIN=${face} -DOUT=${faces_dir}/${name}
          -P "${MAHJONG_WEB_PAGE_DIR}/QuantizeFace.cmake"
        DEPENDS "${face}" "${MAHJONG_WEB_PAGE_DIR}/QuantizeFace.cmake" VERBATIM)
      list(APPEND palette_faces "${faces_dir}/${name}")
    endforeach()
    add_custom_target(${target}_faces DEPENDS ${palette_faces})
    add_dependencies(${target} ${target}_faces)
    target_link_options(${target} PRIVATE "SHELL:--exclude-file */assets/Tiles/*"
      "SHELL:--preload-file ${faces_dir}@/assets/Tiles")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${palette_faces})
  endif()
  file(GLOB page_files CONFIGURE_DEPENDS "${MAHJONG_WEB_PAGE_DIR}/*")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -DSITE=${site} -DPAGE=${MAHJONG_WEB_PAGE_DIR} -DPROGRAM=${target}
      -DASSETS=${MAHJONG_ASSET_DIR} -DLATE=${late_files} -P "${MAHJONG_WEB_PAGE_DIR}/MakeSite.cmake"
    COMMENT "Page files and service worker in ${site}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_files})
endfunction()
