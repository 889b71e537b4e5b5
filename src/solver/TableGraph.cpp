/*
 * Turns slots, which name their neighbours by index, into the bitsets, face groups and byte lists
 * that the search queries. The constructor's passes build on one another: partners need the faces,
 * and the byte lists need the dependents gathered while reading. A pass that sets the error text
 * ends the build, so Error() has to be checked before the table is searched. After that the
 * queries only read, taking the tiles still present as an argument.
 */
#include "solver/TableGraph.h"

#include <map>
#include <set>

namespace mj {

namespace {

// Positions within a face's member list, row k-1 for pairing k. Position 0 goes with position k:
// members 5, 9, 20, 31 under k = 2 give 5 with 20 and 9 with 31.
constexpr int kPairingTable[TableGraph::kPairings][2][2] = {
    {{0, 1}, {2, 3}}, {{0, 2}, {1, 3}}, {{0, 3}, {1, 2}}};

}  // namespace

TableGraph::TableGraph(const SolverTable& table) {
    if (!ReadSlots(table)) {
        tiles_.clear();
        all_ = TileMask{};
        return;
    }
    GroupFaces(table);
    if (!error_.empty()) return;
    FindPartners();
    ListNeighbours();
}

// Top, left and right neighbours must stay adjacent and in this order, because IsFreeByList steps
// from one group to the next by adding the counts. Starts are kept as offsets since the vector may
// reallocate while it grows. A byte holds each index because tiles stop at 143.
void TableGraph::ListNeighbours() {
    const auto append = [&](const TileMask& mask) {
        int count = 0;
        mask.ForEach([&](int u) {
            neighbourList_.push_back(static_cast<uint8_t>(u));
            ++count;
        });
        return count;
    };
    for (Tile& tile : tiles_) {
        tile.listStart = static_cast<int>(neighbourList_.size());
        tile.topCount = append(tile.top);
        tile.leftCount = append(tile.left);
        tile.rightCount = append(tile.right);
        tile.dependentStart = static_cast<int>(neighbourList_.size());
        tile.dependentCount = append(tile.dependents);
    }
}

bool TableGraph::ReadSlots(const SolverTable& table) {
    const int n = static_cast<int>(table.slots.size());
    if (n > TileMask::kCapacity) {
        error_ = "the table holds " + std::to_string(n) + " tiles, more than " +
                 std::to_string(TileMask::kCapacity);
        return false;
    }
    // Sized before any neighbour is read: ReadNeighbours checks indices against this size, and a
    // slot may name a later one.
    tiles_.resize(n);
    std::set<int> ids;
    for (int t = 0; t < n; ++t) {
        const SolverTable::Slot& slot = table.slots[t];
        Tile& tile = tiles_[t];
        tile.tileId = slot.tileId;
        if (!ids.insert(slot.tileId).second) {
            error_ = "tile id " + std::to_string(slot.tileId) + " occurs twice";
            return false;
        }
        if (!ReadNeighbours(slot.left, t, tile.left) ||
            !ReadNeighbours(slot.right, t, tile.right) || !ReadNeighbours(slot.top, t, tile.top)) {
            return false;
        }
        all_.Set(t);
    }
    // Turns the blocking relation round: if 7 lies on 3, then 3 joins the dependents of 7.
    for (int t = 0; t < n; ++t) {
        (tiles_[t].left | tiles_[t].right | tiles_[t].top).ForEach([&](int blocker) {
            tiles_[blocker].dependents.Set(t);
        });
    }
    return true;
}

bool TableGraph::ReadNeighbours(const std::vector<int>& list, int self, TileMask& out) {
    for (int index : list) {
        if (index < 0 || index >= static_cast<int>(tiles_.size()) || index == self) {
            error_ = "slot " + std::to_string(self) + " names neighbour " + std::to_string(index) +
                     ", which is not another slot of the table";
            return false;
        }
        out.Set(index);
    }
    return true;
}

// Numbers faces by first appearance, so keys 40, 7, 40 give faces 0, 1, 0. Members end up in
// ascending tile order.
void TableGraph::GroupFaces(const SolverTable& table) {
    std::map<int, int> faceOfKey;
    for (int t = 0; t < TileCount(); ++t) {
        auto [it, added] = faceOfKey.emplace(table.slots[t].faceKey, FaceCount());
        if (added) faces_.emplace_back();
        Face& face = faces_[it->second];
        tiles_[t].face = it->second;
        if (face.size == 4) {
            error_ = "matching key " + std::to_string(it->first) + " has more than four tiles";
            return;
        }
        face.members[face.size++] = t;
        face.tiles.Set(t);
    }
    for (Face& face : faces_) {
        if (face.size % 2 != 0) oddFace_ = true;
        if (face.size == 4) face.quad = quadCount_++;
    }
}

void TableGraph::FindPartners() {
    // above[t]: every tile lying on t, directly or on a tile that lies on t.
    std::vector<TileMask> above(tiles_.size());
    for (int t = 0; t < TileCount(); ++t) above[t] = tiles_[t].top;
    // Repeats until a whole pass adds nothing. With 1 on 0 and 2 on 1, above[0] grows from {1} to
    // {1, 2}. The sets can only grow, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (int t = 0; t < TileCount(); ++t) {
            TileMask reach = above[t];
            above[t].ForEach([&](int u) { reach |= above[u]; });
            if (!(reach == above[t])) {
                above[t] = reach;
                grew = true;
            }
        }
    }
    for (int t = 0; t < TileCount(); ++t) {
        above[t].ForEach([&](int u) { tiles_[u].below.Set(t); });
    }
    for (int t = 0; t < TileCount(); ++t) {
        TileMask partners = faces_[tiles_[t].face].tiles;
        partners.Reset(t);
        partners.Remove(above[t]);
        partners.ForEach([&](int p) {
            // Drops p when t lies over it; the line before dropped the tiles lying over t.
            // Partnership is therefore symmetric.
            if (above[p].Test(t)) partners.Reset(p);
        });
        tiles_[t].partners = partners;
    }
}

std::array<std::array<int, 2>, 2> TableGraph::PairsOf(int f, int k) const {
    const auto& m = faces_[f].members;
    const auto& split = kPairingTable[k - 1];
    return {{{m[split[0][0]], m[split[0][1]]}, {m[split[1][0]], m[split[1][1]]}}};
}

TileMask TableGraph::FreeTiles(const TileMask& present) const {
    TileMask free;
    present.ForEach([&](int t) {
        if (IsFree(t, present)) free.Set(t);
    });
    return free;
}

}  // namespace mj
