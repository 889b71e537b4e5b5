#include "dealing/DealDraws.h"

#include <algorithm>

#include "board/Tile.h"

namespace mj {

namespace {
void Erase(std::vector<Tile*>& list, Tile* t) {
    list.erase(std::find(list.begin(), list.end(), t));
}

bool SameKey(const Tile* a, const Tile* b) {
    return a->TyleType->CompareTag == b->TyleType->CompareTag;
}
}  // namespace

bool DealDraws::NextRandom(Placement& out) {
    if (_next >= _positions.size() || _notPlaced.empty()) return false;
    TablePosition* p = _positions[_next++].get();
    int32_t k = _random.Next(static_cast<int32_t>(_notPlaced.size()));
    Tile* tile = _notPlaced[static_cast<size_t>(k)];
    p->GameTile = tile;  // directly: the random dealer leaves the edge marks alone
    Erase(_notPlaced, tile);
    out = {p, tile};
    return true;
}

TablePosition* DealDraws::DrawEdge() {
    std::vector<TablePosition*> edges;
    for (auto& p : _positions)
        if (p->IsEdge) edges.push_back(p.get());
    if (edges.empty()) return nullptr;
    return edges[static_cast<size_t>(_random.Next(static_cast<int32_t>(edges.size())))];
}

int DealDraws::NextPair(Placement out[2]) {
    while (!_notPlaced.empty()) {
        int32_t k = _random.Next(static_cast<int32_t>(_notPlaced.size()));
        Tile* t1 = _notPlaced[static_cast<size_t>(k)];
        Tile* t2 = nullptr;
        for (Tile* t : _notPlaced)
            if (t != t1 && SameKey(t, t1)) {
                t2 = t;
                break;
            }
        if (!t2) {
            // This tile has no partner left: draw again, unless no tile has one.
            bool anyPair = false;
            for (size_t i = 0; i < _notPlaced.size() && !anyPair; ++i)
                for (size_t j = i + 1; j < _notPlaced.size() && !anyPair; ++j)
                    anyPair = SameKey(_notPlaced[i], _notPlaced[j]);
            if (!anyPair) return 0;
            continue;
        }
        TablePosition* p1 = DrawEdge();
        if (!p1) return 0;
        p1->SetTile(t1);
        TablePosition* p2 = DrawEdge();  // drawn again after the first is filled
        if (!p2) {
            Erase(_notPlaced, t1);
            out[0] = {p1, t1};
            return 1;
        }
        p2->SetTile(t2);
        Erase(_notPlaced, t1);
        Erase(_notPlaced, t2);
        out[0] = {p1, t1};
        out[1] = {p2, t2};
        return 2;
    }
    return 0;
}

}  // namespace mj
