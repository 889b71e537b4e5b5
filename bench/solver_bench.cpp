// Solver speed on dealt tables. Before the micro benchmarks run, a survey deals a number of
// seeded tables per layout with each dealer (--survey_deals=N, default 1000; 0 skips it),
// solves each one, and prints per layout the share of clearable deals, the median, 99th
// percentile and longest solve time, and the same times on tables met during play (every
// sixth pair along the winning lines of the first tenth of the deals).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "board/TileCollection.h"
#include "board/model/TablePosition.h"
#include "dealing/Maper.h"
#include "solver/Solver.h"

namespace {

using mj::Layout;
using mj::SolverTable;
using Clock = std::chrono::steady_clock;

// A dealer as the survey sees it: the full table it deals on a layout from a seed.
using DealGenerator = std::function<SolverTable(const Layout&, uint32_t seed)>;

// The name fills the first column of the survey's rows.
struct Dealer {
    const char* name;
    DealGenerator deal;
};

// Gives each tile of the set a small number that is equal for tiles with the same CompareTag. Tags
// A, B, A yield 0, 1, 0. The list is built on the first call and shared afterwards.
const std::vector<int>& FaceKeys() {
    static const std::vector<int> keys = [] {
        std::map<std::string, int> keyOfTag;
        std::vector<int> result;
        for (const auto& type : mj::TileCollection::TileSet()) {
            // The map's size is read before the insertion, so a new tag gets the next free number.
            // For a known tag emplace inserts nothing and returns the existing entry with its old
            // number.
            result.push_back(keyOfTag.emplace(type->CompareTag, static_cast<int>(keyOfTag.size()))
                                 .first->second);
        }
        return result;
    }();
    return keys;
}

// The table with tile tileAt(p) on each position p that holds one (tileAt gives -1 for none).
SolverTable TableOf(const mj::TablePositionList& positions, const std::function<int(int)>& tileAt) {
    // Position ids serve as indexes here, so they must lie between 0 and the number of positions
    // less one. This numbering pass has to finish before the second one, because a neighbour may
    // come later in the list than the position that names it.
    std::vector<int> slotOf(positions.size(), -1);
    int slots = 0;
    for (const auto& p : positions) {
        if (tileAt(p.Id) >= 0) slotOf[static_cast<size_t>(p.Id)] = slots++;
    }
    // Translates position ids to slot numbers and drops neighbours without a tile, since an empty
    // position blocks nothing.
    const auto ids = [&](const std::vector<int32_t>& list) {
        std::vector<int> result;
        for (int32_t id : list) {
            if (slotOf[static_cast<size_t>(id)] >= 0)
                result.push_back(slotOf[static_cast<size_t>(id)]);
        }
        return result;
    };
    SolverTable table;
    for (const auto& p : positions) {
        const int tile = tileAt(p.Id);
        if (tile < 0) continue;
        // Slots are appended in the same order and under the same condition as in the first pass,
        // so each lands at the index that slotOf promised to its neighbours.
        table.slots.push_back({tile, FaceKeys().at(static_cast<size_t>(tile)), ids(p.Left),
                               ids(p.Right), ids(p.Top)});
    }
    return table;
}

// The hard difficulty's dealer: every tile on a position drawn uniformly.
SolverTable UniformDeal(const Layout& layout, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int> deal(mj::TileCollection::TileSet().size());
    std::iota(deal.begin(), deal.end(), 0);
    std::shuffle(deal.begin(), deal.end(), random);
    const mj::TablePositionList positions = mj::TablePosition::GetTablePositions(layout);
    // Each position id picks its entry of the shuffled set, so no tile is used twice. at() throws
    // if a layout has more positions than the set has tiles.
    return TableOf(positions, [&](int position) { return deal.at(static_cast<size_t>(position)); });
}

// The normal difficulty's dealer: pairs of one key in the order the table is taken apart.
SolverTable PairwiseDeal(const Layout& layout, uint32_t seed) {
    mj::TableModel table = mj::Maper::EmptyTable(layout);
    // DrawAll writes the tiles into the table, so it must run before GameTile is read below.
    mj::SmartPairMaper().DrawAll(table, seed);
    return TableOf(table.Positions(), [&](int position) {
        return table.Positions()[static_cast<size_t>(position)].GameTile;
    });
}

std::vector<Dealer> Dealers() {
    return {{"random", UniformDeal}, {"pair-wise", PairwiseDeal}};
}

// The table left after the first `pairs` pairs of line.
SolverTable AfterPairs(const SolverTable& table, const mj::PlayLine& line, size_t pairs) {
    // Marks the slots emptied by the first pairs. The line names tiles by id, not by slot, hence
    // the map. The caller must keep pairs within the line's length, as line[i] is not checked.
    std::vector<bool> gone(table.slots.size());
    std::map<int, size_t> slotOfId;
    for (size_t i = 0; i < table.slots.size(); ++i) slotOfId[table.slots[i].tileId] = i;
    for (size_t i = 0; i < pairs; ++i) {
        gone[slotOfId[line[i].first]] = true;
        gone[slotOfId[line[i].second]] = true;
    }
    // Old slot number to new one, with -1 for a slot that is gone. With slot 1 of four taken, it
    // reads 0, -1, 1, 2.
    std::vector<int> index(table.slots.size(), -1);
    SolverTable rest;
    for (size_t i = 0; i < table.slots.size(); ++i) {
        if (gone[i]) continue;
        index[i] = static_cast<int>(rest.slots.size());
        rest.slots.push_back(table.slots[i]);
    }
    // The copied slots still hold old numbers. They are rewritten once the index is complete, as a
    // list may point at a later slot; taken neighbours drop out, which is what frees the tiles
    // beside and below them.
    for (auto& slot : rest.slots) {
        for (auto* list : {&slot.left, &slot.right, &slot.top}) {
            std::vector<int> kept;
            for (int i : *list) {
                if (index[i] >= 0) kept.push_back(index[i]);
            }
            *list = kept;
        }
    }
    return rest;
}

// Shared by the survey and BM_SolveFullTable so that both time solves under the same limits; the
// time limit is five seconds.
const mj::SolveLimits kSurveyLimits{0, std::chrono::seconds(5)};

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, leaving the caller's order alone, and picks the nearest rank without
// interpolating. For four values, a share of 0.5 gives 0.5 * 3 + 0.5 = 2, the third smallest; a
// share of 1.0 gives the largest. No values give 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// One row of the survey. The three counts add up to the number of deals, and millis holds one time
// per deal whatever its verdict.
struct SurveyLine {
    int clearable = 0, stuck = 0, unknown = 0;
    std::vector<double> millis;
    std::vector<double> midGameMillis;
};

// Solves the tables a player meets along a winning line, every sixth pair.
void SolveMidGameTables(const SolverTable& table, const mj::PlayLine& line, SurveyLine& survey) {
    // A line of 20 pairs gives tables after 6, 12 and 18 pairs. The full table is left out because
    // the caller has timed it, and the bound keeps out the empty one.
    for (size_t taken = 6; taken < line.size(); taken += 6) {
        const SolverTable rest = AfterPairs(table, line, taken);
        // The clock starts after the smaller table is built, so only the solve is timed.
        const auto begin = Clock::now();
        const mj::SolveResult result = mj::Solve(rest, kSurveyLimits);
        benchmark::DoNotOptimize(result.verdict);
        survey.midGameMillis.push_back(Millis(Clock::now() - begin));
    }
}

SurveyLine SurveyLayout(size_t layoutIndex, const Dealer& dealer, int deals) {
    const Layout& layout = mj::TileCollection::Layouts()[layoutIndex];
    SurveyLine line;
    for (int seed = 1; seed <= deals; ++seed) {
        // Deal 1 on layout 2 uses seed 7921. Adding the layout index gives the layouts different
        // seeds, while both dealers get the same ones for a given layout.
        const SolverTable table =
            dealer.deal(layout, static_cast<uint32_t>(seed * 7919 + layoutIndex));
        const auto begin = Clock::now();
        const mj::SolveResult result = mj::Solve(table, kSurveyLimits);
        line.millis.push_back(Millis(Clock::now() - begin));
        if (result.verdict == mj::Verdict::Clearable) {
            ++line.clearable;
            // With 1000 deals this covers the first 101; the added one keeps a survey of fewer
            // than ten deals from having no mid-game candidate. Only a clearable deal brings a
            // line to follow.
            if (seed <= deals / 10 + 1) SolveMidGameTables(table, result.line, line);
        } else if (result.verdict == mj::Verdict::Stuck) {
            ++line.stuck;
        } else {
            ++line.unknown;
        }
    }
    return line;
}

// The number of deals must be positive, as the share of clearable ones is divided by it; main
// checks this.
void RunSurvey(int deals) {
    std::printf("%-9s %6s %9s %6s %7s %9s %9s %9s %10s %10s %10s\n", "dealer", "layout",
                "clearable", "stuck", "unknown", "median", "p99", "max", "mid median", "mid p99",
                "mid max");
    for (const Dealer& dealer : Dealers()) {
        for (size_t layout = 0; layout < mj::TileCollection::Layouts().size(); ++layout) {
            const SurveyLine s = SurveyLayout(layout, dealer, deals);
            std::printf(
                "%-9s %6zu %8.1f%% %6d %7d %7.2fms %7.2fms %7.1fms %8.2fms %8.2fms %8.2fms\n",
                dealer.name, layout, 100.0 * s.clearable / deals, s.stuck, s.unknown,
                Percentile(s.millis, 0.5), Percentile(s.millis, 0.99), Percentile(s.millis, 1.0),
                Percentile(s.midGameMillis, 0.5), Percentile(s.midGameMillis, 0.99),
                Percentile(s.midGameMillis, 1.0));
            // A row can take long to compute, so it is flushed at once to show progress even when
            // the output goes to a pipe or file.
            std::fflush(stdout);
        }
    }
}

void BM_SolveFullTable(benchmark::State& state) {
    const auto layoutIndex = static_cast<size_t>(state.range(0));
    const Layout& layout = mj::TileCollection::Layouts()[layoutIndex];
    std::vector<SolverTable> tables;
    for (uint32_t seed = 1; seed <= 32; ++seed) tables.push_back(UniformDeal(layout, seed));
    size_t next = 0;
    for (auto _ : state) {
        // Cycles through 32 tables dealt before the timing, so the result is a mean over easier
        // and harder ones instead of the cost of a single deal.
        const mj::SolveResult result = mj::Solve(tables[next++ % tables.size()], kSurveyLimits);
        benchmark::DoNotOptimize(result.verdict);
    }
}
BENCHMARK(BM_SolveFullTable)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Takes the survey's own flag out of argv, since the benchmark library would report it as
// unrecognized. The last such flag wins, and text that is not a number reads as 0, which skips the
// survey.
int SurveyDealsFromArguments(int& argc, char** argv) {
    int deals = 1000;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--survey_deals=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            deals = std::atoi(argv[i] + std::strlen(prefix));
        } else {
            // kept does not run ahead of i, so moving an argument down overwrites only entries
            // already read. The program name stays at index 0.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return deals;
}

}  // namespace

// The survey flag must be removed before Initialize sees the arguments. The survey runs ahead of
// the check for unknown flags, so a mistyped one is reported after it.
int main(int argc, char** argv) {
    const int deals = SurveyDealsFromArguments(argc, argv);
    if (deals > 0) RunSurvey(deals);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
