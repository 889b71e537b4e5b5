/*
 * Tests how a layout becomes a list of table positions with neighbour lists, and how the edge flag
 * follows as tiles are laid. GetTablePositions numbers the points in storage order and links them
 * by id to the left, right, top and bottom; these tests check the links on real layouts and on
 * tiny ones made for a single rule. The edge tests then fill positions, through SetTile or by hand
 * followed by CheckEdge, and look at which empty positions are open to be filled next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/TileCollection.h"
#include "board/model/TablePosition.h"
#include "board_printers.h"

namespace mj {
namespace {

// The result points into the list, so it is good only while the list lives and is not resized. A
// miss fails the test and gives nullptr, which callers must check before use if they want to go
// on.
const TablePosition* Find(const TablePositionList& list, TablePoint at) {
    for (const auto& p : list) {
        if (p.Position == at) return &p;
    }
    ADD_FAILURE() << "no position at " << at.x << ", " << at.y << ", " << at.z;
    return nullptr;
}

// Keeps the order of the ids, so comparing the result also checks the order of a neighbour list.
std::vector<TablePoint> PositionsOf(const TablePositionList& all, const std::vector<int32_t>& ids) {
    std::vector<TablePoint> result;
    for (int32_t id : ids) result.push_back(all[static_cast<size_t>(id)].Position);
    return result;
}

int CountEdges(const TablePositionList& list) {
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& p) { return p.IsEdge; }));
}

TablePositionList LayoutPositions(std::size_t layout) {
    return TablePosition::GetTablePositions(TileCollection::Layouts()[layout]);
}

bool Contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Searches for a neighbouring pair that does not rise. {1, 4, 9} has none and passes, {3, 3}
// fails, so duplicates are ruled out too; lists with fewer than two ids pass.
bool AscendingIds(const std::vector<int32_t>& list) {
    return std::adjacent_find(list.begin(), list.end(),
                              [](int32_t a, int32_t b) { return a >= b; }) == list.end();
}

TEST(GetTablePositionsTest, MapWithoutPointsGivesEmptyList) {
    EXPECT_TRUE(TablePosition::GetTablePositions({}).empty());
    // Floors that exist but hold no points give no positions either.
    EXPECT_TRUE(TablePosition::GetTablePositions({{}, {}}).empty());
}

TEST(GetTablePositionsTest, IdsAndCoordinatesFollowStorageOrder) {
    const Layout& map = TileCollection::Layouts()[0];
    const auto list = TablePosition::GetTablePositions(map);
    ASSERT_EQ(list.size(), 144u);
    int id = 0;
    for (std::size_t f = 0; f < map.size(); ++f) {
        for (const LayoutPoint& point : map[f]) {
            const TablePosition& p = list[static_cast<size_t>(id)];
            EXPECT_EQ(p.Id, id);
            EXPECT_EQ(p.Floor, static_cast<int32_t>(f));
            // The layout's y turns into z, and y becomes the floor: the first point (-5.5, 3.5) on
            // floor 0 ends up at (-5.5, 0, 3.5).
            EXPECT_EQ(p.Position, (TablePoint{point.x, static_cast<float>(f), point.y}));
            EXPECT_EQ(p.GameTile, kNone);
            ++id;
        }
    }
    EXPECT_EQ(list.front().Position, (TablePoint{-5.5f, 0, 3.5f}));
    EXPECT_EQ(list.back().Id, 143);
    EXPECT_EQ(list.back().Position, (TablePoint{0, 4, 0}));
    EXPECT_EQ(list.back().Floor, 4);
}

TEST(GetTablePositionsTest, RowEndsTouchHalfShiftedRows) {
    const auto list = LayoutPositions(0);
    const TablePosition* west = Find(list, {-6.5f, 0, 0});
    const TablePosition* east = Find(list, {6.5f, 0, 0});
    ASSERT_TRUE(west && east);
    EXPECT_TRUE(west->Left.empty());
    // The half row above comes first because storage runs from the highest y down, and neighbour
    // ids follow that order.
    EXPECT_EQ(PositionsOf(list, west->Right),
              (std::vector<TablePoint>{{-5.5f, 0, 0.5f}, {-5.5f, 0, -0.5f}}));
    EXPECT_EQ(PositionsOf(list, east->Left),
              (std::vector<TablePoint>{{5.5f, 0, 0.5f}, {5.5f, 0, -0.5f}}));
    // The point at 6.5 is not the outermost one on this side; one more at 7.5 touches it.
    EXPECT_EQ(PositionsOf(list, east->Right), (std::vector<TablePoint>{{7.5f, 0, 0}}));
}

TEST(GetTablePositionsTest, TopTileRestsOnFour) {
    const auto list = LayoutPositions(0);
    // The one point of the highest floor is stored last.
    const TablePosition* top = &list.back();
    EXPECT_EQ(PositionsOf(list, top->Bottom),
              (std::vector<TablePoint>{
                  {-0.5f, 3, 0.5f}, {0.5f, 3, 0.5f}, {-0.5f, 3, -0.5f}, {0.5f, 3, -0.5f}}));
    for (int32_t below : top->Bottom) {
        EXPECT_EQ(list[static_cast<size_t>(below)].Top, (std::vector<int32_t>{top->Id}));
    }
    EXPECT_TRUE(top->Top.empty());
}

struct TouchCase {
    Floor floor0;
    Floor floor1;
    bool sideBySide;  // the first two points of floor 0
    bool stacked;     // the first point of floor 1 on the first of floor 0
};

TEST(GetTablePositionsTest, TouchRule) {
    // Side contact needs x exactly 1 apart and rows no more than half a step apart: (1, 0.5)
    // touches (0, 0), but (1, 1) and (0.5, 0) do not. Stacking needs both offsets small, with 0.5
    // accepted and 0.6 refused. The point (9, 9) is filler far from everything, which keeps the
    // upper point at index 2.
    const std::vector<TouchCase> cases = {
        {{{0, 0}, {1, 0}}, {}, true, false},
        {{{0, 0}, {1, 0.5f}}, {}, true, false},
        {{{0, 0.5f}, {1, 0}}, {}, true, false},
        {{{0, 0}, {1, 1}}, {}, false, false},
        {{{0, 0}, {0, -1}}, {}, false, false},
        {{{0, 0}, {2, 0}}, {}, false, false},
        {{{0, 0}, {0.5f, 0}}, {}, false, false},
        {{{0, 0}, {9, 9}}, {{0, 0}}, false, true},
        {{{0, 0}, {9, 9}}, {{0.5f, 0.5f}}, false, true},
        {{{0, 0}, {9, 9}}, {{-0.5f, -0.5f}}, false, true},
        {{{0, 0}, {9, 9}}, {{0.6f, 0}}, false, false},
        {{{0, 0}, {9, 9}}, {{0, 1}}, false, false},
        {{{0, 0}, {9, 9}}, {{1, 0}}, false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const TouchCase& c = cases[i];
        const auto list = TablePosition::GetTablePositions({c.floor0, c.floor1});
        // Ids follow storage order across floors, so the two points of floor 0 are always 0 and 1.
        const TablePosition* a = &list[0];
        const TablePosition* b = &list[1];
        EXPECT_EQ(Contains(a->Right, b->Id), c.sideBySide);
        EXPECT_EQ(Contains(b->Left, a->Id), c.sideBySide);
        EXPECT_TRUE(a->Left.empty());
        EXPECT_TRUE(b->Right.empty());
        // Index 2 exists only when the case has a point on floor 1.
        if (!c.floor1.empty()) {
            const TablePosition* up = &list[2];
            EXPECT_EQ(Contains(up->Bottom, a->Id), c.stacked);
            EXPECT_EQ(Contains(a->Top, up->Id), c.stacked);
            EXPECT_TRUE(up->Left.empty() && up->Right.empty()) << "floors never touch sideways";
        }
    }
}

// A position three floors up rests on nothing but the floor directly below it.
TEST(GetTablePositionsTest, BottomIsOnlyTheFloorDirectlyBelow) {
    const auto list = TablePosition::GetTablePositions({{{0, 0}}, {{0, 0}}, {{0, 0}}});
    EXPECT_EQ(list[2].Bottom, (std::vector<int32_t>{1}));
    EXPECT_EQ(list[0].Top, (std::vector<int32_t>{1}));
}

TEST(GetTablePositionsTest, RelationsAreConverseAndAscendingInEveryLayout) {
    for (std::size_t layout = 0; layout < TileCollection::Layouts().size(); ++layout) {
        const auto list = LayoutPositions(layout);
        for (const auto& p : list) {
            SCOPED_TRACE("layout " + std::to_string(layout) + " id " + std::to_string(p.Id));
            for (const auto* neighbours : {&p.Left, &p.Right, &p.Top, &p.Bottom}) {
                EXPECT_TRUE(AscendingIds(*neighbours));
            }
            // A neighbour list holds ids, and an id is also the index into the list, so no search
            // is needed.
            auto at = [&list](int32_t id) -> const TablePosition& {
                return list[static_cast<size_t>(id)];
            };
            for (int32_t a : p.Left) EXPECT_TRUE(Contains(at(a).Right, p.Id));
            for (int32_t a : p.Right) EXPECT_TRUE(Contains(at(a).Left, p.Id));
            for (int32_t a : p.Top) EXPECT_TRUE(Contains(at(a).Bottom, p.Id));
            for (int32_t a : p.Bottom) EXPECT_TRUE(Contains(at(a).Top, p.Id));
            // True in both directions: floor 0 rests on nothing, and each higher position has at
            // least one below it.
            EXPECT_EQ(p.Floor == 0, p.Bottom.empty());
        }
    }
}

TEST(EdgeTest, EmptyTableEdgesAreTheFreePositions) {
    const std::vector<int> expected = {35, 40, 34, 42, 47, 51};
    for (std::size_t layout = 0; layout < expected.size(); ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        const auto list = LayoutPositions(layout);
        EXPECT_EQ(CountEdges(list), expected[layout]);
        for (const auto& p : list) {
            // On an empty table nothing has been filled yet, so a position is an edge only if it
            // has no positions above it and none on at least one side. These are the spots that
            // would hold free tiles on a full table.
            const bool free = p.Top.empty() && (p.Left.empty() || p.Right.empty());
            EXPECT_EQ(p.IsEdge, free) << "id " << p.Id;
        }
    }
}

TEST(EdgeTest, FillingTheTopOpensTheFloorBelow) {
    auto list = LayoutPositions(0);
    const TablePosition& top = list.back();
    ASSERT_TRUE(top.IsEdge);
    // SetTile writes the tile, takes the edge flag from the filled position and updates its
    // neighbours. The reference to the top stays usable because the list keeps its size.
    SetTile(list, top.Id, 7);
    EXPECT_EQ(top.GameTile, 7);
    EXPECT_FALSE(top.IsEdge);
    for (int32_t below : top.Bottom) EXPECT_TRUE(list[static_cast<size_t>(below)].IsEdge);
    // The 35 edges of the empty table lose the top and gain the four below it: 35 - 1 + 4 = 38.
    EXPECT_EQ(CountEdges(list), 38);
}

TEST(EdgeTest, FillingARowEndOpensItsNeighbour) {
    struct Case {
        TablePoint end;
        TablePoint next;
    };
    // One end for each direction, so that both the left and the right neighbour lists are
    // followed.
    const std::vector<Case> cases = {
        {{-5.5f, 0, 3.5f}, {-4.5f, 0, 3.5f}},
        {{5.5f, 0, 3.5f}, {4.5f, 0, 3.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.x);
        auto list = LayoutPositions(0);
        const TablePosition* end = Find(list, c.end);
        const TablePosition* next = Find(list, c.next);
        ASSERT_TRUE(end && next);
        ASSERT_FALSE(next->IsEdge);
        SetTile(list, end->Id, 0);
        EXPECT_FALSE(end->IsEdge);
        EXPECT_TRUE(next->IsEdge);
        // One edge is filled and one opens, so 35 stays 35.
        EXPECT_EQ(CountEdges(list), 35);
    }
}

// One filled position among several above, or on one side, is enough to open a position.
TEST(EdgeTest, OneFilledNeighbourIsEnough) {
    // Centre (0, 0) with one position on its left, two half-shifted ones on its right and two
    // above.
    const Layout map = {{{1, 0.5f}, {-1, 0}, {0, 0}, {1, -0.5f}}, {{-0.3f, 0}, {0.3f, 0}}};
    {
        // Ids by storage order: 0 and 3 are the right neighbours of the centre, 1 is the left one,
        // 2 is the centre itself, and 4 and 5 lie above it.
        auto list = TablePosition::GetTablePositions(map);
        const TablePosition& centre = list[2];
        ASSERT_EQ(centre.Right.size(), 2u);
        ASSERT_EQ(centre.Top.size(), 2u);
        EXPECT_FALSE(centre.IsEdge);
        // The tile is written directly instead of through SetTile, so that the flag of the centre
        // changes only when CheckEdge is called for it.
        list[4].GameTile = 0;
        CheckEdge(list, 2);
        EXPECT_FALSE(centre.IsEdge) << "both sides still empty";
        // With one position above filled, one of the two on the right now opens the centre,
        // although 0, 1 and 5 are still empty.
        list[3].GameTile = 1;
        CheckEdge(list, 2);
        EXPECT_TRUE(centre.IsEdge);
    }
    {
        auto list = TablePosition::GetTablePositions(map);
        // The reverse situation: a side is satisfied, but without a tile above the centre stays
        // closed.
        list[0].GameTile = 0;
        CheckEdge(list, 2);
        EXPECT_FALSE(list[2].IsEdge) << "both positions above still empty";
    }
}

TEST(EdgeTest, CheckEdgeLeavesFilledPositionsAlone) {
    // Tried with both values, since CheckEdge must neither set nor clear the flag of a filled
    // position. While empty this position would qualify as an edge, so a missing test for the tile
    // would show up in the false case.
    for (const bool wasEdge : {false, true}) {
        auto list = LayoutPositions(0);
        TablePosition& p = list.back();  // nothing above, no side neighbours
        p.GameTile = 0;
        p.IsEdge = wasEdge;
        CheckEdge(list, p.Id);
        EXPECT_EQ(p.IsEdge, wasEdge);
    }
}

TEST(EdgeTest, SetTileNeverClosesOtherEdges) {
    auto list = LayoutPositions(0);
    // A snapshot of the flags by id, taken before the tile is laid.
    std::vector<bool> before;
    for (const auto& p : list) before.push_back(p.IsEdge);
    // One of the four positions under the top, filled while the top itself is still empty.
    const TablePosition* target = Find(list, {0.5f, 3, 0.5f});
    SetTile(list, target->Id, 0);
    for (const auto& p : list) {
        // Only edges that were open before are checked. New ones may appear, and the target is
        // left out because it now holds a tile.
        if (p.Id != target->Id && before[static_cast<size_t>(p.Id)]) {
            EXPECT_TRUE(p.IsEdge) << "id " << p.Id;
        }
    }
}

}  // namespace
}  // namespace mj
