#pragma once

#include <cstdint>
#include <vector>

#include "platform/Ui.h"

namespace mj {

// A picture drawn on the CPU: 8-bit RGBA, row by row, not premultiplied. The backend
// draws the few shapes it caches (tile blocks, glows, rounded corners, the felt) with it
// once, and the renderer only copies the results.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Raster() = default;
    Raster(int w, int h)
        : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    uint8_t* At(int x, int y) {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
    // Source-over blend of a colour with the given coverage (0..1).
    void Blend(int x, int y, Color c, float coverage);
};

// Signed distance from p to a rounded rectangle (negative inside).
float RoundedRectDistance(float px, float py, Rect r, float radius);

// Fills a rounded rectangle; feather is the width of the soft edge in pixels (1 gives a
// clean anti-aliased edge, larger values a soft shadow or glow).
void FillRoundedRect(Raster& dst, Rect r, float radius, Color c, float feather = 1);
// A ring along the border of a rounded rectangle, `width` pixels wide, inside it.
void StrokeRoundedRect(Raster& dst, Rect r, float radius, float width, Color c);
// Draws src into the rectangle dst (whole pixels) with an area-averaging filter, so a
// large picture shrinks without jagged edges; `mask` limits it to a rounded rectangle.
void DrawScaled(Raster& dst, const Raster& src, Rect to, float maskRadius);
// Box blur, `passes` times (three passes come close to a Gaussian).
void BoxBlur(Raster& image, int radius, int passes);
// Averages blocks of factor x factor pixels.
Raster Shrink(const Raster& src, int factor);

}  // namespace mj
