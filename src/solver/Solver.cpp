#include "solver/Solver.h"

#include <algorithm>
#include <bit>

namespace mj {

namespace {

// How many nodes run between looks at the clock.
constexpr uint64_t kSliceNodes = 128;

// The score of a pairing with a pair that can be taken at once.
constexpr int kTakesNow = 1000;

// The face to branch on: the fewest pairings left, then the most failures so far, then the
// fewest free tiles.
uint64_t BranchRank(uint8_t allowed, uint64_t failures, int freeCount) {
    constexpr uint64_t kFailureCap = 1u << 20;
    const auto pairingsGone = static_cast<uint64_t>(4 - std::popcount(allowed));
    return (pairingsGone * kFailureCap + std::min(failures, kFailureCap - 1)) * 8 +
           static_cast<uint64_t>(4 - freeCount);
}

}  // namespace

Solver::Solver(const SolverTable& table, const SolveLimits& limits)
    : graph_(table),
      limits_(limits),
      dead_(graph_, limits.transpositionSlots),
      playOut_(std::make_unique<RelaxedPlayOut>(graph_)) {}

bool Solver::Step(uint64_t nodeBudget) {
    if (finished_) return true;
    const auto begin = std::chrono::steady_clock::now();
    const uint64_t stopAt = result_.nodes + std::max<uint64_t>(nodeBudget, 1);
    if (!started_) Start();
    uint64_t nextLook = result_.nodes + kSliceNodes;
    while (!finished_ && result_.nodes < stopAt) {
        if (stack_.empty()) {
            Finish(Verdict::Stuck);
            break;
        }
        Descend();
        if (limits_.maxNodes != 0 && result_.nodes >= limits_.maxNodes) {
            Finish(Verdict::Unknown);
        } else if (result_.nodes >= nextLook) {
            nextLook = result_.nodes + kSliceNodes;
            if (OverLimits(std::chrono::steady_clock::now() - begin)) Finish(Verdict::Unknown);
        }
    }
    const auto slice = std::chrono::steady_clock::now() - begin;
    if (!finished_ && OverLimits(slice)) Finish(Verdict::Unknown);
    spent_ += slice;
    return finished_;
}

void Solver::Start() {
    started_ = true;
    if (!graph_.Error().empty()) {
        result_.error = graph_.Error();
        Finish(Verdict::Unknown);
        return;
    }
    if (graph_.HasOddFace()) {
        Finish(Verdict::Stuck);
        return;
    }
    switch (Enter(RootNode(graph_))) {
        case Outcome::Won:
            Finish(Verdict::Clearable);
            break;
        case Outcome::Dead:
            Finish(Verdict::Stuck);
            break;
        case Outcome::Open:
            break;
    }
}

// Tries the next pairing of the deepest frame, or drops the frame when all have failed.
void Solver::Descend() {
    Frame& top = stack_.back();
    if (top.next == top.count) {
        dead_.Insert(top.key);
        stack_.pop_back();
        return;
    }
    SearchNode child = top.node;
    const int quad = graph_.QuadIndex(top.face);
    const int k = top.order[top.next++];
    child.pairing[quad] = static_cast<uint8_t>(k);
    child.allowed[quad] = static_cast<uint8_t>(1u << (k - 1));
    line_.resize(top.lineLength);
    if (Enter(child) == Outcome::Won) Finish(Verdict::Clearable);
}

// Brings a new node to rest and, when it is still open, pushes its frame.
Solver::Outcome Solver::Enter(SearchNode node) {
    TakeSafePairs(graph_, node, line_);
    if (node.present.None()) return Outcome::Won;
    if (dead_.Contains(node)) return Outcome::Dead;
    Frame frame;
    frame.key = node;
    const Outcome outcome = Settle(node);
    if (outcome == Outcome::Won) return outcome;
    if (outcome == Outcome::Dead || !ChooseFace(node, frame)) {
        dead_.Insert(frame.key);
        return Outcome::Dead;
    }
    frame.node = node;
    frame.lineLength = line_.size();
    stack_.push_back(frame);
    return Outcome::Open;
}

// Narrows the pairings of every open face until nothing more follows, taking the pairs that
// become safe on the way.
Solver::Outcome Solver::Settle(SearchNode& node) {
    for (;;) {
        bool committed = false;
        if (!NarrowPairings(node, committed)) return Outcome::Dead;
        if (!committed) return Outcome::Open;
        TakeSafePairs(graph_, node, line_);
        if (node.present.None()) return Outcome::Won;
    }
}

// Drops every pairing of an open face under which the relaxed play-out fails; a face left with
// one pairing takes it (committed is then set). False when the node itself fails or some face
// has no pairing left.
bool Solver::NarrowPairings(SearchNode& node, bool& committed) {
    RelaxedPlayOut& playOut = *playOut_;
    ++result_.nodes;
    if (!playOut.Run(node)) return false;
    for (int f = 0; f < graph_.FaceCount(); ++f) {
        const int quad = graph_.QuadIndex(f);
        if (quad < 0 || node.pairing[quad] != 0 || !IsWhole(graph_, node, f)) continue;
        for (int k = 1; k <= TableGraph::kPairings; ++k) {
            const auto bit = static_cast<uint8_t>(1u << (k - 1));
            if ((node.allowed[quad] & bit) == 0) continue;
            ++result_.nodes;
            if (!playOut.RunWithPairing(f, k)) {
                node.allowed[quad] &= static_cast<uint8_t>(~bit);
                ++failures_[quad];
            }
        }
        if (node.allowed[quad] == 0) return false;
        if (std::popcount(node.allowed[quad]) == 1) {
            node.pairing[quad] = static_cast<uint8_t>(std::countr_zero(node.allowed[quad]) + 1);
            committed = true;
        }
    }
    return true;
}

// Picks the open face to branch on and orders its pairings, the most promising first.
bool Solver::ChooseFace(const SearchNode& node, Frame& frame) const {
    const TileMask free = graph_.FreeTiles(node.present);
    uint64_t bestRank = 0;
    for (int f = 0; f < graph_.FaceCount(); ++f) {
        const int quad = graph_.QuadIndex(f);
        if (quad < 0 || node.pairing[quad] != 0 || !IsWhole(graph_, node, f)) continue;
        const int freeCount = (graph_.FaceTiles(f) & free).Count();
        const uint64_t rank = BranchRank(node.allowed[quad], failures_[quad], freeCount) + 1;
        if (rank > bestRank) {
            bestRank = rank;
            frame.face = f;
        }
    }
    if (frame.face < 0) return false;
    const int quad = graph_.QuadIndex(frame.face);
    std::array<int, TableGraph::kPairings> score{};
    for (int k = 1; k <= TableGraph::kPairings; ++k) {
        if ((node.allowed[quad] & (1u << (k - 1))) == 0) continue;
        score[k - 1] = ChildScore(node, frame.face, k, free);
        frame.order[frame.count++] = static_cast<uint8_t>(k);
    }
    std::stable_sort(frame.order.begin(), frame.order.begin() + frame.count,
                     [&](uint8_t a, uint8_t b) { return score[a - 1] > score[b - 1]; });
    return true;
}

// How promising pairing k of face f looks: a pair that can be taken now comes first, and the more
// tiles its taking frees or uncovers, the better.
int Solver::ChildScore(const SearchNode& node, int face, int k, const TileMask& free) const {
    int score = 0;
    for (const auto& pair : graph_.PairsOf(face, k)) {
        if (!free.Test(pair[0]) || !free.Test(pair[1])) continue;
        TileMask rest = node.present;
        rest.Reset(pair[0]);
        rest.Reset(pair[1]);
        score += kTakesNow;
        (graph_.Dependents(pair[0]) | graph_.Dependents(pair[1])).ForEach([&](int d) {
            if (rest.Test(d) && !free.Test(d) && graph_.IsFree(d, rest)) score += 10;
        });
        for (int t : pair) {
            score += (graph_.Below(t) & rest).Count() + (graph_.Dependents(t) & rest).Count();
        }
    }
    return score;
}

bool Solver::OverLimits(std::chrono::steady_clock::duration slice) const {
    if (limits_.maxNodes != 0 && result_.nodes >= limits_.maxNodes) return true;
    return limits_.maxTime.count() != 0 && spent_ + slice >= limits_.maxTime;
}

void Solver::Finish(Verdict verdict) {
    finished_ = true;
    result_.verdict = verdict;
    result_.line.clear();
    if (verdict == Verdict::Clearable) {
        for (const TakenPair& pair : line_) {
            result_.line.emplace_back(graph_.TileId(pair[0]), graph_.TileId(pair[1]));
        }
    }
    stack_.clear();
    line_.clear();
}

SolveResult Solve(const SolverTable& table, const SolveLimits& limits,
                  const std::atomic<bool>* cancel) {
    Solver solver(table, limits);
    while (!solver.Step(kSliceNodes)) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            SolveResult cancelled;
            cancelled.nodes = solver.Result().nodes;
            return cancelled;
        }
    }
    return solver.Result();
}

}  // namespace mj
