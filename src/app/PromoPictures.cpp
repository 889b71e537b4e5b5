/*
 * Draws the promotion pictures, page dots and overlay icons from formulas instead of image files.
 * Each picture is a function from a point to a colour, and Paint asks it once for each pixel and
 * hands the result to the resource loader. Without a loader the painters return null, so callers
 * must cope with a missing texture.
 */
#include "app/PromoPictures.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace mj {

namespace {

using Shader = std::function<uint32_t(float x, float y)>;

// Paints a picture of w x h canvas units with `scale` units to a pixel: the shader is asked
// in canvas units, the texture holds (w / scale) x (h / scale) pixels.
TexturePtr Paint(Engine& engine, const std::string& name, int w, int h, const Shader& shade,
                 int scale = 1) {
    ResourceLoader* resources = engine.services().resources;
    if (!resources) return nullptr;
    // Whole-number division: w and h should be multiples of scale, or the remainder at the right
    // and bottom is cut off.
    int pw = w / scale, ph = h / scale;
    float s = static_cast<float>(scale);
    // Captured by value, shader included, so the painter does not depend on this call's locals.
    return resources->CreateTexture(name, pw, ph, [pw, ph, s, shade] {
        std::vector<uint32_t> pixels(static_cast<size_t>(pw) * static_cast<size_t>(ph));
        // The half pixel added below samples each pixel at its centre: at scale 2, pixels 0 and 1
        // are asked at 1 and 3 units.
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)] =
                    shade((static_cast<float>(x) + 0.5f) * s, (static_cast<float>(y) + 0.5f) * s);
        return pixels;
    });
}

// Packs the channels as 0xRRGGBBAA. Each must lie in 0 to 255, or its extra bits spill into the
// neighbouring channel.
uint32_t Rgba(int r, int g, int b, int a = 255) {
    return (static_cast<uint32_t>(r) << 24) | (static_cast<uint32_t>(g) << 16) |
           (static_cast<uint32_t>(b) << 8) | static_cast<uint32_t>(a);
}

// A vertical wash from one colour to another behind each picture.
uint32_t Wash(float y, int r, int g, int b) {
    // Runs from 0 at the top to 1 at the bottom, where a channel is down to 65 percent. Halfway,
    // 140 becomes 115.5, cut to 115.
    float t = y / static_cast<float>(kPromoPageHeight);
    auto mix = [t](int c) { return static_cast<int>(static_cast<float>(c) * (1.0f - 0.35f * t)); };
    return Rgba(mix(r), mix(g), mix(b));
}

// A chess board.
uint32_t ChessPage(float x, float y) {
    const float cell = 40, left = 240, top = 40;
    // floor matters left of and above the board: at x = 230 the quotient is -0.25, which a bare
    // cast would turn into column 0, widening the board.
    int cx = static_cast<int>(std::floor((x - left) / cell));
    int cy = static_cast<int>(std::floor((y - top) / cell));
    if (cx >= 0 && cx < 8 && cy >= 0 && cy < 8)
        return (cx + cy) % 2 ? Rgba(118, 76, 48) : Rgba(238, 214, 176);
    return Wash(y, 52, 92, 140);
}

// A number-place grid with heavier lines around each 3x3 box.
uint32_t GridPage(float x, float y) {
    const float cell = 36, left = 238, top = 38, size = cell * 9;
    float gx = x - left, gy = y - top;
    // Has to come before the remainders: fmod keeps the sign, so a negative offset would pass the
    // "< 3" tests and paint heavy lines outside the grid.
    if (gx < 0 || gy < 0 || gx >= size || gy >= size) return Wash(y, 60, 130, 90);
    float fx = std::fmod(gx, cell), fy = std::fmod(gy, cell);
    // The remainder restarts every 108 units, which puts heavy lines at 0, 108 and 216. No box
    // follows the right and bottom edges, so they need tests of their own.
    bool heavy = std::fmod(gx, cell * 3) < 3 || std::fmod(gy, cell * 3) < 3 || gx > size - 3 ||
                 gy > size - 3;
    if (heavy) return Rgba(30, 40, 36);
    if (fx < 1 || fy < 1) return Rgba(150, 160, 150);
    return Rgba(250, 250, 244);
}

// A fan of three playing cards.
uint32_t CardsPage(float x, float y) {
    // The first card hit wins, so counting down puts card 2 on top. Point (350, 100) lies in cards
    // 1 and 0 and takes card 1's colour.
    for (int card = 2; card >= 0; --card) {
        float left = 250 + static_cast<float>(card) * 90, top = 70 + static_cast<float>(card) * 20;
        if (x >= left && x < left + 170 && y >= top && y < top + 250) {
            bool border = x < left + 4 || x >= left + 166 || y < top + 4 || y >= top + 246;
            bool pip = std::hypot(x - (left + 85), y - (top + 125)) < 30;
            if (border) return Rgba(60, 60, 70);
            if (pip) return card == 1 ? Rgba(30, 30, 40) : Rgba(196, 40, 48);
            return Rgba(252, 250, 245);
        }
    }
    return Wash(y, 140, 60, 70);
}

// Distance from a point to a segment, found by projecting onto its line and clamping to the ends.
// For (0,0) to (10,0), point (13,4) gives t = 1.3, clamped to 1, and distance 5. The ends must
// differ, or the division is by zero.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Clear pixels are white too, with zero alpha, so smoothing at an edge mixes in no dark colour.
uint32_t Ink(bool on) {
    return on ? Rgba(255, 255, 255) : Rgba(255, 255, 255, 0);
}

// Overlay icons, 40x40, white on clear.
uint32_t GamesIcon(float x, float y) {
    auto inSquare = [&](float left, float top) {
        return x >= left && x < left + 15 && y >= top && y < top + 15;
    };
    return Ink(inSquare(4, 4) || inSquare(21, 4) || inSquare(4, 21) || inSquare(21, 21));
}

uint32_t ShareIcon(float x, float y) {
    bool dot = std::hypot(x - 10, y - 20) < 5.5f || std::hypot(x - 30, y - 9) < 5.5f ||
               std::hypot(x - 30, y - 31) < 5.5f;
    // The lines run between the dots' centres, so moving a dot means changing its coordinates here
    // as well.
    bool line =
        SegmentDistance(x, y, 10, 20, 30, 9) < 1.6f || SegmentDistance(x, y, 10, 20, 30, 31) < 1.6f;
    return Ink(dot || line);
}

// A disc centred in a square of the given side, half a unit short of its edges: size 20 gives
// radius 9.5.
uint32_t Dot(float x, float y, float size) {
    float r = size / 2;
    return std::hypot(x - r, y - r) < r - 0.5f ? Rgba(40, 110, 84) : Rgba(40, 110, 84, 0);
}

}  // namespace

TexturePtr PaintPromoPage(Engine& engine, int index) {
    // The order must match the names in PromoPageName, and kPromoPageCount must not exceed either
    // list's length.
    const Shader shaders[] = {ChessPage, GridPage, CardsPage};
    if (index < 0 || index >= kPromoPageCount) return nullptr;
    // Plain shapes: half the pixels each way look the same stretched, and cost a quarter of
    // the start-up time and memory.
    return Paint(engine, "PromoPage" + std::to_string(index), kPromoPageWidth, kPromoPageHeight,
                 shaders[index], 2);
}

std::string PromoPageName(int index) {
    static const char* const kNames[] = {"Chess", "Number Place", "Card Solitaire"};
    return index >= 0 && index < kPromoPageCount ? kNames[index] : "";
}

TexturePtr PaintPageDot(Engine& engine, bool selected) {
    // The size given to Dot must equal the picture's side, or the disc sits off centre.
    if (selected)
        return Paint(engine, "PageDotSelected", 20, 20,
                     [](float x, float y) { return Dot(x, y, 20); });
    return Paint(engine, "PageDot", 12, 12, [](float x, float y) { return Dot(x, y, 12); });
}

TexturePtr PaintGamesIcon(Engine& engine) {
    return Paint(engine, "IconGames", 40, 40, GamesIcon);
}

TexturePtr PaintShareIcon(Engine& engine) {
    return Paint(engine, "IconShare", 40, 40, ShareIcon);
}

}  // namespace mj
