#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "board/model/Layout.h"
#include "board/model/TableModel.h"
#include "platform/Routine.h"

namespace mj {

class Tile;

// A dealer puts the controller's tiles onto the positions of one layout, one step per
// wait, so the player sees the table fill up. It deals into the controller's table model
// and shows each tile where the model puts it; at the end it finishes the deal and calls
// the completion callback.
class Maper {
  public:
    virtual ~Maper() = default;

    // Records the arguments only; the returned routine does the work once started.
    // placeWait: seconds of game time after each step; exactly 0 waits one frame.
    virtual Routine Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                          float placeWait) = 0;

    // Deals every tile of a scratch table at once, in id order, with the draws Place would
    // make from this seed for the game's tiles: the model only, no tile is moved. Used to
    // try seeds before a deal.
    virtual void DrawAll(TableModel& table, int64_t seed) const = 0;

    // The hard difficulty's dealer (random), or the normal one's (pair-wise).
    virtual bool IsHard() const = 0;

    // A new dealer: the random one for the hard difficulty, the pair-wise one otherwise.
    static std::unique_ptr<Maper> GetMaper(bool isHard);

    // An empty table of a layout for the catalogue's tiles.
    static TableModel EmptyTable(const Layout& map);
};

class RandomMaper : public Maper {
  public:
    Routine Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                  float placeWait) override;
    void DrawAll(TableModel& table, int64_t seed) const override;
    bool IsHard() const override { return true; }
};

// Deals two tiles of one matching key at a time, in the order the table is taken apart:
// every tile goes onto a position that is free once the tiles dealt before it are gone.
class SmartPairMaper : public Maper {
  public:
    Routine Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                  float placeWait) override;
    void DrawAll(TableModel& table, int64_t seed) const override;
    bool IsHard() const override { return false; }
};

}  // namespace mj
