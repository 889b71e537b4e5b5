#include "platform/sdl/ColourBlend.h"

namespace mj {

namespace {

// x / 255 rounded down, for x up to 255 * 255 (as a division would give it).
inline uint32_t Div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

uint32_t Channel(uint32_t pixel, int k) {
    return (pixel >> (16 - 8 * k)) & 0xff;
}

}  // namespace

void BlendThroughColour(uint32_t* to, const uint32_t* from, int count, const uint8_t mod[4]) {
    for (int i = 0; i < count; ++i) {
        const uint32_t s = from[i];
        const uint32_t a = Div255((s >> 24) * mod[3]);
        if (a == 0) continue;  // it would leave the pixel below as it is
        const uint32_t d = to[i], keep = 255 - a;
        uint32_t out = (a + Div255(keep * (d >> 24))) << 24;
        for (int k = 0; k < 3; ++k) {
            uint32_t v = Div255(Channel(s, k) * mod[k]);
            if (a < 255) v = Div255(v * a);
            out |= (v + Div255(keep * Channel(d, k))) << (16 - 8 * k);
        }
        to[i] = out;
    }
}

void ShadeThroughGrey(uint32_t* pixels, int count, uint8_t grey) {
    for (int i = 0; i < count; ++i) {
        const uint32_t s = pixels[i];
        uint32_t out = s & 0xff000000u;
        for (int k = 0; k < 3; ++k) out |= Div255(Channel(s, k) * grey) << (16 - 8 * k);
        pixels[i] = out;
    }
}

}  // namespace mj
