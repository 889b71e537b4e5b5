#pragma once

#include <cstdint>

#include "board/model/TableModel.h"

namespace mj {

class Tile;

// What tiles and dealers use of the game controller: its tile template, the table model of
// the current deal, the tiles by id, the call of a touched tile and the seed of the next
// deal. The game controller registers itself as the one instance when its scene
// starts.
class TileController {
  public:
    virtual ~TileController() {
        if (_instance == this) _instance = nullptr;
    }

    static TileController* Instance() { return _instance; }
    static void SetInstance(TileController* c) { _instance = c; }

    // The tile object every tile is cloned from.
    Tile* TileTemplate = nullptr;

    // The table of the current deal; a dealer's first step replaces it.
    TableModel& Table() { return _table; }
    const TableModel& Table() const { return _table; }
    // The tile with this id, or null.
    virtual Tile* TileWithId(int32_t id) const = 0;

    // Every touch on a tile: the controller has the table decide the move and shows it.
    virtual void SelectTile(Tile* tile) = 0;
    // The seed the generator of the deal being started draws from.
    virtual int64_t DealSeed() = 0;

  private:
    TableModel _table;
    static inline TileController* _instance = nullptr;
};

}  // namespace mj
