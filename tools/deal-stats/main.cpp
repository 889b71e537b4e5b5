// deal-stats: how often the dealers deal a clearable table, how long the solver takes to
// decide, and how often self-play clears a table, plain and following the winning hint.
//   deal-stats [DEALS_PER_CASE] [GAMES_PER_CASE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/GameScene.h"
#include "board/TileCollection.h"
#include "platform/headless/HeadlessEngine.h"
#include "play/Game.h"
#include "play/SolverTables.h"
#include "play/TableSolver.h"
#include "solver/Solver.h"

using namespace mj;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Sorts its own copy and takes the element at floor(q * n). For 1000 values q = 0.5 reads index
// 500 and 0.99 reads index 990; q = 1.0 would give 1000, which the clamp turns into 999, the
// maximum.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// One headless game scene, reused for every layout and dealer. game() goes through Game::Instance,
// so the constructor loads the scene and steps one frame before using it.
struct GameRun {
    HeadlessEngine headless{"", true, 1};
    GameRun() {
        headless.engine().log().SetEchoToStderr(false);
        headless.resources().SetReportMissing(false);
        RegisterScenes(headless.engine());
        headless.engine().LoadSceneNow(kGameScene);
        headless.Step(kFrame);
        // The verdict has to be ready when main reads Status() straight after a deal.
        game().Clearability->mode = TableSolver::Mode::Immediate;
    }
    Game& game() { return *Game::Instance; }
    void Deal(int layout, bool hard, int64_t seed) {
        game().Deal({layout, hard, seed});
        game().ShowMenu(false);
        while (game().Dealing()) headless.Step(kFrame);
    }
    // Plays until no pair is left; returns true on an empty table.
    bool PlayOut(bool followHint) {
        // No pair left can mean a cleared table or a stuck one; the tile count after the loop
        // tells them apart.
        while (!game().PairList().empty()) {
            // Without a winning pair to follow, the round falls back to a random one, so a hinted
            // game is also played to its end.
            auto pair = followHint ? game().Clearability->WinningPair() : std::nullopt;
            if (pair) {
                game().SelectTile(game().TileSet()[static_cast<size_t>((*pair)[0])]);
                game().SelectTile(game().TileSet()[static_cast<size_t>((*pair)[1])]);
            } else {
                game().ReleaseRandomPair();
            }
        }
        return game().TileCount() == 0;
    }
};

}  // namespace

// Text that is not a number becomes 0 through atoi. Zero deals or games still print a table, since
// Percentile and share both cope with no samples.
int main(int argc, char** argv) {
    int deals = argc > 1 ? std::atoi(argv[1]) : 1000;
    int games = argc > 2 ? std::atoi(argv[2]) : 200;
    std::printf(
        "| layout | dealer | clearable | stuck | unknown | median ms | p99 ms | max ms |"
        " self-play clears | hint-following self-play clears | of the deals proven clearable |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    GameRun run;
    const auto& layouts = TileCollection::Layouts();
    for (int layout = 0; layout < static_cast<int>(layouts.size()); ++layout) {
        for (bool hard : {true, false}) {
            auto maper = Maper::GetMaper(hard);
            int clearable = 0, stuck = 0, unknown = 0;
            std::vector<double> ms;
            for (int seed = 1; seed <= deals; ++seed) {
                // Deals for the solver are drawn on a bare table model with seeds 1 to `deals`,
                // without going through the scene.
                TableModel scratch = Maper::EmptyTable(layouts[static_cast<size_t>(layout)]);
                maper->DrawAll(scratch, seed);
                SolveLimits limits;
                limits.maxTime = std::chrono::milliseconds(5000);
                auto start = std::chrono::steady_clock::now();
                // The time measured includes DescribeTable. A search that ends with neither
                // verdict, for instance at the five-second limit, is counted as unknown.
                SolveResult r = Solve(DescribeTable(scratch), limits);
                ms.push_back(std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
                (r.verdict == Verdict::Clearable ? clearable
                 : r.verdict == Verdict::Stuck   ? stuck
                                                 : unknown)++;
            }
            int plainWins = 0, hintWins = 0, provenGames = 0, provenWins = 0;
            for (int g = 0; g < games; ++g) {
                // Each seed is dealt twice, so plain and hinted play are compared on the same
                // tables. With the default counts these seeds, from 100000 up, do not overlap the
                // solver's 1 to 1000.
                run.Deal(layout, hard, 100000 + g);
                plainWins += run.PlayOut(false) ? 1 : 0;
                run.Deal(layout, hard, 100000 + g);
                // Read before PlayOut, because playing changes the table that the verdict is
                // about.
                bool proven = run.game().Clearability->Status() == Verdict::Clearable;
                bool won = run.PlayOut(true);
                hintWins += won ? 1 : 0;
                provenGames += proven ? 1 : 0;
                provenWins += proven && won ? 1 : 0;
            }
            // The last column divides by the games proven clearable, which may be 0; max(1, of)
            // then gives 0 %. 30 of 40 gives 75.0.
            auto share = [](int n, int of) { return 100.0 * n / std::max(1, of); };
            std::printf(
                "| %d | %s | %.1f %% | %.1f %% | %.1f %% | %.2f | %.1f | %.1f | %.1f %% | %.1f %% "
                "| %.1f %% |\n",
                layout, hard ? "random" : "pair-wise", share(clearable, deals), share(stuck, deals),
                share(unknown, deals), Percentile(ms, 0.5), Percentile(ms, 0.99),
                Percentile(ms, 1.0), share(plainWins, games), share(hintWins, games),
                share(provenWins, provenGames));
            // Shows each row as soon as its case is done, even when the output goes to a pipe.
            std::fflush(stdout);
        }
    }
}
