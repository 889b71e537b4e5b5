#pragma once

#include <string>

namespace mj {

// The per-user folder where the game keeps its files: $MAHJONG_DATA_DIR when set (tests and
// CI point it at a scratch folder), else $XDG_DATA_HOME/<appName>, else
// $HOME/.local/share/<appName>. The folder is created with its parents when missing; if that
// fails the path is still returned, and whoever opens files there reports the failure.
std::string UserDataFolder(const std::string& appName);

}  // namespace mj
