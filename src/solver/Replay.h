#pragma once

#include "solver/SolverTable.h"

namespace mj {

// True when the pairs of line can be taken from table one after the other, each pair being two
// different tiles still on the table with equal face keys and both free, and the table is empty
// afterwards. Unknown tile ids or broken neighbour indices make it false.
bool ReplayIsLegal(const SolverTable& table, const PlayLine& line);

}  // namespace mj
