# `cmake --install`: the game, its assets, and what a desktop needs to offer it (a desktop
# entry, the icon at the usual sizes, AppStream metadata), in the standard places under the
# prefix. The installed game finds its assets from where it lies (../share/mahjong).
install(TARGETS mahjong RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${MAHJONG_ASSET_DIR}/Tiles" "${MAHJONG_ASSET_DIR}/audio"
  "${MAHJONG_ASSET_DIR}/icons" DESTINATION "${CMAKE_INSTALL_DATADIR}/mahjong")
install(FILES "${MAHJONG_ASSET_DIR}/settings.json" DESTINATION "${CMAKE_INSTALL_DATADIR}/mahjong")

set(MAHJONG_EXECUTABLE mahjong)
configure_file("${MAHJONG_ASSET_DIR}/desktop/mahjong.desktop.in"
  "${PROJECT_BINARY_DIR}/desktop/${MAHJONG_APP_ID}.desktop" @ONLY)
configure_file("${MAHJONG_ASSET_DIR}/desktop/mahjong.metainfo.xml.in"
  "${PROJECT_BINARY_DIR}/desktop/${MAHJONG_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/desktop/${MAHJONG_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_BINARY_DIR}/desktop/${MAHJONG_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${MAHJONG_ASSET_DIR}/desktop/app-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
    RENAME "${MAHJONG_APP_ID}.png")
endforeach()
