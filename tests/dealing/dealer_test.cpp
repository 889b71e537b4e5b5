/*
 * Runs both dealers on a headless engine and checks the order in which tiles go down, the tables
 * that seeds give and the text form of deal ids. StartDeal runs a dealer's Place routine on the
 * controller and counts completions through its callback. DealtWith sets the seed, starts a deal,
 * steps frames until that count changes and returns the tiles in position order, so whole tables
 * can be compared. The dealer is held in the fixture, which keeps it alive while its routine runs
 * over many frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dealing/DealId.h"
#include "dealing/Maper.h"
#include "platform/Log.h"
#include "support/TileScene.h"

namespace mj::testing {
namespace {

class DealerTest : public TileScene {
  protected:
    int Filled() {
        int n = 0;
        for (const TablePosition& p : table().Positions()) n += p.GameTile != kNone ? 1 : 0;
        return n;
    }
    // Starts a deal directly on the dealer, as the controller does.
    RoutineHandle StartDeal(bool hard, float placeWait, int* completions, int layout = 0) {
        // Assigning destroys the dealer of the previous deal, so one deal should be over before
        // the next starts.
        _maper = Maper::GetMaper(hard);
        // Holds a plain pointer, so the caller's counter must live as long as the routine.
        auto done = [completions] { ++*completions; };
        return controller->StartRoutine(
            _maper->Place(TileCollection::Layouts()[static_cast<size_t>(layout)], controller->tiles,
                          done, placeWait));
    }
    // The tile on each position once a deal with this seed is over.
    std::vector<int32_t> DealtWith(bool hard, int64_t seed, int layout = 0) {
        // The seed has to be set before StartDeal, because the first tiles are already drawn
        // inside that call.
        controller->seed = seed;
        int completions = 0;
        StartDeal(hard, 0, &completions, layout);
        // The random dealer needs 144 steps: 143 for the tiles after the first and one to
        // complete. The limit of 200 leaves room and still ends a deal that hangs.
        for (int i = 0; i < 200 && completions == 0; ++i) headless.Step(kFrame);
        EXPECT_EQ(completions, 1);
        return TilesOf(table());
    }
    static std::vector<int32_t> TilesOf(const TableModel& t) {
        std::vector<int32_t> tiles;
        for (const TablePosition& p : t.Positions()) tiles.push_back(p.GameTile);
        return tiles;
    }
    std::unique_ptr<Maper> _maper;
};

TEST_F(DealerTest, GetMaperGivesANewDealerOfTheDifficulty) {
    auto hard = Maper::GetMaper(true);
    auto normal = Maper::GetMaper(false);
    auto another = Maper::GetMaper(true);
    // A cast to the wrong dealer type gives null, which is how the difficulty is told from the
    // class. The two hard dealers are alive together, so their addresses can't match by reuse of
    // memory.
    EXPECT_NE(dynamic_cast<RandomMaper*>(hard.get()), nullptr);
    EXPECT_NE(dynamic_cast<SmartPairMaper*>(normal.get()), nullptr);
    EXPECT_TRUE(hard->IsHard());
    EXPECT_FALSE(normal->IsHard());
    EXPECT_NE(hard.get(), another.get());
}

TEST_F(DealerTest, RandomDealerPlacesOneTilePerFrameAndCompletesTheFrameAfterTheLast) {
    int completions = 0;
    RoutineHandle deal = StartDeal(true, 0, &completions);
    EXPECT_EQ(Filled(), 1);  // the first tile goes down inside the starting call
    // Starts at 2 because one tile is down already; after each step the number of filled positions
    // equals the frame number.
    for (int frame = 2; frame <= 144; ++frame) {
        headless.Step(kFrame);
        ASSERT_EQ(Filled(), frame);
    }
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(table().Dealt()) << "nothing can be taken before the deal is over";
    EXPECT_TRUE(table().TakeablePairs().empty());
    headless.Step(kFrame);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(deal.Running());
    EXPECT_TRUE(table().Dealt());
    std::set<int32_t> seen;
    for (const TablePosition& p : table().Positions()) {
        ASSERT_NE(p.GameTile, kNone);
        Tile* t = tile(p.GameTile);
        // Compares addresses: the tile must refer to the table's own position object, not to an
        // equal copy.
        EXPECT_EQ(t->TablePositionValue(), &p);
        EXPECT_TRUE(t->gameObject().activeSelf());
        EXPECT_TRUE(t->OnTable());
        EXPECT_EQ(t->gameObject().Position(), t->RealPosition);
        seen.insert(p.GameTile);
    }
    // A set drops duplicates, so 144 entries mean that no tile was placed twice.
    EXPECT_EQ(seen.size(), 144u);
}

TEST_F(DealerTest, PairWiseDealerDealsMatchingPairsOntoPositionsFreeOnceTheDealtAreGone) {
    int completions = 0;
    // Listening starts before the deal, since the first pair goes down inside StartDeal and its
    // log lines count too.
    LogCapture log(engine().log());
    std::map<int32_t, int> dealtAt;  // position id -> step
    StartDeal(false, 0, &completions);
    // Looks at the table before stepping, as the first pair is there at once. Two of 144 positions
    // per step make 72 rounds.
    for (int step = 1; completions == 0 && step < 200; ++step) {
        std::vector<int32_t> fresh;
        for (const TablePosition& p : table().Positions())
            if (p.GameTile != kNone && !dealtAt.count(p.Id)) {
                dealtAt[p.Id] = step;
                fresh.push_back(p.GameTile);
            }
        if (fresh.empty()) break;  // the completion step
        ASSERT_EQ(fresh.size(), 2u) << "step " << step;
        // Tiles match by face key; the two ids themselves differ.
        EXPECT_EQ(table().FaceKey(fresh[0]), table().FaceKey(fresh[1]));
        headless.Step(kFrame);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Filled(), 144);
    EXPECT_EQ(log.CountLevel(LogLevel::Info), 0);  // no position was left empty
    // Taking-apart order: a tile dealt at step s has nothing dealt after it lying on it.
    for (auto& [id, step] : dealtAt)
        for (int32_t above : table().Positions()[static_cast<size_t>(id)].Top)
            EXPECT_LE(dealtAt[above], step) << "position " << id;
}

TEST_F(DealerTest, TheSeedDecidesTheTableAndAScratchDealMatchesTheRealOne) {
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "random" : "pair-wise");
        std::vector<int32_t> first = DealtWith(hard, 100, 2);
        EXPECT_EQ(DealtWith(hard, 100, 2), first);
        EXPECT_NE(DealtWith(hard, 101, 2), first);
        // A scratch table has no scene behind it and DrawAll fills it in one call. It must come to
        // the same tiles as the routine that spreads the deal over frames.
        TableModel scratch = Maper::EmptyTable(TileCollection::Layouts()[2]);
        Maper::GetMaper(hard)->DrawAll(scratch, 100);
        EXPECT_TRUE(scratch.Dealt());
        EXPECT_EQ(TilesOf(scratch), first);
    }
}

// The draws are the dealers' own and have not changed: these are the tables both dealers
// dealt for seed 1017 on layout 2 before the table model existed.
TEST_F(DealerTest, ASeedStillDealsTheTableItAlwaysDealt) {
    struct Case {
        bool hard;
        std::vector<int32_t> first, last;
    };
    // The numbers are tile ids in position order, for the first twelve and the last four
    // positions; they don't tell the order in which the tiles were dealt.
    const Case cases[] = {
        {true, {124, 129, 128, 32, 26, 66, 56, 42, 10, 91, 20, 57}, {35, 25, 116, 54}},
        {false, {143, 71, 92, 137, 89, 0, 59, 86, 19, 5, 120, 91}, {26, 12, 30, 124}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> dealt = DealtWith(c.hard, 1017, 2);
        EXPECT_EQ(std::vector<int32_t>(dealt.begin(), dealt.begin() + 12), c.first);
        EXPECT_EQ(std::vector<int32_t>(dealt.end() - 4, dealt.end()), c.last);
    }
}

TEST(DealIdTest, TextAndParseAgree) {
    EXPECT_EQ((DealId{2, false, 83611}).Text(), "2-N-83611");
    EXPECT_EQ((DealId{5, true, 0}).Text(), "5-H-0");
    struct Case {
        const char* text;
        std::optional<DealId> id;
    };
    // Parse takes small letters although Text writes capitals. The whole text has to fit the form,
    // so a trailing space is refused, and a number too long for 64 bits is refused rather than
    // wrapped round.
    const Case cases[] = {
        {"2-N-83611", DealId{2, false, 83611}},
        {"0-h-999999", DealId{0, true, 999999}},
        {"5-n-7", DealId{5, false, 7}},
        {"6-N-1", std::nullopt},        // no layout 6
        {"2-X-1", std::nullopt},        // no such dealer
        {"2-N-1000000", std::nullopt},  // beyond the seeds of a deal
        {"2-N-", std::nullopt},
        {"2N83611", std::nullopt},
        {"-1-N-5", std::nullopt},
        {"2-N-5 ", std::nullopt},
        {"", std::nullopt},
        {"2-N-99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DealId::Parse(c.text), c.id) << "'" << c.text << "'";
    // The negative tick matters because the C++ remainder keeps the sign: -5 % n is -5 for a
    // larger n, which is no valid seed.
    for (int64_t tick : {int64_t{0}, int64_t{1700000000123}, int64_t{-5}}) {
        int64_t seed = DealId::SeedFromTick(tick);
        EXPECT_GE(seed, 0);
        EXPECT_LT(seed, DealId::kSeedRange);
        EXPECT_EQ(DealId::Parse(DealId{1, true, seed}.Text()), (DealId{1, true, seed}));
    }
}

}  // namespace
}  // namespace mj::testing
