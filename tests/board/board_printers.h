#pragma once

#include <ostream>

#include "board/model/Layout.h"
#include "board/model/TablePosition.h"

namespace mj {

// Lets test failures show points as coordinates.
inline void PrintTo(const LayoutPoint& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const TablePoint& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace mj
