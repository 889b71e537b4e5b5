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

// Records p's relation to every earlier position that satisfies the rule, on both sides.
template <typename Rule>
void Link(TablePosition& p, const TablePositionList& earlier, Rule rule,
          std::vector<TablePosition*> TablePosition::*own,
          std::vector<TablePosition*> TablePosition::*converse) {
    for (const auto& a : earlier) {
        if (rule(*a, p)) {
            (p.*own).push_back(a.get());
            (a.get()->*converse).push_back(&p);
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
    for (std::size_t f = 0; f < map.size(); ++f) {
        for (const Vector2& point : map[f]) {
            auto p = std::make_unique<TablePosition>();
            p->Id = nextId++;
            p->Position = {point.x, static_cast<float>(f), point.y};
            p->Floor = static_cast<int32_t>(f);
            Link(*p, result, IsLeftOf, &TablePosition::Left, &TablePosition::Right);
            Link(*p, result, IsRightOf, &TablePosition::Right, &TablePosition::Left);
            Link(*p, result, IsBelow, &TablePosition::Bottom, &TablePosition::Top);
            result.push_back(std::move(p));
        }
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
