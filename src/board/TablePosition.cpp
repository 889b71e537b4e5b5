#include "board/TablePosition.h"

#include <cmath>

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
void LinkToEarlier(TablePosition& p, const TablePositionList& earlier, size_t first) {
    for (size_t i = first; i < earlier.size(); ++i) {
        TablePosition* a = earlier[i].get();
        if (IsLeftOf(*a, p)) {
            p.Left.push_back(a);
            a->Right.push_back(&p);
        } else if (IsRightOf(*a, p)) {
            p.Right.push_back(a);
            a->Left.push_back(&p);
        } else if (IsBelow(*a, p)) {
            p.Bottom.push_back(a);
            a->Top.push_back(&p);
        }
    }
}

bool AnyFilled(const std::vector<TablePosition*>& positions) {
    for (const TablePosition* position : positions) {
        if (position->GameTile != nullptr) return true;
    }
    return false;
}

// Empty and not yet filled anywhere: the list blocks the position.
bool BlockedBy(const std::vector<TablePosition*>& positions) {
    return !positions.empty() && !AnyFilled(positions);
}

void CheckEmptyOnes(const std::vector<TablePosition*>& positions) {
    for (TablePosition* position : positions) {
        if (position->GameTile == nullptr) position->CheckEdge();
    }
}

}  // namespace

TablePositionList TablePosition::GetTablePositions(const Layout& map) {
    TablePositionList result;
    int32_t nextId = 0;
    size_t floorBelowStart = 0;
    for (std::size_t f = 0; f < map.size(); ++f) {
        size_t floorStart = result.size();
        for (const Vector2& point : map[f]) {
            auto p = std::make_unique<TablePosition>();
            p->Id = nextId++;
            p->Position = {point.x, static_cast<float>(f), point.y};
            p->Floor = static_cast<int32_t>(f);
            LinkToEarlier(*p, result, floorBelowStart);
            result.push_back(std::move(p));
        }
        floorBelowStart = floorStart;
    }
    for (const auto& position : result) position->CheckEdge();
    return result;
}

void TablePosition::CheckEdge() {
    if (GameTile != nullptr) return;
    if (BlockedBy(Top)) return;
    if (BlockedBy(Left) && BlockedBy(Right)) return;
    IsEdge = true;
}

void TablePosition::SetTile(Tile* tile) {
    IsEdge = false;
    GameTile = tile;
    CheckEmptyOnes(Bottom);
    CheckEmptyOnes(Right);
    CheckEmptyOnes(Left);
}

}  // namespace mj
