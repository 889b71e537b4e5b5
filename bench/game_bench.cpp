// Benchmarks of the game logic on the headless engine: positions, deals, takeable pairs,
// whole self-played games, and the heaviest single frame seen while doing them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/GameScene.h"
#include "board/TileCollection.h"
#include "board/model/TablePosition.h"
#include "platform/headless/HeadlessEngine.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace {

using namespace mj;
// Game time handed to each step, about 16.7 ms. It is independent of the wall time that TimedStep
// measures, so a slow machine plays the same frames.
constexpr float kFrame = 1.0f / 60.0f;

// A loaded game on an engine of its own. The constructor loads the scene and steps one frame
// before a caller can reach game(), which dereferences Game::Instance without a check.
struct Scene {
    explicit Scene(int64_t seed) : headless("", true, seed) {
        headless.engine().log().SetEchoToStderr(false);
        headless.resources().SetReportMissing(false);
        // The flag is static and outlives a Scene, so it is reset before the load; otherwise a
        // benchmark run earlier in the process could leave its value behind.
        Game::isGamaStart = false;
        RegisterScenes(headless.engine());
        headless.engine().LoadSceneNow(kGameScene);
        headless.Step(kFrame);
    }
    Game& game() { return *Game::Instance; }
    // Steps one frame and returns how long it took, in microseconds.
    double TimedStep() {
        auto start = std::chrono::steady_clock::now();
        headless.Step(kFrame);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // Goes through the menu's own toggles and start method. The normal difficulty also picks the
    // first complexity toggle, so a choice left from before does not change what is measured.
    void StartDeal(int layout, bool hard) {
        MenuWindow& menu = *game().Menu;
        menu.ToggleMaps[static_cast<size_t>(layout)]->SetIsOn(true);
        menu.ToggleHard->SetIsOn(hard);
        if (!hard) menu.Complexity->toggles.front()->SetIsOn(true);
        menu.StartGame();
    }
    HeadlessEngine headless;
};

void BM_GetTablePositions(benchmark::State& state) {
    const Layout& layout = TileCollection::Layouts()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(TablePosition::GetTablePositions(layout));
}
BENCHMARK(BM_GetTablePositions)->DenseRange(0, 5);

void BM_WholeDeal(benchmark::State& state) {
    bool hard = state.range(1) != 0;
    Scene scene(7);
    // The maximum over all iterations, not an average: a longer run can only raise it.
    double worst = 0;
    for (auto _ : state) {
        // The start control builds the positions and deals the first step at once, inside
        // the frame that handles the press: it counts towards that frame.
        auto start = std::chrono::steady_clock::now();
        scene.StartDeal(static_cast<int>(state.range(0)), hard);
        double startUs =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        worst = std::max(worst, startUs + scene.TimedStep());
        while (scene.game().Dealing()) worst = std::max(worst, scene.TimedStep());
    }
    state.counters["worst_frame_us"] = worst;
    state.SetLabel(hard ? "random" : "pairwise");
}
// Six runs: layouts 0, 2 and 5, each with the second argument 0 (normal) and 1 (hard).
BENCHMARK(BM_WholeDeal)->ArgsProduct({{0, 2, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_CalculatePairsOnAFullTable(benchmark::State& state) {
    Scene scene(7);
    scene.StartDeal(0, true);
    while (scene.game().Dealing()) scene.headless.Step(kFrame);
    // The deal is finished before this loop, so its frames stay out of the timing.
    for (auto _ : state) scene.game().CalculatePairs();
}
BENCHMARK(BM_CalculatePairsOnAFullTable);

void BM_SelfPlayedGame(benchmark::State& state) {
    Scene scene(7);
    double worst = 0;
    int seed = 0;
    for (auto _ : state) {
        // The lambda copies seed before the increment below. The first iteration gives tick 0 and,
        // with seed then 1, a normal deal; the second gives tick 1000 and a hard one.
        scene.headless.engine().SetTickSource([seed] { return int64_t{1000} * seed; });
        ++seed;
        scene.StartDeal(static_cast<int>(state.range(0)), seed % 2 == 0);
        while (scene.game().Dealing()) worst = std::max(worst, scene.TimedStep());
        scene.game().PlayGameCheat();
        while (scene.game().SelfPlaying()) worst = std::max(worst, scene.TimedStep());
    }
    state.counters["worst_frame_us"] = worst;
}
BENCHMARK(BM_SelfPlayedGame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
