// mahjong: the game in a window.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "platform/Rendering.h"
#include "platform/desktop/CurlWebClient.h"
#include "platform/desktop/DataFolder.h"
#include "platform/desktop/DesktopAds.h"
#include "platform/desktop/DesktopAndroidBridge.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/desktop/DesktopSocialService.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"

namespace {

// UserDataFolder gets this name, and the settings paths in kUsage spell it out by hand, so the two
// have to change together.
constexpr const char* kAppName = "mahjong";
constexpr const char* kAppIdentifier = "com.example.mahjong";

// Goes to standard output for --help and to standard error after a bad option. The defaults quoted
// here are copies of those in Options and AssetDir.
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

// A field left at its default means the option was not given: main treats empty paths as "write
// nothing" and limits of -1 as "no limit". The seed is optional instead, because zero and negative
// numbers are usable seeds.
struct Options {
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

// The monotonic clock is not moved when the system time is set. Its zero point is arbitrary, so
// only differences between two readings mean anything.
double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both numbers must be read and lie within 160 to 16384 by 90 to 16384, so "100x720" is refused. w
// and h may already be overwritten when it returns false; ParseOptions then ends the program, so
// they go unused.
bool ParseSize(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w >= 160 && h >= 90 && w <= 16384 &&
           h <= 16384;
}

// Returns an exit code when the program is to end at once (help, version, bad options).
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i onto the option's value, so that the loop's own ++i goes past it. At the last
        // argument it returns null and leaves i alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        char* end = nullptr;
        // Each condition compares the name first, so a value is consumed only for the option that
        // matched. Parsing happens inside the conditions, which is why some branches are empty. A
        // value that fails its test falls through to the final else: "--frames 0" is read as 0,
        // fails the test for a positive number and ends with code 2.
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
            // v is still null when no value was read, so a closing "--seed" is reported with
            // "(value missing)", while "--frames 0" is reported without it.
            std::fprintf(stderr, "mahjong: bad option '%s'%s\n\n%s", a.c_str(),
                         v || i + 1 < argc ? "" : " (value missing)", kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

// The command line wins over the environment, and the environment over the built-in folder. A
// variable that is set but empty counts as unset.
std::string AssetDir(const Options& o) {
    if (!o.assets.empty()) return o.assets;
    if (const char* env = std::getenv("MAHJONG_ASSET_DIR"); env && *env) return env;
    return MAHJONG_DEFAULT_ASSET_DIR;
}

// The game's phase, for timings.
const char* Phase(mj::Engine& engine) {
    // The order of the tests decides which phase wins: a menu open during a deal still counts as
    // "deal". The results are string literals, which lets Timings keep the bare pointers.
    mj::Game* game = mj::Game::Instance;
    if (engine.ActiveScene() != mj::kGameScene || !game) return "splash";
    if (game->Dealing()) return "deal";
    if (game->SelfPlaying()) return "selfplay";
    if (game->Menu && game->Menu->gameObject().activeSelf()) return "menu";
    if (game->ResultWindow && game->ResultWindow->gameObject().activeSelf()) return "result";
    return game->IsGame() ? "play" : "table";
}

// Starts libcurl and its TLS library with the first request, not with the game: most of
// a session needs no web request in its first seconds, and start-up and memory gain.
class OnDemandWebClient : public mj::WebClient {
  public:
    std::unique_ptr<mj::WebRequest> Get(const std::string& url) override {
        // The client made by the first request is kept for the later ones.
        if (!_client) _client = std::make_unique<mj::CurlWebClient>();
        return _client->Get(url);
    }

  private:
    std::unique_ptr<mj::CurlWebClient> _client;
};

// Rewrites the state file whenever what it describes changes.
class StateFile {
  public:
    // Keeps a reference to the app, which therefore has to outlive this object; main declares the
    // app first.
    StateFile(std::string path, mj::SdlApp& app) : _path(std::move(path)), _app(app) {}
    void Update();

  private:
    nlohmann::ordered_json RectJson(mj::Rect canvas) const;
    nlohmann::ordered_json Describe() const;
    std::string _path;
    mj::SdlApp& _app;
    std::string _last;
};

// Converts two opposite corners to window points and rounds last, each number by itself. With
// corners at x 10.25 and 20.5, x is 10 and w is 10, although the right edge alone would round to
// 21.
nlohmann::ordered_json StateFile::RectJson(mj::Rect canvas) const {
    const mj::CanvasFit& box = _app.renderer().canvasFit();
    mj::Vector2 a = box.CanvasToPoint({canvas.x, canvas.y});
    mj::Vector2 b = box.CanvasToPoint({canvas.x + canvas.w, canvas.y + canvas.h});
    return {{"x", std::lround(a.x)},
            {"y", std::lround(a.y)},
            {"w", std::lround(b.x - a.x)},
            {"h", std::lround(b.y - a.y)},
            {"cx", std::lround((a.x + b.x) / 2)},
            {"cy", std::lround((a.y + b.y) / 2)}};
}

// Update compares the resulting text, so key order matters; ordered_json keeps the keys in the
// order they are added here.
nlohmann::ordered_json StateFile::Describe() const {
    mj::Engine& engine = _app.engine();
    nlohmann::ordered_json s;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(_app.window(), &wx, &wy);
    SDL_GetWindowSize(_app.window(), &ww, &wh);
    s["scene"] = engine.ActiveScene();
    s["window"] = {{"x", wx}, {"y", wy}, {"w", ww}, {"h", wh}};
    s["phase"] = Phase(engine);
    // Starting from an explicit object makes a screen without controls give {} instead of null.
    nlohmann::ordered_json controls = nlohmann::ordered_json::object();
    // Entries are keyed by object name, so of two controls with the same name the one later in
    // draw order is kept.
    for (mj::GameObject* o : engine.UiDrawOrder())
        if (o->GetComponent<mj::Button>() || o->GetComponent<mj::Toggle>()) {
            auto entry = RectJson(o->GetComponent<mj::UiElement>()->CanvasRect());
            if (auto* toggle = o->GetComponent<mj::Toggle>()) entry["on"] = toggle->isOn();
            controls[o->name] = entry;
        }
    s["controls"] = controls;
    mj::Game* game = mj::Game::Instance;
    // Outside the game scene the description ends here, so readers must expect the keys from
    // "status" onwards to be absent.
    if (engine.ActiveScene() != mj::kGameScene || !game) return s;
    s["status"] = game->LabelStatusTime ? game->LabelStatusTime->text : "";
    s["pairs"] = game->PairCount();
    s["tilesLeft"] = game->TileCount();
    s["undoDepth"] = game->RemovedStack.size();
    bool menuShown = game->Menu && game->Menu->gameObject().ActiveInHierarchy();
    s["menu"] = {
        {"shown", menuShown},
        {"page", game->Menu && game->Menu->NewGame ? "new" : "main"},
        {"header", game->Menu && game->Menu->LabelHeader ? game->Menu->LabelHeader->text : ""}};
    // The result header is blank while its window is hidden, unlike the menu header above, which
    // is written whether or not the menu shows.
    bool resultShown = game->ResultWindow && game->ResultWindow->gameObject().ActiveInHierarchy();
    s["result"] = {
        {"shown", resultShown},
        {"header",
         resultShown && game->ResultWindow->Header ? game->ResultWindow->Header->text : ""}};
    nlohmann::ordered_json tiles = nlohmann::ordered_json::array();
    mj::Camera* camera = engine.MainCamera();
    for (mj::Tile* t : game->TileSet()) {
        mj::GameObject& o = t->gameObject();
        auto* collider = o.GetComponent<mj::BoxCollider>();
        // Tiles that are released, inactive or without a collider are left out, so the array can
        // be shorter than the tile set. Without a camera it is empty.
        if (!camera || !collider || t->Released || !o.ActiveInHierarchy()) continue;
        mj::Vector2 c = camera->WorldToCanvas(o.Position());
        nlohmann::ordered_json tile = {
            {"id", t->Id},
            {"name", o.name},
            {"key", t->TyleType->CompareTag},
            {"free", t->IsFree},
            {"floor", t->TablePositionValue() ? t->TablePositionValue()->Floor : 0}};
        // The collider's size times the zoom gives the tile's size on the canvas, and half of it
        // is taken off the centre to get the corner. A centre of (100, 60) with a size of 40 by 50
        // gives the corner (80, 35).
        mj::Vector2 size = collider->size * camera->zoom;
        tile.update(RectJson({c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}));
        tiles.push_back(tile);
    }
    s["tiles"] = tiles;
    return s;
}

void StateFile::Update() {
    std::string text = Describe().dump(1);
    if (text == _last) return;
    _last = text;
    // The text goes to a neighbouring file that is then renamed over the real one, so a program
    // polling the path finds the old text or the new one, not a half-written file.
    std::string temporary = _path + ".tmp";
    {
        // The enclosing block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << text << "\n";
        if (!out) return;
    }
    // With an error code the rename reports failure without throwing, so a failed write does not
    // end the game.
    std::error_code ignored;
    std::filesystem::rename(temporary, _path, ignored);
}

// Per-frame timings, written as JSON when the game ends.
class Timings {
  public:
    // The phase must be a string that outlives this object, since only its pointer is stored.
    // After 200000 frames no more rows are kept, which bounds the memory, but the two first-frame
    // marks still work.
    void Add(const mj::FrameReport& r, const char* phase) {
        if (_frames.size() < 200000)
            _frames.push_back({r.frame, r.workMs, r.renderMs, r.drawn, phase});
        if (r.drawn && firstFrame < 0) firstFrame = MonotonicSeconds();
        if (r.drawn && firstMenuFrame < 0 && std::strcmp(phase, "menu") == 0)
            firstMenuFrame = MonotonicSeconds();
    }
    // A row is [frame, work ms, drawn, phase, render ms], with times rounded to three decimals:
    // 1.23456 becomes 1.235. The marks and mainEntered come from the same clock, so firstFrame
    // minus mainEntered is the start-up time.
    void Write(const std::string& path, double mainEntered) const {
        nlohmann::ordered_json frames = nlohmann::ordered_json::array();
        for (const auto& f : _frames)
            frames.push_back({f.frame, std::round(f.ms * 1000) / 1000, f.drawn, f.phase,
                              std::round(f.renderMs * 1000) / 1000});
        nlohmann::ordered_json out = {{"mainEntered", mainEntered},
                                      {"firstFrame", firstFrame},
                                      {"firstMenuFrame", firstMenuFrame},
                                      {"frames", frames}};
        std::ofstream(path) << out.dump() << "\n";
    }
    // -1 stands for "not reached yet" and is written out as such if the game ends first.
    double firstFrame = -1, firstMenuFrame = -1;

  private:
    struct Frame {
        int64_t frame;
        double ms;
        double renderMs;
        bool drawn;
        const char* phase;
    };
    std::vector<Frame> _frames;
};

}  // namespace

int main(int argc, char** argv) {
    // Read before anything else, so that start-up times include option parsing and set-up.
    double mainEntered = MonotonicSeconds();
    Options options;
    // Tests whether a code is present, not its value: --help yields 0 and still ends the program
    // here.
    if (auto code = ParseOptions(argc, argv, options)) return *code;

    // The shell needs a log before there is an engine to supply one. Locals are destroyed in
    // reverse order, so this log and the shell outlast the app that is given them.
    mj::Log bootLog;
    std::string dataFolder = mj::UserDataFolder(kAppName);
    mj::DesktopShell shell(bootLog, kAppIdentifier, dataFolder);
    mj::Services services;
    services.shell = &shell;

    mj::SdlAppConfig config;
    config.width = options.width;
    config.height = options.height;
    config.fullscreen = options.fullscreen;
    config.assetDir = AssetDir(options);
    // A seed also fixes the time step, as varying frame times would otherwise make seeded runs
    // differ.
    if (options.seed) config.fixedStep = static_cast<float>(mj::SdlApp::kFrameSeconds);
    std::string error;
    auto app = mj::SdlApp::Create(config, services, error);
    if (!app) {
        std::fprintf(stderr, "mahjong: %s\n", error.c_str());
        return 1;
    }
    mj::Engine& engine = app->engine();
    // The sense is reversed: keeping the screen on means disabling the screen saver.
    shell.onKeepScreenOn = [](bool on) { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); };

    // The player's file is merged second so that its keys win. Both merges come before the ad
    // settings are read from the result.
    engine.settings().MergeFile(config.assetDir + "/settings.json", engine.log(), true);
    engine.settings().MergeFile(dataFolder + "/settings.json", engine.log(), false);
    auto prefs = mj::SqlitePreferenceStore::Open(dataFolder, engine.log());
    OnDemandWebClient web;
    mj::DesktopAndroidBridge android(engine.log(), engine.settings());
    // The services receive plain pointers while main keeps the objects, so these locals have to
    // live until the frame loop is over.
    engine.services().prefs = prefs.get();
    engine.services().web = &web;
    engine.services().android = &android;
    mj::DesktopSocialService social(engine);
    engine.services().social = &social;
    // The ad stand-ins go before the engine does: they hold objects of its scenes.
    mj::DesktopAdServices ads(engine, mj::DesktopAdSettings::From(engine.settings()));
    ads.Install();
    if (options.seed) {
        int64_t seed = *options.seed;
        // With seed 100, frame 7 gives 107. The seed is captured by value because the local ends
        // with this block.
        engine.SetTickSource([&engine, seed] { return seed + engine.time().frameCount; });
    }

    // Scenes are registered before one is loaded by name, and both steps follow the services so
    // that the first scene finds them in place.
    mj::RegisterScenes(engine);
    engine.LoadSceneNow(options.skipSplash ? mj::kGameScene : mj::kSplashScene);

    std::optional<StateFile> state;
    if (!options.stateFile.empty()) state.emplace(options.stateFile, *app);
    Timings timings;
    // The callback refers to main's locals, so it may run only while the loop below does. Timings
    // and state come before the limits, so the frame that asks to quit is still recorded.
    app->onFrame = [&](const mj::FrameReport& r) {
        timings.Add(r, Phase(engine));
        // What the state file describes is on screen: it can only change in a drawn frame.
        if (state && r.drawn) state->Update();
        if (options.frames > 0 && r.frame >= options.frames) app->RequestQuit();
        if (options.exitAfter > 0 && app->SecondsSinceStart() >= options.exitAfter)
            app->RequestQuit();
    };
    // The body is empty because the work of a frame happens inside Tick and the onFrame callback.
    while (app->Tick()) {
    }
    if (!options.timingFile.empty()) timings.Write(options.timingFile, mainEntered);
    return 0;
}
