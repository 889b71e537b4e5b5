/*
 * Draws in software on 8-bit RGBA pictures: rounded rectangles filled or stroked, other pictures
 * scaled to a rectangle, and blurs. The drawing functions clip their area to the raster, work out
 * a colour and a coverage for a pixel, and leave the composing to Raster::Blend. Shapes and masks
 * get their smooth edges from one signed distance, measured at pixel centres, hence the 0.5 added
 * to x and y. Pixels are stored with colour not multiplied by alpha, so averaging has to weight
 * colour by alpha first. The blur does that in a float copy and writes the result back without
 * Blend.
 */
#include "platform/sdl/Raster.h"

#include <algorithm>
#include <cmath>

namespace mj {

namespace {
// i / 255.0f for every byte: a division per channel and pixel was most of the cost of
// composing a tile's picture.
struct Unit {
    float value[256];
    Unit() {
        for (int i = 0; i < 256; ++i) value[i] = static_cast<float>(i) / 255.0f;
    }
};
const Unit kUnit;

float Unit8(uint8_t b) {
    return kUnit.value[b];
}

// Clamps, then rounds to the nearest byte: 0.5 gives 127.5 + 0.5, stored as 128. A plain cast
// would round down and darken the picture a little with each blend.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The pixel range a rectangle grown by `margin` covers, clipped to the raster.
void Bounds(const Raster& dst, Rect r, float margin, int& x0, int& y0, int& x1, int& y1) {
    // Rounding goes outwards so that partly covered pixels count: x 10.3, width 5 and margin 0.5
    // give columns 9 up to, not including, 16. A rectangle wholly outside yields an empty or
    // reversed range, which the callers' loops run zero times.
    x0 = std::max(0, static_cast<int>(std::floor(r.x - margin)));
    y0 = std::max(0, static_cast<int>(std::floor(r.y - margin)));
    x1 = std::min(dst.width, static_cast<int>(std::ceil(r.x + r.w + margin)));
    y1 = std::min(dst.height, static_cast<int>(std::ceil(r.y + r.h + margin)));
}
}  // namespace

// Lays the colour over the pixel, with coverage scaling its alpha. The position is not clipped
// here; that is up to the caller.
void Raster::Blend(int x, int y, Color c, float coverage) {
    float sa = c.a * coverage;
    if (sa <= 0) return;
    uint8_t* p = At(x, y);
    if (sa == 1) {  // opaque: the colour alone, as the blend below would give
        p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = 255;
        return;
    }
    float da = Unit8(p[3]);
    // Alpha of source over destination: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The division by
    // it in mix turns the weighted colours back into plain ones, here two thirds source and one
    // third destination.
    float outA = sa + da * (1 - sa);
    if (outA <= 0) return;
    auto mix = [&](float s, uint8_t d) { return (s * sa + Unit8(d) * da * (1 - sa)) / outA; };
    p[0] = ToByte(mix(c.r, p[0]));
    p[1] = ToByte(mix(c.g, p[1]));
    p[2] = ToByte(mix(c.b, p[2]));
    p[3] = ToByte(outA);
}

// Negative inside, zero on the edge, positive outside. The point is folded into one quadrant and
// measured against the rectangle shrunk by the radius. For a 100x50 rectangle at the origin with
// radius 10, the centre gives qx -40 and qy -15, so -15 - 10 = -25; the sharp corner (100, 50)
// gives 14.1 - 10 = 4.1, outside the rounding.
float RoundedRectDistance(float px, float py, Rect r, float radius) {
    // A radius past half the shorter side would turn the inner rectangle inside out; capped, it
    // gives a pill or a circle.
    radius = std::min(radius, std::min(r.w, r.h) / 2);
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    float qx = std::fabs(px - cx) - (r.w / 2 - radius);
    float qy = std::fabs(py - cy) - (r.h / 2 - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

void FillRoundedRect(Raster& dst, Rect r, float radius, Color c, float feather) {
    // The lower bound also keeps the division by feather below from meeting zero.
    feather = std::max(feather, 0.5f);
    int x0, y0, x1, y1;
    Bounds(dst, r, feather, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float d = RoundedRectDistance(static_cast<float>(x) + 0.5f,
                                          static_cast<float>(y) + 0.5f, r, radius);
            // Coverage falls from 1 to 0 over a band `feather` wide centred on the edge. With
            // feather 4, a point 1 outside gets 0.5 - 0.25 = 0.25, which the smoothing of wide
            // feathers lowers to about 0.16.
            float coverage = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            if (feather > 1.5f) coverage = coverage * coverage * (3 - 2 * coverage);
            dst.Blend(x, y, c, coverage);
        }
}

void StrokeRoundedRect(Raster& dst, Rect r, float radius, float width, Color c) {
    int x0, y0, x1, y1;
    Bounds(dst, r, 1, x0, y0, x1, y1);
    // A pixel farther than the corner radius and the ring's width from every edge lies
    // inside the ring, where it covers nothing: the middle of each row is left out.
    float inset = std::max(radius, width) + 2;
    int innerX0 = static_cast<int>(std::ceil(r.x + inset));
    int innerX1 = static_cast<int>(std::floor(r.x + r.w - inset));
    for (int y = y0; y < y1; ++y) {
        float cy = static_cast<float>(y) + 0.5f;
        bool middleRow = cy >= r.y + inset && cy <= r.y + r.h - inset && innerX0 < innerX1;
        for (int x = x0; x < x1; ++x) {
            // The jump may land past a clipped x1. The 2 spare pixels in `inset` make the coverage
            // there 0, so Blend returns before it touches memory. If innerX0 lies left of the
            // raster, x never meets it and the row is walked in full, with the same result.
            if (middleRow && x == innerX0) x = innerX1;
            float d = RoundedRectDistance(static_cast<float>(x) + 0.5f, cy, r, radius);
            float outer = std::clamp(0.5f - d, 0.0f, 1.0f);
            // The ring is the shape less the same shape drawn in by `width`, so the stroke lies
            // inside r. With width 3, d = -1 gives 1 - 0, d = -3 gives 1 - 0.5 and d = -5 gives 1
            // - 1.
            float inner = std::clamp(0.5f - (d + width), 0.0f, 1.0f);
            dst.Blend(x, y, c, outer - inner);
        }
    }
}

void DrawScaled(Raster& dst, const Raster& src, Rect to, float maskRadius) {
    if (src.width <= 0 || src.height <= 0 || to.w <= 0 || to.h <= 0) return;
    int x0, y0, x1, y1;
    Bounds(dst, to, 0, x0, y0, x1, y1);
    if (x1 <= x0 || y1 <= y0) return;
    float sx = static_cast<float>(src.width) / to.w;
    float sy = static_cast<float>(src.height) / to.h;
    // The source columns under each destination column, the same for every row.
    std::vector<int> columns(static_cast<size_t>(x1 - x0) * 2);
    for (int x = x0; x < x1; ++x) {
        // With 100 source columns drawn 40 wide, sx is 2.5: column 0 takes source columns 0 to 2
        // and column 1 takes 2 to 4, the shared one counting whole in both.
        float fx0 = (static_cast<float>(x) - to.x) * sx, fx1 = fx0 + sx;
        int ix0 = std::clamp(static_cast<int>(fx0), 0, src.width - 1);
        // At least one source column is kept, so enlarging repeats pixels and n below cannot be
        // zero.
        int ix1 = std::clamp(static_cast<int>(std::ceil(fx1)), ix0 + 1, src.width);
        columns[static_cast<size_t>(x - x0) * 2] = ix0;
        columns[static_cast<size_t>(x - x0) * 2 + 1] = ix1;
    }
    for (int y = y0; y < y1; ++y) {
        float fy0 = (static_cast<float>(y) - to.y) * sy, fy1 = fy0 + sy;
        int iy0 = std::clamp(static_cast<int>(fy0), 0, src.height - 1);
        int iy1 = std::clamp(static_cast<int>(std::ceil(fy1)), iy0 + 1, src.height);
        for (int x = x0; x < x1; ++x) {
            int ix0 = columns[static_cast<size_t>(x - x0) * 2];
            int ix1 = columns[static_cast<size_t>(x - x0) * 2 + 1];
            // Averages the source pixels under this one, weighted by their alpha; sums of
            // whole bytes, so that no pixel costs a division or a conversion.
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int v = iy0; v < iy1; ++v) {
                const uint8_t* p = src.At(ix0, v);
                for (int u = ix0; u < ix1; ++u, p += 4) {
                    uint32_t pa = p[3];
                    r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
                }
            }
            // Nothing visible lies under this pixel, and the colour sums could not be divided by
            // zero.
            if (a == 0) continue;
            float total = static_cast<float>(a);
            auto n = static_cast<float>((iy1 - iy0) * (ix1 - ix0));
            // Colour is divided by the summed alpha but alpha by the pixel count. An opaque red
            // pixel beside a wholly transparent one gives pure red at alpha 0.5, whatever colour
            // the transparent one holds.
            Color c{static_cast<float>(r) / total / 255.0f, static_cast<float>(g) / total / 255.0f,
                    static_cast<float>(b) / total / 255.0f, total / 255.0f / n};
            float coverage = 1;
            if (maskRadius > 0) {
                float d = RoundedRectDistance(static_cast<float>(x) + 0.5f,
                                              static_cast<float>(y) + 0.5f, to, maskRadius);
                coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            }
            dst.Blend(x, y, c, coverage);
        }
    }
}

namespace {
// One horizontal (or, with the roles swapped, vertical) box pass over premultiplied data.
void BoxPass(std::vector<float>& data, int w, int h, int radius, bool horizontal) {
    std::vector<float> line(static_cast<size_t>(horizontal ? w : h) * 4);
    int length = horizontal ? w : h, lines = horizontal ? h : w;
    for (int l = 0; l < lines; ++l) {
        auto index = [&](int i) {
            int x = horizontal ? i : l, y = horizontal ? l : i;
            return (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        };
        // The window around pixel 0, with the edge pixel repeated beyond the border: radius 2 sums
        // pixels 0, 0, 0, 1 and 2. From there the sum slides, so the cost per pixel does not grow
        // with the radius.
        float sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            size_t at = index(std::clamp(i, 0, length - 1));
            for (int k = 0; k < 4; ++k) sum[k] += data[at + static_cast<size_t>(k)];
        }
        float norm = 1.0f / static_cast<float>(2 * radius + 1);
        for (int i = 0; i < length; ++i) {
            // Results wait in `line` because the sliding sum still has to subtract the unblurred
            // values from `data`.
            for (int k = 0; k < 4; ++k)
                line[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)] = sum[k] * norm;
            size_t out = index(std::clamp(i - radius, 0, length - 1));
            size_t in = index(std::clamp(i + radius + 1, 0, length - 1));
            for (int k = 0; k < 4; ++k)
                sum[k] += data[in + static_cast<size_t>(k)] - data[out + static_cast<size_t>(k)];
        }
        for (int i = 0; i < length; ++i) {
            size_t at = index(i);
            for (int k = 0; k < 4; ++k)
                data[at + static_cast<size_t>(k)] =
                    line[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)];
        }
    }
}
}  // namespace

void BoxBlur(Raster& image, int radius, int passes) {
    if (radius <= 0 || image.width <= 0 || image.height <= 0) return;
    std::vector<float> data(image.rgba.size());
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        float a = Unit8(image.rgba[i + 3]);
        // Premultiplied, so that the hidden colour of transparent pixels does not bleed into their
        // neighbours.
        for (size_t k = 0; k < 3; ++k) data[i + k] = Unit8(image.rgba[i + k]) * a;
        data[i + 3] = a;
    }
    // Repeated box passes come close to a Gaussian blur.
    for (int p = 0; p < passes; ++p) {
        BoxPass(data, image.width, image.height, radius, true);
        BoxPass(data, image.width, image.height, radius, false);
    }
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        float a = data[i + 3];
        // Back to plain colour; where nothing is left of the alpha, the colour becomes black
        // instead of a division by zero.
        for (size_t k = 0; k < 3; ++k) image.rgba[i + k] = ToByte(a > 0 ? data[i + k] / a : 0);
        image.rgba[i + 3] = ToByte(a);
    }
}

Raster Shrink(const Raster& src, int factor) {
    factor = std::max(1, factor);
    // Sizes round down but stay at least 1: 101 by 4 gives 25, and DrawScaled stretches its steps
    // to 4.04 so that no source column is lost.
    Raster out(std::max(1, src.width / factor), std::max(1, src.height / factor));
    DrawScaled(out, src, {0, 0, static_cast<float>(out.width), static_cast<float>(out.height)}, 0);
    return out;
}

}  // namespace mj
