#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameScene.h"
#include "board/Tile.h"
#include "board/TileCollection.h"
#include "platform/headless/HeadlessEngine.h"
#include "play/Game.h"
#include "play/MenuWindow.h"
#include "play/UiResultWindow.h"

namespace mj::testing {

constexpr float kFrame = 1.0f / 60.0f;

// The real game scene on the headless engine, with a fixed seed.
class GameFixture : public ::testing::Test {
  protected:
    explicit GameFixture(int64_t seed = 42) : headless(MAHJONG_ASSET_DIR, true, seed) {
        headless.engine().log().SetEchoToStderr(false);
        Game::isGamaStart = false;
        RegisterScenes(headless.engine());
        headless.engine().LoadSceneNow(kGameScene);
        headless.Step(kFrame);
    }

    Engine& engine() { return headless.engine(); }
    Game& game() { return *Game::Instance; }
    MenuWindow& menu() { return *game().Menu; }
    Tile* tile(int id) { return game().TileSet()[static_cast<size_t>(id)]; }

    // Deals a layout through the menu's start control and steps until the deal completes.
    void Deal(int layout, bool hard) {
        menu().ToggleMaps[static_cast<size_t>(layout)]->SetIsOn(true);
        if (hard)
            menu().ToggleHard->SetIsOn(true);
        else
            menu().Complexity->toggles.front()->SetIsOn(true);
        menu().StartGame();
        for (int i = 0; i < 1000 && game().Dealing(); ++i) headless.Step(kFrame);
        ASSERT_FALSE(game().Dealing());
    }

    // A touch where the tile is drawn, routed as every touch is; then one frame.
    void Touch(Tile* t) {
        headless.Tap(engine().MainCamera()->WorldToCanvas(t->gameObject().Position()));
        headless.Step(kFrame);
    }

    // The first takeable pair of the current table.
    TilePair FirstPair() {
        EXPECT_FALSE(game().PairList().empty());
        return game().PairList().front();
    }

    // Starts the game again on the current table with only the given tiles left on it, each
    // where it lies now.
    void KeepOnly(const std::vector<Tile*>& keep) {
        TableModel table(game().Table().Positions(), TileCollection::FaceKeys());
        for (Tile* t : keep) ASSERT_TRUE(table.Place(game().Table().PositionOf(t->Id), t->Id));
        game().Table() = table;
        game().OnDealComplete();
    }

    bool ResultShown() { return game().ResultWindow->gameObject().activeSelf(); }
    bool MenuShown() { return menu().gameObject().activeSelf(); }

    HeadlessEngine headless;
};

}  // namespace mj::testing
