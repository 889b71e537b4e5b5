#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/GameFixture.h"

namespace mj::testing {
namespace {

class DealerTest : public GameFixture {
  protected:
    int Filled() {
        int n = 0;
        for (auto& p : game().Tplist) n += p->GameTile ? 1 : 0;
        return n;
    }
    // Starts a deal of layout 0 directly on the dealer, as the controller does.
    RoutineHandle StartDeal(bool hard, float placeWait, int* completions) {
        auto maper = Maper::GetMaper(hard);
        _maper = std::move(maper);
        std::vector<Tile*> tiles = game().TileSet();
        auto done = [completions] { ++*completions; };
        return game().StartRoutine(
            _maper->Place(TileCollection::Layouts()[0], tiles, done, placeWait));
    }
    std::unique_ptr<Maper> _maper;
};

TEST_F(DealerTest, GetMaperGivesANewDealerOfTheDifficulty) {
    auto hard = Maper::GetMaper(true);
    auto normal = Maper::GetMaper(false);
    auto another = Maper::GetMaper(true);
    EXPECT_NE(dynamic_cast<RandomMaper*>(hard.get()), nullptr);
    EXPECT_NE(dynamic_cast<SmartPairMaper*>(normal.get()), nullptr);
    EXPECT_NE(hard.get(), another.get());
}

TEST_F(DealerTest, RandomDealerPlacesOneTilePerFrameAndCompletesTheFrameAfterTheLast) {
    int completions = 0;
    RoutineHandle deal = StartDeal(true, 0, &completions);
    EXPECT_EQ(Filled(), 1);  // the first tile goes down inside the starting call
    for (int frame = 2; frame <= 144; ++frame) {
        headless.Step(kFrame);
        ASSERT_EQ(Filled(), frame);
    }
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tile(0)->Left.empty() && tile(0)->Right.empty());  // not linked yet
    headless.Step(kFrame);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(deal.Running());
    std::set<Tile*> seen;
    for (auto& p : game().Tplist) {
        ASSERT_NE(p->GameTile, nullptr);
        EXPECT_EQ(p->GameTile->TablePositionValue(), p.get());
        EXPECT_TRUE(p->GameTile->gameObject().activeSelf());
        EXPECT_FALSE(p->GameTile->Released);
        seen.insert(p->GameTile);
    }
    EXPECT_EQ(seen.size(), 144u);
}

TEST_F(DealerTest, PairWiseDealerDealsMatchingPairsOntoPositionsFreeOnceTheDealtAreGone) {
    int completions = 0;
    LogCapture log(engine().log());
    std::map<const TablePosition*, int> dealtAt;
    StartDeal(false, 0, &completions);
    for (int step = 1; completions == 0 && step < 200; ++step) {
        std::vector<Tile*> fresh;
        for (auto& p : game().Tplist)
            if (p->GameTile && !dealtAt.count(p.get())) {
                dealtAt[p.get()] = step;
                fresh.push_back(p->GameTile);
            }
        if (fresh.empty()) break;  // the completion step
        ASSERT_EQ(fresh.size(), 2u) << "step " << step;
        EXPECT_EQ(fresh[0]->TyleType->CompareTag, fresh[1]->TyleType->CompareTag);
        headless.Step(kFrame);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Filled(), 144);
    EXPECT_EQ(log.CountLevel(LogLevel::Info), 0);  // no position was left empty
    // Taking-apart order: a tile dealt at step s has nothing dealt after it lying on it.
    for (auto& [p, step] : dealtAt)
        for (auto* above : p->Top) EXPECT_LE(dealtAt[above], step + 0) << "position " << p->Id;
}

TEST_F(DealerTest, TheSameSeedDealsTheSameTableAndAnotherSeedAnother) {
    Game* saved = Game::Instance;
    auto tableFor = [&](int64_t seed) {
        HeadlessEngine h(MAHJONG_ASSET_DIR, true, seed);
        h.engine().log().SetEchoToStderr(false);
        Game::isGamaStart = false;
        RegisterScenes(h.engine());
        h.engine().LoadSceneNow(kGameScene);
        h.Step(kFrame);
        Game::Instance->Menu->StartGame();
        for (int i = 0; i < 1000 && Game::Instance->Dealing(); ++i) h.Step(kFrame);
        std::vector<int> ids;
        for (auto& p : Game::Instance->Tplist) ids.push_back(p->GameTile->Id);
        return ids;
    };
    EXPECT_EQ(tableFor(100), tableFor(100));
    EXPECT_NE(tableFor(100), tableFor(101));
    Game::Instance = saved;
    TileController::SetInstance(saved);
}

}  // namespace
}  // namespace mj::testing
