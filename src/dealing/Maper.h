#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "board/Layout.h"
#include "board/TablePosition.h"
#include "platform/Routine.h"

namespace mj {

class Tile;

// A dealer puts the controller's tiles onto the positions of one layout, one step per
// wait, so the player sees the table fill up; at the end it links every tile with its
// neighbours and calls the completion callback.
class Maper {
  public:
    virtual ~Maper() = default;

    // Records the arguments only; the returned routine does the work once started.
    // placeWait: seconds of game time after each step; exactly 0 waits one frame.
    virtual Routine Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                          float placeWait) = 0;

    // Deals a scratch table at once with the draws Place would make from this seed:
    // positions only, no tile is moved. Used to try seeds before a deal.
    virtual void DrawAll(TablePositionList& positions, std::vector<Tile*> lst,
                         int64_t seed) const = 0;

    // A new dealer: the random one for the hard difficulty, the pair-wise one otherwise.
    static std::unique_ptr<Maper> GetMaper(bool isHard);
};

class RandomMaper : public Maper {
  public:
    Routine Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                  float placeWait) override;
    void DrawAll(TablePositionList& positions, std::vector<Tile*> lst, int64_t seed) const override;
};

// Deals two tiles of one matching key at a time, in the order the table is taken apart:
// every tile goes onto a position that is free once the tiles dealt before it are gone.
class SmartPairMaper : public Maper {
  public:
    Routine Place(Layout map, std::vector<Tile*> lst, std::function<void()> callback,
                  float placeWait) override;
    void DrawAll(TablePositionList& positions, std::vector<Tile*> lst, int64_t seed) const override;
};

}  // namespace mj
