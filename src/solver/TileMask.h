/*
 * Packs the set into three 64-bit words, so unions, intersections and tests work on whole words
 * instead of single tiles. A new mask is empty. Indices are not checked, so callers must keep them
 * within 0 to kCapacity - 1.
 */
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace mj {

// A set of up to 144 tiles of one table, one bit per tile index.
class TileMask {
  public:
    // TableGraph refuses larger tables, and its byte-sized neighbour lists rely on indices staying
    // below 256.
    static constexpr int kCapacity = 144;

    constexpr void Set(int i) { words_[Word(i)] |= Bit(i); }
    constexpr void Reset(int i) { words_[Word(i)] &= ~Bit(i); }
    constexpr bool Test(int i) const { return (words_[Word(i)] & Bit(i)) != 0; }

    constexpr bool None() const { return (words_[0] | words_[1] | words_[2]) == 0; }
    constexpr bool Any() const { return !None(); }
    constexpr int Count() const {
        return std::popcount(words_[0]) + std::popcount(words_[1]) + std::popcount(words_[2]);
    }
    constexpr bool Intersects(const TileMask& o) const {
        return ((words_[0] & o.words_[0]) | (words_[1] & o.words_[1]) |
                (words_[2] & o.words_[2])) != 0;
    }
    // True when every tile of this set is also in o.
    constexpr bool IsSubsetOf(const TileMask& o) const {
        // Looks for a bit set here but missing in o. An empty set passes against any o.
        return ((words_[0] & ~o.words_[0]) | (words_[1] & ~o.words_[1]) |
                (words_[2] & ~o.words_[2])) == 0;
    }
    // The lowest tile index in the set, or -1 when it is empty.
    constexpr int First() const {
        for (int w = 0; w < kWords; ++w) {
            // The zero test comes first because countr_zero of an empty word is 64, which would
            // point into the next word.
            if (words_[w] != 0) return w * 64 + std::countr_zero(words_[w]);
        }
        return -1;
    }

    template <class Visit>
    constexpr void ForEach(Visit visit) const {
        for (int w = 0; w < kWords; ++w) {
            // Visits tiles in ascending order, as bits &= bits - 1 clears the lowest set bit:
            // 10100 becomes 10000. The word is copied first, so a visitor may reset the current
            // tile in the same mask, as FindPartners does.
            for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
                visit(w * 64 + std::countr_zero(bits));
            }
        }
    }

    constexpr TileMask& operator&=(const TileMask& o) {
        for (int w = 0; w < kWords; ++w) words_[w] &= o.words_[w];
        return *this;
    }
    constexpr TileMask& operator|=(const TileMask& o) {
        for (int w = 0; w < kWords; ++w) words_[w] |= o.words_[w];
        return *this;
    }
    // Removes every tile of o from this set.
    constexpr TileMask& Remove(const TileMask& o) {
        for (int w = 0; w < kWords; ++w) words_[w] &= ~o.words_[w];
        return *this;
    }
    friend constexpr TileMask operator&(TileMask a, const TileMask& b) { return a &= b; }
    friend constexpr TileMask operator|(TileMask a, const TileMask& b) { return a |= b; }
    friend constexpr bool operator==(const TileMask&, const TileMask&) = default;

    constexpr uint64_t WordAt(int w) const { return words_[w]; }
    static constexpr int kWords = 3;

  private:
    static constexpr int Word(int i) { return i >> 6; }
    // The one must be 64 bits wide, since the shift goes up to 63. Index 130 lands in word 2, bit
    // 2.
    static constexpr uint64_t Bit(int i) { return uint64_t{1} << (i & 63); }

    std::array<uint64_t, kWords> words_{};
};

}  // namespace mj
