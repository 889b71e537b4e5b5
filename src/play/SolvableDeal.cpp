#include "play/SolvableDeal.h"

#include <algorithm>

#include "dealing/DealId.h"
#include "play/SolverTables.h"
#include "solver/Solver.h"

namespace mj {

SolveLimits DefaultSeedSearch() {
    SolveLimits budget;
    budget.maxTime = std::chrono::milliseconds(400);
    return budget;
}

SeedSearch::SeedSearch(const Maper& maper, const Layout& map, int64_t firstSeed, int maxTries,
                       const SolveLimits& budget)
    : _maper(maper),
      _empty(Maper::EmptyTable(map)),
      _firstSeed(firstSeed),
      _maxTries(maxTries),
      _budget(budget),
      _choice{firstSeed, false, 0} {}

SeedSearch::~SeedSearch() = default;

// Deals the next seed on a scratch table and starts its search with what is left of the
// budget; false when no try or budget is left.
bool SeedSearch::StartNextSeed(std::chrono::steady_clock::duration spent) {
    if (_choice.tries >= _maxTries) return false;
    SolveLimits limits = _budget;
    limits.transpositionSlots = 1u << 16;  // a few megabytes, whatever the budget
    if (_budget.maxTime.count() > 0) {
        limits.maxTime =
            std::chrono::duration_cast<std::chrono::milliseconds>(_budget.maxTime - spent);
        if (limits.maxTime.count() <= 0) return false;
    }
    if (_budget.maxNodes != 0) {
        if (_nodesSpent >= _budget.maxNodes) return false;
        limits.maxNodes = _budget.maxNodes - _nodesSpent;
    }
    _seed = (_firstSeed + _choice.tries) % DealId::kSeedRange;
    TableModel scratch = _empty;
    _maper.DrawAll(scratch, _seed);
    ++_choice.tries;
    _solver = std::make_unique<Solver>(DescribeTable(scratch), limits);
    return true;
}

bool SeedSearch::Step(uint64_t nodeBudget) {
    if (_finished) return true;
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    uint64_t left = std::max<uint64_t>(nodeBudget, 1);
    while (left > 0 && !_finished) {
        if (!_solver && !StartNextSeed(_spent + (Clock::now() - begin))) {
            _finished = true;
            break;
        }
        const uint64_t before = _solver->Result().nodes;
        const bool done = _solver->Step(left);
        const uint64_t used = _solver->Result().nodes - before;
        left = used >= left ? 0 : left - used;
        if (!done) continue;
        _nodesSpent += _solver->Result().nodes;
        if (_solver->Result().verdict == Verdict::Clearable) {
            _choice.seed = _seed;
            _choice.proven = true;
            _finished = true;
        }
        _solver.reset();
    }
    _spent += Clock::now() - begin;
    return _finished;
}

SeedChoice FindClearableSeed(const Maper& maper, const Layout& map, int64_t firstSeed, int maxTries,
                             const SolveLimits& budget) {
    SeedSearch search(maper, map, firstSeed, maxTries, budget);
    while (!search.Step(1u << 20)) {
    }
    return search.Choice();
}

}  // namespace mj
