#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mj {

// What the command line of the game in a window asks for.
struct GameOptions {
    int width = 1280, height = 720;
    bool windowGiven = false;  // the size came from --window, and must fit the display
    bool fullscreen = false;
    bool skipSplash = false;
    std::string assets;
    std::optional<int64_t> seed;
    // The id of the deal to start with (as DealId writes it).
    std::optional<std::string> deal;
    std::string stateFile;
    std::string timingFile;
    long long frames = -1;
    double exitAfter = -1;
};

// The window sizes --window takes; the display may allow less (CheckWindowFitsDisplay).
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 180;
constexpr int kMaxWindowWidth = 7680, kMaxWindowHeight = 4320;

// Reads the options into `options`, strictly: an unknown option, a missing value, or a value
// that is not whole, not a number or out of range ends the program with a message that names
// the option and what it takes. Returns an exit code when the program is to end at once (help,
// version, bad options), having printed what it has to say.
std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& options);

// What the options name on this machine, checked before the game starts: the asset folder
// can be read, the output files can be written, and a window asked for fits a display of
// displayWidth x displayHeight. Returns an exit code (having printed why) when one cannot.
std::optional<int> CheckGameOptions(const GameOptions& options, const std::string& assetDir,
                                    int displayWidth, int displayHeight);

// The asset folder: the option, else $MAHJONG_ASSET_DIR, else `installed` (relative to
// programDir, the folder the program lies in) when the game is installed there, else
// `builtIn` (the source tree's, for a game run from its build tree).
std::string GameAssetDir(const GameOptions& options, const std::string& programDir,
                         const char* installed, const char* builtIn);

}  // namespace mj
