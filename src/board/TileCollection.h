#pragma once

#include <memory>
#include <vector>

#include "board/Layout.h"
#include "board/TileType.h"

namespace mj {

// The fixed data of the board: the 144 faces of a set, one per physical tile, and the six
// table layouts of 144 points each. Built together on first use, read-only afterwards.
class TileCollection {
  public:
    static const std::vector<std::unique_ptr<TileType>>& TileSet();
    static const std::vector<Layout>& Layouts();
};

}  // namespace mj
