// An ad stands in front of the whole game: keys and the back key go to it, and nothing under
// it moves while it is shown.

#include <gtest/gtest.h>

#include <optional>

#include "ads/AddsManager.h"
#include "app/GameScene.h"
#include "platform/desktop/DesktopAds.h"
#include "platform/headless/HeadlessEngine.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace mj::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The real scenes with the desktop ad stand-ins: a video ready half a second after start,
// skippable after a second, over after three.
class AdInFront : public ::testing::Test {
  protected:
    AdInFront() {
        engine().log().SetEchoToStderr(false);
        Game::isGamaStart = false;
        Game::Instance = nullptr;
        Settings& s = engine().settings();
        s.Set("VideoServiceID", "video-game");
        s.Set("timeToLoadNextScene", 0.1);
        headless.prefs().SetInt("isConsentYes", 1);
        DesktopAdSettings ads;
        ads.loadDelaySeconds = 0.5f;
        ads.videoSeconds = 3;
        ads.skipAfterSeconds = 1;
        services.emplace(engine(), ads);
        services->Install();
        RegisterScenes(engine());
        engine().LoadSceneNow(kSplashScene);
        for (int i = 0; i < 120 && engine().ActiveScene() != kGameScene; ++i) Step();
        EXPECT_EQ(engine().ActiveScene(), kGameScene);
        Step();
        game().Menu->StartGame();  // the first menu opening shows no ad; a game is dealt
        for (int i = 0; i < 1000 && game().Dealing(); ++i) Step();
    }
    ~AdInFront() override { services.reset(); }

    Engine& engine() { return headless.engine(); }
    Game& game() { return *Game::Instance; }
    void Step(int frames = 1) { headless.Steps(frames, kFrame); }
    void Press(Key key) { headless.PressKeyOneFrame(key, kFrame); }
    int Ads() {
        int shown = 0;
        for (GameObject* o : engine().Objects()) shown += o->name == "Advertisement" ? 1 : 0;
        return shown;
    }
    bool MenuShown() { return game().Menu->gameObject().activeSelf(); }

    HeadlessEngine headless{MAHJONG_ASSET_DIR};
    std::optional<DesktopAdServices> services;
};

TEST_F(AdInFront, KeysUnderAVideoReachNothingAndTheBackKeyClosesItOnceItCanBeClosed) {
    ASSERT_TRUE(game().IsGame());
    const int tiles = game().TileCount();
    Step(30);           // the video has loaded
    game().OpenMenu();  // the second opening shows the video over the menu
    Step();
    ASSERT_EQ(Ads(), 1);
    ASSERT_TRUE(engine().CoveredInFront());
    const int64_t clock = game().GameTimer;

    // Every key the game knows, while the video cannot be closed yet.
    for (Key key : {Key::Escape, Key::A, Key::M, Key::N, Key::H, Key::U, Key::Space, Key::S})
        Press(key);
    Step(20);
    EXPECT_EQ(Ads(), 1) << "the back key closes nothing that cannot be closed";
    EXPECT_TRUE(MenuShown()) << "the menu under the ad stays";
    EXPECT_FALSE(game().SelfPlaying());
    EXPECT_EQ(game().TileCount(), tiles);
    EXPECT_EQ(game().GameTimer, clock);

    Step(40);  // past the second after which the video may be skipped
    engine().input().SetKeyHeld(Key::Escape, true);
    Step();
    EXPECT_EQ(Ads(), 0) << "the back key skips the video";
    EXPECT_FALSE(engine().CoveredInFront());
    Step(30);  // the back key still held: it closed the ad, it does not also leave the menu
    EXPECT_TRUE(MenuShown());
    engine().input().SetKeyHeld(Key::Escape, false);
    Step();
    Press(Key::Escape);  // a new press reaches the menu again
    Step();
    EXPECT_FALSE(MenuShown());
    EXPECT_TRUE(game().IsGame());
}

TEST_F(AdInFront, SelfPlayAndTheClockHoldStillUnderAnAdAndNoSecondAdGoesOverIt) {
    game().PlayGameCheat();
    Step(30);
    ASSERT_TRUE(game().SelfPlaying());
    game().OpenMenu();
    Step();
    ASSERT_EQ(Ads(), 1);
    const int tiles = game().TileCount();
    const int64_t clock = game().GameTimer;
    game().OpenMenu();  // as the menu's own control would
    game().Menu->OnShowAds();
    Step(50);
    EXPECT_EQ(Ads(), 1);
    EXPECT_EQ(game().TileCount(), tiles);
    EXPECT_EQ(game().GameTimer, clock);
}

}  // namespace
}  // namespace mj::testing
