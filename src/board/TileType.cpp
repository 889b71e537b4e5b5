/*
 * Builds the tag that decides which faces match and the name that tells them apart.
 */
#include "board/TileType.h"

#include <utility>

namespace mj {

// CompareTag is declared before Name, so value is read before it is moved away.
TileType::TileType(std::string value, Groups group)
    : CompareTag(std::string(GroupText(group)) + "_" + value),
      Name(std::move(value)),
      Group(group) {}

GroupedTileType::GroupedTileType(std::string value, Groups group)
    : TileType(std::move(value), group) {
    CompareTag = GroupText(group);
}

}  // namespace mj
