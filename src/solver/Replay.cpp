/*
 * Checks a line of play by making it on a table with every tile present, stopping at the first
 * pair that cannot be taken. The neighbour indices must be checked before the first Take, which
 * uses them without a range test.
 */
#include "solver/Replay.h"

#include <algorithm>
#include <map>

namespace mj {

namespace {

// A small, direct model of the table, kept apart from the search's own bookkeeping so that a
// fault there cannot hide itself here.
class ReplayTable {
  public:
    // Only a reference to the table is kept, so the table must outlive this object.
    explicit ReplayTable(const SolverTable& table)
        : table_(table), present_(table.slots.size(), true), remaining_(table.slots.size()) {
        for (size_t i = 0; i < table.slots.size(); ++i) slotOfId_[table.slots[i].tileId] = i;
    }

    bool NeighboursValid() const {
        const auto inRange = [&](int i) {
            return i >= 0 && static_cast<size_t>(i) < table_.slots.size();
        };
        // Two slots with the same tile id share one map entry, which leaves the map smaller than
        // the slot list.
        return slotOfId_.size() == table_.slots.size() &&
               std::all_of(table_.slots.begin(), table_.slots.end(), [&](const auto& slot) {
                   return std::all_of(slot.left.begin(), slot.left.end(), inRange) &&
                          std::all_of(slot.right.begin(), slot.right.end(), inRange) &&
                          std::all_of(slot.top.begin(), slot.top.end(), inRange);
               });
    }

    bool Take(const IdPair& pair) {
        const auto a = slotOfId_.find(pair.first);
        const auto b = slotOfId_.find(pair.second);
        // The slots must differ, or one tile paired with itself would lower remaining_ by 2.
        if (a == slotOfId_.end() || b == slotOfId_.end() || a->second == b->second) return false;
        const auto& first = table_.slots[a->second];
        const auto& second = table_.slots[b->second];
        if (first.faceKey != second.faceKey) return false;
        // Both tiles are tested before either goes, so a tile blocked by its own partner does not
        // pass.
        if (!IsFree(a->second) || !IsFree(b->second)) return false;
        present_[a->second] = false;
        present_[b->second] = false;
        remaining_ -= 2;
        return true;
    }

    bool Empty() const { return remaining_ == 0; }

  private:
    bool AnyPresent(const std::vector<int>& list) const {
        return std::any_of(list.begin(), list.end(), [&](int i) { return present_[i]; });
    }
    bool IsFree(size_t slot) const {
        const auto& s = table_.slots[slot];
        // Nothing may lie on top and at least one side must be clear; an empty neighbour list
        // counts as clear.
        return present_[slot] && !AnyPresent(s.top) &&
               (!AnyPresent(s.left) || !AnyPresent(s.right));
    }

    const SolverTable& table_;
    std::vector<bool> present_;
    size_t remaining_;
    std::map<int, size_t> slotOfId_;
};

}  // namespace

bool ReplayIsLegal(const SolverTable& table, const PlayLine& line) {
    ReplayTable replay(table);
    if (!replay.NeighboursValid()) return false;
    for (const IdPair& pair : line) {
        if (!replay.Take(pair)) return false;
    }
    return replay.Empty();
}

}  // namespace mj
