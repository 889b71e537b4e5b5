#pragma once

#include <algorithm>

#include "platform/Math.h"

namespace mj {

// The canvas takes the window's shape. Its unit is at least one point of the window (a CSS
// pixel in a browser, a window point with the display's scale on the desktop), so text and
// controls have their sizes in physical terms on any screen; on a screen whose shorter side
// has more than 720 points the unit grows so that that side stays 720 units long, and a
// 16:9 window of any size shows the 1280x720 canvas the game was designed on.
inline constexpr float kCanvasShortSide = 720;

// Pixels of a window of that size (pixelsPerPoint pixels to a point) per canvas unit.
inline float CanvasScaleFor(float windowW, float windowH, float pixelsPerPoint = 1) {
    float point = std::max(0.01f, pixelsPerPoint);
    return std::max(point, std::max(1.0f, std::min(windowW, windowH)) / kCanvasShortSide);
}

inline Vector2 CanvasSizeFor(float windowW, float windowH, float pixelsPerPoint = 1) {
    float scale = CanvasScaleFor(windowW, windowH, pixelsPerPoint);
    return {std::max(1.0f, windowW) / scale, std::max(1.0f, windowH) / scale};
}

}  // namespace mj
