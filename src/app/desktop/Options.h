#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mj {

// What the command line of the game in a window asks for.
struct GameOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool skipSplash = false;
    std::string assets;
    std::optional<int64_t> seed;
    std::string stateFile;
    std::string timingFile;
    long long frames = -1;
    double exitAfter = -1;
};

// Reads the options into `options`. Returns an exit code when the program is to end at once
// (help, version, bad options), having printed what it has to say.
std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& options);

// The asset folder: the option, else $MAHJONG_ASSET_DIR, else `builtIn`.
std::string GameAssetDir(const GameOptions& options, const char* builtIn);

}  // namespace mj
