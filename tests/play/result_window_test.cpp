// The result window: what it tells of the game that ended, and its way back to the table.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/GameFixture.h"

namespace mj::testing {
namespace {

class ResultWindowTest : public GameFixture {
  protected:
    UiResultWindow& window() { return *game().ResultWindow; }
    // Tells only whether the undo control is switched on, so the tests check first that the window
    // itself is shown.
    bool UndoOffered() { return window().ButtonUndoLastPair->gameObject().activeSelf(); }
    // Takes random pairs until none is left.
    void PlayOut() {
        // 144 tiles make 72 pairs, so 72 takes are enough for any table. The loop ends sooner when
        // no pair is left.
        for (int i = 0; i < 72 && !game().PairList().empty(); ++i) game().ReleaseRandomPair();
    }
};

TEST_F(ResultWindowTest, UndoLastPairAfterADefeatReturnsToTheTableWithThatPairBackAndPlayGoesOn) {
    Deal(0, false);
    // A second and a half of play gives the clock a value other than zero, which the details text
    // and the check after the undo rely on.
    headless.Steps(90, kFrame);
    PlayOut();
    ASSERT_TRUE(ResultShown());
    ASSERT_EQ(window().Header->text, "Defeat") << "the fixture's seed loses this deal";
    int left = game().TileCount();
    EXPECT_EQ(window().DetailsText->text, UiResultWindow::Details(game().GameTimer, left, false));
    // The line above compares with the same function that may have built the text. This one checks
    // the number of tiles on its own.
    EXPECT_NE(window().DetailsText->text.find(std::to_string(left) + " tiles left"),
              std::string::npos);
    EXPECT_EQ(window().DealText->text, "Deal " + game().CurrentDeal()->Text());
    ASSERT_TRUE(UndoOffered());
    // Copies, not references: the undo removes this pair from the stack, and the values are needed
    // afterwards.
    const TilePair last = game().RemovedStack().back();
    const size_t taken = game().RemovedStack().size();
    const int64_t timer = game().GameTimer;

    window().ButtonUndoLastPair->Click();
    EXPECT_FALSE(ResultShown());
    EXPECT_TRUE(game().HUD->activeSelf());
    EXPECT_FALSE(game().TableCamera->blur);
    EXPECT_TRUE(game().Playable());
    EXPECT_TRUE(last[0]->OnTable() && last[1]->OnTable());
    EXPECT_EQ(game().TileCount(), left + 2);
    EXPECT_EQ(game().RemovedStack().size(), taken - 1);
    const auto& pairs = game().PairList();
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), last), pairs.end()) << "takeable again";

    // The clock runs on from where it stopped, and the game ends again as games end.
    headless.Steps(60, kFrame);
    // Sixty frames are 1000 ms. The tolerance of 20 ms leaves room for one frame more or less, at
    // about 16.7 ms each.
    EXPECT_NEAR(static_cast<double>(game().GameTimer - timer), 1000.0, 20.0);
    // Taking the same pair again brings back the table that was lost before, so the same defeat
    // with the same number of tiles must follow.
    Touch(last[0]);
    Touch(last[1]);
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(window().Header->text, "Defeat");
    EXPECT_EQ(game().TileCount(), left);
    EXPECT_FALSE(game().IsGame());

    // Restart deals this deal afresh; nothing has ended to take a pair back from.
    DealId deal = *game().CurrentDeal();
    window().ButtonRestart->Click();
    EXPECT_FALSE(ResultShown());
    EXPECT_TRUE(game().Dealing());
    EXPECT_EQ(*game().CurrentDeal(), deal);
    // The restart has cleared the ended game, so there is no last pair to return even though the
    // deal is the same.
    EXPECT_FALSE(game().UndoLastPair());
}

TEST_F(ResultWindowTest, NoUndoAfterAVictoryOrWhenNoPairWasTaken) {
    Deal(1, false);
    TilePair last = FirstPair();
    KeepOnly({last[0], last[1]});
    game().SelectTile(last[0]);
    game().SelectTile(last[1]);
    ASSERT_TRUE(ResultShown());
    ASSERT_EQ(window().Header->text, "Victory!");
    EXPECT_FALSE(UndoOffered());
    // The game itself must refuse, not just the window hide its control.
    EXPECT_FALSE(game().UndoLastPair());
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(game().TileCount(), 0);

    // Dealt without a takeable pair: lost at once, nothing to take back.
    Deal(2, true);
    Tile* a = game().TileSet().front();
    Tile* b = nullptr;
    for (Tile* t : game().TileSet())
        if (!b && t->TyleType->CompareTag != a->TyleType->CompareTag) b = t;
    // A defeat normally offers the undo. Here no pair was ever taken in this deal, so there is
    // none to give back.
    KeepOnly({a, b});
    ASSERT_TRUE(ResultShown());
    EXPECT_FALSE(UndoOffered());
    EXPECT_FALSE(game().UndoLastPair());
}

// Details works from its arguments alone, so no scene or fixture is needed.
TEST(ResultDetailsTest, TimeWithSecondsInTwoDigitsHoursOnlyWhenThereAreAnyAndTilesAfterADefeat) {
    struct Case {
        int64_t ms;
        int32_t left;
        bool win;
        const char* text;
    };
    // Parts of a second are cut off, not rounded: 9,999 ms is 0:09. The third case is 3723 s, or
    // 1:02:03, where the minutes get two digits because hours stand before them. A negative time
    // counts as zero, and a victory leaves out the tiles.
    const Case cases[] = {
        {65'000, 36, false, "Time 1:05 \u00b7 36 tiles left"},
        {9'999, 0, true, "Time 0:09"},
        {(3600 + 2 * 60 + 3) * 1000, 2, false, "Time 1:02:03 \u00b7 2 tiles left"},
        {-5, 144, false, "Time 0:00 \u00b7 144 tiles left"},
    };
    for (const Case& c : cases) EXPECT_EQ(UiResultWindow::Details(c.ms, c.left, c.win), c.text);
}

}  // namespace
}  // namespace mj::testing
