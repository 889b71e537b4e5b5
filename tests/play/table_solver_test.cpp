#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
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
                                                                   : "This deal cannot be cleared");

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

// Small tables laid on the positions of a dealt layout: a pile of two tiles of one key, and
// single tiles on the ground floor, none beside another.
class UnclearableTableTest : public TableSolverTest {
  protected:
    UnclearableTableTest() { solver().mode = TableSolver::Mode::Immediate; }

    struct Places {
        int32_t pileBottom = kNone, pileTop = kNone;
        std::vector<int32_t> singles;
    };
    Places FindPlaces(size_t singles) {
        Places places;
        const TablePositionList& positions = game().Table().Positions();
        for (const TablePosition& p : positions)
            if (p.Floor == 0 && !p.Top.empty() && places.pileBottom == kNone) {
                places.pileBottom = p.Id;
                places.pileTop = p.Top.front();
            }
        std::vector<int32_t> taken = {places.pileBottom};
        auto beside = [&](const TablePosition& p, int32_t other) {
            auto has = [other](const std::vector<int32_t>& v) {
                return std::find(v.begin(), v.end(), other) != v.end();
            };
            return has(p.Left) || has(p.Right) || other == p.Id;
        };
        for (const TablePosition& p : positions) {
            if (places.singles.size() == singles) break;
            if (p.Floor != 0 || !p.Top.empty()) continue;
            if (std::none_of(taken.begin(), taken.end(), [&](int32_t t) {
                    return beside(p, t) || beside(positions[static_cast<size_t>(t)], p.Id);
                })) {
                places.singles.push_back(p.Id);
                taken.push_back(p.Id);
            }
        }
        EXPECT_EQ(places.singles.size(), singles);
        return places;
    }
    // Tile ids by face: the four tiles of each of the first keys.
    std::vector<std::vector<int32_t>> TilesByKey() {
        std::map<int32_t, std::vector<int32_t>> byKey;
        for (Tile* t : game().TileSet())
            byKey[TileCollection::FaceKeys()[static_cast<size_t>(t->Id)]].push_back(t->Id);
        std::vector<std::vector<int32_t>> tiles;
        for (auto& [key, ids] : byKey) tiles.push_back(ids);
        return tiles;
    }
    void Lay(const std::vector<std::pair<int32_t, int32_t>>& tileAt) {
        TableModel table(game().Table().Positions(), TileCollection::FaceKeys());
        for (auto [position, t] : tileAt) ASSERT_TRUE(table.Place(position, t));
        game().Table() = table;
        game().OnDealComplete();
    }
    void Take(int32_t a, int32_t b) {
        game().SelectTile(tile(a));
        game().SelectTile(tile(b));
        ASSERT_FALSE(tile(a)->OnTable() || tile(b)->OnTable());
    }
    bool Shown(const char* name) { return engine().Find(name)->activeSelf(); }
    Label& Line() { return *solver().StatusLabel; }
};

// A pile of two tiles of one key can never be taken apart: with one more pair beside it
// the dealt table has a move but cannot be cleared.
TEST_F(UnclearableTableTest, ADealtUnclearableTableSaysSoPlainlyAndOffersANewDeal) {
    Deal(0, false);
    const DealId deal = *game().CurrentDeal();
    Places at = FindPlaces(2);
    auto keys = TilesByKey();
    Lay({{at.pileBottom, keys[0][0]},
         {at.pileTop, keys[0][1]},
         {at.singles[0], keys[1][0]},
         {at.singles[1], keys[1][1]}});
    ASSERT_EQ(game().PairCount(), 1);
    EXPECT_EQ(solver().Situation(), TableSolver::Outlook::DealUnclearable);
    EXPECT_EQ(Line().text, "This deal cannot be cleared");
    EXPECT_TRUE(Shown("HudNewDealOffer"));
    EXPECT_FALSE(Shown("HudUndoOffer"));
    EXPECT_FALSE(game().solvableDealsOnly) << "off unless the player asks";

    engine().Find("HudNewDealOffer")->GetComponent<Button>()->Click();
    EXPECT_TRUE(game().Dealing());
    EXPECT_EQ(game().CurrentDeal()->layout, deal.layout);
    EXPECT_EQ(game().CurrentDeal()->hard, deal.hard);
    EXPECT_NE(game().CurrentDeal()->seed, deal.seed);
    EXPECT_FALSE(Shown("HudNewDealOffer")) << "nothing is known of the new deal yet";
    EXPECT_EQ(Line().text, "");
}

// Two of a key piled up and two more single: taking the two single ones buries the pile.
TEST_F(UnclearableTableTest, AMoveThatMadeTheTableUnclearableIsSaidAndUndoneBackToAClearableTable) {
    Deal(0, false);
    Places at = FindPlaces(6);
    auto keys = TilesByKey();
    const auto& a = keys[0];
    Lay({{at.pileBottom, a[0]},
         {at.pileTop, a[1]},
         {at.singles[0], a[2]},
         {at.singles[1], a[3]},
         {at.singles[2], keys[1][0]},
         {at.singles[3], keys[1][1]},
         {at.singles[4], keys[2][0]},
         {at.singles[5], keys[2][1]}});
    EXPECT_EQ(Line().text, "can be cleared");
    EXPECT_FALSE(Shown("HudNewDealOffer") || Shown("HudUndoOffer"));

    Take(a[2], a[3]);
    EXPECT_EQ(solver().Situation(), TableSolver::Outlook::NoLongerClearable);
    EXPECT_EQ(Line().text, "cannot be cleared any more");
    EXPECT_TRUE(Shown("HudUndoOffer"));
    EXPECT_FALSE(Shown("HudNewDealOffer"));
    EXPECT_EQ(solver().UndoOfferCaption->text, "Undo 1 pair");
    // Playing on does not make it better; the offer reaches back past every move since.
    Take(keys[1][0], keys[1][1]);
    EXPECT_EQ(Line().text, "cannot be cleared any more");
    EXPECT_EQ(solver().UndoOfferCaption->text, "Undo 2 pairs");

    engine().Find("HudUndoOffer")->GetComponent<Button>()->Click();
    EXPECT_TRUE(game().RemovedStack().empty());
    EXPECT_EQ(game().TileCount(), 8);
    EXPECT_EQ(Line().text, "can be cleared");
    EXPECT_FALSE(Shown("HudUndoOffer"));
    // The right way: the pile's top with a single one, then the rest.
    Take(a[1], a[2]);
    EXPECT_EQ(Line().text, "can be cleared");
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
            EXPECT_EQ(engine().SecondsUntilDue(), 0.0);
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

// The search runs while the window's loop may sleep: its end wakes the loop, and the next
// frame shows the verdict.
TEST_F(TableSolverTest, AFinishedSearchWakesTheFrameLoop) {
    auto wakes = std::make_shared<std::atomic<int>>(0);
    engine().SetWaker([wakes] { ++*wakes; });
    Deal(0, false);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((solver().WorkerBusy() || *wakes == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(*wakes, 1);
    headless.Step(kFrame);
    EXPECT_NE(solver().Status(), Verdict::Unknown);
}

}  // namespace
}  // namespace mj::testing
