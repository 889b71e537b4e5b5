#pragma once

#include <cstdint>
#include <vector>

#include "board/model/Layout.h"

namespace mj {

// Where a position lies: x and z span the table plane (z is the layout point's y), y is the
// height level (the floor as a number).
struct TablePoint {
    float x = 0;
    float y = 0;
    float z = 0;

    friend bool operator==(TablePoint a, TablePoint b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

// No tile, or no position.
inline constexpr int32_t kNone = -1;

struct TablePosition;
using TablePositionList = std::vector<TablePosition>;

// One slot of a layout on the table, with the slots touching it on either side and on the
// floors above and below. Neighbours are position ids of the same list, in ascending order.
struct TablePosition {
    int32_t Id = 0;
    TablePoint Position;
    int32_t Floor = 0;
    // The id of the tile lying here in the current deal, or kNone.
    int32_t GameTile = kNone;
    std::vector<int32_t> Left;
    std::vector<int32_t> Right;
    std::vector<int32_t> Top;
    std::vector<int32_t> Bottom;
    // True when the position is empty and may be filled next by a dealer that fills the table
    // from the top and from the row ends inward.
    bool IsEdge = false;

    // All positions of a layout, floor 0 first, with ids, neighbour relations and edges set.
    static TablePositionList GetTablePositions(const Layout& map);
};

// Marks the empty position `id` as an edge unless the positions above it are all empty, or
// the positions on both sides are all empty. Never clears IsEdge.
void CheckEdge(TablePositionList& positions, int32_t id);

// Puts a tile on the position `id` and lets the empty positions below and beside it become
// edges. Nothing is undone: positions that were edges stay edges.
void SetTile(TablePositionList& positions, int32_t id, int32_t tile);

}  // namespace mj
