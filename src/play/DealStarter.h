#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "board/model/Layout.h"
#include "dealing/DealId.h"
#include "dealing/Maper.h"
#include "play/SolvableDeal.h"

namespace mj {

class Log;

// A deal ready to be dealt: the dealer, the layout, the seed and, for a layout of the
// catalogue, the deal's id.
struct ChosenDeal {
    std::unique_ptr<Maper> maper;
    Layout map;
    int64_t seed = 0;
    std::optional<DealId> id;
};

// Chooses what a deal start deals: the seed as it comes, or, when only clearable deals are
// wanted, the first of a number of seeds the solver proves clearable, looked for at once or
// spread over the next frames.
class DealStarter {
  public:
    DealStarter();
    ~DealStarter();

    // The deal of a layout from a seed, unchecked.
    static ChosenDeal OfSeed(std::unique_ptr<Maper> maper, const Layout& map, int64_t seed);
    // The deal an id names; none for a layout that does not exist or a negative seed.
    static std::optional<ChosenDeal> OfId(const DealId& id);
    // The first seed from this one whose deal is proven clearable within the budget, else
    // this one (with a log line).
    static ChosenDeal Clearable(std::unique_ptr<Maper> maper, const Layout& map, int64_t seed,
                                const SolveLimits& budget, Log& log);

    // Starts the same search in slices (a search already running is dropped).
    void StartSearch(std::unique_ptr<Maper> maper, const Layout& map, int64_t seed,
                     const SolveLimits& budget);
    // Searches for a few milliseconds; the deal once the choice is made.
    std::optional<ChosenDeal> Step(Log& log);
    bool Seeking() const { return _search != nullptr; }
    void Cancel();

  private:
    struct Search;
    std::unique_ptr<Search> _search;
};

}  // namespace mj
