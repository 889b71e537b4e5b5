// Frames of the real window's drawing on SDL's window-less dummy video driver (software
// renderer): what a still dealt table costs each second the clock turns, and the frames of
// a deal and of self-play. The figures of the game in a real X window (its wake-ups and
// what the X server does) come from tools/window-bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "platform/sdl/SdlApp.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"

namespace {

using namespace mj;
constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<SdlApp> OpenGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SdlAppConfig config;
    config.assetDir = MAHJONG_ASSET_DIR;
    std::string error;
    auto app = SdlApp::Create(config, {}, error);
    if (!app) return nullptr;
    app->engine().log().SetEchoToStderr(false);
    app->engine().SetTickSource([] { return int64_t{42}; });  // the same deal every run
    Game::isGamaStart = false;
    RegisterScenes(app->engine());
    app->engine().LoadSceneNow(kGameScene);
    app->engine().Frame(kFrame);
    return app;
}

void Deal(SdlApp& app) {
    Game::Instance->Menu->StartGame();
    for (int i = 0; i < 150; ++i) app.engine().Frame(kFrame);
}

// One frame a second on a dealt table nobody touches: the clock's next second.
void BM_StillTableSecond(benchmark::State& state) {
    auto app = OpenGame();
    if (!app) return state.SkipWithError("no window");
    Deal(*app);
    for (auto _ : state) app->engine().Frame(1.0f);
}
BENCHMARK(BM_StillTableSecond)->Unit(benchmark::kMicrosecond);

// The same with the caches gone cold in between, as they are after a second of sleep
// while the rest of the machine works.
void BM_StillTableSecondCold(benchmark::State& state) {
    auto app = OpenGame();
    if (!app) return state.SkipWithError("no window");
    Deal(*app);
    std::vector<char> other(64 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(other[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        app->engine().Frame(1.0f);
    }
}
BENCHMARK(BM_StillTableSecondCold)->Unit(benchmark::kMicrosecond);

// A whole deal, from the start button until the table stands, at 60 frames a second.
void BM_DealFrames(benchmark::State& state) {
    auto app = OpenGame();
    if (!app) return state.SkipWithError("no window");
    for (auto _ : state) Deal(*app);
}
BENCHMARK(BM_DealFrames)->Unit(benchmark::kMillisecond);

// Self-played frames on a dealt table (a pair taken about every half second).
void BM_SelfPlayFrames(benchmark::State& state) {
    auto app = OpenGame();
    if (!app) return state.SkipWithError("no window");
    Deal(*app);
    Game::Instance->PlayGameCheat();
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) app->engine().Frame(kFrame);
}
// A second of self-play each: twenty of them stay well inside one game.
BENCHMARK(BM_SelfPlayFrames)->Iterations(20)->Unit(benchmark::kMillisecond);

// Frames of fireworks over the result window after a victory, at 60 frames a second: drawn
// in the patches the sparks cover (the screen's transfer is not counted: the dummy driver
// has none).
void BM_FireworksFrames(benchmark::State& state) {
    auto app = OpenGame();
    if (!app) return state.SkipWithError("no window");
    Deal(*app);
    Game& game = *Game::Instance;
    game.TableCamera->blur = true;  // as a finished game has it
    game.HUD->SetActive(false);
    game.ResultWindow->Show(true);
    for (int i = 0; i < 120; ++i) app->engine().Frame(kFrame);
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) app->engine().Frame(kFrame);
}
BENCHMARK(BM_FireworksFrames)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
