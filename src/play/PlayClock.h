#pragma once

#include <cstdint>
#include <string>

namespace mj {

// The clock of one game: whole milliseconds of play, the fraction of a frame carried on to
// the next one, and the status line it heads. It counts in a field the controller owns (the
// result window and the state snapshot read it there).
class PlayClock {
  public:
    explicit PlayClock(int64_t& elapsedMs) : _elapsedMs(elapsedMs) {}

    // Back to zero, for a new table.
    void Restart();
    // Adds a frame of play.
    void Advance(float seconds);
    // How long until the clock shows its next whole second: the next frame it needs.
    double SecondsToNextSecond() const;
    // "3:7 | Number of pairs: 5 | left bones: 102": minutes (whole hours left out) and
    // seconds without leading zeros, the takeable pairs and the tiles left.
    static std::string StatusLine(int64_t elapsedMs, int32_t pairs, int32_t tilesLeft);

  private:
    int64_t& _elapsedMs;
    double _carryMs = 0;
};

}  // namespace mj
