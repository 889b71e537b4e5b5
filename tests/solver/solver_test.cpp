#include "solver/Solver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "board/TileCollection.h"
#include "solver/Replay.h"
#include "solver_tables.h"

namespace mj {
namespace {

using Slot = SolverTable::Slot;

// Searches are bounded by nodes, not time, so a verdict never depends on the machine's speed;
// the tables here need far fewer.
const SolveLimits kGenerous{1'000'000, std::chrono::milliseconds(0)};

// Tiles in one row on the table, left to right, with the given face keys.
SolverTable Row(const std::vector<int>& faces) {
    SolverTable table;
    const int n = static_cast<int>(faces.size());
    for (int i = 0; i < n; ++i) {
        Slot slot{100 + i, faces[i], {}, {}, {}};
        if (i > 0) slot.left = {i - 1};
        if (i + 1 < n) slot.right = {i + 1};
        table.slots.push_back(slot);
    }
    return table;
}

// Puts tile `upper` on tile `lower`.
void Stack(SolverTable& table, int upper, int lower) {
    table.slots[lower].top.push_back(upper);
}

void ExpectClearedLegally(const SolverTable& table, const SolveResult& result) {
    ASSERT_EQ(result.verdict, Verdict::Clearable);
    EXPECT_TRUE(ReplayIsLegal(table, result.line));
    EXPECT_EQ(result.line.size() * 2, table.slots.size());
}

struct SmallCase {
    const char* name;
    SolverTable table;
    Verdict expected;
};

// Small tables whose answers are known by hand.
std::vector<SmallCase> HandMadeCases() {
    std::vector<SmallCase> cases;
    cases.push_back({"empty table", SolverTable{}, Verdict::Clearable});
    cases.push_back({"one free pair", Row({7, 7}), Verdict::Clearable});
    SolverTable stacked = Row({7});
    stacked.slots.push_back({101, 7, {}, {}, {}});
    Stack(stacked, 1, 0);
    cases.push_back({"a tile lying on its only partner", stacked, Verdict::Stuck});
    // Four tiles of one face in a column: every pair lies on itself.
    SolverTable column;
    for (int i = 0; i < 4; ++i) column.slots.push_back({i, 3, {}, {}, {}});
    for (int i = 0; i < 3; ++i) Stack(column, i + 1, i);
    cases.push_back({"a column of one face", column, Verdict::Stuck});
    cases.push_back({"an odd face", Row({1, 1, 1}), Verdict::Stuck});
    // A B A B in a row: only the ends are free and they do not match.
    cases.push_back({"crossed pairs in a row", Row({1, 2, 1, 2}), Verdict::Stuck});
    // 1 2 1 1 2 1: the outer 1s, then the 2s, then the inner 1s.
    cases.push_back(
        {"a row taken from the ends inward", Row({1, 2, 1, 1, 2, 1}), Verdict::Clearable});
    return cases;
}

TEST(SolverTest, HandMadeTablesGetTheirKnownVerdicts) {
    for (const SmallCase& c : HandMadeCases()) {
        SCOPED_TRACE(c.name);
        const SolveResult result = Solve(c.table, kGenerous);
        EXPECT_EQ(result.verdict, c.expected);
        EXPECT_TRUE(result.error.empty());
        if (c.expected == Verdict::Clearable) ExpectClearedLegally(c.table, result);
    }
}

TEST(SolverTest, AgreesWithExhaustiveSearchOnSmallRandomTables) {
    std::mt19937 random(20240611);
    int clearable = 0;
    int stuck = 0;
    for (int round = 0; round < 2000; ++round) {
        const int tiles = 8 + 2 * (round % 11);  // 8 to 28 tiles
        const SolverTable table = RandomSmallTable(random, tiles);
        const bool expected = ReferenceClearable(table);
        const SolveResult result = Solve(table, kGenerous);
        ASSERT_EQ(result.verdict, expected ? Verdict::Clearable : Verdict::Stuck)
            << "round " << round << ", " << tiles << " tiles";
        if (expected) {
            ASSERT_TRUE(ReplayIsLegal(table, result.line)) << "round " << round;
            ++clearable;
        } else {
            ++stuck;
        }
    }
    // The sample must exercise both verdicts to mean anything.
    EXPECT_GT(clearable, 400);
    EXPECT_GT(stuck, 400);
}

TEST(SolverTest, RefusesBrokenTablesWithAReason) {
    struct Broken {
        const char* name;
        SolverTable table;
    };
    std::vector<Broken> cases;
    SolverTable outOfRange = Row({1, 1});
    outOfRange.slots[0].top = {5};
    cases.push_back({"neighbour outside the table", outOfRange});
    SolverTable selfBlocked = Row({1, 1});
    selfBlocked.slots[1].left = {1};
    cases.push_back({"tile beside itself", selfBlocked});
    SolverTable twice = Row({1, 1});
    twice.slots[1].tileId = twice.slots[0].tileId;
    cases.push_back({"tile id twice", twice});
    cases.push_back({"six tiles of one key", Row({4, 4, 4, 4, 4, 4})});
    SolverTable huge;
    for (int i = 0; i < 146; ++i) huge.slots.push_back({i, i / 2, {}, {}, {}});
    cases.push_back({"more tiles than a set", huge});
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const SolveResult result = Solve(c.table, kGenerous);
        EXPECT_EQ(result.verdict, Verdict::Unknown);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.line.empty());
    }
}

class FullTableTest : public ::testing::Test {
  protected:
    static SolverTable Deal(size_t layout, uint32_t seed) {
        std::mt19937 random(seed);
        return DealtTable(TileCollection::Layouts().at(layout), UniformDeal(random));
    }
};

TEST_F(FullTableTest, WinningLinesOnEveryLayoutReplay) {
    for (size_t layout = 0; layout < TileCollection::Layouts().size(); ++layout) {
        int cleared = 0;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("layout " + std::to_string(layout) + " seed " + std::to_string(seed));
            const SolverTable table = Deal(layout, seed);
            const SolveResult result = Solve(table, kGenerous);
            EXPECT_TRUE(result.error.empty());
            if (result.verdict == Verdict::Clearable) {
                ExpectClearedLegally(table, result);
                ++cleared;
            }
        }
        EXPECT_GT(cleared, 0) << "layout " << layout;
    }
}

// Late tables of real layouts after random play, stuck or not, are small enough for the
// exhaustive search.
TEST_F(FullTableTest, AgreesWithExhaustiveSearchOnLateTablesOfRandomPlay) {
    int clearable = 0;
    int stuck = 0;
    for (size_t layout = 0; layout < TileCollection::Layouts().size(); ++layout) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            std::mt19937 random(seed * 31 + static_cast<uint32_t>(layout));
            const SolverTable late = RandomPlayDown(Deal(layout, seed), random, 28);
            if (late.slots.size() > 40) continue;  // stuck early: too big for the reference
            const bool expected = ReferenceClearable(late);
            const SolveResult result = Solve(late, kGenerous);
            ASSERT_EQ(result.verdict, expected ? Verdict::Clearable : Verdict::Stuck)
                << "layout " << layout << " seed " << seed << ", " << late.slots.size() << " tiles";
            if (expected) {
                EXPECT_TRUE(ReplayIsLegal(late, result.line));
                ++clearable;
            } else {
                ++stuck;
            }
        }
    }
    EXPECT_GT(clearable, 20);
    EXPECT_GT(stuck, 20);
}

// Tables met during play: every table along a winning line is clearable, and the solver says so
// with a line of its own.
TEST_F(FullTableTest, TablesAlongAWinningLineStayClearable) {
    const SolverTable full = Deal(0, 77);
    const SolveResult first = Solve(full, kGenerous);
    ASSERT_EQ(first.verdict, Verdict::Clearable);
    for (size_t taken = 0; taken < first.line.size(); taken += 9) {
        SCOPED_TRACE("after " + std::to_string(taken) + " pairs");
        const SolverTable rest = WithoutPairs(full, first.line, taken);
        ExpectClearedLegally(rest, Solve(rest, kGenerous));
    }
}

TEST_F(FullTableTest, SlicedSearchGivesTheSameAnswerAsOneCall) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const SolverTable table = Deal(seed + 2, seed);
        const SolveLimits limits{20000, std::chrono::milliseconds(0)};
        const SolveResult whole = Solve(table, limits);
        Solver sliced(table, limits);
        while (!sliced.Step(3)) {
        }
        EXPECT_EQ(sliced.Result().verdict, whole.verdict);
        EXPECT_EQ(sliced.Result().line, whole.line);
        EXPECT_EQ(sliced.Result().nodes, whole.nodes);
    }
}

TEST_F(FullTableTest, BudgetsAndCancellationAnswerUnknown) {
    const SolverTable table = Deal(3, 5);
    const SolveResult tiny = Solve(table, SolveLimits{1, std::chrono::milliseconds(0)});
    EXPECT_EQ(tiny.verdict, Verdict::Unknown);
    EXPECT_TRUE(tiny.line.empty());
    // The budget is looked at between nodes, and settling one node takes a few hundred play-outs.
    EXPECT_LT(tiny.nodes, 1000u);

    const std::atomic<bool> cancelled{true};
    const SolveResult stopped = Solve(table, kGenerous, &cancelled);
    EXPECT_EQ(stopped.verdict, Verdict::Unknown);
    EXPECT_TRUE(stopped.line.empty());
}

}  // namespace
}  // namespace mj
