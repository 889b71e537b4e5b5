#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/SolverTable.h"
#include "solver/TileMask.h"

namespace mj {

// A table prepared for the search: tiles are numbered 0..n-1 in slot order, neighbour lists
// become bitsets, and matching keys become dense face numbers. A face holds two or four tiles.
class TableGraph {
  public:
    static constexpr int kMaxQuads = TileMask::kCapacity / 4;
    // The three ways four tiles q0..q3 split into two pairs: q0 goes with q1, q2 or q3.
    static constexpr int kPairings = 3;

    // Reads the table; Error() tells why a table could not be read.
    explicit TableGraph(const SolverTable& table);

    const std::string& Error() const { return error_; }
    // True when some face has an odd number of tiles: such a table can never be cleared.
    bool HasOddFace() const { return oddFace_; }

    int TileCount() const { return static_cast<int>(tiles_.size()); }
    int TileId(int t) const { return tiles_[t].tileId; }
    int FaceOf(int t) const { return tiles_[t].face; }
    const TileMask& AllTiles() const { return all_; }

    int FaceCount() const { return static_cast<int>(faces_.size()); }
    const TileMask& FaceTiles(int f) const { return faces_[f].tiles; }
    // The face's number among the faces of four tiles, or -1 for a face of two.
    int QuadIndex(int f) const { return faces_[f].quad; }
    int QuadCount() const { return quadCount_; }
    // The two pairs of pairing k (1..3) of a face of four, as tile indices.
    std::array<std::array<int, 2>, 2> PairsOf(int f, int k) const;

    // A tile is free when nothing present lies on it and one of its sides is open.
    bool IsFree(int t, const TileMask& present) const {
        const Tile& tile = tiles_[t];
        return !tile.top.Intersects(present) &&
               (!tile.left.Intersects(present) || !tile.right.Intersects(present));
    }
    TileMask FreeTiles(const TileMask& present) const;
    // The same rule on neighbour lists, quicker for a single tile in the play-outs.
    bool IsFreeByList(int t, const TileMask& present) const {
        const Tile& tile = tiles_[t];
        const uint8_t* n = &neighbourList_[tile.listStart];
        for (int i = 0; i < tile.topCount; ++i) {
            if (present.Test(n[i])) return false;
        }
        n += tile.topCount;
        bool leftOpen = true;
        for (int i = 0; i < tile.leftCount && leftOpen; ++i) leftOpen = !present.Test(n[i]);
        if (leftOpen) return true;
        n += tile.leftCount;
        for (int i = 0; i < tile.rightCount; ++i) {
            if (present.Test(n[i])) return false;
        }
        return true;
    }
    // Calls visit for every tile whose freedom may change when t leaves the table.
    template <class Visit>
    void ForEachDependent(int t, Visit visit) const {
        const Tile& tile = tiles_[t];
        const uint8_t* d = &neighbourList_[tile.dependentStart];
        for (int i = 0; i < tile.dependentCount; ++i) visit(d[i]);
    }
    // The tiles whose freedom may change when t leaves the table.
    const TileMask& Dependents(int t) const { return tiles_[t].dependents; }
    // The tiles of t's face that t may ever be taken with: a tile lying, directly or through
    // others, on its partner can never be free together with it.
    const TileMask& Partners(int t) const { return tiles_[t].partners; }
    // The tiles t lies on, directly or through others.
    const TileMask& Below(int t) const { return tiles_[t].below; }

  private:
    struct Tile {
        int tileId = 0;
        int face = 0;
        TileMask left, right, top;
        TileMask dependents;
        TileMask partners;
        TileMask below;
        // Where the tile's lists start in neighbourList_: top, left and right neighbours one
        // after the other, and elsewhere its dependents.
        int listStart = 0, topCount = 0, leftCount = 0, rightCount = 0;
        int dependentStart = 0, dependentCount = 0;
    };
    struct Face {
        TileMask tiles;
        std::array<int, 4> members{};
        int size = 0;
        int quad = -1;
    };

    bool ReadSlots(const SolverTable& table);
    bool ReadNeighbours(const std::vector<int>& list, int self, TileMask& out);
    void GroupFaces(const SolverTable& table);
    void FindPartners();
    void ListNeighbours();

    std::vector<Tile> tiles_;
    std::vector<uint8_t> neighbourList_;
    std::vector<Face> faces_;
    TileMask all_;
    int quadCount_ = 0;
    bool oddFace_ = false;
    std::string error_;
};

}  // namespace mj
