#pragma once

#include <cstdint>

#include "board/model/TablePosition.h"

namespace mj {

// What a touch on one tile does to the table, as the table model decided it from the table
// and the selection at that moment. It names the touched tile and the selection it met, so
// the views can show it and it can be logged or replayed.
struct TableMove {
    enum class Kind {
        // The tile is not on the table (taken, or the deal not finished): nothing changes.
        Ignored,
        // The tile lies on the table but is not free: nothing changes.
        Blocked,
        // A free tile and no selection: the tile becomes the selection.
        Select,
        // The selected tile again, or a free tile that does not match the selection: no tile
        // is selected afterwards.
        Deselect,
        // A free tile matching the selection: the pair (selected, touched) is taken.
        Take,
    };

    Kind kind = Kind::Ignored;
    int32_t touched = kNone;
    // The selection the touch met, or kNone.
    int32_t selected = kNone;

    friend bool operator==(const TableMove&, const TableMove&) = default;
};

}  // namespace mj
