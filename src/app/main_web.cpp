// mahjong in a browser page: the same scenes as the window, on the browser's backend.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ads/AddsManager.h"
#include "app/GamePhase.h"
#include "app/GameScene.h"
#include "app/ScreenActions.h"
#include "app/ScreenState.h"
#include "dealing/DealId.h"
#include "dealing/DealPosition.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/standins/DesktopAds.h"
#include "platform/standins/DesktopSocialService.h"
#include "platform/web/BrowserPictures.h"
#include "platform/web/FetchWebClient.h"
#include "platform/web/LocalStoragePreferenceStore.h"
#include "platform/web/WebAndroidBridge.h"
#include "platform/web/WebAudioDevice.h"
#include "platform/web/WebFrameLoop.h"
#include "platform/web/WebShell.h"
#include "play/Game.h"

namespace {

constexpr const char* kAppIdentifier = "com.example.mahjong";
// Where the page's packed file system holds the game's assets.
constexpr const char* kAssetDir = "/assets";
constexpr size_t kKeptFrames = 4000;
// The least time between two rewrites of the address while play goes on.
constexpr double kMovesRewriteMs = 1000;
constexpr double kClockRewriteMs = 10000;

// clang-format off
EM_JS(void, mj_mark, (const char* name), {
    if (typeof performance != "undefined" && performance.mark) performance.mark(UTF8ToString(name));
});
// clang-format on

// The game the page's address names: "#deal=POSITION" (e.g. #deal=2-N-83611, or a game in
// progress, #deal=2-N-83611&moves=1.…&time=95), among other fragment parameters before it:
// everything after "deal=" is the position. The fragment is cut to 4100 characters first,
// which is still too long to be read as a position; null for none.
// clang-format off
EM_JS(char*, mj_address_deal, (), {
    var m = /^#(?:.*&)?deal=(.*)/.exec((location.hash || "").slice(0, 4100));
    if (!m) return 0;
    var text = m[1];
    try { text = decodeURIComponent(text); } catch (e) {}
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// A catalogue address set by a test before the game starts (`mahjongTestCatalogue` on the
// page's global object, which only a script of the page itself can set): the page's own
// settings name none. Null for none.
// clang-format off
EM_JS(char*, mj_test_catalogue, (), {
    var text = globalThis.mahjongTestCatalogue;
    if (typeof text !== "string" || text.length > 2000) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// The address names the game on the table, so that a reload (or a tab the browser discarded
// and opens again) goes on with it, and so that it can be sent on as a link; the page's
// history gets no entry for it.
// clang-format off
EM_JS(void, mj_address_show, (const char* position), {
    var want = "#deal=" + UTF8ToString(position);
    if (location.hash === want) return;
    try { history.replaceState(history.state, "", want); } catch (e) {}
});
// clang-format on

// A changed address deals what it names; a page being hidden, left or frozen (a phone's
// browser may discard it next) writes the game into its address at once.
// clang-format off
EM_JS(void, mj_address_watch, (), {
    window.addEventListener("hashchange", function() { Module["_mahjong_address_changed"](); });
    var keep = function() { Module["_mahjong_keep_position"](); };
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") keep();
    });
    window.addEventListener("pagehide", keep);
    document.addEventListener("freeze", keep);
});
// clang-format on

// 1 when the player answered the page's own consent prompt, before the game's code came.
// clang-format off
EM_JS(int, mj_consent_answered_on_page, (), {
    return Module["consentAnsweredOnPage"] ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, mj_show_line, (const char* text), {
    if (Module["showLine"]) Module["showLine"](UTF8ToString(text));
});
// clang-format on

// The page's own buttons for the controls and the free tiles may be out of step.
// clang-format off
EM_JS(void, mj_access_changed, (), {
    if (Module["accessChanged"]) Module["accessChanged"]();
});
// clang-format on

// What one frame cost, kept for the page's measurements.
struct FrameRecord {
    int64_t frame;
    double startMs;
    double workMs;
    bool drawn;
    const char* phase;
};

// Everything the page keeps alive once main() has handed the loop to the browser.
struct WebGame {
    mj::Log bootLog;
    std::unique_ptr<mj::WebShell> shell;
    std::unique_ptr<mj::SdlApp> app;
    std::unique_ptr<mj::LocalStoragePreferenceStore> prefs;
    mj::FetchWebClient web;
    std::unique_ptr<mj::WebAndroidBridge> android;
    std::unique_ptr<mj::DesktopSocialService> social;
    std::unique_ptr<mj::DesktopAdServices> ads;
    std::unique_ptr<mj::WebFrameLoop> loop;
    std::vector<FrameRecord> frames;
    bool firstFrameMarked = false;
    bool dealtMarked = false;
    // What the address names, and when it was last written.
    std::optional<mj::DealPosition> shownPosition;
    double shownAtMs = 0;
    std::string lastState;
    std::string lastFrames;
    uint64_t accessKey = 0;
};

WebGame* g_game = nullptr;

// The sounds the page fetches after the first screens (the build names them).
std::vector<std::string> LateSounds() {
    std::vector<std::string> names;
    std::string list = MAHJONG_LATE_SOUNDS;
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

std::optional<std::string> AddressDeal() {
    char* text = mj_address_deal();
    if (!text) return std::nullopt;
    std::string asked(text);
    std::free(text);
    return asked;
}

// The address follows the game on the table: at once for a new deal or when asked to (the
// page is being hidden, left or frozen), at most once a second when pairs are taken or
// undone, and every ten seconds for the clock alone: a still table in play is not
// rewritten each second, and a reload (whose address is taken before the page hears of
// it) loses at most those ten seconds of the clock.
void ShowPosition(WebGame& game, bool atOnce) {
    const mj::Game* table = mj::Game::Instance;
    if (!table) return;
    std::optional<mj::DealPosition> position = table->CurrentPosition();
    if (!position || position == game.shownPosition) return;
    const double now = emscripten_get_now();
    if (!atOnce && game.shownPosition && position->deal == game.shownPosition->deal) {
        const bool moved = position->taken != game.shownPosition->taken ||
                           position->undone != game.shownPosition->undone;
        if (now - game.shownAtMs < (moved ? kMovesRewriteMs : kClockRewriteMs)) return;
    }
    mj_address_show(position->Text().c_str());
    game.shownPosition = std::move(position);
    game.shownAtMs = now;
}

void AfterFrame(WebGame& game, const mj::FrameReport& report) {
    const char* phase = mj::GamePhase(game.app->engine());
    if (game.frames.size() >= kKeptFrames) game.frames.erase(game.frames.begin());
    game.frames.push_back(
        {report.frame, report.startSeconds * 1000.0, report.workMs, report.drawn, phase});
    if (report.drawn && !game.firstFrameMarked) {
        game.firstFrameMarked = true;
        mj_mark("mahjong-first-frame");
    }
    if (report.drawn && !game.dealtMarked && std::string(phase) == "play") {
        game.dealtMarked = true;
        mj_mark("mahjong-dealt");
    }
    if (report.drawn) {
        uint64_t key = mj::ScreenAccessKey(game.app->engine());
        if (key != game.accessKey) {
            game.accessKey = key;
            mj_access_changed();
        }
    }
    ShowPosition(game, false);
}

}  // namespace

// The screen as the game sees it, as JSON: places in the page's CSS pixels. The browser
// test reads tiles and controls from it as the window test reads the state file.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mahjong_state() {
    if (!g_game || !g_game->app) return "{}";
    mj::SdlApp& app = *g_game->app;
    const mj::CanvasFit& box = app.renderer().canvasFit();
    nlohmann::ordered_json s =
        mj::DescribeScreen(app.engine(), [&box](mj::Vector2 p) { return box.CanvasToPoint(p); });
    s["frame"] = app.engine().time().frameCount;
    s["background"] = app.InBackground();
    // The frame loop's next callback: "display", "timer MS", or "none" (a hidden page).
    if (g_game->loop) s["loop"] = g_game->loop->Pending();
    g_game->lastState = s.dump();
    return g_game->lastState.c_str();
}

// The frames kept so far, as JSON [[frame, startMs, workMs, drawn, phase], ...]; clears them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mahjong_frames() {
    if (!g_game) return "[]";
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const FrameRecord& f : g_game->frames)
        out.push_back({f.frame, std::round(f.startMs * 100) / 100,
                       std::round(f.workMs * 1000) / 1000, f.drawn, f.phase});
    g_game->frames.clear();
    g_game->lastFrames = out.dump();
    return g_game->lastFrames.c_str();
}

// A page element pressed a control or a tile: a tap there in the next frame, when a touch
// could reach it now. Returns whether it could.
static void WakeForInput() {
    g_game->app->Wake();
    if (g_game->loop) g_game->loop->OnEventQueued();
}

extern "C" EMSCRIPTEN_KEEPALIVE int mahjong_press(const char* control) {
    if (!g_game || !g_game->app || !control) return 0;
    if (!mj::PressControl(g_game->app->engine(), control)) return 0;
    WakeForInput();
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int mahjong_touch_tile(int tileId) {
    if (!g_game || !g_game->app) return 0;
    if (!mj::TouchTile(g_game->app->engine(), tileId)) return 0;
    WakeForInput();
    return 1;
}

// The address changed while the page is open: a deal it names is dealt at once.
extern "C" EMSCRIPTEN_KEEPALIVE void mahjong_address_changed() {
    if (!g_game || !g_game->app) return;
    std::optional<std::string> asked = AddressDeal();
    if (!asked) return;
    mj::Engine& engine = g_game->app->engine();
    mj::Game* game = mj::Game::Instance;
    if (engine.ActiveScene() != mj::kGameScene || !game) {
        engine.settings().Set("startDeal", *asked);  // the game scene deals it when it starts
        return;
    }
    const mj::PositionReading reading = mj::DealPosition::Read(*asked);
    if (reading.position && reading.position == game->CurrentPosition()) return;
    if (!game->DealText(*asked)) {
        engine.log().Error("The address names no deal (\"" + engine.log().Outside(*asked) +
                           "\"); the table stays");
        g_game->shownPosition.reset();  // the address names the table again with its next frame
        g_game->app->Wake();
        return;
    }
    game->ShowMenu(false);
    g_game->app->Wake();
    if (g_game->loop) g_game->loop->OnEventQueued();
}

// The page is being hidden, left or frozen: its address takes the game as it stands now.
extern "C" EMSCRIPTEN_KEEPALIVE void mahjong_keep_position() {
    if (g_game && g_game->app) ShowPosition(*g_game, true);
}

int main() {
    auto* game = new WebGame();  // lives as long as the page
    g_game = game;
    game->shell = std::make_unique<mj::WebShell>(game->bootLog, kAppIdentifier);
    mj::Services services;
    services.shell = game->shell.get();

    mj::SdlAppConfig config;
    config.assetDir = kAssetDir;
    // The browser plays the sounds; the music comes after the first screens.
    config.makeAudio = [](mj::Log& log) -> std::unique_ptr<mj::AppAudio> {
        return mj::WebAudioDevice::Create(log);
    };
    config.lateSounds = LateSounds();
    config.pictureDecoder = [](mj::DownloadedPictureDecoder::MakeTexture make) {
        return std::make_unique<mj::BrowserPictures>(std::move(make));
    };
    std::string error;
    game->app = mj::SdlApp::Create(config, services, error);
    if (!game->app) {
        std::fprintf(stderr, "mahjong: %s\n", error.c_str());
        mj_show_line(("The game cannot start: " + error).c_str());
        return 1;
    }
    mj::Engine& engine = game->app->engine();
    engine.settings().MergeFile(std::string(kAssetDir) + "/settings.json", engine.log(), true);
    if (char* catalogue = mj_test_catalogue()) {
        engine.log().Info("Catalogue address set by the page's test: " +
                          engine.log().Outside(catalogue));
        engine.settings().Set("webServiceUrl", std::string(catalogue));
        std::free(catalogue);
    }
    game->prefs = std::make_unique<mj::LocalStoragePreferenceStore>(engine.log());
    game->android = std::make_unique<mj::WebAndroidBridge>(engine.log(), engine.settings());
    engine.services().prefs = game->prefs.get();
    game->web.onReply = engine.Waker();  // a reply ends the frame loop's sleep
    engine.services().web = &game->web;
    engine.services().android = game->android.get();
    game->social = std::make_unique<mj::DesktopSocialService>(engine);
    engine.services().social = game->social.get();
    game->ads = std::make_unique<mj::DesktopAdServices>(
        engine, mj::DesktopAdSettings::From(engine.settings()));
    game->ads->Install();

    // An answer just given in the page's prompt hands over as one given in the game's.
    if (mj_consent_answered_on_page())
        engine.settings().Set("timeToLoadNextScene", mj::AddsManager::kAnswerHandOffSeconds);

    // An address naming a deal starts with that deal (a link sent by a friend), or goes on
    // with the game it names (the same page reloaded).
    if (std::optional<std::string> asked = AddressDeal())
        engine.settings().Set("startDeal", *asked);
    mj_address_watch();

    mj::RegisterScenes(engine);
    engine.LoadSceneNow(mj::kSplashScene);

    game->app->onFrame = [game](const mj::FrameReport& r) { AfterFrame(*game, r); };
    game->loop = std::make_unique<mj::WebFrameLoop>(*game->app);
    game->loop->Start();
    return 0;
}
