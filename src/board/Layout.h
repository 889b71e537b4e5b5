#pragma once

#include <vector>

#include "platform/Math.h"

namespace mj {

// A floor is the list of its points (x, y) in tile units, stored row by row: highest y first,
// x rising within a row. A layout is its floors, floor 0 (lying on the table) first.
using Floor = std::vector<Vector2>;
using Layout = std::vector<Floor>;

}  // namespace mj
