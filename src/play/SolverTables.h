#pragma once

#include "board/model/TableModel.h"
#include "solver/SolverTable.h"

namespace mj {

// The tiles lying on a table (placed and not taken), in position order, in the plain form
// the solver reads: matching keys become small numbers in the order they first appear, and
// neighbours become slot indices, counting only the tiles described.
SolverTable DescribeTable(const TableModel& table);

}  // namespace mj
