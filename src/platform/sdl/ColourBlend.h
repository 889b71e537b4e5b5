#pragma once

#include <cstdint>

namespace mj {

// `count` ARGB pixels of `from` copied through the colour `mod` (red, green, blue, alpha) and
// blended over `to`, with the very sums SDL's software renderer makes for a copy through a
// colour: the same pixels, at a fraction of its cost (it takes that copy pixel by pixel in
// its slowest, most general way).
void BlendThroughColour(uint32_t* to, const uint32_t* from, int count, const uint8_t mod[4]);

// `count` ARGB pixels as a plain copy through the grey `grey` leaves them (alpha kept), with
// the renderer's sums as above.
void ShadeThroughGrey(uint32_t* pixels, int count, uint8_t grey);

}  // namespace mj
