/*
 * Checks the rules of play on a table: which tiles are free, which pairs may be taken, and how
 * undo, redo, selection and outcome follow each move. Most tests build a small layout through
 * Dealt(), which places tiles by position and ends the deal, then make moves and compare the state
 * left behind. Tile ids are catalogue indexes, so a test picks faces by choosing ids. The last
 * large test plays random sessions on six full layouts and compares the model after each step with
 * Reference, a slower second statement of the same rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "board/TileCollection.h"
#include "board/model/TableModel.h"

namespace mj {
namespace {

// Tile ids by face, in catalogue order: the four "1" stones, a bamboo, flowers, seasons.
constexpr int32_t kStone1[] = {0, 9, 18, 27};
// Stones repeat their nine names over ids 0 to 35, so id 1 is a "2" and the "1" comes back every
// nine ids.
constexpr int32_t kStone2 = 1;
constexpr int32_t kBamboo1 = 36;
constexpr int32_t kPlum = 136, kChrys = 138, kSpring = 140;

// A dealt table of the given layout with tiles[p] on position p (kNone leaves it empty).
TableModel Dealt(const Layout& map, const std::vector<int32_t>& tiles) {
    // Positions are numbered in the order GetTablePositions returns them, and tiles[p] relies on
    // that numbering. FinishDeal comes last because the table refuses Place after it and Take
    // before it.
    TableModel table(TablePosition::GetTablePositions(map), TileCollection::FaceKeys());
    for (size_t p = 0; p < tiles.size(); ++p)
        if (tiles[p] != kNone) {
            EXPECT_TRUE(table.Place(static_cast<int32_t>(p), tiles[p]));
        }
    table.FinishDeal();
    return table;
}

// A permutation of the catalogue ids, so each tile is dealt once. The seed makes it repeatable,
// but std::shuffle may give another order with another standard library, so expected values must
// not depend on which tile lies where.
std::vector<int32_t> Shuffled(unsigned seed) {
    std::vector<int32_t> order(TileCollection::TileSet().size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

// Coordinates are compared exactly, so a caller must give the layout's own values, halves
// included. A miss fails the test but does not stop it, and the caller gets kNone.
int32_t TileAt(const TableModel& table, TablePoint at) {
    for (const TablePosition& p : table.Positions())
        if (p.Position == at) return p.GameTile;
    ADD_FAILURE() << "no position at " << at.x << ", " << at.y << ", " << at.z;
    return kNone;
}

TEST(TableModelTest, MatchingRule) {
    // Four tiles in a row with gaps: all free. A fifth between two stones, blocked.
    const Layout map = {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {9, 0}, {10, 0}}};
    TableModel table =
        Dealt(map, {kPlum, kChrys, kSpring, kStone1[0], kStone1[1], kStone1[2], kStone1[3]});
    // A tile shares its own face, so only a separate rule keeps it from being paired with itself.
    EXPECT_FALSE(table.CanTake(kPlum, kPlum));
    EXPECT_TRUE(table.CanTake(kPlum, kChrys));  // any flower matches any flower
    EXPECT_FALSE(table.CanTake(kPlum, kSpring));
    ASSERT_FALSE(table.IsFree(kStone1[2]));
    EXPECT_FALSE(table.CanTake(kStone1[0], kStone1[2]));  // a free and a blocked one
    EXPECT_FALSE(table.CanTake(kStone1[2], kStone1[0]));
    EXPECT_TRUE(table.CanTake(kStone1[0], kStone1[3]));
}

TEST(TableModelTest, FreedomOnFullTables) {
    // The counts hold for any shuffle because freedom depends on where tiles lie, not on their
    // faces.
    const int expectedFree[] = {35, 40, 34, 42, 47, 51};
    for (int layout = 0; layout < 6; ++layout) {
        TableModel table =
            Dealt(TileCollection::Layouts()[static_cast<size_t>(layout)], Shuffled(layout));
        int free = 0;
        for (int32_t t = 0; t < table.TileCount(); ++t) free += table.IsFree(t) ? 1 : 0;
        EXPECT_EQ(free, expectedFree[layout]) << "layout " << layout;
        EXPECT_EQ(table.TilesLeft(), 144);
    }
    TableModel table = Dealt(TileCollection::Layouts()[0], Shuffled(9));
    int32_t end = TileAt(table, {-6.5f, 0, 0});
    EXPECT_TRUE(table.IsFree(end));
    const TablePosition& endPosition =
        table.Positions()[static_cast<size_t>(table.PositionOf(end))];
    // Neighbours may be shifted by half a tile, so one side can touch two tiles. This end tile is
    // free all the same, as one open side is enough.
    EXPECT_EQ(table.TilesOn(endPosition.Right).size(), 2u);
    int32_t top = TileAt(table, {0, 4, 0});
    EXPECT_TRUE(table.IsFree(top));
    const TablePosition& topPosition =
        table.Positions()[static_cast<size_t>(table.PositionOf(top))];
    // The top tile rests on four tiles, and it alone must block each of them whatever their sides
    // are.
    ASSERT_EQ(table.TilesOn(topPosition.Bottom).size(), 4u);
    for (int32_t under : table.TilesOn(topPosition.Bottom)) EXPECT_FALSE(table.IsFree(under));
}

TEST(TableModelTest, TakingEitherSideFreesTheMiddleAndUndoBlocksItAgain) {
    // The second floor has a position that stays empty (kNone), so the row is judged with an
    // unfilled position on the table.
    const Layout row = {{{-1, 0}, {0, 0}, {1, 0}}, {{5, 5}}};
    TableModel table = Dealt(row, {kStone1[0], kBamboo1, kStone1[1], kNone});
    ASSERT_FALSE(table.IsFree(kBamboo1));
    ASSERT_TRUE(table.Take(kStone1[0], kStone1[1]));
    EXPECT_TRUE(table.IsFree(kBamboo1));
    EXPECT_EQ(table.TilesLeft(), 1);
    ASSERT_TRUE(table.Undo().has_value());
    EXPECT_FALSE(table.IsFree(kBamboo1));
    // A tile on top blocks whatever its sides are.
    const Layout stack = {{{0, 0}}, {{0, 0}}};
    // Positions run floor by floor, so the second tile lies on the first. Neither has side
    // neighbours, which leaves the cover as the only thing that can block.
    TableModel stacked = Dealt(stack, {kStone1[0], kStone1[1]});
    EXPECT_FALSE(stacked.IsFree(kStone1[0]));
    EXPECT_TRUE(stacked.IsFree(kStone1[1]));
}

TEST(TableModelTest, TakeablePairsCountCombinationsInIdOrder) {
    const Layout spread = {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}};
    // The ids lie on the table as 27, 9, 1, 0, 18, yet the pairs must come out sorted, smaller id
    // first. Four matching stones give 4 * 3 / 2 = 6 pairs, and the lone "2" gives none.
    TableModel table = Dealt(spread, {kStone1[3], kStone1[1], kStone2, kStone1[0], kStone1[2]});
    std::vector<TileIdPair> expected = {{0, 9}, {0, 18}, {0, 27}, {9, 18}, {9, 27}, {18, 27}};
    EXPECT_EQ(table.TakeablePairs(), expected);
}

TEST(TableModelTest, EverythingButALegalPairIsRefusedAndChangesNothing) {
    const Layout map = {{{-1, 0}, {0, 0}, {1, 0}, {4, 0}, {6, 0}}};
    TableModel undealt(TablePosition::GetTablePositions(map), TileCollection::FaceKeys());
    // Positions 0 and 3 hold matching tiles with open sides, so the Take below can be refused only
    // because the deal has not ended.
    ASSERT_TRUE(undealt.Place(0, kStone1[0]));
    ASSERT_TRUE(undealt.Place(3, kStone1[1]));
    EXPECT_FALSE(undealt.Take(kStone1[0], kStone1[1])) << "nothing is taken before the deal ends";
    EXPECT_FALSE(undealt.Place(0, kStone2)) << "a position holds one tile";
    EXPECT_FALSE(undealt.Place(1, kStone1[0])) << "a tile lies on one position";
    EXPECT_FALSE(undealt.Place(99, kStone2));
    // Tile ids end at 143, so 144 is the first one out of range; position 1 itself is still empty.
    EXPECT_FALSE(undealt.Place(1, 144));

    // The first three stones touch, so kStone1[1] is blocked in the middle, while the fourth stone
    // and the plum stand apart and are free. Each case below therefore breaks the one rule it
    // names.
    TableModel table = Dealt(map, {kStone1[0], kStone1[1], kStone1[2], kStone1[3], kPlum});
    const TableModel before = table;
    struct Case {
        int32_t a, b;
        const char* why;
    };
    const Case cases[] = {
        {kStone1[0], kStone1[0], "the same tile twice"},
        {kStone1[0], kStone1[1], "a blocked tile"},
        {kStone1[3], kPlum, "different faces"},
        {kStone1[3], kChrys, "a tile not on the table"},
        {kStone1[3], -1, "no tile"},
        {kStone1[3], 500, "no tile"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(table.Take(c.a, c.b)) << c.why;
        EXPECT_EQ(table.TakenPairs().size(), 0u) << c.why;
        EXPECT_EQ(table.TilesLeft(), before.TilesLeft()) << c.why;
    }
    ASSERT_TRUE(table.Take(kStone1[0], kStone1[3]));
    EXPECT_FALSE(table.Take(kStone1[0], kStone1[2])) << "a tile already taken";
    // Position 0 was emptied by the take above, so it is the ended deal that refuses the tile, not
    // an occupied place.
    EXPECT_FALSE(table.Place(0, kStone2)) << "nothing is placed once the deal ends";
}

TEST(TableModelTest, UndoAndRedoWalkTheTakenPairsAndANewTakeClearsRedo) {
    const Layout spread = {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}};
    TableModel table =
        Dealt(spread, {kStone1[0], kStone1[1], kStone1[2], kStone1[3], kPlum, kChrys});
    EXPECT_FALSE(table.Undo().has_value());
    EXPECT_FALSE(table.Redo().has_value());
    // The higher id goes first on purpose: undo and redo must hand back the pair in the order it
    // was taken, not sorted.
    ASSERT_TRUE(table.Take(kStone1[1], kStone1[0]));
    ASSERT_TRUE(table.Take(kPlum, kChrys));
    EXPECT_EQ(table.Undo(), (TileIdPair{kPlum, kChrys}));
    EXPECT_EQ(table.Undo(), (TileIdPair{kStone1[1], kStone1[0]}));
    EXPECT_EQ(table.TilesLeft(), 6);
    EXPECT_EQ(table.RedoPairs().size(), 2u);
    // Undo moved the flowers first and the stones second onto the redo stack, so the stones come
    // back first. The flowers are still waiting there when the next Take clears the stack.
    EXPECT_EQ(table.Redo(), (TileIdPair{kStone1[1], kStone1[0]}));  // the same pair, as taken
    EXPECT_TRUE(table.Taken(kStone1[0]) && table.Taken(kStone1[1]));
    ASSERT_TRUE(table.Take(kStone1[2], kStone1[3]));
    EXPECT_TRUE(table.RedoPairs().empty());
    EXPECT_FALSE(table.Redo().has_value());
}

// Touches in a row, each decided and done by the table: what the last one did, and the
// selection and undo stack it left.
TEST(TableModelTest, ATouchIsDecidedAndDoneByTheTable) {
    using Kind = TableMove::Kind;
    // Four lone tiles, then three in a row: the middle stone is blocked.
    const Layout map = {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {9, 0}, {10, 0}}};
    const std::vector<int32_t> tiles = {kPlum,      kChrys,     kSpring,   kStone1[0],
                                        kStone1[1], kStone1[2], kStone1[3]};
    const int32_t blocked = kStone1[2];
    struct Case {
        const char* what;
        std::vector<int32_t> touches;
        // A move holds its kind, the tile touched and the tile selected before the touch. Touching
        // the chrysanthemum and then the plum ends in {Take, kPlum, kChrys}, while the taken pair
        // is stored the other way round, {kChrys, kPlum}.
        TableMove last;
        int32_t selected;
        std::vector<TileIdPair> taken;
    };
    const Case cases[] = {
        {"a free tile is selected", {kPlum}, {Kind::Select, kPlum, kNone}, kPlum, {}},
        {"a blocked tile changes nothing", {blocked}, {Kind::Blocked, blocked, kNone}, kNone, {}},
        {"a blocked tile keeps the selection",
         {kStone1[0], blocked},
         {Kind::Blocked, blocked, kStone1[0]},
         kStone1[0],
         {}},
        {"a matching free tile takes the pair, the selected tile first",
         {kChrys, kPlum},
         {Kind::Take, kPlum, kChrys},
         kNone,
         {{kChrys, kPlum}}},
        {"a tile of another face clears the selection",
         {kPlum, kSpring},
         {Kind::Deselect, kSpring, kPlum},
         kNone,
         {}},
        {"the selected tile again clears the selection",
         {kPlum, kPlum},
         {Kind::Deselect, kPlum, kPlum},
         kNone,
         {}},
        {"a taken tile is no longer part of the game",
         {kPlum, kChrys, kPlum},
         {Kind::Ignored, kPlum, kNone},
         kNone,
         {{kPlum, kChrys}}},
        {"no tile", {500}, {Kind::Ignored, 500, kNone}, kNone, {}},
    };
    for (const Case& c : cases) {
        TableModel table = Dealt(map, tiles);
        TableMove last;
        for (int32_t t : c.touches) {
            // MoveFor has to be asked before Touch, since Touch changes the selection and the
            // table that the answer depends on. It must leave both as they are, or the Touch after
            // it would decide differently.
            const TableMove foreseen = table.MoveFor(t);
            last = table.Touch(t);
            EXPECT_EQ(last, foreseen) << c.what << ": the move foreseen is the move done";
        }
        EXPECT_EQ(last, c.last) << c.what;
        EXPECT_EQ(table.Selected(), c.selected) << c.what;
        EXPECT_EQ(table.TakenPairs(), c.taken) << c.what;
    }

    TableModel undealt(TablePosition::GetTablePositions(map), TileCollection::FaceKeys());
    ASSERT_TRUE(undealt.Place(0, kPlum));
    EXPECT_EQ(undealt.Touch(kPlum).kind, Kind::Ignored) << "nothing is touched during the deal";
}

// However a pair leaves the table (a take by hand or self-play, a redo), a selected tile
// of it is no longer selected; an undo keeps the selection.
TEST(TableModelTest, TheSelectionIsAlwaysATileOnTheTable) {
    const Layout spread = {{{0, 0}, {2, 0}, {4, 0}, {6, 0}}};
    TableModel table = Dealt(spread, {kStone1[0], kStone1[1], kPlum, kChrys});
    table.Touch(kPlum);
    ASSERT_TRUE(table.Take(kStone1[0], kStone1[1]));
    EXPECT_EQ(table.Selected(), kPlum) << "another pair taken";
    ASSERT_TRUE(table.Take(kChrys, kPlum));
    EXPECT_EQ(table.Selected(), kNone);
    // This undo returns the flowers and the next one the stones, so the redos run in reverse: the
    // first takes the stones and leaves the plum selected, the second takes the plum and clears
    // the selection.
    table.Undo();
    table.Touch(kPlum);
    table.Undo();
    EXPECT_EQ(table.Selected(), kPlum) << "undo puts tiles back and takes none";
    table.Redo();
    ASSERT_EQ(table.Selected(), kPlum);
    table.Redo();
    EXPECT_EQ(table.Selected(), kNone);
}

TEST(TableModelTest, OutcomeFollowsTheTable) {
    const Layout map = {{{0, 0}, {2, 0}, {4, 0}, {6, 0}}};
    TableModel table(TablePosition::GetTablePositions(map), TileCollection::FaceKeys());
    EXPECT_EQ(table.State(), TableModel::Outcome::Open) << "not dealt yet";
    // One pair can be taken here, so the game is open; taking it leaves a "2" stone and a bamboo
    // "1", which do not match, and that is defeat although both are free.
    table = Dealt(map, {kStone1[0], kStone1[1], kStone2, kBamboo1});
    EXPECT_EQ(table.State(), TableModel::Outcome::Open);
    ASSERT_TRUE(table.Take(kStone1[0], kStone1[1]));
    EXPECT_EQ(table.State(), TableModel::Outcome::Defeat);
    table = Dealt(map, {kStone1[0], kStone1[1], kPlum, kChrys});
    ASSERT_TRUE(table.Take(kStone1[0], kStone1[1]));
    ASSERT_TRUE(table.Take(kPlum, kChrys));
    EXPECT_EQ(table.State(), TableModel::Outcome::Victory);
    EXPECT_EQ(table.TilesLeft(), 0);
}

// The rules worked out from the layout's coordinates and the faces' tags alone, knowing
// nothing of neighbour lists or keys.
class Reference {
  public:
    // Walks the floors in order and gives tiles[p] to the p-th point, the same numbering Dealt()
    // uses; if the two differed, the comparison would mean nothing. The floor index becomes the
    // table's y and the layout's y becomes its z. It expects a full deal of the 144 ids, as Free()
    // looks up a place for each of them.
    Reference(const Layout& map, const std::vector<int32_t>& tiles) : _taken(144, false) {
        size_t p = 0;
        for (size_t f = 0; f < map.size(); ++f)
            for (const LayoutPoint& point : map[f]) {
                _where.push_back({point.x, static_cast<float>(f), point.y});
                _tile.push_back(tiles[p++]);
            }
    }
    void SetTaken(const TileIdPair& pair, bool taken) {
        _taken[static_cast<size_t>(pair[0])] = taken;
        _taken[static_cast<size_t>(pair[1])] = taken;
    }
    // A tile is free when nothing lies on it and its left or right is open. Neighbours must be
    // exactly one floor up or one step aside; in the other directions an offset under 0.6 counts,
    // so a half-tile shift touches and a whole one does not. For a tile at (0, 0, 0), one at (0.5,
    // 1, 0.5) covers it and one at (1, 0, 0.5) closes its right. The tile meets none of these
    // tests against itself, so the loop need not skip it.
    bool Free(int32_t tile) const {
        size_t at = Slot(tile);
        if (_taken[static_cast<size_t>(tile)]) return false;
        const TablePoint& p = _where[at];
        bool covered = false, left = false, right = false;
        for (size_t i = 0; i < _where.size(); ++i) {
            if (_taken[static_cast<size_t>(_tile[i])]) continue;
            const TablePoint& q = _where[i];
            bool nearZ = std::fabs(q.z - p.z) < 0.6f;
            covered |= q.y == p.y + 1 && std::fabs(q.x - p.x) < 0.6f && nearZ;
            left |= q.y == p.y && q.x == p.x - 1 && nearZ;
            right |= q.y == p.y && q.x == p.x + 1 && nearZ;
        }
        return !covered && !(left && right);
    }
    std::vector<TileIdPair> Pairs() const {
        const auto& faces = TileCollection::TileSet();
        std::vector<bool> free(144);
        // Freedom is worked out once per tile, since each call scans the whole table and the loops
        // below look at about ten thousand pairs.
        for (int32_t t = 0; t < 144; ++t) free[static_cast<size_t>(t)] = Free(t);
        std::vector<TileIdPair> pairs;
        // Starting b after a gives each pair once, smaller id first and in rising order, which is
        // the order TakeablePairs() must also return for the two lists to compare equal.
        for (int32_t a = 0; a < 144; ++a)
            for (int32_t b = a + 1; b < 144; ++b)
                if (free[static_cast<size_t>(a)] && free[static_cast<size_t>(b)] &&
                    faces[static_cast<size_t>(a)]->CompareTag ==
                        faces[static_cast<size_t>(b)]->CompareTag)
                    pairs.push_back({a, b});
        return pairs;
    }
    int Left() const { return static_cast<int>(std::count(_taken.begin(), _taken.end(), false)); }

  private:
    // An id that was never laid gives _tile.size(), which is no valid index into _where.
    size_t Slot(int32_t tile) const {
        return static_cast<size_t>(std::find(_tile.begin(), _tile.end(), tile) - _tile.begin());
    }
    // _where and _tile run in parallel by position, while _taken is indexed by tile id; Slot()
    // leads from an id to its position.
    std::vector<TablePoint> _where;
    std::vector<int32_t> _tile;
    std::vector<bool> _taken;
};

// Random sessions of takes, undos and redos on every layout: the model agrees with the
// reference on freedom, the takeable pairs, the count, the outcome and both stacks.
TEST(TableModelTest, RandomSessionsAgreeWithAnIndependentReference) {
    std::mt19937 random(7);
    for (int layout = 0; layout < 6; ++layout) {
        const Layout& map = TileCollection::Layouts()[static_cast<size_t>(layout)];
        std::vector<int32_t> deal = Shuffled(100 + static_cast<unsigned>(layout));
        TableModel table = Dealt(map, deal);
        Reference reference(map, deal);
        std::vector<TileIdPair> taken, redo;
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE("layout " + std::to_string(layout) + " step " + std::to_string(step));
            // Pairs are read before the move, so a take picks from what is legal now. A roll of 0
            // undoes and 1 redoes; when that stack is empty the step falls through to a take. With
            // no pair left it may change nothing, and the checks still run.
            std::vector<TileIdPair> pairs = reference.Pairs();
            unsigned roll = random() % 4;
            if (roll == 0 && !taken.empty()) {
                ASSERT_EQ(table.Undo(), taken.back());
                reference.SetTaken(taken.back(), false);
                redo.push_back(taken.back());
                taken.pop_back();
            } else if (roll == 1 && !redo.empty()) {
                ASSERT_EQ(table.Redo(), redo.back());
                reference.SetTaken(redo.back(), true);
                taken.push_back(redo.back());
                redo.pop_back();
            } else if (!pairs.empty()) {
                TileIdPair pair = pairs[random() % pairs.size()];
                // Swapping half of the pairs shows that the stacks keep the order given to Take
                // rather than sorting it.
                if (random() % 2) std::swap(pair[0], pair[1]);
                ASSERT_TRUE(table.Take(pair[0], pair[1]));
                reference.SetTaken(pair, true);
                taken.push_back(pair);
                redo.clear();
            }
            ASSERT_EQ(table.TakeablePairs(), reference.Pairs());
            for (int32_t t = 0; t < 144; ++t) ASSERT_EQ(table.IsFree(t), reference.Free(t)) << t;
            ASSERT_EQ(table.TilesLeft(), reference.Left());
            ASSERT_EQ(table.TakenPairs(), taken);
            ASSERT_EQ(table.RedoPairs(), redo);
            // The empty table is tested first because it has no pairs either and would otherwise
            // count as a defeat.
            auto outcome = reference.Left() == 0       ? TableModel::Outcome::Victory
                           : reference.Pairs().empty() ? TableModel::Outcome::Defeat
                                                       : TableModel::Outcome::Open;
            ASSERT_EQ(table.State(), outcome);
        }
    }
}

TEST(TableModelTest, KeysOfMatchEqualTags) {
    // A key is the index at which its tag first appears: "c" gets 3, not 2, because it stands
    // fourth, and the second "b" gets 1 like the first.
    EXPECT_EQ(TableModel::KeysOf({"a", "b", "a", "c", "b"}), (std::vector<int32_t>{0, 1, 0, 3, 1}));
    const auto& keys = TileCollection::FaceKeys();
    ASSERT_EQ(keys.size(), 144u);
    EXPECT_EQ(keys[136], keys[139]);  // flowers
    EXPECT_NE(keys[136], keys[140]);  // a flower and a season
    EXPECT_NE(keys[39], keys[139]);   // the bamboo "4" and the flower "4_Bamboo"
}

}  // namespace
}  // namespace mj
