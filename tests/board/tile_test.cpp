/*
 * Plays out what happens to tiles around a take, using a dealt table in a scene whose frames the
 * tests step by hand. The table and the tiles are changed separately: a pair is taken in the table
 * first and its tiles are released after, and going back runs Undo on the table before Return on
 * the tile. Between those calls the tests step frames and compare the tile's object, its collider
 * and its place on the canvas with the expected motion.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/TileScene.h"

namespace mj::testing {
namespace {

class TileTest : public TileScene {
  protected:
    // Compares positions exactly, which works because the coordinates asked for are multiples of a
    // half and floats hold those without rounding. Gives null when no tile lies there.
    Tile* TileAt(TablePoint at) {
        for (const TablePosition& p : table().Positions())
            if (p.Position == at) return tile(p.GameTile);
        return nullptr;
    }
    // Takes the first takeable pair off the table, as the controller would.
    TileIdPair TakeFirstPair() {
        // Needs a table with at least one takeable pair, since front() of an empty list is
        // undefined.
        TileIdPair pair = table().TakeablePairs().front();
        EXPECT_TRUE(table().Take(pair[0], pair[1]));
        tile(pair[0])->Release();
        tile(pair[1])->Release();
        return pair;
    }
    bool Touchable(const Tile* t) { return t->gameObject().GetComponent<BoxCollider>()->enabled; }
};

TEST_F(TileTest, TilesShowWhatTheModelSays) {
    DealNow(0, 3);
    int free = 0;
    for (Tile* t : controller->tiles) free += t->IsFree() ? 1 : 0;
    EXPECT_EQ(free, 35);
    Tile* end = TileAt({-6.5f, 0, 0});
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->IsFree());
    EXPECT_TRUE(end->Left().empty());
    // Rows lie at half steps such as z 3.5, so an end tile at z 0 lies between two rows and
    // borders a tile of each. The top tile at x 0, z 0 rests on four in the same way.
    ASSERT_EQ(end->Right().size(), 2u);
    Tile* top = TileAt({0, 4, 0});
    ASSERT_EQ(top->Bottom().size(), 4u);
    for (Tile* under : top->Bottom()) {
        EXPECT_FALSE(under->IsFree());
        EXPECT_EQ(under->Top(), (std::vector<Tile*>{top}));
    }
    // One table step in x is 58 scene units, so -6.5 becomes -377.
    EXPECT_EQ(end->gameObject().Position(), (Vector3{-6.5f * 58, 0, 0}));

    TileIdPair taken = TakeFirstPair();
    EXPECT_TRUE(tile(taken[0])->Released());
    EXPECT_FALSE(tile(taken[0])->OnTable() || tile(taken[0])->IsFree());
    // Looks through the neighbour lists of the whole table, because a take must also update tiles
    // that were not taken themselves.
    for (Tile* t : controller->tiles)
        for (auto side : {&Tile::Left, &Tile::Right, &Tile::Top, &Tile::Bottom})
            for (Tile* n : (t->*side)()) EXPECT_TRUE(n->OnTable()) << "a taken tile still listed";
}

TEST_F(TileTest, BlinkAcceptsOnlyTheThreeClips) {
    DealNow(0, 3);
    EXPECT_NO_THROW(tile(0)->Blink(BlinkTypes::Wrong));
    try {
        // 3 is the first value past the accepted clips; the cast is needed to pass it at all.
        tile(0)->Blink(static_cast<BlinkTypes>(3));
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "bt");
    }
}

// A tile decides nothing of a touch: free or blocked, the touch goes to the controller, which
// has the table decide (the game's tests show what follows).
TEST_F(TileTest, EveryTouchOnATileGoesToTheController) {
    DealNow(0, 3);
    Tile* blocked = TileAt({-4.5f, 0, 3.5f});  // top row, floor 0, tiles on both sides
    ASSERT_FALSE(blocked->IsFree());
    Tile* end = TileAt({-6.5f, 0, 0});
    Touch(blocked);
    Touch(end);
    // The list keeps the order of the touches and includes the blocked tile.
    EXPECT_EQ(controller->selected, (std::vector<Tile*>{blocked, end}));
    EXPECT_FALSE(blocked->Selected || end->Selected);
}

TEST_F(TileTest, ATakenTileRisesStraightUpTakingNoTouchesAndReturnPutsItBackAtOnce) {
    DealNow(0, 3);
    Tile* t = tile(TakeFirstPair()[0]);
    Vector3 home = t->RealPosition;
    EXPECT_FALSE(Touchable(t)) << "from the moment it is taken";
    // Each frame covers 2 x 1/60 of the remaining way, straight up and opaque; it is
    // hidden within 0.1 of its height, after 204 moves at 60 frames a second.
    float left = 100;
    int moves = 0;
    for (; moves < 400 && t->gameObject().activeSelf(); ++moves) {
        headless.Step(kFrame);
        // The step that hides the tile leaves before the position checks and before the count, so
        // moves counts the steps after which the tile was still seen.
        if (!t->gameObject().activeSelf()) break;
        // One frame leaves 29/30 of the way: 100 becomes 96.67, so the tile is 3.33 up after its
        // first move. 100 * (29/30)^204 is the first value below 0.1.
        left *= 1 - 2 * kFrame;
        Vector3 p = t->gameObject().Position();
        ASSERT_NEAR(p.y, home.y + 100 - left, 0.01f) << "move " << moves;
        ASSERT_EQ(p.x, home.x);
        ASSERT_EQ(p.z, home.z);
        ASSERT_EQ(t->Sprite()->alpha, 1.0f);
    }
    EXPECT_NEAR(moves, 204, 1);
    EXPECT_LE(std::fabs(t->gameObject().Position().y - (home.y + 100)), 0.1f);

    // The table gets its pair back first, so that the tile returns to a place the model counts as
    // filled.
    ASSERT_TRUE(table().Undo().has_value());
    t->Return();
    EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_EQ(t->gameObject().Position(), home);
    EXPECT_TRUE(Touchable(t));
}

TEST_F(TileTest, ATileRisingFarIsHiddenOnceItHasLeftTheScreen) {
    DealNow(0, 3);
    // Set on every tile before the take, because the table picks the pair.
    for (Tile* t : controller->tiles) t->ReleaseHeight = 1500;
    Tile* t = tile(TakeFirstPair()[0]);
    Camera* camera = engine().MainCamera();
    int frames = 0;
    Vector2 last;
    for (; frames < 400 && t->gameObject().activeSelf(); ++frames) {
        // Read before the step, so after the loop it holds the place of the last frame in which
        // the tile was seen. Canvas y grows downward, so leaving at the top means a negative y.
        last = camera->WorldToCanvas(t->gameObject().Position());
        headless.Step(kFrame);
    }
    EXPECT_FALSE(t->gameObject().activeSelf());
    EXPECT_LT(frames, 60) << "long before the top, about 4 s away";
    EXPECT_GT(t->gameObject().Position().y, t->RealPosition.y + 100);
    // Seen on its way out: the last place it was drawn at was still near the screen.
    EXPECT_GT(last.y, -200.0f);
}

TEST_F(TileTest, AFallingTileIsOpaqueLeavesTheScreenAndComesBackWhole) {
    DealNow(0, 3);
    Tile* onTable = TileAt({0, 4, 0});
    Tile* t = tile(TakeFirstPair()[0]);
    // The pair taken may include the top tile; another one then stands in as the tile still on the
    // table.
    if (t == onTable) onTable = TileAt({-6.5f, 0, 0});
    headless.Steps(20, kFrame);  // on its way up
    onTable->Fall();
    t->Fall();
    EXPECT_TRUE(t->Falling());
    EXPECT_FALSE(onTable->Falling()) << "only taken tiles fall";
    Camera* camera = engine().MainCamera();
    float lastY = camera->WorldToCanvas(t->gameObject().Position()).y;
    int frames = 0;
    for (; frames < 600 && t->gameObject().activeSelf(); ++frames) {
        ASSERT_EQ(t->Sprite()->alpha, 1.0f) << "frame " << frames;
        ASSERT_FALSE(Touchable(t));
        headless.Step(kFrame);
        float y = camera->WorldToCanvas(t->gameObject().Position()).y;
        // The place of a hidden tile is not held to the downward motion.
        if (t->gameObject().activeSelf()) {
            EXPECT_GE(y, lastY) << "it falls down the screen";
        }
        lastY = y;
    }
    EXPECT_FALSE(t->gameObject().activeSelf()) << "gone once off the screen";
    EXPECT_GT(lastY, 720.0f);
    EXPECT_GT(frames, 20) << "seen falling for a while";
    EXPECT_TRUE(t->Released());
    t->Fall();
    EXPECT_FALSE(t->gameObject().activeSelf()) << "a tile falls once";

    ASSERT_TRUE(table().Undo().has_value());
    t->Return();
    EXPECT_EQ(t->gameObject().Position(), t->RealPosition);
    EXPECT_EQ(t->gameObject().localEulerAngles, (Vector3{}));
    // A body still driven by physics would drift off again in the steps below, so Return has to
    // end the fall as well as reset place and rotation.
    EXPECT_TRUE(t->gameObject().GetComponent<RigidBody>()->IsKinematic());
    EXPECT_TRUE(Touchable(t));
    headless.Steps(30, kFrame);
    EXPECT_EQ(t->gameObject().Position(), t->RealPosition) << "it stays where undo put it";
}

}  // namespace
}  // namespace mj::testing
