#pragma once

#include <vector>

#include "board/TablePosition.h"
#include "solver/SolverTable.h"

namespace mj {

class Tile;

// The tiles on a table in the plain form the solver reads. Faces become numbers by
// matching key; neighbours become slot indices, counting only tiles in the description.
SolverTable DescribeTiles(const std::vector<Tile*>& onTable);
// The same for the tiles lying on positions (a scratch deal, or a table read back).
SolverTable DescribePositions(const TablePositionList& positions);

}  // namespace mj
