#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "solver/TableGraph.h"
#include "solver/TileMask.h"

namespace mj {

// One state of the search: the tiles still present and, for each face of four that is still
// whole, which of its three pairings has been chosen (0: not yet) and which ones are still
// possible (bit k-1 for pairing k).
struct SearchNode {
    TileMask present;
    std::array<uint8_t, TableGraph::kMaxQuads> pairing{};
    std::array<uint8_t, TableGraph::kMaxQuads> allowed{};
};

// A pair taken off the table, as tile indices of the graph.
using TakenPair = std::array<int, 2>;

// The first node of a search: every tile present, no pairing chosen, and every pairing
// allowed that does not put a tile with a tile lying on it.
SearchNode RootNode(const TableGraph& graph);

// True when the face of four is still whole on the table.
inline bool IsWhole(const TableGraph& graph, const SearchNode& node, int face) {
    return graph.FaceTiles(face).IsSubsetOf(node.present);
}

// The tiles t may still be taken with: its chosen partner, or while its face's pairing is
// open, every remaining tile of its face that it may ever be taken with.
TileMask PartnerCandidates(const TableGraph& graph, const SearchNode& node, int t);

// Takes every pair whose taking cannot spoil a win: a chosen pair whose two tiles are free, and
// a face whose remaining tiles are all free. Removing tiles never makes another tile less free,
// so once the pairing is fixed the order of these moves does not matter.
void TakeSafePairs(const TableGraph& graph, SearchNode& node, std::vector<TakenPair>& taken);

// A necessary condition for clearing a node: the relaxed play-out lets every tile go as soon
// as it is free and some allowed partner is free or already gone. A node this loose play-out
// cannot empty can never be cleared. Removing tiles only frees others and a chosen pairing
// only narrows partners, so what fails here fails in every node below.
class RelaxedPlayOut {
  public:
    explicit RelaxedPlayOut(const TableGraph& graph) : graph_(graph) {}

    // Plays the node as it is; true when the table empties.
    bool Run(const SearchNode& node);
    // After a Run that emptied the table: plays the node with pairing k chosen for the open
    // face of four f. It follows Run's order of play and holds back the tiles that cannot go
    // yet; wherever nothing is held back it is Run itself, so only the stretches from a tile
    // of f to the moment nothing is held back any more are played.
    bool RunWithPairing(int f, int k);

  private:
    // The state of a play-out: tiles left, their free ones, and tiles gone.
    struct State {
        TileMask left, free, gone;
    };
    // Plays from state to the end; record keeps every step for RunWithPairing.
    bool Play(State state, bool record);
    // Replays Run's steps from step `from` with the candidates of face f narrowed.
    bool Replay(int f, int from);
    bool Ready(int t, const State& state) const {
        return state.free.Test(t) && candidates_[t].Intersects(state.gone | state.free);
    }
    // Takes t off; tiles held back that may have become ready are added to toLook.
    void Remove(int t, State& state, const TileMask& held, TileMask& toLook) const;
    // The step of Run at which pairing k of face f first differs, or -1 when it never does.
    int FirstDifference(int f, int k) const;

    const TableGraph& graph_;
    std::array<TileMask, TileMask::kCapacity> candidates_;
    // What Run did: the partners that were free or gone when each tile left, the step at which
    // it left, and the state before each step.
    std::array<TileMask, TileMask::kCapacity> justifiers_;
    std::array<int, TileMask::kCapacity> stepOf_{};
    std::array<int, TileMask::kCapacity> order_{};
    std::array<State, TileMask::kCapacity> before_;
    int steps_ = 0;
};

}  // namespace mj
