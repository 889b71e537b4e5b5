#pragma once

#include <string>

#include "board/Groups.h"

namespace mj {

// One tile face. Two tiles may be taken together only when their CompareTag strings are equal.
class TileType {
  public:
    // CompareTag becomes "<group text>_<value>", e.g. "Winds_1_East".
    TileType(std::string value, Groups group);
    virtual ~TileType() = default;

    std::string CompareTag;
    std::string Name;
    Groups Group;
};

// A face that matches every face of its group: its CompareTag is the group text alone
// ("Flowers", "Seasons"), while Name still tells the faces apart.
class GroupedTileType : public TileType {
  public:
    GroupedTileType(std::string value, Groups group);
};

}  // namespace mj
