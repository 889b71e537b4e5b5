/*
 * Builds the faces, the layouts and the matching keys once and hands out references to them. All
 * three live in one static object, so they are created together on the first call of any accessor
 * and the references stay valid until the program ends. A face's index in the set doubles as the
 * tile id, so the building order below fixes which id shows which face.
 */
#include "board/TileCollection.h"

#include "board/LayoutData.h"
#include "board/model/TableModel.h"

namespace mj {

namespace {

using TileList = std::vector<std::unique_ptr<TileType>>;

// Repeats the whole run, so equal faces lie one run length apart: the four "1" faces of the first
// group get indices 0, 9, 18 and 27.
void AddRuns(TileList& set, Groups group, std::initializer_list<const char*> run, int times) {
    for (int i = 0; i < times; ++i) {
        for (const char* value : run) set.push_back(std::make_unique<TileType>(value, group));
    }
}

void AddGrouped(TileList& set, Groups group, std::initializer_list<const char*> values) {
    for (const char* value : values) set.push_back(std::make_unique<GroupedTileType>(value, group));
}

// The total is 3 * 9 * 4 = 108 number faces, 16 winds, 12 dragons and 8 single faces, 144 in all.
// Flowers start at index 136 and seasons at 140.
TileList BuildTileSet() {
    TileList set;
    set.reserve(144);
    const std::initializer_list<const char*> numbers{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    AddRuns(set, Groups::Numbers_Stones, numbers, 4);
    AddRuns(set, Groups::Numbers_Bamboo, numbers, 4);
    AddRuns(set, Groups::Numbers_Symbols, numbers, 4);
    AddRuns(set, Groups::Winds, {"1_East", "2_West", "3_South", "4_North"}, 4);
    AddRuns(set, Groups::Dragons, {"1_Red", "2_Green", "3_White"}, 4);
    AddGrouped(set, Groups::Flowers, {"1_Plum", "2_Orchid", "3_Chrys", "4_Bamboo"});
    AddGrouped(set, Groups::Seasons, {"1_Spring", "2_Summer", "3_Fall", "4_Winter"});
    return set;
}

std::vector<int32_t> KeysOf(const TileList& set) {
    std::vector<std::string> tags;
    for (const auto& face : set) tags.push_back(face->CompareTag);
    return TableModel::KeysOf(tags);
}

struct Catalogue {
    // Faces first, then the layouts: the members are initialised in declaration order.
    TileList tileSet = BuildTileSet();
    std::vector<Layout> layouts = BuildLayouts();
    // Computed from tileSet, so it must stay declared after it.
    std::vector<int32_t> faceKeys = KeysOf(tileSet);
};

const Catalogue& TheCatalogue() {
    static const Catalogue catalogue;
    return catalogue;
}

}  // namespace

const std::vector<std::unique_ptr<TileType>>& TileCollection::TileSet() {
    return TheCatalogue().tileSet;
}

const std::vector<Layout>& TileCollection::Layouts() {
    return TheCatalogue().layouts;
}

const std::vector<int32_t>& TileCollection::FaceKeys() {
    return TheCatalogue().faceKeys;
}

}  // namespace mj
