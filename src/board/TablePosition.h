#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/Layout.h"
#include "platform/Math.h"

namespace mj {

class Tile;
class TablePosition;

// Owns the positions of one table. Positions point at siblings of the same list, so the list
// is moved, never copied; its elements keep their addresses.
using TablePositionList = std::vector<std::unique_ptr<TablePosition>>;

// One slot of a layout on the table, with the slots touching it on either side and on the
// floors above and below. Neighbour lists are non-owning and kept in ascending Id order.
class TablePosition {
  public:
    TablePosition() = default;
    TablePosition(const TablePosition&) = delete;
    TablePosition& operator=(const TablePosition&) = delete;

    // Position is (x, floor, y) of the layout point: the second coordinate is the height level.
    int32_t Id = 0;
    Vector3 Position;
    int32_t Floor = 0;
    Tile* GameTile = nullptr;
    std::vector<TablePosition*> Left;
    std::vector<TablePosition*> Right;
    std::vector<TablePosition*> Top;
    std::vector<TablePosition*> Bottom;
    // True when the position is empty and may be filled next by a dealer that fills the table
    // from the top and from the row ends inward.
    bool IsEdge = false;

    // All positions of a layout, floor 0 first, with ids, neighbour relations and edges set.
    static TablePositionList GetTablePositions(const Layout& map);

    // Marks this empty position as an edge unless the positions above it are all empty, or the
    // positions on both sides are all empty. Never clears IsEdge.
    void CheckEdge();

    // Puts a tile here and lets the empty positions below and beside this one become edges.
    void SetTile(Tile* tile);
};

}  // namespace mj
