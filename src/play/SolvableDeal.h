#pragma once

#include <chrono>
#include <cstdint>

#include "board/model/Layout.h"
#include "dealing/Maper.h"
#include "solver/SolverTable.h"

namespace mj {

struct SeedChoice {
    int64_t seed = 0;
    bool proven = false;  // the solver proved the deal of this seed clearable
    int tries = 0;
};

// 400 ms of searching: a deal start stays short.
SolveLimits DefaultSeedSearch();

// Tries the seeds from firstSeed on (wrapping below DealId::kSeedRange), dealing each on a
// scratch table with the dealer's own draws, until the solver proves one deal clearable;
// within a number of tries and a budget for all the searches together (search time, search
// nodes or both), else the first seed unproven. This is the one place where a deal start may
// spend noticeable time.
SeedChoice FindClearableSeed(const Maper& maper, const Layout& map, int64_t firstSeed,
                             int maxTries = 40, const SolveLimits& budget = DefaultSeedSearch());

}  // namespace mj
