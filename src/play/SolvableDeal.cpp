#include "play/SolvableDeal.h"

#include "dealing/DealId.h"
#include "play/SolverTables.h"
#include "solver/Solver.h"

namespace mj {

SeedChoice FindClearableSeed(const Maper& maper, const Layout& map, int64_t firstSeed, int maxTries,
                             std::chrono::milliseconds budget) {
    auto deadline = std::chrono::steady_clock::now() + budget;
    SeedChoice choice{firstSeed, false, 0};
    const TableModel empty = Maper::EmptyTable(map);
    for (int i = 0; i < maxTries && std::chrono::steady_clock::now() < deadline; ++i) {
        int64_t seed = (firstSeed + i) % DealId::kSeedRange;
        TableModel scratch = empty;
        maper.DrawAll(scratch, seed);
        SolveLimits limits;
        limits.maxTime = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (limits.maxTime.count() <= 0) break;
        limits.transpositionSlots = 1u << 16;
        choice.tries = i + 1;
        if (Solve(DescribeTable(scratch), limits).verdict == Verdict::Clearable) {
            choice.seed = seed;
            choice.proven = true;
            return choice;
        }
    }
    return choice;
}

}  // namespace mj
