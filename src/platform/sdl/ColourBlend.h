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

// `count` ARGB pixels of `from` copied through the colour `mod` and added to `to` (light
// added, each channel at most 255), with the renderer's sums for an added copy. `to`
// keeps its alpha where it has one (`keepAlpha`); a window's pixels without one get 0 there.
void AddThroughColour(uint32_t* to, const uint32_t* from, int count, const uint8_t mod[4],
                      bool keepAlpha);

}  // namespace mj
