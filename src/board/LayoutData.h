#pragma once

#include <string_view>
#include <vector>

#include "board/model/Layout.h"
#include "platform/Log.h"

namespace mj {

// Reads one floor written as rows "y: x-list" separated by ';'. An x-list holds single values
// and runs "a..b" (every x from a to b in steps of 1), separated by commas. Rows and values
// keep their written order. A malformed row or value is written to the log as an error
// and left out.
Floor ParseFloor(std::string_view text, Log& log);

// The six table layouts, in index order.
std::vector<Layout> BuildLayouts();

}  // namespace mj
