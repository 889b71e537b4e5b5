#pragma once

#include <vector>

#include "board/Tile.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace mj {

// What self-play plays on: the takeable pairs, whether the table can take a move now, and
// the take of a random pair, which the views and the rest of the game follow.
class SelfPlayTable {
  public:
    virtual const std::vector<TilePair>& PairList() const = 0;
    virtual bool Dealing() const = 0;
    virtual bool TableCovered() const = 0;
    virtual void ReleaseRandomPair() = 0;

  protected:
    ~SelfPlayTable() = default;
};

// A takeable pair drawn at random, or none from an empty list. Each combination is as
// likely, so a face with more free tiles is the likelier.
const TilePair* RandomPair(const std::vector<TilePair>& pairs, Random random);
// A hint: both tiles of the pair blink.
void BlinkPair(const TilePair& pair);
// Every free tile blinks, in the quiet style of many tiles at once.
void BlinkFreeTiles(const std::vector<Tile*>& tiles);
// Takes a random pair every 0.1 s of game time until none is left or a deal starts; nothing
// is taken while a window covers the table.
Routine SelfPlay(SelfPlayTable& table);

}  // namespace mj
