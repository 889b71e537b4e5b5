/*
 * Turns the command line into GameOptions in two passes, then settles where the assets lie.
 * ParseGameOptions judges the text alone, option by option, through ApplyValue and ParseWindow;
 * CheckGameOptions afterwards compares the result with this machine's display and file system. In
 * both, an empty optional means carry on and a number is the exit code, its message already
 * printed: 0 for help and version, 2 for a refusal. GameAssetDir stands apart and only picks a
 * path, which the caller passes to CheckGameOptions.
 */
#include "app/desktop/Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>

#include "board/TileCollection.h"
#include "dealing/DealId.h"
#include "dealing/DealPosition.h"
#include "platform/AtomicFile.h"
#include "platform/LogText.h"
#include "platform/StrictNumber.h"

namespace mj {

namespace {

// The limits in this text are typed by hand: a change to the window constants in the header, to
// kMaxExitAfterSeconds or to the default size must be repeated here.
const char* const kUsage =
    "Usage: mahjong [options]\n"
    "Mahjong solitaire: take the tiles off the table two at a time.\n"
    "\n"
    "Options:\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "  --window WxH           window size in points (default 1280x720; from 320x180 up to\n"
    "                         the display's size, at most 7680x4320)\n"
    "  --fullscreen           start in fullscreen (F11 switches at any time)\n"
    "  --assets DIR           the asset folder (default: $MAHJONG_ASSET_DIR, else the built-in "
    "one)\n"
    "  --skip-splash          open the game scene at once\n"
    "  --seed S               reproducible runs: every frame lasts 1/60 s and the random source\n"
    "                         counts milliseconds of game time from S (as mahjong-cli play does)\n"
    "  --deal ID              start with the deal of this id, such as 2-N-83611 (layout, N for\n"
    "                         normal or H for hard, seed), as the menu and the result window\n"
    "                         show it; or with a game in progress, as the web page's address\n"
    "                         keeps it (ID&moves=1.PAIRS[.UNDONE]&time=SECONDS)\n"
    "  --state-file PATH      keep a JSON file of what the screen shows (tiles' places in window\n"
    "                         points, status line, menu), rewritten whenever it changes\n"
    "  --timing-file PATH     write per-frame timings as JSON when the game ends\n"
    "  --frames N             end after N frames (1 or more)\n"
    "  --exit-after SECONDS   end after so many seconds (above 0, at most 86400)\n"
    "\n"
    "Keys: Escape undoes the last pair (and steps back in the menu, and closes an ad that can\n"
    "be closed), Shift+Escape or Ctrl+Y redoes it, F11 fullscreen, F3 frame rate.\n"
    "Settings: <assets>/settings.json, then $XDG_DATA_HOME/mahjong/settings.json (or\n"
    "~/.local/share/mahjong/settings.json) overrides it key by key.\n";

constexpr double kMaxExitAfterSeconds = 86400;

// A command line that cannot be taken.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "mahjong: %s (mahjong --help lists the options)\n", why.c_str());
    return 2;
}

// Options this machine cannot follow.
int CannotFollow(const std::string& why) {
    std::fprintf(stderr, "mahjong: %s\n", why.c_str());
    return 2;
}

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Splits at the first x: 1280x720 gives 1280 and 720, while 1280x720x2 leaves 720x2 to be read as
// the height. The options are written only once both numbers have passed, so a refused size leaves
// them untouched.
std::optional<int> ParseWindow(const std::string& text, GameOptions& o) {
    const std::string allowed = "from " + SizeText(kMinWindowWidth, kMinWindowHeight) + " to " +
                                SizeText(kMaxWindowWidth, kMaxWindowHeight);
    const size_t x = text.find('x');
    long long w = 0, h = 0;
    // The missing x is tested first, since npos + 1 wraps to 0 and the height would be read from
    // the whole text. The bounds up to 1000000 are wider than a window may be on purpose: 100x100
    // reads here and is then refused below as out of range, not as badly written.
    if (x == std::string::npos ||
        !ParseWholeNumber(std::string_view(text).substr(0, x), 0, 1000000, w) ||
        !ParseWholeNumber(std::string_view(text).substr(x + 1), 0, 1000000, h))
        return Refuse("--window takes WIDTHxHEIGHT in whole points (" + allowed + "), not '" +
                      CleanLogText(text, {}) + "'");
    if (w < kMinWindowWidth || h < kMinWindowHeight || w > kMaxWindowWidth || h > kMaxWindowHeight)
        return Refuse("--window " + CleanLogText(text, {}) + " is out of range: " + allowed);
    // The range check above makes these casts to int lossless.
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    o.windowGiven = true;
    return std::nullopt;
}

// Applies an option with a value; an exit code when the value does not fit.
std::optional<int> ApplyValue(const std::string& name, const std::string& value, GameOptions& o) {
    constexpr long long kMin = std::numeric_limits<long long>::min();
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long whole = 0;
    // For the path options an empty string in GameOptions means not given, so an empty value would
    // pass unnoticed as no option at all.
    if (value.empty()) return Refuse(name + " needs a value that is not empty");
    if (name == "--window") return ParseWindow(value, o);
    if (name == "--assets") {
        o.assets = value;
    } else if (name == "--state-file") {
        o.stateFile = value;
    } else if (name == "--timing-file") {
        o.timingFile = value;
    } else if (name == "--seed") {
        if (!ParseWholeNumber(value, kMin, kMax, whole))
            return Refuse("--seed takes a whole number from " + std::to_string(kMin) + " to " +
                          std::to_string(kMax) + ", not '" + CleanLogText(value, {}) + "'");
        o.seed = whole;
    } else if (name == "--frames") {
        // Starts at 1 because the default of -1, like any value not above 0, stands for no limit.
        if (!ParseWholeNumber(value, 1, kMax, whole))
            return Refuse("--frames takes a whole number from 1 to " + std::to_string(kMax) +
                          ", not '" + CleanLogText(value, {}) + "'");
        o.frames = whole;
    } else if (name == "--exit-after") {
        double seconds = 0;
        // Written as !(seconds > 0) so that a NaN is refused too: seconds <= 0 would be false for
        // it.
        if (!ParseDecimal(value, seconds) || !(seconds > 0) || seconds > kMaxExitAfterSeconds)
            return Refuse(
                "--exit-after takes seconds above 0 and at most 86400 (such as 10 or "
                "2.5), not '" +
                CleanLogText(value, {}) + "'");
        o.exitAfter = seconds;
    } else if (name == "--deal") {
        // The reading fails in two steps with a message for each: without a deal the id itself is
        // wrong, while a deal without a position means the id was understood and the moves or time
        // after it were not.
        const PositionReading reading = DealPosition::Read(value);
        if (!reading.deal)
            return Refuse(
                "--deal takes LAYOUT-N-SEED or LAYOUT-H-SEED (such as 2-N-83611) with a "
                "layout from 0 to " +
                std::to_string(TileCollection::Layouts().size() - 1) + " and a seed from 0 to " +
                std::to_string(DealId::kSeedRange - 1) + ", not '" + CleanLogText(value, {}) + "'");
        if (!reading.position)
            return Refuse("--deal: the position of deal " + reading.deal->Text() +
                          " does not read (" + reading.error + ")");
        // Keeps the text written back from the parsed position, not the words typed.
        o.deal = reading.position->Text();
    }
    return std::nullopt;
}

// Must name the same options as ApplyValue. One listed only here would match no branch there and
// be accepted with its value dropped; one listed only there would be refused as unknown.
bool TakesValue(const std::string& name) {
    for (const char* known : {"--window", "--assets", "--seed", "--deal", "--state-file",
                              "--timing-file", "--frames", "--exit-after"})
        if (name == known) return true;
    return false;
}

// Whether the game can write its file where the path says: only a regular file or nothing
// may be there, and the folder must take a new file. The path itself is not opened.
std::optional<int> CheckWritable(const char* option, const std::string& path) {
    // An empty reason means the file can be written.
    const std::string why = AtomicFile(path).WhyNotWritable();
    if (why.empty()) return std::nullopt;
    return CannotFollow(std::string(option) + " " + CleanLogText(path, {}) + " " + why);
}

}  // namespace

// Works from left to right and stops at the first argument that ends the program: --help --frames
// 0 prints the help and returns 0, --frames 0 --help is refused with 2. An option given twice
// keeps its last value.
std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("mahjong %s\n", MAHJONG_VERSION);
            return 0;
        }
        if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--skip-splash") {
            o.skipSplash = true;
        } else if (TakesValue(a)) {
            if (i + 1 >= argc) return Refuse(a + " needs a value");
            // The next argument is the value whatever it starts with, so --seed -5 works; ++i
            // keeps the loop from reading it again as an option.
            if (auto code = ApplyValue(a, argv[++i], o)) return code;
        } else {
            return Refuse("unknown option '" + CleanLogText(a, {}) + "'");
        }
    }
    return std::nullopt;
}

std::optional<int> CheckGameOptions(const GameOptions& o, const std::string& assetDir,
                                    int displayWidth, int displayHeight) {
    // A display size of 0 means it is not known, and the window is then not compared with it. In
    // the message the upper limit is the smaller of display and constant for each side: a display
    // 10240 wide and 2160 high gives 7680x2160.
    if (o.windowGiven && displayWidth > 0 && displayHeight > 0 &&
        (o.width > displayWidth || o.height > displayHeight))
        return CannotFollow("--window " + SizeText(o.width, o.height) +
                            " is larger than the display (" +
                            SizeText(displayWidth, displayHeight) + "): allowed from " +
                            SizeText(kMinWindowWidth, kMinWindowHeight) + " to " +
                            SizeText(std::min(displayWidth, kMaxWindowWidth),
                                     std::min(displayHeight, kMaxWindowHeight)));
    if (!o.assets.empty()) {
        // Only a folder named by --assets is checked here, not one from the environment or the
        // built-in path. The cause is saved in failure at once, because building the message may
        // change errno; ENOTDIR is set by hand since stat succeeded. Both rights are needed: read
        // to list the folder, execute to reach the files in it.
        struct stat folder {};
        int failure = 0;
        if (stat(assetDir.c_str(), &folder) != 0)
            failure = errno;
        else if (!S_ISDIR(folder.st_mode))
            failure = ENOTDIR;
        else if (access(assetDir.c_str(), R_OK | X_OK) != 0)
            failure = errno;
        if (failure != 0)
            return CannotFollow("--assets " + CleanLogText(assetDir, {}) +
                                " is not a folder that can be read (" + std::strerror(failure) +
                                ")");
    }
    if (!o.stateFile.empty())
        if (auto code = CheckWritable("--state-file", o.stateFile)) return code;
    if (!o.timingFile.empty())
        if (auto code = CheckWritable("--timing-file", o.timingFile)) return code;
    return std::nullopt;
}

std::string GameAssetDir(const GameOptions& o, const std::string& programDir, const char* installed,
                         const char* builtIn) {
    if (!o.assets.empty()) return o.assets;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("MAHJONG_ASSET_DIR"); env && *env) return env;
    if (!programDir.empty()) {
        // With an error_code the lookup does not throw; a path that cannot be examined counts as
        // no installation, and the built-in folder is used.
        std::error_code ignored;
        std::filesystem::path beside = std::filesystem::path(programDir) / installed;
        // The presence of settings.json is what marks an installed asset folder. Normalising
        // removes the detour: /opt/g/bin with ../share becomes /opt/g/share.
        if (std::filesystem::is_regular_file(beside / "settings.json", ignored))
            return beside.lexically_normal().string();
    }
    return builtIn;
}

}  // namespace mj
