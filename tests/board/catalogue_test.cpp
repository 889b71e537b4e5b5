/*
 * Checks the 144-entry tile catalogue against values written out by hand: group texts, spoken
 * names, match tags and the index range of each face. The tests read the shared list from
 * TileCollection::TileSet() without changing it, so they need no order among themselves. Two kinds
 * of sameness run through them: a face is a group plus a name, while tiles match by CompareTag,
 * and the two part ways for flowers and seasons.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/SpokenName.h"
#include "board/TileCollection.h"

namespace mj {
namespace {

// The numeric values must run from 0 in the order listed, so the loop index doubles as the
// expected number; 7, one past Seasons, gives an empty text.
TEST(GroupsTest, TextIsTheValueName) {
    const std::vector<std::pair<Groups, std::string>> cases = {
        {Groups::Numbers_Stones, "Numbers_Stones"},
        {Groups::Numbers_Bamboo, "Numbers_Bamboo"},
        {Groups::Numbers_Symbols, "Numbers_Symbols"},
        {Groups::Winds, "Winds"},
        {Groups::Dragons, "Dragons"},
        {Groups::Flowers, "Flowers"},
        {Groups::Seasons, "Seasons"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(static_cast<int32_t>(cases[i].first), static_cast<int32_t>(i));
        EXPECT_EQ(GroupText(cases[i].first), cases[i].second);
    }
    EXPECT_STREQ(GroupText(static_cast<Groups>(7)), "");
}

// A screen reader tells the faces apart by these names: every face of the set has its own
// (tiles of one face share it), and each reads as a player says it.
TEST(SpokenNameTest, EveryFaceHasItsOwnName) {
    // The key joins group and name because a name alone is ambiguous: "1" occurs in stones, bamboo
    // and symbols.
    std::map<std::string, std::set<std::string>> namesByFace;
    for (const auto& face : TileCollection::TileSet())
        namesByFace[GroupText(face->Group) + std::string("/") + face->Name].insert(
            SpokenName(*face));
    std::set<std::string> all;
    // One name per face shows that its copies agree. Two faces sharing a name would collapse in
    // the set and bring the total below 42, which is 27 numbers, 4 winds, 3 dragons, 4 flowers and
    // 4 seasons.
    for (const auto& [face, names] : namesByFace) {
        EXPECT_EQ(names.size(), 1u) << face;
        all.insert(*names.begin());
    }
    EXPECT_EQ(all.size(), 42u);
    const std::vector<std::pair<TileType, std::string>> cases = {
        {TileType("3", Groups::Numbers_Bamboo), "Bamboo 3"},
        {TileType("9", Groups::Numbers_Stones), "Stones 9"},
        {TileType("1", Groups::Numbers_Symbols), "Symbols 1"},
        {TileType("1_East", Groups::Winds), "East Wind"},
        {TileType("3_White", Groups::Dragons), "White Dragon"},
        {GroupedTileType("3_Chrys", Groups::Flowers), "Chrysanthemum Flower"},
        {GroupedTileType("4_Winter", Groups::Seasons), "Winter Season"}};
    for (const auto& [face, name] : cases) EXPECT_EQ(SpokenName(face), name);
}

TEST(TileTypeTest, CompareTagJoinsGroupAndValue) {
    const TileType dragon("3_White", Groups::Dragons);
    EXPECT_EQ(dragon.CompareTag, "Dragons_3_White");
    EXPECT_EQ(dragon.Name, "3_White");
    EXPECT_EQ(dragon.Group, Groups::Dragons);

    // A grouped tile's tag leaves out its name, which is what lets different seasons match each
    // other.
    const GroupedTileType season("2_Summer", Groups::Seasons);
    EXPECT_EQ(season.CompareTag, "Seasons");
    EXPECT_EQ(season.Name, "2_Summer");
    EXPECT_EQ(season.Group, Groups::Seasons);
}

// A stretch of catalogue indexes with both ends included; grouped means its tiles are
// GroupedTileType objects.
struct TileRun {
    int first;
    int last;
    Groups group;
    bool grouped;
    std::vector<std::string> names;  // repeated over the whole index range
};

TEST(TileCollectionTest, TileSetHoldsEveryFaceInOrder) {
    const std::vector<std::string> numbers = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const std::vector<TileRun> runs = {
        {0, 35, Groups::Numbers_Stones, false, numbers},
        {36, 71, Groups::Numbers_Bamboo, false, numbers},
        {72, 107, Groups::Numbers_Symbols, false, numbers},
        {108, 123, Groups::Winds, false, {"1_East", "2_West", "3_South", "4_North"}},
        {124, 135, Groups::Dragons, false, {"1_Red", "2_Green", "3_White"}},
        {136, 139, Groups::Flowers, true, {"1_Plum", "2_Orchid", "3_Chrys", "4_Bamboo"}},
        {140, 143, Groups::Seasons, true, {"1_Spring", "2_Summer", "3_Fall", "4_Winter"}},
    };
    const auto& set = TileCollection::TileSet();
    ASSERT_EQ(set.size(), 144u);
    for (const TileRun& run : runs) {
        for (int i = run.first; i <= run.last; ++i) {
            SCOPED_TRACE("index " + std::to_string(i));
            const TileType& tile = *set[i];
            // Names cycle from the start of the run: index 40 gives (40 - 36) % 9 = 4, the bamboo
            // "5", and index 113 gives (113 - 108) % 4 = 1, "2_West".
            const std::string& name = run.names[(i - run.first) % run.names.size()];
            EXPECT_EQ(tile.Group, run.group);
            EXPECT_EQ(tile.Name, name);
            EXPECT_EQ(dynamic_cast<const GroupedTileType*>(&tile) != nullptr, run.grouped);
            const std::string group = GroupText(run.group);
            EXPECT_EQ(tile.CompareTag, run.grouped ? group : group + "_" + name);
        }
    }
}

// Numbers, winds and dragons give 34 keys, flowers and seasons one each, and 36 keys of four tiles
// make 144. Faces count the eight flowers and seasons singly, hence 42.
TEST(TileCollectionTest, ThirtySixKeysOfFourAndFortyTwoFaces) {
    std::map<std::string, int> keys;
    std::set<std::pair<Groups, std::string>> faces;
    std::set<const TileType*> objects;
    for (const auto& tile : TileCollection::TileSet()) {
        ++keys[tile->CompareTag];
        faces.insert({tile->Group, tile->Name});
        objects.insert(tile.get());
    }
    EXPECT_EQ(keys.size(), 36u);
    for (const auto& [key, count] : keys) EXPECT_EQ(count, 4) << key;
    EXPECT_EQ(faces.size(), 42u);
    EXPECT_EQ(objects.size(), 144u) << "every entry is its own object";
}

TEST(TileCollectionTest, BambooFourDiffersFromTheBambooFlower) {
    const auto& set = TileCollection::TileSet();
    const TileType& bambooFour = *set[36 + 3];
    const TileType& bambooFlower = *set[139];
    EXPECT_EQ(bambooFour.Name, "4");
    EXPECT_EQ(bambooFour.CompareTag, "Numbers_Bamboo_4");
    EXPECT_EQ(bambooFlower.Name, "4_Bamboo");
    EXPECT_EQ(bambooFlower.CompareTag, "Flowers");
    EXPECT_NE(bambooFour.CompareTag, bambooFlower.CompareTag);
}

}  // namespace
}  // namespace mj
