#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace mj::testing {
namespace {

class MenuTest : public GameFixture {};

TEST_F(MenuTest, PagesAndTheBackKey) {
    menu().NewGameMenu();
    EXPECT_EQ(menu().LabelHeader->text, "A NEW GAME");
    EXPECT_FALSE(menu().ButtonNewGame->gameObject().activeSelf());
    EXPECT_TRUE(menu().Map->gameObject().activeSelf());
    menu().Show(false);  // shown again on the main page
    EXPECT_EQ(menu().LabelHeader->text, "Menu");
    EXPECT_TRUE(menu().ButtonNewGame->gameObject().activeSelf());
    EXPECT_TRUE(menu().Sound->activeSelf());
    EXPECT_FALSE(menu().ButtonNewGameStart->gameObject().activeSelf());

    menu().ButtonNewGame->Click();
    headless.PressKeyOneFrame(Key::Escape);
    EXPECT_FALSE(menu().NewGame);
    EXPECT_TRUE(menu().gameObject().activeSelf());
    headless.Steps(6, kFrame);  // 0.1 s later the key does nothing yet
    headless.PressKeyOneFrame(Key::Escape);
    EXPECT_TRUE(menu().gameObject().activeSelf());
    headless.Steps(10, kFrame);
    headless.PressKeyOneFrame(Key::Escape);
    // Nothing is dealt yet: there is no table to go back to, and the menu stays.
    EXPECT_TRUE(menu().gameObject().activeSelf());
    EXPECT_FALSE(game().IsGame());

    // With a table behind it, the back key on the main page goes back to it.
    Deal(0, false);
    game().OpenMenu();
    headless.Steps(15, kFrame);
    headless.PressKeyOneFrame(Key::Escape);
    EXPECT_FALSE(menu().gameObject().activeSelf());  // resumed
    EXPECT_TRUE(game().IsGame());
}

TEST_F(MenuTest, StartDealsTheChosenLayoutWithTheChosenDealer) {
    const auto& layout2 = TileCollection::Layouts()[2];
    for (bool hard : {false, true}) {
        menu().ToggleMaps[2]->SetIsOn(true);
        menu().ToggleHard->SetIsOn(hard);
        if (!hard) menu().Complexity->toggles.front()->SetIsOn(true);
        menu().ButtonNewGameStart->Click();
        int placed = 0;
        for (const TablePosition& p : game().Tplist()) placed += p.GameTile != kNone ? 1 : 0;
        // The pair-wise dealer puts down two tiles per step, the random one one.
        EXPECT_EQ(placed, hard ? 1 : 2);
        ASSERT_EQ(game().Tplist().size(), 144u);
        EXPECT_EQ(game().Tplist()[0].Position, (TablePoint{layout2[0][0].x, 0, layout2[0][0].y}));
        EXPECT_FALSE(menu().gameObject().activeSelf());
        EXPECT_FALSE(game().TableCamera->blur);
        EXPECT_TRUE(game().HUD->activeSelf());
        for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
        game().OpenMenu();
    }
}

TEST_F(MenuTest, LinksOpenTheirSettingsAndExitQuits) {
    engine().settings().Set("privacyPolicyLink", "https://example.org/privacy");
    engine().settings().Set("moreGamesLink", "https://example.org/games");
    menu().privacyPolicy();
    menu().moreGames();
    EXPECT_EQ(headless.shell().openedUrls, (std::vector<std::string>{"https://example.org/privacy",
                                                                     "https://example.org/games"}));
    menu().Exit();
    EXPECT_TRUE(headless.shell().quit);
}

}  // namespace
}  // namespace mj::testing
