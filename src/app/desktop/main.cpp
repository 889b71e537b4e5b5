// mahjong: the game in a window.
#include <SDL.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/GamePhase.h"
#include "app/GameScene.h"
#include "app/desktop/DesktopGameServices.h"
#include "app/desktop/FrameTimings.h"
#include "app/desktop/Options.h"
#include "app/desktop/StateFile.h"
#include "platform/desktop/DataFolder.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/sdl/SdlApp.h"

namespace {

constexpr const char* kAppName = "mahjong";
constexpr const char* kAppIdentifier = MAHJONG_APP_ID;

// The folder this program lies in; empty when the system cannot say.
std::string ProgramDir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir;
}

mj::SdlAppConfig WindowConfig(const mj::GameOptions& options) {
    mj::SdlAppConfig config;
    config.width = options.width;
    config.height = options.height;
    config.fullscreen = options.fullscreen;
    config.assetDir = mj::GameAssetDir(options, ProgramDir(), MAHJONG_INSTALLED_ASSET_DIR,
                                       MAHJONG_DEFAULT_ASSET_DIR);
    if (options.seed) config.fixedStep = static_cast<float>(mj::SdlApp::kFrameSeconds);
    // A run that ends after so many frames has them come at the full rate.
    config.steadyFrames = options.frames > 0;
    config.endAfterSeconds = options.exitAfter;
    return config;
}

// The shipped settings, then the player's own file key by key.
void LoadSettings(mj::Engine& engine, const std::string& assetDir, const std::string& dataFolder) {
    engine.settings().MergeFile(assetDir + "/settings.json", engine.log(), true);
    engine.settings().MergeFile(dataFolder + "/settings.json", engine.log(), false);
}

}  // namespace

int main(int argc, char** argv) {
    double mainEntered = mj::MonotonicSeconds();
    mj::GameOptions options;
    if (auto code = mj::ParseGameOptions(argc, argv, options)) return *code;

    mj::SdlAppConfig config = WindowConfig(options);
    int displayWidth = 0, displayHeight = 0;
    if (options.windowGiven) mj::SdlApp::DisplaySize(displayWidth, displayHeight);
    if (auto code = mj::CheckGameOptions(options, config.assetDir, displayWidth, displayHeight))
        return *code;

    mj::Log bootLog;
    std::string dataFolder = mj::UserDataFolder(kAppName);
    mj::DesktopShell shell(bootLog, kAppIdentifier, dataFolder);
    mj::Services boot;
    boot.shell = &shell;
    std::string error;
    auto app = mj::SdlApp::Create(config, boot, error);
    if (!app) {
        std::fprintf(stderr, "mahjong: %s\n", error.c_str());
        return 1;
    }
    mj::Engine& engine = app->engine();
    engine.log().Info("Assets from " + engine.log().Outside(config.assetDir));
    LoadSettings(engine, config.assetDir, dataFolder);
    mj::DesktopGameServices services(engine, shell, dataFolder);
    if (options.seed) engine.UseGameTimeTicks(*options.seed);
    // The game scene deals it when it starts.
    if (options.deal) engine.settings().Set("startDeal", *options.deal);

    mj::RegisterScenes(engine);
    engine.LoadSceneNow(options.skipSplash ? mj::kGameScene : mj::kSplashScene);

    std::optional<mj::StateFile> state;
    if (!options.stateFile.empty()) state.emplace(options.stateFile, *app);
    mj::FrameTimings timings;
    app->onFrame = [&](const mj::FrameReport& r) {
        // Kept only for a timing file: a long session would gather megabytes of them.
        if (!options.timingFile.empty()) timings.Add(r, mj::GamePhase(engine));
        if (state) state->AfterFrame(r.drawn);
        if (options.frames > 0 && r.frame >= options.frames) app->RequestQuit();
    };
    while (app->Tick()) {
    }
    std::string why;
    if (!options.timingFile.empty() && !timings.Write(options.timingFile, mainEntered, why)) {
        std::fprintf(stderr, "mahjong: the timing file %s %s\n",
                     engine.log().Outside(options.timingFile).c_str(), why.c_str());
        return 1;
    }
    // The state file's failure was logged when it happened.
    return state && state->failed() ? 1 : 0;
}
