/*
 * Draws tiles out of a shrinking pool and writes them into the table model, one step per call, in
 * one of two ways. Both ways take their numbers from the same generator, so the order and the
 * number of draws decide the result. The random way walks the positions in list order; the pair
 * way reads the table's current edges before each tile it places.
 */
#include "dealing/DealDraws.h"

#include <algorithm>

namespace mj {

namespace {
void Erase(std::vector<int32_t>& list, int32_t tile) {
    // Keeps the remaining tiles in order, which matters because a draw is an index into this list.
    list.erase(std::find(list.begin(), list.end(), tile));
}
}  // namespace

bool DealDraws::NextRandom(Placement& out) {
    if (_next >= static_cast<int32_t>(_table.Positions().size()) || _notPlaced.empty())
        return false;
    int32_t position = _next++;
    int32_t k = _random.Next(static_cast<int32_t>(_notPlaced.size()));
    int32_t tile = _notPlaced[static_cast<size_t>(k)];
    _table.Place(position, tile);
    Erase(_notPlaced, tile);
    out = {position, tile};
    return true;
}

int32_t DealDraws::DrawEdge() {
    std::vector<int32_t> edges;
    for (const TablePosition& p : _table.Positions())
        if (p.IsEdge) edges.push_back(p.Id);
    // With no edge the generator is left untouched.
    if (edges.empty()) return kNone;
    return edges[static_cast<size_t>(_random.Next(static_cast<int32_t>(edges.size())))];
}

int DealDraws::NextPair(Placement out[2]) {
    while (!_notPlaced.empty()) {
        int32_t k = _random.Next(static_cast<int32_t>(_notPlaced.size()));
        int32_t t1 = _notPlaced[static_cast<size_t>(k)];
        int32_t t2 = kNone;
        for (int32_t t : _notPlaced)
            if (t != t1 && SameKey(t, t1)) {
                t2 = t;
                break;
            }
        if (t2 == kNone) {
            // This tile has no partner left: draw again, unless no tile has one.
            bool anyPair = false;
            for (size_t i = 0; i < _notPlaced.size() && !anyPair; ++i)
                for (size_t j = i + 1; j < _notPlaced.size() && !anyPair; ++j)
                    anyPair = SameKey(_notPlaced[i], _notPlaced[j]);
            if (!anyPair) return 0;
            continue;
        }
        int32_t p1 = DrawEdge();
        if (p1 == kNone) return 0;
        _table.Place(p1, t1);
        int32_t p2 = DrawEdge();  // drawn again after the first is filled
        if (p2 == kNone) {
            // Only t1 reached the table, so its partner t2 stays among the tiles not placed.
            Erase(_notPlaced, t1);
            out[0] = {p1, t1};
            return 1;
        }
        _table.Place(p2, t2);
        Erase(_notPlaced, t1);
        Erase(_notPlaced, t2);
        out[0] = {p1, t1};
        out[1] = {p2, t2};
        return 2;
    }
    return 0;
}

}  // namespace mj
