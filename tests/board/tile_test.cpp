#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "support/GameFixture.h"

namespace mj::testing {
namespace {

Tile* TileAt(Game& game, float x, float floor, float z) {
    for (auto& p : game.Tplist)
        if (p->Position == Vector3{x, floor, z}) return p->GameTile;
    return nullptr;
}

class TileTest : public GameFixture {};

TEST_F(TileTest, MatchingRule) {
    Deal(0, true);
    // Flowers 136..139 and seasons 140..143 (catalogue order).
    Tile* plum = tile(136);
    Tile* chrys = tile(138);
    Tile* spring = tile(140);
    for (Tile* t : {plum, chrys, spring}) t->IsFree = true;
    EXPECT_FALSE(Tile::Compare(plum, plum));
    EXPECT_TRUE(Tile::Compare(plum, chrys));
    EXPECT_FALSE(Tile::Compare(plum, spring));
    chrys->IsFree = false;
    EXPECT_FALSE(Tile::Compare(plum, chrys));
    EXPECT_FALSE(Tile::Compare(chrys, plum));
}

TEST_F(TileTest, FreedomOnAFullTable) {
    const int expectedFree[] = {35, 40, 34, 42, 47, 51};
    for (int layout = 0; layout < 6; ++layout) {
        Deal(layout, layout % 2 == 0);
        int free = 0;
        for (Tile* t : game().TileSet()) free += t->IsFree ? 1 : 0;
        EXPECT_EQ(free, expectedFree[layout]) << "layout " << layout;
    }
    Deal(0, false);
    Tile* end = TileAt(game(), -6.5f, 0, 0);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->IsFree);
    EXPECT_EQ(end->Right.size(), 2u);
    Tile* top = TileAt(game(), 0, 4, 0);
    EXPECT_TRUE(top->IsFree);
    ASSERT_EQ(top->Bottom.size(), 4u);
    for (Tile* under : top->Bottom) EXPECT_FALSE(under->IsFree);
}

TEST_F(TileTest, ATileWithNeighboursOnBothSidesIsFreedByReleasingEitherSide) {
    Deal(0, true);
    Tile* middle = TileAt(game(), -4.5f, 0, 3.5f);  // top row, floor 0, nothing above
    ASSERT_FALSE(middle->IsFree);
    ASSERT_TRUE(middle->Top.empty());
    middle->Left.front()->Release();
    EXPECT_TRUE(middle->IsFree);
    middle->Left.front()->Return();
    EXPECT_FALSE(middle->IsFree);
}

// After any removals and undos, every tile's freedom equals the freedom computed afresh
// from the tiles on the table, also when side neighbours are taken as one pair.
TEST_F(TileTest, RandomRemovalsAndUndosKeepFreedomTrue) {
    std::mt19937 random(7);
    for (int layout = 0; layout < 6; ++layout) {
        Deal(layout, true);
        for (int step = 0; step < 400; ++step) {
            bool undo = !game().RemovedStack.empty() && random() % 3 == 0;
            if (undo) {
                game().Undo();
            } else if (!game().PairList.empty()) {
                // Prefer side-neighbour pairs: they are the hard case for relinking.
                const TilePair* chosen = &game().PairList[random() % game().PairList.size()];
                for (auto& pair : game().PairList) {
                    auto& right = pair[0]->Right;
                    if (std::find(right.begin(), right.end(), pair[1]) != right.end())
                        chosen = &pair;
                }
                Tile* a = (*chosen)[0];
                Tile* b = (*chosen)[1];
                game().SelectTile(a);
                game().SelectTile(b);
            } else {
                game().Undo();
            }
            for (Tile* t : game().TileSet()) {
                if (t->Released) continue;
                ASSERT_EQ(t->IsFree, FreshlyFree(t))
                    << "layout " << layout << " step " << step << " tile " << t->Id;
                for (auto* list : {&t->Left, &t->Right, &t->Top, &t->Bottom})
                    for (Tile* n : *list) ASSERT_EQ(std::count(list->begin(), list->end(), n), 1);
            }
        }
    }
}

TEST_F(TileTest, BlinkAcceptsOnlyTheThreeClips) {
    Deal(0, true);
    EXPECT_NO_THROW(tile(0)->Blink(BlinkTypes::Wrong));
    try {
        tile(0)->Blink(static_cast<BlinkTypes>(3));
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "bt");
    }
}

TEST_F(TileTest, TouchingABlockedTilePlaysWrongAndChangesNothing) {
    Deal(0, true);
    Tile* blocked = TileAt(game(), -4.5f, 0, 3.5f);
    auto* animation = blocked->gameObject().GetComponent<AnimationPlayer>();
    int wrongBefore = animation->PlayCount("Wrong");
    Touch(blocked);
    EXPECT_EQ(animation->PlayCount("Wrong"), wrongBefore + 1);
    EXPECT_FALSE(blocked->Selected);
    EXPECT_EQ(game().SelectedTile, nullptr);
    EXPECT_TRUE(game().RemovedStack.empty());
}

TEST_F(TileTest, AReleasedTileRisesThenHidesAndReturnPutsItBackAtOnce) {
    Deal(0, true);
    TilePair pair = FirstPair();
    Tile* t = pair[0];
    Vector3 home = t->RealPosition;
    game().SelectTile(pair[0]);
    game().SelectTile(pair[1]);
    headless.Steps(30, kFrame);
    EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_GT(t->gameObject().Position().y, home.y + 50);
    EXPECT_LT(t->Sprite()->alpha, 0.5f);
    headless.Steps(240, kFrame);
    EXPECT_FALSE(t->gameObject().activeSelf());
    EXPECT_LE(std::fabs(t->gameObject().Position().y - (home.y + 100)), 0.1f);

    game().Undo();
    EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_EQ(t->gameObject().Position(), home);
    EXPECT_EQ(t->Sprite()->alpha, 1.0f);
}

}  // namespace
}  // namespace mj::testing
