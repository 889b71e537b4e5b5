#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "board/model/Layout.h"
#include "board/model/TableModel.h"
#include "dealing/Maper.h"
#include "solver/SolverTable.h"

namespace mj {

class Solver;

struct SeedChoice {
    int64_t seed = 0;
    bool proven = false;  // the solver proved the deal of this seed clearable
    int tries = 0;
};

// 400 ms of searching: a deal start stays short.
SolveLimits DefaultSeedSearch();

// Looks for a seed whose deal the solver proves clearable: tries the seeds from firstSeed on
// (wrapping below DealId::kSeedRange), dealing each on a scratch table with the dealer's own
// draws, within a number of tries and a budget for all the searches together (search time,
// search nodes or both); else it settles on the first seed, unproven. It runs in slices, so
// that a game can spread it over frames; searching time is what Step spends, not the time
// between slices. With a node budget only, the choice does not depend on how it was sliced.
class SeedSearch {
  public:
    SeedSearch(const Maper& maper, const Layout& map, int64_t firstSeed, int maxTries = 40,
               const SolveLimits& budget = DefaultSeedSearch());
    ~SeedSearch();
    SeedSearch(const SeedSearch&) = delete;
    SeedSearch& operator=(const SeedSearch&) = delete;

    // Searches about nodeBudget more nodes; true once the choice is final.
    bool Step(uint64_t nodeBudget);
    bool Finished() const { return _finished; }
    const SeedChoice& Choice() const { return _choice; }

  private:
    bool StartNextSeed(std::chrono::steady_clock::duration spent);

    const Maper& _maper;
    TableModel _empty;
    int64_t _firstSeed;
    int _maxTries;
    SolveLimits _budget;
    std::chrono::steady_clock::duration _spent{};
    uint64_t _nodesSpent = 0;
    std::unique_ptr<Solver> _solver;
    int64_t _seed = 0;
    SeedChoice _choice;
    bool _finished = false;
};

// The whole search at once (the driver, tests and tools, where a blocking call is fine).
SeedChoice FindClearableSeed(const Maper& maper, const Layout& map, int64_t firstSeed,
                             int maxTries = 40, const SolveLimits& budget = DefaultSeedSearch());

}  // namespace mj
