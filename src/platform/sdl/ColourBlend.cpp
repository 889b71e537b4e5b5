#include "platform/sdl/ColourBlend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mj {

namespace {

// x / 255 rounded down, for x up to 255 * 255 (as a division would give it).
inline uint32_t Div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

uint32_t Channel(uint32_t pixel, int k) {
    return (pixel >> (16 - 8 * k)) & 0xff;
}

#if defined(__SSE2__)
// Div255 in each 16-bit lane.
__m128i Div255Lanes(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels (as the 16-bit lanes B, G, R, A twice) through the colour and over the two below.
__m128i BlendTwo(__m128i source, __m128i below, __m128i mod) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i s = Div255Lanes(_mm_mullo_epi16(source, mod));  // the colour and alpha applied
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);  // each pixel's alpha
    // The colour premultiplied by its alpha (exact at 255 too), the alpha itself kept.
    __m128i v = Div255Lanes(_mm_mullo_epi16(s, a));
    v = _mm_or_si128(_mm_andnot_si128(alphaLanes, v), _mm_and_si128(alphaLanes, s));
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(v, Div255Lanes(_mm_mullo_epi16(below, keep)));
}
#endif

}  // namespace

void BlendThroughColour(uint32_t* to, const uint32_t* from, int count, const uint8_t mod[4]) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: every sum stays under 65536. A pixel the colour
    // makes wholly clear comes out as it was below, as it should.
    const __m128i modLanes =
        _mm_set_epi16(mod[3], mod[0], mod[1], mod[2], mod[3], mod[0], mod[1], mod[2]);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        __m128i low = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), modLanes);
        __m128i high = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), modLanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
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

void AddThroughColour(uint32_t* to, const uint32_t* from, int count, const uint8_t mod[4],
                      bool keepAlpha) {
    const uint32_t mr = mod[0], mg = mod[1], mb = mod[2], ma = mod[3];
    const uint32_t kept = keepAlpha ? 0xff000000u : 0u;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = from[i], d = to[i];
        const uint32_t a = ((s >> 24) * ma) / 255;
        uint32_t r = (((s >> 16) & 255) * mr) / 255;
        uint32_t g = (((s >> 8) & 255) * mg) / 255;
        uint32_t b = ((s & 255) * mb) / 255;
        if (a < 255) {
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
        }
        r = std::min(255u, r + ((d >> 16) & 255));
        g = std::min(255u, g + ((d >> 8) & 255));
        b = std::min(255u, b + (d & 255));
        to[i] = (d & kept) | r << 16 | g << 8 | b;
    }
}

}  // namespace mj
