#include "play/SolverTables.h"

#include <map>
#include <string>

#include "board/Tile.h"

namespace mj {

namespace {

// Builds slots for items in order; neighbours(item, side) lists an item's neighbours.
template <class Item, class Neighbours, class TileOf>
SolverTable Describe(const std::vector<Item>& items, Neighbours neighbours, TileOf tileOf) {
    SolverTable table;
    std::map<Item, int> slotOf;
    for (const Item& item : items) slotOf.emplace(item, static_cast<int>(slotOf.size()));
    std::map<std::string, int> faceKeys;
    auto slots = [&](const std::vector<Item>& list) {
        std::vector<int> out;
        for (const Item& n : list)
            if (auto it = slotOf.find(n); it != slotOf.end()) out.push_back(it->second);
        return out;
    };
    for (const Item& item : items) {
        const Tile* tile = tileOf(item);
        SolverTable::Slot slot;
        slot.tileId = tile->Id;
        slot.faceKey = faceKeys.emplace(tile->TyleType->CompareTag, static_cast<int>(faceKeys.size()))
                           .first->second;
        slot.left = slots(neighbours(item, 0));
        slot.right = slots(neighbours(item, 1));
        slot.top = slots(neighbours(item, 2));
        table.slots.push_back(std::move(slot));
    }
    return table;
}

}  // namespace

SolverTable DescribeTiles(const std::vector<Tile*>& onTable) {
    return Describe(
        onTable,
        [](Tile* t, int side) { return side == 0 ? t->Left : (side == 1 ? t->Right : t->Top); },
        [](Tile* t) { return t; });
}

SolverTable DescribePositions(const TablePositionList& positions) {
    std::vector<TablePosition*> filled;
    for (auto& p : positions)
        if (p->GameTile) filled.push_back(p.get());
    return Describe(
        filled,
        [](TablePosition* p, int side) {
            return side == 0 ? p->Left : (side == 1 ? p->Right : p->Top);
        },
        [](TablePosition* p) { return p->GameTile; });
}

}  // namespace mj
