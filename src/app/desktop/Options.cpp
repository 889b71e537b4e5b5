#include "app/desktop/Options.h"

#include <cstdio>
#include <cstdlib>

namespace mj {

namespace {

const char* const kUsage =
    "Usage: mahjong [options]\n"
    "Mahjong solitaire: take the tiles off the table two at a time.\n"
    "\n"
    "Options:\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "  --window WxH           window size in points (default 1280x720)\n"
    "  --fullscreen           start in fullscreen (F11 switches at any time)\n"
    "  --assets DIR           the asset folder (default: $MAHJONG_ASSET_DIR, else the built-in "
    "one)\n"
    "  --skip-splash          open the game scene at once\n"
    "  --seed S               fixed random source (S plus the frame number) for reproducible "
    "deals\n"
    "  --state-file PATH      keep a JSON file of what the screen shows (tiles' places in window\n"
    "                         points, status line, menu), rewritten whenever it changes\n"
    "  --timing-file PATH     write per-frame timings as JSON when the game ends\n"
    "  --frames N             end after N frames\n"
    "  --exit-after SECONDS   end after so many seconds\n"
    "\n"
    "Keys: Escape undoes the last pair (and steps back in the menu), F11 fullscreen, F3 frame "
    "rate.\n"
    "Settings: <assets>/settings.json, then $XDG_DATA_HOME/mahjong/settings.json (or\n"
    "~/.local/share/mahjong/settings.json) overrides it key by key.\n";

bool ParseSize(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w >= 160 && h >= 90 && w <= 16384 &&
           h <= 16384;
}

}  // namespace

std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        char* end = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("mahjong %s\n", MAHJONG_VERSION);
            return 0;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--skip-splash") {
            o.skipSplash = true;
        } else if (a == "--window" && (v = value()) && ParseSize(v, o.width, o.height)) {
        } else if (a == "--assets" && (v = value())) {
            o.assets = v;
        } else if (a == "--seed" && (v = value()) &&
                   (o.seed = std::strtoll(v, &end, 10), *end == '\0')) {
        } else if (a == "--state-file" && (v = value())) {
            o.stateFile = v;
        } else if (a == "--timing-file" && (v = value())) {
            o.timingFile = v;
        } else if (a == "--frames" && (v = value()) &&
                   (o.frames = std::strtoll(v, &end, 10), *end == '\0' && o.frames > 0)) {
        } else if (a == "--exit-after" && (v = value()) &&
                   (o.exitAfter = std::strtod(v, &end), *end == '\0' && o.exitAfter > 0)) {
        } else {
            std::fprintf(stderr, "mahjong: bad option '%s'%s\n\n%s", a.c_str(),
                         v || i + 1 < argc ? "" : " (value missing)", kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

std::string GameAssetDir(const GameOptions& o, const char* builtIn) {
    if (!o.assets.empty()) return o.assets;
    if (const char* env = std::getenv("MAHJONG_ASSET_DIR"); env && *env) return env;
    return builtIn;
}

}  // namespace mj
