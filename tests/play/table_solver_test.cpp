#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "play/SolvableDeal.h"
#include "play/SolverTables.h"
#include "play/TableSolver.h"
#include "solver/Replay.h"
#include "solver/Solver.h"
#include "support/GameFixture.h"

namespace mj::testing {
namespace {

// Every search here is bounded by nodes, never by time, so a verdict is the same on a fast
// machine and on a loaded one. The deals of these tests need at most some thousands.
const SolveLimits kNodeBudget{200'000, std::chrono::milliseconds(0), 1u << 16};

class TableSolverTest : public GameFixture {
  protected:
    TableSolverTest() {
        solver().limits = kNodeBudget;
        game().solvableSearch = kNodeBudget;
    }
    TableSolver& solver() { return *game().Clearability; }
    // Steps frames until the solver has an answer for the table as it is now.
    // The worker runs in real time, so the wait is in real time too; its limit only ends a
    // hung search, the node budget decides.
    void AwaitVerdict() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (solver().Status() == Verdict::Unknown &&
               std::chrono::steady_clock::now() < deadline) {
            headless.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    SolveResult SolveNow() { return Solve(DescribeTable(game().Table()), kNodeBudget); }
};

TEST_F(TableSolverTest, TheOverlayFollowsTheTableThroughRemovalsAndUndo) {
    Deal(0, false);
    AwaitVerdict();
    ASSERT_NE(solver().Status(), Verdict::Unknown);
    SolveResult direct = SolveNow();
    EXPECT_EQ(solver().Status(), direct.verdict);
    Label* label = solver().StatusLabel;
    EXPECT_EQ(label->text, solver().Status() == Verdict::Clearable ? "can be cleared"
                                                                   : "cannot be cleared any more");

    TilePair p = FirstPair();
    game().SelectTile(p[0]);
    game().SelectTile(p[1]);
    EXPECT_EQ(solver().Status(), Verdict::Unknown);  // a new table: not known yet
    EXPECT_EQ(label->text, "");
    AwaitVerdict();
    EXPECT_EQ(solver().Status(), SolveNow().verdict);
    game().Undo();
    AwaitVerdict();
    EXPECT_EQ(solver().Status(), direct.verdict);
}

TEST_F(TableSolverTest, OnlyTheNewestTableCountsAndItsLineReplays) {
    Deal(3, true);
    // Several changes in one frame: the searches for the older tables are dropped.
    for (int i = 0; i < 3; ++i) game().ReleaseRandomPair();
    AwaitVerdict();
    SolveResult direct = SolveNow();
    ASSERT_EQ(solver().Status(), direct.verdict);
    if (solver().Status() == Verdict::Clearable) {
        PlayLine line;
        for (auto& pair : solver().WinningLine()) line.push_back({pair[0], pair[1]});
        EXPECT_TRUE(ReplayIsLegal(DescribeTable(game().Table()), line));
    }
}

TEST_F(TableSolverTest, SlicedSearchesReachTheSameVerdictInTheFrameLoop) {
    solver().mode = TableSolver::Mode::Sliced;
    Deal(1, true);
    AwaitVerdict();
    EXPECT_EQ(solver().Status(), SolveNow().verdict);
}

TEST_F(TableSolverTest, TheWinningHintBlinksTheLinesNextPairAndFollowingItClearsTheTable) {
    solver().mode = TableSolver::Mode::Immediate;
    game().solvableDealsOnly = true;
    Deal(5, false);
    ASSERT_EQ(solver().Status(), Verdict::Clearable);
    for (int taken = 0; taken < 72; ++taken) {
        auto pair = solver().WinningPair();
        ASSERT_TRUE(pair.has_value()) << "after " << taken << " pairs";
        Tile* a = tile((*pair)[0]);
        Tile* b = tile((*pair)[1]);
        int hoverBefore = a->gameObject().GetComponent<AnimationPlayer>()->PlayCount("Hover");
        game().BlinkWinningPair();
        EXPECT_EQ(a->gameObject().GetComponent<AnimationPlayer>()->PlayCount("Hover"),
                  hoverBefore + 1);
        ASSERT_TRUE(Tile::Compare(a, b));
        game().SelectTile(a);
        game().SelectTile(b);
    }
    EXPECT_EQ(game().ResultWindow->Header->text, "Victory!");
}

TEST_F(TableSolverTest, WithoutAnAnswerTheWinningHintFallsBackToARandomPair) {
    Deal(0, true);
    game().Clearability->TableChanged(TableModel{});  // nothing known
    game().BlinkWinningPair();
    int hovering = 0;
    for (Tile* t : game().TileSet())
        hovering += t->gameObject().GetComponent<AnimationPlayer>()->IsPlaying("Hover") ? 1 : 0;
    EXPECT_EQ(hovering, 2);
}

TEST_F(TableSolverTest, SolvableDealsAreProvenClearableAndKeepTheDealersRules) {
    game().solvableDealsOnly = true;
    for (int layout : {1, 2, 5}) {
        for (bool hard : {false, true}) {
            Deal(layout, hard);
            SolveResult result = SolveNow();
            EXPECT_EQ(result.verdict, Verdict::Clearable)
                << "layout " << layout << " hard " << hard;
        }
    }
    // The id names the table actually dealt: dealing it again, still asking for solvable
    // deals only, deals that table without searching.
    DealId id = *game().CurrentDeal();
    std::vector<int32_t> dealt;
    for (const TablePosition& p : game().Tplist()) dealt.push_back(p.GameTile);
    Deal(1, true);
    ASSERT_TRUE(game().Deal(id));
    for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
    for (size_t i = 0; i < dealt.size(); ++i)
        EXPECT_EQ(game().Tplist()[i].GameTile, dealt[i]) << "position " << i;
    // The seed chosen on a scratch table deals exactly that table with the real dealer.
    auto maper = Maper::GetMaper(false);
    const Layout& layout = TileCollection::Layouts()[2];
    SeedChoice choice = FindClearableSeed(*maper, layout, 1234, 40, kNodeBudget);
    ASSERT_TRUE(choice.proven);
    TableModel scratch = Maper::EmptyTable(layout);
    maper->DrawAll(scratch, choice.seed);
    game().solvableDealsOnly = false;
    ASSERT_TRUE(game().Deal({2, false, choice.seed}));
    for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
    for (size_t i = 0; i < scratch.Positions().size(); ++i)
        EXPECT_EQ(scratch.Positions()[i].GameTile, game().Tplist()[i].GameTile) << "position " << i;
}

// A new deal empties the table: the search for the old one stops, and its verdict never
// shows up for the new table.
TEST_F(TableSolverTest, ANewDealStopsTheRunningSearch) {
    Deal(2, true);
    ASSERT_TRUE(solver().Searching() || solver().Status() != Verdict::Unknown);
    menu().StartGame();
    EXPECT_FALSE(solver().Searching());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (solver().WorkerBusy() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(solver().WorkerBusy());
    for (int i = 0; i < 30; ++i) {
        headless.Step(kFrame);
        ASSERT_EQ(solver().Status(), Verdict::Unknown) << "a verdict for a table being dealt";
        ASSERT_EQ(solver().StatusLabel->text, "");
    }
}

// A seed search spread over slices makes the same choice as one run at once, however it is
// sliced, when its budget is in nodes.
TEST(SeedSearchTest, SlicesMakeTheSameChoiceAsOneRun) {
    for (bool hard : {false, true}) {
        auto maper = Maper::GetMaper(hard);
        const Layout& layout = TileCollection::Layouts()[4];
        SeedChoice whole = FindClearableSeed(*maper, layout, 977, 40, kNodeBudget);
        for (uint64_t slice : {1u, 97u, 5000u}) {
            SeedSearch search(*maper, layout, 977, 40, kNodeBudget);
            int steps = 0;
            while (!search.Step(slice)) ++steps;
            EXPECT_EQ(search.Choice().seed, whole.seed) << "slice " << slice;
            EXPECT_EQ(search.Choice().proven, whole.proven) << "slice " << slice;
            EXPECT_EQ(search.Choice().tries, whole.tries) << "slice " << slice;
            if (slice == 1) {
                EXPECT_GT(steps, 10) << "a slice of one node stops early";
            }
        }
    }
    // Out of budget: the first seed, unproven.
    auto maper = Maper::GetMaper(false);
    SeedChoice none = FindClearableSeed(*maper, TileCollection::Layouts()[0], 5, 3,
                                        {1, std::chrono::milliseconds(0), 1u << 16});
    EXPECT_EQ(none.seed, 5);
    EXPECT_FALSE(none.proven);
}

// In the game the search runs in the frames after the start: the old table is gone at once,
// nothing can be played until the chosen deal is dealt, frames keep coming at the full rate,
// and the deal that comes is proven clearable. A deal asked for meanwhile ends the search.
TEST_F(TableSolverTest, ASlicedSeedSearchKeepsTheTableEmptyUntilItsDealIsDealt) {
    game().seedSearchMode = Game::SeedSearchMode::Sliced;
    game().solvableDealsOnly = true;
    Deal(0, false);
    menu().ToggleMaps[3]->SetIsOn(true);
    menu().StartGame();
    ASSERT_TRUE(game().SeekingDeal());
    EXPECT_TRUE(game().Dealing());
    EXPECT_FALSE(game().Playable());
    EXPECT_EQ(game().TileCount(), 0);
    EXPECT_FALSE(game().CurrentDeal().has_value());
    for (Tile* t : game().TileSet()) EXPECT_FALSE(t->gameObject().activeSelf());
    // Bounded in real time only against a hung search; the node budget decides.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (game().SeekingDeal() && std::chrono::steady_clock::now() < deadline) {
        headless.Step(kFrame);
        if (game().SeekingDeal()) {
            EXPECT_TRUE(engine().FramesWanted());
        }
    }
    ASSERT_FALSE(game().SeekingDeal());
    for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
    ASSERT_TRUE(game().Playable());
    ASSERT_TRUE(game().CurrentDeal().has_value());
    EXPECT_EQ(game().CurrentDeal()->layout, 3);
    EXPECT_EQ(SolveNow().verdict, Verdict::Clearable);
    EXPECT_EQ(game().TileCount(), 144);

    menu().StartGame();
    ASSERT_TRUE(game().SeekingDeal());
    ASSERT_TRUE(game().Deal({1, true, 4242}));
    EXPECT_FALSE(game().SeekingDeal());
    for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
    EXPECT_EQ(*game().CurrentDeal(), (DealId{1, true, 4242}));
}

}  // namespace
}  // namespace mj::testing
