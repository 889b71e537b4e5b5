#pragma once

#include <map>
#include <tuple>
#include <utility>

#include "platform/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mj {

class GameObject;
class Fireworks;
class TextCache;
class CanvasFit;

// Draws the UI widgets: panels with a soft shadow, rounded buttons that light up under a
// resting mouse and sink while held, toggles whose on-state carries an accent ring,
// switches, images with sprites and fill amounts,
// labels, and firework sparks. Rounded shapes come from cached anti-aliased discs, so any
// size costs four corner copies and three rectangles.
class UiPainter {
  public:
    UiPainter(SDL_Renderer* renderer, TextCache& text) : _renderer(renderer), _text(text) {}
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void Draw(const GameObject& object, const CanvasFit& box);
    void Clear();

    // Shapes, in drawable pixels.
    void FillRounded(Rect r, float radius, Color c);
    // coveredMiddle: an opaque shape will be drawn over its middle, which is then left out.
    void SoftShadow(Rect r, float radius, float spread, Color c, bool coveredMiddle = false);

  private:
    void DrawImage(const GameObject& object, Rect r, float scale);
    void DrawLabel(const GameObject& object, Rect r, float scale);
    void DrawSwitch(Rect r, float scale, bool on, Color accent);
    void DrawSparks(const Fireworks& fireworks, const CanvasFit& box);
    void DrawSprite(SDL_Texture* t, int texW, int texH, Rect r, bool keepAspect, float fill,
                    Color c);
    SDL_Texture* Disc(int radius, int feather) { return RoundedBlock(radius, feather, 0); }
    // A white rounded square, soft for `feather` pixels, with straight sides `straight`
    // pixels long between its quarter discs.
    SDL_Texture* RoundedBlock(int radius, int feather, int straight);

    SDL_Renderer* _renderer;
    TextCache& _text;
    std::map<std::tuple<int, int, int>, SDL_Texture*> _discs;
};

}  // namespace mj
