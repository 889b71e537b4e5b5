#pragma once

#include "platform/CanvasShape.h"
#include "platform/Math.h"
#include "platform/Ui.h"

namespace mj {

// The canvas fitted to the window: it has the window's shape (see CanvasSizeFor) and
// covers it edge to edge. Works in drawable pixels (which differ from window points on
// high-DPI screens), so everything is drawn at the screen's own resolution.
class CanvasFit {
  public:
    // pixelW/pixelH: the drawable size; pointW/pointH: the window size in points.
    void Fit(int pixelW, int pixelH, int pointW, int pointH);

    // Drawable pixels per canvas unit.
    float Scale() const { return _scale; }
    int PixelWidth() const { return _pixelW; }
    int PixelHeight() const { return _pixelH; }
    Vector2 CanvasSize() const { return _canvas; }
    // The canvas area in drawable pixels: the whole drawable.
    Rect CanvasPixels() const {
        return {0, 0, static_cast<float>(_pixelW), static_cast<float>(_pixelH)};
    }
    Rect CanvasBounds() const { return {0, 0, _canvas.x, _canvas.y}; }

    Vector2 CanvasToPixel(Vector2 c) const { return {c.x * _scale, c.y * _scale}; }
    Rect CanvasToPixel(Rect r) const {
        return {r.x * _scale, r.y * _scale, r.w * _scale, r.h * _scale};
    }
    Vector2 PixelToCanvas(Vector2 p) const { return {p.x / _scale, p.y / _scale}; }
    // Window points (what mouse events and other programs see) to canvas units and back.
    Vector2 PointToCanvas(Vector2 p) const {
        return PixelToCanvas({p.x * _pixelsPerPoint, p.y * _pixelsPerPoint});
    }
    Vector2 CanvasToPoint(Vector2 c) const {
        Vector2 p = CanvasToPixel(c);
        return {p.x / _pixelsPerPoint, p.y / _pixelsPerPoint};
    }
    bool InsideCanvas(Vector2 c) const {
        return c.x >= 0 && c.y >= 0 && c.x < _canvas.x && c.y < _canvas.y;
    }

  private:
    float _scale = 1;
    float _pixelsPerPoint = 1;
    int _pixelW = 1280;
    int _pixelH = 720;
    Vector2 _canvas{1280, 720};
};

inline void CanvasFit::Fit(int pixelW, int pixelH, int pointW, int pointH) {
    _pixelW = pixelW > 0 ? pixelW : 1;
    _pixelH = pixelH > 0 ? pixelH : 1;
    _pixelsPerPoint = pointW > 0 ? static_cast<float>(_pixelW) / static_cast<float>(pointW) : 1;
    (void)pointH;
    auto w = static_cast<float>(_pixelW), h = static_cast<float>(_pixelH);
    _scale = CanvasScaleFor(w, h, _pixelsPerPoint);
    _canvas = CanvasSizeFor(w, h, _pixelsPerPoint);
}

}  // namespace mj
