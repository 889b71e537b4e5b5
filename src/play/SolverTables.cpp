#include "play/SolverTables.h"

#include <string>

#include "board/Tile.h"

namespace mj {

namespace {

// Builds slots for items in order; neighbours(item, side) lists an item's neighbours and
// slotOf(neighbour) gives its slot or -1. Runs on the frame's path: no maps, no sorting.
template <class Item, class Neighbours, class TileOf, class SlotOf>
SolverTable Describe(const std::vector<Item>& items, Neighbours neighbours, TileOf tileOf,
                     SlotOf slotOf) {
    SolverTable table;
    table.slots.reserve(items.size());
    std::vector<const std::string*> keys;  // at most one entry per matching key
    auto faceKey = [&keys](const std::string& tag) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (*keys[i] == tag) return static_cast<int>(i);
        keys.push_back(&tag);
        return static_cast<int>(keys.size() - 1);
    };
    auto slots = [&](const std::vector<Item>& list) {
        std::vector<int> out;
        out.reserve(list.size());
        for (const Item& n : list)
            if (int slot = slotOf(n); slot >= 0) out.push_back(slot);
        return out;
    };
    for (const Item& item : items) {
        const Tile* tile = tileOf(item);
        SolverTable::Slot slot;
        slot.tileId = tile->Id;
        slot.faceKey = faceKey(tile->TyleType->CompareTag);
        slot.left = slots(neighbours(item, 0));
        slot.right = slots(neighbours(item, 1));
        slot.top = slots(neighbours(item, 2));
        table.slots.push_back(std::move(slot));
    }
    return table;
}

// Slot numbers by a dense index (tile id or position id); -1 for what is not described.
class SlotIndex {
  public:
    void Set(int index, int slot) {
        if (index < 0) return;
        if (static_cast<size_t>(index) >= _slots.size())
            _slots.resize(static_cast<size_t>(index) + 1, -1);
        _slots[static_cast<size_t>(index)] = slot;
    }
    int Get(int index) const {
        return index >= 0 && static_cast<size_t>(index) < _slots.size()
                   ? _slots[static_cast<size_t>(index)]
                   : -1;
    }

  private:
    std::vector<int> _slots;
};

}  // namespace

SolverTable DescribeTiles(const std::vector<Tile*>& onTable) {
    SlotIndex index;
    for (size_t i = 0; i < onTable.size(); ++i) index.Set(onTable[i]->Id, static_cast<int>(i));
    return Describe(
        onTable,
        [](Tile* t, int side) -> const std::vector<Tile*>& {
            return side == 0 ? t->Left : (side == 1 ? t->Right : t->Top);
        },
        [](Tile* t) { return t; }, [&index](Tile* t) { return index.Get(t->Id); });
}

SolverTable DescribePositions(const TablePositionList& positions) {
    std::vector<TablePosition*> filled;
    SlotIndex index;
    for (auto& p : positions)
        if (p->GameTile) {
            index.Set(p->Id, static_cast<int>(filled.size()));
            filled.push_back(p.get());
        }
    return Describe(
        filled,
        [](TablePosition* p, int side) -> const std::vector<TablePosition*>& {
            return side == 0 ? p->Left : (side == 1 ? p->Right : p->Top);
        },
        [](TablePosition* p) { return p->GameTile; },
        [&index](TablePosition* p) { return index.Get(p->Id); });
}

}  // namespace mj
