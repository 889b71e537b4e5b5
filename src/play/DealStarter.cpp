/*
 * Builds the deal that a new game lays out, from a plain seed, from a deal id or by testing seeds
 * with the solver. The search comes in two forms, at once (Clearable) or in slices: StartSearch
 * stores the dealer, layout and search in _search, and Step is called frame after frame until it
 * returns a deal. Both forms end in OfSeed, so a found deal gets its id the same way as an
 * unchecked one.
 */
#include "play/DealStarter.h"

#include <chrono>
#include <string>

#include "board/TileCollection.h"
#include "platform/Log.h"

namespace mj {

namespace {

constexpr int kSeedTries = 40;
// Searching per frame while a deal start looks for a clearable deal, in steps of a few
// hundred nodes: the frame stays short however fast the machine is.
constexpr auto kSeedSlice = std::chrono::milliseconds(5);
constexpr uint64_t kSeedStepNodes = 200;

// The index of a layout of the catalogue, or none for another one.
std::optional<int> LayoutIndex(const Layout& map) {
    const auto& layouts = TileCollection::Layouts();
    for (size_t i = 0; i < layouts.size(); ++i)
        if (&layouts[i] == &map || layouts[i] == map) return static_cast<int>(i);
    return std::nullopt;
}

void LogUnproven(const SeedChoice& choice, Log& log) {
    if (!choice.proven)
        log.Info("No deal proven clearable in " + std::to_string(choice.tries) +
                 " tries; dealing an unchecked table");
}

}  // namespace

// Members are destroyed in reverse order, so the seed search goes before the dealer and layout it
// was built on.
struct DealStarter::Search {
    std::unique_ptr<Maper> maper;
    Layout map;
    std::unique_ptr<SeedSearch> seeds;
};

// Defined here because the unique_ptr can only destroy a Search where that type is complete.
DealStarter::DealStarter() = default;
DealStarter::~DealStarter() = default;

ChosenDeal DealStarter::OfSeed(std::unique_ptr<Maper> maper, const Layout& map, int64_t seed) {
    std::optional<DealId> id;
    // The difficulty has to be read before the dealer is moved into the result.
    if (auto layout = LayoutIndex(map)) id = DealId{*layout, maper->IsHard(), seed};
    return {std::move(maper), map, seed, id};
}

std::optional<ChosenDeal> DealStarter::OfId(const DealId& id) {
    const auto& layouts = TileCollection::Layouts();
    if (id.layout < 0 || static_cast<size_t>(id.layout) >= layouts.size() || id.seed < 0)
        return std::nullopt;
    return ChosenDeal{Maper::GetMaper(id.hard), layouts[static_cast<size_t>(id.layout)], id.seed,
                      id};
}

ChosenDeal DealStarter::Clearable(std::unique_ptr<Maper> maper, const Layout& map, int64_t seed,
                                  const SolveLimits& budget, Log& log) {
    const SeedChoice choice = FindClearableSeed(*maper, map, seed, kSeedTries, budget);
    LogUnproven(choice, log);
    return OfSeed(std::move(maper), map, choice.seed);
}

void DealStarter::StartSearch(std::unique_ptr<Maper> maper, const Layout& map, int64_t seed,
                              const SolveLimits& budget) {
    auto search = std::make_unique<Search>();
    search->maper = std::move(maper);
    search->map = map;
    search->seeds =
        std::make_unique<SeedSearch>(*search->maper, search->map, seed, kSeedTries, budget);
    _search = std::move(search);
}

std::optional<ChosenDeal> DealStarter::Step(Log& log) {
    if (!_search) return std::nullopt;
    const auto begin = std::chrono::steady_clock::now();
    // The clock is read only after an unfinished step, so each call makes progress and may overrun
    // the slice by one step.
    while (!_search->seeds->Step(kSeedStepNodes))
        if (std::chrono::steady_clock::now() - begin >= kSeedSlice) return std::nullopt;
    // Moving the search out makes Seeking() false before the deal is returned.
    std::unique_ptr<Search> done = std::move(_search);
    const SeedChoice choice = done->seeds->Choice();
    LogUnproven(choice, log);
    return OfSeed(std::move(done->maper), done->map, choice.seed);
}

void DealStarter::Cancel() {
    _search.reset();
}

}  // namespace mj
