#pragma once

#include <vector>

namespace mj {

// A point of a layout in tile units: adjacent tiles lie one unit apart along either axis.
struct LayoutPoint {
    float x = 0;
    float y = 0;

    friend bool operator==(LayoutPoint a, LayoutPoint b) { return a.x == b.x && a.y == b.y; }
};

// A floor is the list of its points, stored row by row: highest y first, x rising within a
// row. A layout is its floors, floor 0 (lying on the table) first.
using Floor = std::vector<LayoutPoint>;
using Layout = std::vector<Floor>;

}  // namespace mj
