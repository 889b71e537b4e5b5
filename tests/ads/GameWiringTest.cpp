// The game scene asks the ad manager for an ad when its menu opens during play.

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "play/Game.h"
#include "play/MenuWindow.h"

namespace mj::testing {
namespace {

class GameWithAds : public AdsFixture {
  protected:
    GameWithAds() : AdsFixture(false) {
        // The flag is static, so a value left by an earlier test in the same process would carry
        // over into this one.
        Game::isGamaStart = false;
        RegisterScenes(engine());
    }
};

TEST_F(GameWithAds, TheSplashHandsOverAndEveryLaterMenuOpeningShowsAnAd) {
    Launch();  // the real splash scene
    AddsManager* manager = AddsManager::Instance(engine());
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(popup()->ActiveInHierarchy());
    headless.Step(kStep);
    TapControl("Accept");
    headless.Step(kStep);
    EXPECT_EQ(headless.prefs().GetInt("isConsentYes", -1), 1);
    EXPECT_DOUBLE_EQ(SecondsUntilGameScene(), 1.0);
    headless.Step(kStep);
    ASSERT_NE(Game::Instance, nullptr);
    // The manager has to survive the change of scene: the pointer taken in the splash scene must
    // still be the current one.
    EXPECT_EQ(AddsManager::Instance(engine()), manager);
    EXPECT_TRUE(ads.video.shows.empty()) << "the first opening shows no ad";

    // One insert serves both checks below, as a show does not use up the placement: opening the
    // menu makes 1 show, the direct call makes 2.
    ads.video.ready.insert(VideoAdService::kDefaultPlacement);
    Game::Instance->OpenMenu();
    EXPECT_EQ(ads.video.shows.size(), 1u);
    Game::Instance->Menu->OnShowAds();
    EXPECT_EQ(ads.video.shows.size(), 2u);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace mj::testing
