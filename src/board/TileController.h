#pragma once

#include <cstdint>

#include "board/TablePosition.h"

namespace mj {

class Tile;

// What tiles and dealers use of the game controller: its tile template, the selection
// call of a touched tile, the current table and the seed of the next deal. The game
// controller registers itself as the one instance when its scene starts.
class TileController {
  public:
    virtual ~TileController() {
        if (_instance == this) _instance = nullptr;
    }

    static TileController* Instance() { return _instance; }
    static void SetInstance(TileController* c) { _instance = c; }

    // The tile object every tile is cloned from.
    Tile* TileTemplate = nullptr;
    // The positions of the current deal; a dealer's first step replaces them.
    TablePositionList Tplist;

    virtual void SelectTile(Tile* tile) = 0;
    // A touched tile asks for its sound: a tap on a free tile, or on a blocked one.
    enum class TileSound { Select, Wrong };
    virtual void PlayTileSound(TileSound) {}
    // The seed a dealer's generator starts from: the clock's millisecond tick count.
    virtual int64_t DealSeed() = 0;

  private:
    static inline TileController* _instance = nullptr;
};

}  // namespace mj
