// The class-wide instances of the game's components point at live objects only: when the
// object goes, so does the pointer, and the next engine starts from nothing.
#include <gtest/gtest.h>

#include "ads/AddsManager.h"
#include "app/GameScene.h"
#include "board/TileController.h"
#include "platform/headless/HeadlessEngine.h"
#include "play/Game.h"
#include "promo/MoreGame.h"
#include "promo/RateUS_Popup.h"

namespace mj {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(ClassWideInstances, GoWithTheirObjects) {
    {
        HeadlessEngine headless(MAHJONG_ASSET_DIR, true, 7);
        headless.engine().log().SetEchoToStderr(false);
        RegisterScenes(headless.engine());
        headless.engine().LoadSceneNow(kSplashScene);
        headless.Step(kFrame);
        MoreGame::moreGameImage = std::make_shared<MoreGame::PictureList>();
        MoreGame::MoreGameLinks = std::make_shared<MoreGame::LinkList>();
        headless.engine().LoadSceneNow(kGameScene);
        headless.Step(kFrame);
        ASSERT_NE(Game::Instance, nullptr);
        ASSERT_EQ(TileController::Instance(), Game::Instance);
        ASSERT_NE(RateUS_Popup::instance, nullptr);
        ASSERT_NE(MoreGame::instance, nullptr);
        ASSERT_NE(AddsManager::Instance(headless.engine()), nullptr);
    }
    EXPECT_EQ(Game::Instance, nullptr);
    EXPECT_EQ(TileController::Instance(), nullptr);
    EXPECT_EQ(RateUS_Popup::instance, nullptr);
    EXPECT_EQ(MoreGame::instance, nullptr);
    // The keeper's published lists go with it.
    EXPECT_EQ(MoreGame::moreGameImage, nullptr);
    EXPECT_EQ(MoreGame::MoreGameLinks, nullptr);
    // A later engine finds no manager of the one before (a stale pointer would be read here).
    HeadlessEngine next(MAHJONG_ASSET_DIR, true, 7);
    EXPECT_EQ(AddsManager::Instance(next.engine()), nullptr);
}

}  // namespace
}  // namespace mj
