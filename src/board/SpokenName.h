#pragma once

#include <string>

#include "board/TileType.h"

namespace mj {

// A face as a player names it aloud, e.g. "Bamboo 3", "East Wind", "Plum Flower": what a
// screen reader says for a tile.
std::string SpokenName(const TileType& face);

}  // namespace mj
