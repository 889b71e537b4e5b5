#include "board/model/TablePosition.h"

#include <cmath>
#include <cstddef>

namespace mj {

namespace {

constexpr float kTouchDistance = 0.6f;

bool Near(float a, float b) {
    return std::fabs(a - b) < kTouchDistance;
}

bool IsLeftOf(const TablePosition& a, const TablePosition& p) {
    return a.Position.x == p.Position.x - 1.0f && a.Position.y == p.Position.y &&
           Near(a.Position.z, p.Position.z);
}

bool IsRightOf(const TablePosition& a, const TablePosition& p) {
    return a.Position.x == p.Position.x + 1.0f && a.Position.y == p.Position.y &&
           Near(a.Position.z, p.Position.z);
}

bool IsBelow(const TablePosition& a, const TablePosition& p) {
    return Near(a.Position.x, p.Position.x) && a.Position.y == p.Position.y - 1.0f &&
           Near(a.Position.z, p.Position.z);
}

// Records p's relations to the earlier positions from `first` on, on both sides. Only the
// same floor and the floor below can touch p, and floors are built in order, so the scan
// starts at the floor below. One pass does all three rules: each list still receives its
// entries in list order, as three separate passes would give them.
void LinkToEarlier(TablePosition& p, TablePositionList& earlier, size_t first) {
    for (size_t i = first; i < earlier.size(); ++i) {
        TablePosition& a = earlier[i];
        if (IsLeftOf(a, p)) {
            p.Left.push_back(a.Id);
            a.Right.push_back(p.Id);
        } else if (IsRightOf(a, p)) {
            p.Right.push_back(a.Id);
            a.Left.push_back(p.Id);
        } else if (IsBelow(a, p)) {
            p.Bottom.push_back(a.Id);
            a.Top.push_back(p.Id);
        }
    }
}

// Nothing lies anywhere on the listed positions, and there is at least one.
bool AllEmpty(const TablePositionList& positions, const std::vector<int32_t>& ids) {
    if (ids.empty()) return false;
    for (int32_t id : ids)
        if (positions[static_cast<size_t>(id)].GameTile != kNone) return false;
    return true;
}

}  // namespace

TablePositionList TablePosition::GetTablePositions(const Layout& map) {
    TablePositionList result;
    size_t floorBelowStart = 0;
    for (size_t f = 0; f < map.size(); ++f) {
        size_t floorStart = result.size();
        for (const LayoutPoint& point : map[f]) {
            TablePosition p;
            p.Id = static_cast<int32_t>(result.size());
            p.Position = {point.x, static_cast<float>(f), point.y};
            p.Floor = static_cast<int32_t>(f);
            LinkToEarlier(p, result, floorBelowStart);
            result.push_back(std::move(p));
        }
        floorBelowStart = floorStart;
    }
    for (const TablePosition& p : result) CheckEdge(result, p.Id);
    return result;
}

void CheckEdge(TablePositionList& positions, int32_t id) {
    TablePosition& p = positions[static_cast<size_t>(id)];
    if (p.GameTile != kNone) return;
    if (AllEmpty(positions, p.Top)) return;
    if (AllEmpty(positions, p.Left) && AllEmpty(positions, p.Right)) return;
    p.IsEdge = true;
}

void SetTile(TablePositionList& positions, int32_t id, int32_t tile) {
    TablePosition& p = positions[static_cast<size_t>(id)];
    p.IsEdge = false;
    p.GameTile = tile;
    for (const std::vector<int32_t>* side : {&p.Bottom, &p.Right, &p.Left})
        for (int32_t n : *side)
            if (positions[static_cast<size_t>(n)].GameTile == kNone) CheckEdge(positions, n);
}

}  // namespace mj
