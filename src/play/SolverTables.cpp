/*
 * Turns a TableModel into the solver's input in two passes: the first gives each lying tile a slot
 * number, the second builds the slots and links neighbours through those numbers. The numbering
 * must be complete before the second pass, since a neighbour may come later in position order.
 */
#include "play/SolverTables.h"

#include <vector>

namespace mj {

SolverTable DescribeTable(const TableModel& table) {
    // Runs on the frame's path: no maps, no sorting.
    const TablePositionList& positions = table.Positions();
    // Maps a position id to its slot, -1 for an empty or taken position. Ids must be valid indices
    // into the position list.
    std::vector<int> slotOf(positions.size(), -1);
    std::vector<const TablePosition*> lying;
    for (const TablePosition& p : positions)
        if (p.GameTile != kNone && !table.Taken(p.GameTile)) {
            slotOf[static_cast<size_t>(p.Id)] = static_cast<int>(lying.size());
            lying.push_back(&p);
        }
    std::vector<int32_t> keys;  // one entry per matching key met so far
    // Keys 7, 3, 7 become 0, 1, 0.
    auto faceKey = [&keys](int32_t key) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return static_cast<int>(i);
        keys.push_back(key);
        return static_cast<int>(keys.size() - 1);
    };
    auto slots = [&slotOf](const std::vector<int32_t>& neighbours) {
        std::vector<int> out;
        out.reserve(neighbours.size());
        for (int32_t n : neighbours)
            if (int slot = slotOf[static_cast<size_t>(n)]; slot >= 0) out.push_back(slot);
        return out;
    };
    SolverTable described;
    described.slots.reserve(lying.size());
    for (const TablePosition* p : lying) {
        SolverTable::Slot slot;
        slot.tileId = p->GameTile;
        slot.faceKey = faceKey(table.FaceKey(p->GameTile));
        slot.left = slots(p->Left);
        slot.right = slots(p->Right);
        slot.top = slots(p->Top);
        described.slots.push_back(std::move(slot));
    }
    return described;
}

}  // namespace mj
