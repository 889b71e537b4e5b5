#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/TileType.h"
#include "board/model/Layout.h"

namespace mj {

// The fixed data of the board: the 144 faces of a set, one per physical tile, and the six
// table layouts of 144 points each. Built together on first use, read-only afterwards.
class TileCollection {
  public:
    static const std::vector<std::unique_ptr<TileType>>& TileSet();
    static const std::vector<Layout>& Layouts();
    // The matching key of every face as a number, in TileSet order: equal CompareTag strings
    // give equal numbers. A tile's id is its face's index, so these are the table's keys.
    static const std::vector<int32_t>& FaceKeys();
};

}  // namespace mj
