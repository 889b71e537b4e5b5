#pragma once

#include <cstdint>
#include <vector>

#include "board/TablePosition.h"
#include "platform/Random.h"

namespace mj {

class Tile;

// Where a dealer puts one tile.
struct Placement {
    TablePosition* position = nullptr;
    Tile* tile = nullptr;
};

// The draws of a dealer on a table: which tile goes onto which position, step by step,
// from one generator. They touch only the positions (and read the tiles' faces), so the
// same draws deal the real table in the game and a scratch table when trying seeds.
class DealDraws {
  public:
    DealDraws(TablePositionList& positions, std::vector<Tile*> tiles, int64_t seed)
        : _positions(positions), _notPlaced(std::move(tiles)), _random(seed) {}

    // The random dealer: the next position in list order gets a tile drawn uniformly from
    // those not yet placed. False when no position (or no tile) is left.
    bool NextRandom(Placement& out);

    // The pair-wise dealer: two tiles of one matching key, each onto a position drawn among
    // the edges at that moment. Returns how many tiles it placed: 2, or 0 when the table
    // is full or nothing more can be dealt.
    int NextPair(Placement out[2]);

    const std::vector<Tile*>& NotPlaced() const { return _notPlaced; }

  private:
    TablePosition* DrawEdge();
    TablePositionList& _positions;
    std::vector<Tile*> _notPlaced;
    Random _random;
    size_t _next = 0;
};

}  // namespace mj
