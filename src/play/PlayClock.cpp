#include "play/PlayClock.h"

#include <algorithm>
#include <cmath>

namespace mj {

void PlayClock::Restart() {
    _elapsedMs = 0;
    _carryMs = 0;
}

void PlayClock::Advance(float seconds) {
    // Whole milliseconds, with the fraction carried to the next frame: rounding every frame
    // alone would run the clock 2 % fast at 60 frames per second.
    _carryMs += static_cast<double>(seconds) * 1000.0;
    auto whole = static_cast<int64_t>(std::floor(_carryMs + 1e-6));
    _elapsedMs += whole;
    _carryMs -= static_cast<double>(whole);
}

double PlayClock::SecondsToNextSecond() const {
    double toNextSecond = static_cast<double>(1000 - _elapsedMs % 1000) - _carryMs;
    return std::max(0.0, toNextSecond) / 1000.0;
}

std::string PlayClock::StatusLine(int64_t elapsedMs, int32_t pairs, int32_t tilesLeft) {
    int64_t minutes = (elapsedMs / 60000) % 60;
    int64_t seconds = (elapsedMs / 1000) % 60;
    return std::to_string(minutes) + ":" + std::to_string(seconds) +
           " | Number of pairs: " + std::to_string(pairs) +
           " | left bones: " + std::to_string(tilesLeft);
}

}  // namespace mj
