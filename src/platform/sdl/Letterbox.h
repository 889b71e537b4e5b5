#pragma once

#include <cmath>

#include "platform/Math.h"
#include "platform/Ui.h"

namespace mj {

// The 1280x720 canvas fitted into a window of any shape: scaled evenly and centred, with
// bars on the sides that do not match 16:9. Works in drawable pixels (which differ from
// window points on high-DPI screens), so everything is drawn at the screen's own
// resolution.
class Letterbox {
  public:
    static constexpr float kCanvasWidth = 1280;
    static constexpr float kCanvasHeight = 720;

    // pixelW/pixelH: the drawable size; pointW/pointH: the window size in points.
    void Fit(int pixelW, int pixelH, int pointW, int pointH);

    float Scale() const { return _scale; }
    int PixelWidth() const { return _pixelW; }
    int PixelHeight() const { return _pixelH; }
    // The canvas area in drawable pixels.
    Rect CanvasPixels() const {
        return {_offsetX, _offsetY, kCanvasWidth * _scale, kCanvasHeight * _scale};
    }

    Vector2 CanvasToPixel(Vector2 c) const {
        return {_offsetX + c.x * _scale, _offsetY + c.y * _scale};
    }
    Rect CanvasToPixel(Rect r) const {
        return {_offsetX + r.x * _scale, _offsetY + r.y * _scale, r.w * _scale, r.h * _scale};
    }
    Vector2 PixelToCanvas(Vector2 p) const {
        return {(p.x - _offsetX) / _scale, (p.y - _offsetY) / _scale};
    }
    // Window points (what mouse events and other programs see) to canvas units and back.
    Vector2 PointToCanvas(Vector2 p) const {
        return PixelToCanvas({p.x * _pixelsPerPoint, p.y * _pixelsPerPoint});
    }
    Vector2 CanvasToPoint(Vector2 c) const {
        Vector2 p = CanvasToPixel(c);
        return {p.x / _pixelsPerPoint, p.y / _pixelsPerPoint};
    }
    bool InsideCanvas(Vector2 c) const {
        return c.x >= 0 && c.y >= 0 && c.x < kCanvasWidth && c.y < kCanvasHeight;
    }

  private:
    float _scale = 1;
    float _offsetX = 0;
    float _offsetY = 0;
    float _pixelsPerPoint = 1;
    int _pixelW = 1280;
    int _pixelH = 720;
};

inline void Letterbox::Fit(int pixelW, int pixelH, int pointW, int pointH) {
    _pixelW = pixelW > 0 ? pixelW : 1;
    _pixelH = pixelH > 0 ? pixelH : 1;
    _pixelsPerPoint = pointW > 0 ? static_cast<float>(_pixelW) / static_cast<float>(pointW) : 1;
    (void)pointH;
    float sx = static_cast<float>(_pixelW) / kCanvasWidth;
    float sy = static_cast<float>(_pixelH) / kCanvasHeight;
    _scale = sx < sy ? sx : sy;
    // Whole-pixel offsets keep edges and text sharp.
    _offsetX = std::floor((static_cast<float>(_pixelW) - kCanvasWidth * _scale) / 2);
    _offsetY = std::floor((static_cast<float>(_pixelH) - kCanvasHeight * _scale) / 2);
}

}  // namespace mj
