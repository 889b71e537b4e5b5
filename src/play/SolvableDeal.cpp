/*
 * Deals consecutive seeds onto scratch copies of an empty table and hands each to the solver until
 * one is proven clearable. One deadline and one node total span the searches, so a hard seed early
 * on leaves less for the later ones.
 */
#include "play/SolvableDeal.h"

#include "dealing/DealId.h"
#include "play/SolverTables.h"
#include "solver/Solver.h"

namespace mj {

SolveLimits DefaultSeedSearch() {
    SolveLimits budget;
    budget.maxTime = std::chrono::milliseconds(400);
    return budget;
}

SeedChoice FindClearableSeed(const Maper& maper, const Layout& map, int64_t firstSeed, int maxTries,
                             const SolveLimits& budget) {
    using Clock = std::chrono::steady_clock;
    // A zero maxTime or maxNodes in the budget means no limit of that kind here.
    const bool timed = budget.maxTime.count() > 0;
    const auto deadline = Clock::now() + budget.maxTime;
    uint64_t nodesSpent = 0;
    SeedChoice choice{firstSeed, false, 0};
    const TableModel empty = Maper::EmptyTable(map);
    for (int i = 0; i < maxTries; ++i) {
        // Each search gets what is left of the budget.
        SolveLimits limits = budget;
        limits.transpositionSlots = 1u << 16;  // a few megabytes, whatever the budget
        if (timed) {
            limits.maxTime =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The cast drops fractions, so less than 1 ms left becomes 0 and ends the loop.
            if (limits.maxTime.count() <= 0) break;
        }
        if (budget.maxNodes != 0) {
            if (nodesSpent >= budget.maxNodes) break;
            limits.maxNodes = budget.maxNodes - nodesSpent;
        }
        // With firstSeed at kSeedRange - 1 the tries go to that seed, then 0, then 1.
        int64_t seed = (firstSeed + i) % DealId::kSeedRange;
        TableModel scratch = empty;
        maper.DrawAll(scratch, seed);
        choice.tries = i + 1;
        SolveResult result = Solve(DescribeTable(scratch), limits);
        nodesSpent += result.nodes;
        if (result.verdict == Verdict::Clearable) {
            choice.seed = seed;
            choice.proven = true;
            return choice;
        }
    }
    return choice;
}

}  // namespace mj
