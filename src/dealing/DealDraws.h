#pragma once

#include <cstdint>
#include <vector>

#include "board/model/TableModel.h"
#include "platform/Random.h"

namespace mj {

// Where a dealer puts one tile.
struct Placement {
    int32_t position = kNone;
    int32_t tile = kNone;
};

// The draws of a dealer on a table: which tile goes onto which position, step by step,
// from one generator. They change only the table model (and read its face keys), so the
// same draws deal the real table in the game and a scratch table when trying seeds.
class DealDraws {
  public:
    DealDraws(TableModel& table, std::vector<int32_t> tiles, int64_t seed)
        : _table(table), _notPlaced(std::move(tiles)), _random(seed) {}

    // The random dealer: the next position in list order gets a tile drawn uniformly from
    // those not yet placed. False when no position (or no tile) is left.
    bool NextRandom(Placement& out);

    // The pair-wise dealer: two tiles of one matching key, each onto a position drawn among
    // the edges at that moment. Returns how many tiles it placed: 2, or 0 when the table
    // is full or nothing more can be dealt.
    int NextPair(Placement out[2]);

  private:
    int32_t DrawEdge();
    bool SameKey(int32_t a, int32_t b) const { return _table.FaceKey(a) == _table.FaceKey(b); }
    TableModel& _table;
    std::vector<int32_t> _notPlaced;
    Random _random;
    int32_t _next = 0;
};

}  // namespace mj
