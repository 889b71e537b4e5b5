#pragma once

#include <cstdint>

namespace mj {

// Small pseudo-random generator (SplitMix64). Every random choice of the game draws
// from a new generator seeded from the clock's millisecond tick count.
class Random {
  public:
    explicit Random(int64_t seed) : _state(static_cast<uint64_t>(seed) ^ 0x9E3779B97F4A7C15ull) {}

    // Uniform integer in [0, bound); 0 when bound <= 0.
    int32_t Next(int32_t bound) {
        if (bound <= 0) return 0;
        uint64_t range = static_cast<uint64_t>(bound);
        uint64_t limit = UINT64_MAX - UINT64_MAX % range;
        uint64_t value;
        do {
            value = NextRaw();
        } while (value >= limit);
        return static_cast<int32_t>(value % range);
    }

    // Uniform float in [0, 1).
    float NextFloat() { return static_cast<float>(NextRaw() >> 40) / 16777216.0f; }

  private:
    uint64_t NextRaw() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint64_t _state;
};

}  // namespace mj
