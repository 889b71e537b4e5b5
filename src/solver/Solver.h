#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "solver/SearchNode.h"
#include "solver/SolverTable.h"
#include "solver/TableGraph.h"
#include "solver/TranspositionTable.h"

namespace mj {

// Decides whether a table can be cleared. The search can run in slices: each Step spends about
// a given number of nodes and returns, so a game without threads calls it once per frame; a
// worker thread calls it in a loop and checks its cancel flag between slices.
//
// The search branches on how each face's four tiles split into two pairs rather than on move
// orders: with the pairing fixed, a free pair can always be taken at once without harm. At every
// node each open face's pairings are tried against a relaxed play-out; pairings that fail are
// dropped, and a face left with one pairing takes it.
class Solver {
  public:
    explicit Solver(const SolverTable& table, const SolveLimits& limits = {});
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Searches about nodeBudget more nodes (a node is one relaxed play-out); true once the
    // result is final.
    bool Step(uint64_t nodeBudget);
    bool Finished() const { return finished_; }
    const SolveResult& Result() const { return result_; }

  private:
    // A node whose children are being tried: one open face and its pairings, best first.
    struct Frame {
        SearchNode key;   // the node as reached, before its pairings were narrowed
        SearchNode node;  // the node after narrowing
        size_t lineLength = 0;
        int face = -1;
        std::array<uint8_t, TableGraph::kPairings> order{};
        int count = 0;
        int next = 0;
    };
    enum class Outcome { Dead, Open, Won };

    void Start();
    void Descend();
    Outcome Enter(SearchNode node);
    Outcome Settle(SearchNode& node);
    bool NarrowPairings(SearchNode& node, bool& committed);
    bool ChooseFace(const SearchNode& node, Frame& frame) const;
    int ChildScore(const SearchNode& node, int face, int k, const TileMask& free) const;
    bool OverLimits(std::chrono::steady_clock::duration slice) const;
    void Finish(Verdict verdict);

    TableGraph graph_;
    SolveLimits limits_;
    TranspositionTable dead_;
    std::unique_ptr<RelaxedPlayOut> playOut_;  // some kilobytes: kept off the stack
    std::vector<Frame> stack_;
    std::vector<TakenPair> line_;
    // How often each face of four lost a pairing so far: faces that fail often are the ones to
    // branch on, since their choices are the ones that decide.
    std::array<uint64_t, TableGraph::kMaxQuads> failures_{};
    std::chrono::steady_clock::duration spent_{};
    SolveResult result_;
    bool started_ = false;
    bool finished_ = false;
};

// Runs the whole search at once: on a worker thread, or wherever a blocking call is fine.
// A set cancel flag ends the search with Unknown.
SolveResult Solve(const SolverTable& table, const SolveLimits& limits,
                  const std::atomic<bool>* cancel = nullptr);

}  // namespace mj
