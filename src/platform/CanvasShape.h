#pragma once

#include <algorithm>

#include "platform/Math.h"

namespace mj {

// The canvas takes the window's shape: its shorter side is 720 units, whatever the
// window's size, so a 16:9 window has the 1280x720 canvas the game was designed on, a
// phone held upright a 720-unit-wide tall one, and text and controls keep one size in
// canvas units for every shape.
inline constexpr float kCanvasShortSide = 720;

// Pixels (or points) of a window of that size per canvas unit.
inline float CanvasScaleFor(float windowW, float windowH) {
    return std::max(1.0f, std::min(windowW, windowH)) / kCanvasShortSide;
}

inline Vector2 CanvasSizeFor(float windowW, float windowH) {
    float scale = CanvasScaleFor(windowW, windowH);
    return {std::max(1.0f, windowW) / scale, std::max(1.0f, windowH) / scale};
}

}  // namespace mj
