#pragma once

#include <random>
#include <vector>

#include "board/model/Layout.h"
#include "solver/SolverTable.h"

namespace mj {

// The matching key of each tile id 0..143 as a small int, tiles with equal CompareTag sharing one.
const std::vector<int>& FaceKeysOfTileSet();

// The full table of a layout with tile tileAtPosition[p] lying on position p.
SolverTable DealtTable(const Layout& layout, const std::vector<int>& tileAtPosition);

// A uniform random deal: every tile id on one position.
std::vector<int> UniformDeal(std::mt19937& random);

// The table left after taking the first `pairs` pairs of line.
SolverTable WithoutPairs(const SolverTable& table, const PlayLine& line, size_t pairs);

// Plays random legal pairs off table until at most `tilesLeft` tiles remain or no pair is left,
// and returns what is left.
SolverTable RandomPlayDown(const SolverTable& table, std::mt19937& random, size_t tilesLeft);

// A small table of `tiles` tiles (even) on one to three floors with half-tile offsets, so that
// tiles may have two neighbours on a side and up to four underneath; faces of two or four.
SolverTable RandomSmallTable(std::mt19937& random, int tiles);

// Tries every legal pair in every state, remembering dead states: plain and exhaustive, for
// tables of at most 64 tiles.
bool ReferenceClearable(const SolverTable& table);

}  // namespace mj
