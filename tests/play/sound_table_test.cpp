// The table stays sound through everything that happens around it: falling tiles, taking
// pairs while a tile is selected, touches during the rise of a taken pair, windows over the
// table.
#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "play/TableSolver.h"
#include "support/GameFixture.h"

namespace mj::testing {
namespace {

class SoundTableTest : public GameFixture {
  protected:
    Button& Control(const char* name) { return *engine().Find(name)->GetComponent<Button>(); }
    // Takes the next pair of the solver's winning line.
    void TakeWinningPair() {
        auto pair = game().Clearability->WinningPair();
        ASSERT_TRUE(pair.has_value());
        game().SelectTile(tile((*pair)[0]));
        game().SelectTile(tile((*pair)[1]));
    }
    // The canvas rectangle a tile takes touches in (whether or not its collider is on).
    Rect RectOf(const Tile* t) {
        Vector2 c = engine().MainCamera()->WorldToCanvas(t->gameObject().Position());
        Vector2 size = t->gameObject().GetComponent<BoxCollider>()->size;
        return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
    }
};

TEST_F(SoundTableTest, FallenTilesStayOutOfTheGameAreSeenFallingAndTheGameStillEnds) {
    // Searches bounded by nodes, not time: the same verdicts on any machine.
    const SolveLimits budget{200'000, std::chrono::milliseconds(0), 1u << 16};
    game().Clearability->mode = TableSolver::Mode::Immediate;
    game().Clearability->limits = budget;
    game().solvableSearch = budget;
    game().solvableDealsOnly = true;
    Deal(5, false);
    for (int i = 0; i < 4; ++i) TakeWinningPair();
    TilePair fallen = game().RemovedStack().back();
    game().TilesFall();
    headless.Steps(5, kFrame);
    EXPECT_EQ(game().TileCount(), 136);
    for (Tile* t : fallen) {
        EXPECT_TRUE(t->gameObject().activeSelf());
        EXPECT_EQ(t->Sprite()->alpha, 1.0f) << "visible while it falls";
        EXPECT_FALSE(t->OnTable());
    }
    // A fallen pair cannot be taken a second time, by touch or by hand.
    Touch(fallen[0]);
    game().SelectTile(fallen[0]);
    game().SelectTile(fallen[1]);
    EXPECT_EQ(game().RemovedStack().size(), 4u);
    EXPECT_EQ(game().SelectedTile(), nullptr);
    headless.Steps(180, kFrame);
    EXPECT_FALSE(fallen[0]->gameObject().activeSelf()) << "gone once off the screen";

    // Undo puts a fallen pair back on the table, whole; redo takes it again.
    game().Undo();
    for (Tile* t : fallen) {
        EXPECT_TRUE(t->OnTable());
        EXPECT_TRUE(t->gameObject().activeSelf());
        EXPECT_EQ(t->gameObject().Position(), t->RealPosition);
        EXPECT_TRUE(t->gameObject().GetComponent<RigidBody>()->IsKinematic());
        EXPECT_TRUE(t->gameObject().GetComponent<BoxCollider>()->enabled);
    }
    EXPECT_EQ(game().TileCount(), 138);
    game().Redo();
    game().TilesFall();
    while (!game().PairList().empty()) TakeWinningPair();
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(game().ResultWindow->Header->text, "Victory!");
    EXPECT_EQ(game().TileCount(), 0);
}

TEST_F(SoundTableTest, APairTakenWhileOneOfItsTilesIsSelectedClearsTheSelection) {
    Deal(0, true);
    TilePair pair = FirstPair();
    Touch(pair[0]);
    Touch(pair[1]);
    game().Undo();
    Touch(pair[0]);
    ASSERT_EQ(game().SelectedTile(), pair[0]);
    game().Redo();
    EXPECT_EQ(game().SelectedTile(), nullptr);
    EXPECT_FALSE(pair[0]->Selected);

    // Self-play (and a hint followed by hand) takes pairs the same way.
    game().Undo();
    Tile* lone = nullptr;
    for (Tile* t : game().TileSet())
        if (t->TyleType->CompareTag != pair[0]->TyleType->CompareTag) lone = t;
    KeepOnly({pair[0], pair[1], lone});
    Touch(pair[0]);
    ASSERT_EQ(game().SelectedTile(), pair[0]);
    game().ReleaseRandomPair();  // the only pair there is
    EXPECT_EQ(game().SelectedTile(), nullptr);
    EXPECT_EQ(game().RemovedStack().size(), 1u);
}

TEST_F(SoundTableTest, ATouchOnARisingTileReachesTheFreeTileDrawnUnderIt) {
    Deal(0, true);
    // Look for a takeable pair whose rising first tile comes to lie over another free tile.
    for (const TilePair& candidate : std::vector<TilePair>(game().PairList())) {
        game().SelectTile(candidate[0]);
        game().SelectTile(candidate[1]);
        headless.Steps(12, kFrame);  // well on its way up, long before it is hidden
        Rect rising = RectOf(candidate[0]);
        for (Tile* under : game().TilesOnTable()) {
            if (!under->IsFree()) continue;
            Rect r = RectOf(under);
            float x0 = std::max(r.x, rising.x), x1 = std::min(r.x + r.w, rising.x + rising.w);
            float y0 = std::max(r.y, rising.y), y1 = std::min(r.y + r.h, rising.y + rising.h);
            if (x1 - x0 < 4 || y1 - y0 < 4) continue;
            Vector2 point{(x0 + x1) / 2, (y0 + y1) / 2};
            // Only tiles on the table may be drawn over it at that point besides the rising one.
            bool covered = false;
            for (Tile* other : game().TilesOnTable())
                covered |= other != under && RectOf(other).Contains(point) &&
                           other->gameObject().Position().y > under->gameObject().Position().y;
            if (covered) continue;
            ASSERT_TRUE(candidate[0]->gameObject().activeSelf());
            headless.Tap(point);
            headless.Step(kFrame);
            EXPECT_EQ(game().SelectedTile(), under) << "the touch reaches the tile under it";
            return;
        }
        game().Undo();
    }
    FAIL() << "no rising tile over a free tile in this deal";
}

TEST_F(SoundTableTest, TheClockCountsOnlyTimeInWhichTheTableCanBePlayed) {
    Deal(0, true);
    headless.Steps(60, kFrame);
    ASSERT_NEAR(static_cast<double>(game().GameTimer), 1000.0, 1.0);

    // A deal started from the overlay's New.
    Control("HudNewGame").Click();
    while (game().Dealing()) {
        headless.Step(kFrame);
        ASSERT_EQ(game().GameTimer, 0) << "the clock runs during the deal";
    }
    headless.Steps(60, kFrame);
    EXPECT_NEAR(static_cast<double>(game().GameTimer), 1000.0, 1.0);

    // A deal under the menu, opened while it runs.
    menu().StartGame();
    headless.Steps(5, kFrame);
    game().OpenMenu();
    headless.Steps(300, kFrame);
    ASSERT_FALSE(game().Dealing());
    EXPECT_EQ(game().GameTimer, 0) << "the clock runs under the menu";
    game().ResumeGame();
    headless.Steps(60, kFrame);
    EXPECT_NEAR(static_cast<double>(game().GameTimer), 1000.0, 1.0);

    // The more-games pager.
    Control("HudMoreGames").Click();
    ASSERT_TRUE(game().TableCovered());
    headless.Steps(120, kFrame);
    EXPECT_NEAR(static_cast<double>(game().GameTimer), 1000.0, 1.0)
        << "the clock runs under the pager";
    Control("PagerClose").Click();
    EXPECT_FALSE(game().TableCovered());
    headless.Steps(60, kFrame);
    EXPECT_NEAR(static_cast<double>(game().GameTimer), 2000.0, 1.0);
}

TEST_F(SoundTableTest, SelfPlayWaitsUnderTheMenuAndTheResultWaitsForTheMenuToClose) {
    Deal(0, true);
    game().PlayGameCheat();
    headless.Steps(30, kFrame);
    size_t taken = game().RemovedStack().size();
    game().OpenMenu();
    headless.Steps(6000, kFrame);
    EXPECT_EQ(game().RemovedStack().size(), taken) << "nothing is taken behind the menu";
    EXPECT_FALSE(ResultShown());
    EXPECT_TRUE(game().SelfPlaying());
    game().ResumeGame();
    for (int i = 0; i < 100000 && game().SelfPlaying(); ++i) headless.Step(kFrame);
    EXPECT_TRUE(ResultShown());
    EXPECT_FALSE(MenuShown());

    // A game ending while a window covers the table shows its result once the window is gone.
    Deal(0, true);
    TilePair last = FirstPair();
    KeepOnly({last[0], last[1]});
    game().OpenMenu();
    game().SelectTile(last[0]);
    game().SelectTile(last[1]);
    headless.Steps(10, kFrame);
    EXPECT_FALSE(ResultShown()) << "two windows at once";
    game().ResumeGame();
    headless.Step(kFrame);
    EXPECT_TRUE(ResultShown());
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(game().ResultWindow->Header->text, "Victory!");
}

}  // namespace
}  // namespace mj::testing
