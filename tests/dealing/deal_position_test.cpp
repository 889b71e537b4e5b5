/*
 * Checks that a game in progress can be written as a short text and rebuilt from it. The path is
 * Of, which collects the taken and undone pairs of a table, then Text, Read and finally ApplyTo on
 * a fresh deal of the same id. CheckAgainstDeal answers whether the pairs fit without the caller
 * supplying a table. Read and ApplyTo report failure by an error text, and a failed ApplyTo has to
 * leave the table as it was dealt.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/TileCollection.h"
#include "dealing/DealPosition.h"
#include "dealing/Maper.h"

namespace mj::testing {
namespace {

// The round trips rest on the same id giving the same table each time it is dealt. The layout is
// used as an index unchecked, so the id must name an existing one.
TableModel Dealt(const DealId& id) {
    TableModel table = Maper::EmptyTable(TileCollection::Layouts()[static_cast<size_t>(id.layout)]);
    Maper::GetMaper(id.hard)->DrawAll(table, id.seed);
    return table;
}

// Takes the first takeable pair as often as asked (fewer when the table runs out).
void TakeFirstPairs(TableModel& table, int count) {
    // The pairs are asked for anew on each pass, since every take changes which tiles are free.
    for (int i = 0; i < count && !table.TakeablePairs().empty(); ++i) {
        TileIdPair pair = table.TakeablePairs().front();
        ASSERT_TRUE(table.Take(pair[1], pair[0]));  // the order taken is kept, not sorted
    }
}

TEST(DealPositionTest, TextHasTheDealThePairsAsBase36AndTheSeconds) {
    // Each pair becomes first * 144 + second in three base 36 digits: {0, 1} is 1, written 001;
    // {143, 142} is 20734, written fzy; {5, 6} is 726, written 0k6. The taken pairs follow the
    // "1." and the undone ones come after the next dot.
    DealPosition position{{2, false, 83611}, {{0, 1}, {143, 142}}, {{5, 6}}, 95};
    EXPECT_EQ(position.Text(), "2-N-83611&moves=1.001fzy.0k6&time=95");
    // Parts with nothing to say are left out: no undone pairs means no second dot, no pairs at all
    // means no moves, and zero seconds means no time.
    EXPECT_EQ((DealPosition{{2, true, 7}, {{0, 1}}, {}, 0}).Text(), "2-H-7&moves=1.001");
    EXPECT_EQ((DealPosition{{0, false, 5}, {}, {}, 0}).Text(), "0-N-5");
    EXPECT_EQ((DealPosition{{0, false, 5}, {}, {}, 12}).Text(), "0-N-5&time=12");
    EXPECT_EQ(DealPosition::Read("2-n-83611&moves=1.001fzy.0k6&time=95").position, position);
}

// A game played on each dealer and a few layouts, some pairs undone: its position read back
// from its text and applied to a fresh deal gives the very same table, undo and redo lists.
TEST(DealPositionTest, APlayedTableComesBackFromItsText) {
    for (const DealId& id : {DealId{0, false, 83611}, DealId{2, true, 5}, DealId{5, false, 999999},
                             DealId{3, true, 0}}) {
        // With 2 undone, seven of the nine pairs stay taken and two wait to be redone.
        for (int undone : {0, 2}) {
            TableModel played = Dealt(id);
            TakeFirstPairs(played, 9);
            for (int i = 0; i < undone; ++i) ASSERT_TRUE(played.Undo());
            const DealPosition position = DealPosition::Of(id, played, 4321);
            ASSERT_EQ(position.taken.size(), static_cast<size_t>(9 - undone));
            ASSERT_EQ(position.undone.size(), static_cast<size_t>(undone));

            const PositionReading reading = DealPosition::Read(position.Text());
            // Must stop the test here, since the lines below dereference the position.
            ASSERT_TRUE(reading.position) << position.Text() << ": " << reading.error;
            EXPECT_EQ(*reading.position, position);
            EXPECT_EQ(reading.position->CheckAgainstDeal(), "");
            TableModel restored = Dealt(id);
            ASSERT_EQ(reading.position->ApplyTo(restored), "");
            EXPECT_EQ(restored.TakenPairs(), played.TakenPairs()) << position.Text();
            EXPECT_EQ(restored.RedoPairs(), played.RedoPairs()) << position.Text();
            EXPECT_EQ(restored.TilesLeft(), played.TilesLeft());
            // Redo takes the undone pairs again, in their order.
            for (int i = 0; i < undone; ++i) EXPECT_EQ(restored.Redo(), played.Redo());
        }
    }
}

TEST(DealPositionTest, AWholeGameFitsTheBoundAndEndsTheSameWay) {
    const DealId id{1, false, 424242};
    TableModel played = Dealt(id);
    // 72 pairs are all 144 tiles. If no pair can be taken earlier, the helper stops there and the
    // comparisons below still hold.
    TakeFirstPairs(played, 72);
    // Of cuts the seconds down to the maximum, so a very long game still gives a text within the
    // bound.
    const DealPosition position = DealPosition::Of(id, played, DealPosition::kMaxSeconds + 5);
    EXPECT_EQ(position.seconds, DealPosition::kMaxSeconds);
    EXPECT_LE(position.Text().size(), DealPosition::kMaxText);
    TableModel restored = Dealt(id);
    ASSERT_EQ(DealPosition::Read(position.Text()).position->ApplyTo(restored), "");
    EXPECT_EQ(restored.State(), played.State());
    EXPECT_EQ(restored.TilesLeft(), played.TilesLeft());
}

TEST(DealPositionTest, TextsThatDoNotReadKeepTheirDealWhenItsIdReads) {
    struct Case {
        std::string text;
        bool dealReads;
    };
    const std::string id = "2-N-83611";
    // The first five fail in the id itself, the others only after it. In the pair cases zzz is
    // 46655, while the highest pair number is 143 * 144 + 143 = 20735. 111 is 1333, the pair {9,
    // 37}, so the text with 73 of them is over the limit of 72 by its count.
    const Case cases[] = {
        {"", false},
        {"garbage", false},
        {"2-N-83611x&moves=1.001", false},
        {"9-N-1&moves=1.001", false},
        {std::string(100000, 'x'), false},
        {id + "&moves=1." + std::string(100000, 'a'), true},
        {id + "&moves=2.001", true},
        {id + "&moves=01.001", true},
        {id + "&moves=1", true},
        {id + "&moves=1.00", true},
        {id + "&moves=1.00!", true},
        {id + "&moves=1.00A", true},
        {id + "&moves=1.000", true},  // a pair of one position twice
        {id + "&moves=1.zzz", true},  // past the table
        {id + "&moves=1.001.002.003", true},
        {id + "&moves=1." + std::string(73 * 3, '1'), true},  // more pairs than a table
        {id + "&time=", true},
        {id + "&time=-1", true},
        {id + "&time=1e3", true},
        {id + "&time=10000000", true},
        {id + "&time=5&moves=1.001", true},
        {id + "&moves=1.001&moves=1.001", true},
        {id + "&time=1&time=1", true},
        {id + "&foo=1", true},
        {id + "&", true},
        {id + "&moves=1.001&time=5&", true},
    };
    for (const Case& c : cases) {
        const PositionReading reading = DealPosition::Read(c.text);
        // Keeps a failure message readable for the texts of 100000 characters.
        const std::string shown = c.text.substr(0, 60);
        EXPECT_FALSE(reading.position) << shown;
        EXPECT_FALSE(reading.error.empty()) << shown;
        EXPECT_EQ(reading.deal.has_value(), c.dealReads) << shown;
        if (c.dealReads) {
            // The deal is given even though the position is refused, so a caller can still start
            // that deal from the beginning.
            EXPECT_EQ(reading.deal, DealId::Parse(id)) << shown;
        }
    }
    // At the bound, and the bare forms, still read.
    EXPECT_TRUE(DealPosition::Read(id + "&moves=1.&time=0").position);
    // Seven nines read, while 10000000, one second more, is among the refused texts above.
    EXPECT_TRUE(DealPosition::Read(id + "&time=" + std::string(7, '9')).position);
}

TEST(DealPositionTest, PairsThatCannotBeTakenInTheirTurnLeaveTheTableAsDealt) {
    const DealId id{0, true, 31};
    TableModel played = Dealt(id);
    TakeFirstPairs(played, 3);
    const DealPosition fits = DealPosition::Of(id, played, 10);
    const TableModel fresh = Dealt(id);
    // A pair of positions whose tiles do not match, or that lie buried.
    PositionPair unlike{};
    // Looks for the first position whose face differs from that of position 0. Without one, unlike
    // would stay {0, 0}.
    for (int32_t p = 1; p < static_cast<int32_t>(fresh.Positions().size()); ++p) {
        if (fresh.FaceKey(fresh.Positions()[0].GameTile) !=
            fresh.FaceKey(fresh.Positions()[static_cast<size_t>(p)].GameTile)) {
            unlike = {0, p};
            break;
        }
    }
    struct Case {
        const char* what;
        DealPosition position;
    };
    DealPosition twice = fits;
    twice.taken.push_back(fits.taken.front());
    DealPosition mismatched = fits;
    // Placed second, so a good pair has already been applied when this one fails and has to be
    // taken back.
    mismatched.taken.insert(mismatched.taken.begin() + 1, unlike);
    DealPosition badUndone = fits;
    // The taken pairs all fit here and only the redo list fails, so a check of the taken pairs
    // alone would let it through.
    badUndone.undone = {unlike};
    DealPosition otherDeal = fits;
    otherDeal.deal.seed = 32;
    DealPosition pastLayout = fits;
    pastLayout.taken.push_back({140, 143});
    // Makes the pair {150, 143}; the positions of a table end at 143.
    pastLayout.taken.back()[0] = 150;
    const Case cases[] = {{"a pair taken twice", twice},
                          {"tiles that do not match", mismatched},
                          {"an undone pair that does not match", badUndone},
                          {"the pairs of another deal", otherDeal},
                          {"a position past the layout", pastLayout}};
    EXPECT_EQ(fits.CheckAgainstDeal(), "");
    for (const Case& c : cases) {
        EXPECT_NE(c.position.CheckAgainstDeal(), "") << c.what;
        // Dealt from the case's own id, so the pairs of another deal really meet the table of seed
        // 32.
        TableModel table = Dealt(c.position.deal);
        EXPECT_NE(c.position.ApplyTo(table), "") << c.what;
        EXPECT_TRUE(table.TakenPairs().empty()) << c.what;
        EXPECT_EQ(table.TilesLeft(), 144) << c.what;
    }
}

}  // namespace
}  // namespace mj::testing
