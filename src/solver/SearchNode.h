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
    RelaxedPlayOut(const TableGraph& graph, const SearchNode& node);

    // Plays the node as it is; true when the table empties.
    bool Run();
    // Plays the node with pairing k chosen for the open face of four f.
    bool RunWithPairing(int f, int k);
    // After a Run that emptied the table: true when pairing k of face f would have let every
    // tile of f go just as it did, so the same play-out empties the table with k chosen too.
    bool Explains(int f, int k) const;

private:
    // Record keeps what let each tile go, for Explains.
    bool Play(bool record);

    const TableGraph& graph_;
    const TileMask present_;
    const TileMask initiallyFree_;
    std::array<TileMask, TileMask::kCapacity> candidates_;
    // For each tile, the partners that were free or gone when it left.
    std::array<TileMask, TileMask::kCapacity> justifiers_;
};

}  // namespace mj
