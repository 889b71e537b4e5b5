#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Ui.h"

namespace mj {

class GameObject;
class Fireworks;
class TextCache;
class CanvasFit;
class SdlTexture;

// Draws the UI widgets: panels with a soft shadow, rounded buttons that light up under a
// resting mouse and sink while held, toggles whose on-state carries an accent ring,
// switches, images with sprites and fill amounts,
// labels, and firework sparks. Rounded shapes come from cached anti-aliased discs, so any
// size costs four corner copies and three rectangles.
class UiPainter {
  public:
    UiPainter(SDL_Renderer* renderer, TextCache& text);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // One object's part of the screen layer, its components looked up once a frame: a
    // frame of fireworks draws the objects under the sparks again in every patch.
    struct Piece {
        Rect pixels;      // the element's rect in drawable pixels
        float scale = 1;  // pixels per unit of the element's own size
        const Image* image = nullptr;
        SdlTexture* sprite = nullptr;
        const Button* button = nullptr;
        const Toggle* toggle = nullptr;
        const Label* label = nullptr;
        bool captionSunk = false;  // the caption's button is held: it moves with it
        const Fireworks* fireworks = nullptr;
    };
    // Nothing for an object that is no UI element.
    static std::optional<Piece> Prepare(const GameObject& object, const CanvasFit& box);
    void Draw(const Piece& piece, const CanvasFit& box);
    // The part of the canvas (drawable pixels) the piece covers with opaque pixels that do
    // not change while it does not, where that can be told: nothing under it shows there.
    static std::optional<Rect> OpaqueCore(const Piece& piece);
    void Clear();
    // Whether sparks are added to the window's pixels by the game on the software renderer
    // (the same pixels as its own copies).
    void UseShortcuts(bool on) { _shortcuts = on; }

    // Shapes, in drawable pixels.
    void FillRounded(Rect r, float radius, Color c);
    // coveredMiddle: an opaque shape will be drawn over its middle, which is then left out.
    void SoftShadow(Rect r, float radius, float spread, Color c, bool coveredMiddle = false);

  private:
    void DrawImage(const Piece& piece);
    void DrawLabel(const Piece& piece);
    void DrawSwitch(Rect r, float scale, bool on, Color accent);
    void DrawSparks(const Fireworks& fireworks, const CanvasFit& box);
    void DrawSparkQuads();
    // The window's pixels where sparks are added to them here (the software renderer
    // drawing into a window of plain 32-bit pixels), else null.
    SDL_Surface* WindowPixels() const;
    // False where the disc's pixels are not at hand: then the renderer copies it.
    bool AddSpark(SDL_Surface& window, const SDL_Rect& clip, const SDL_Rect& to, SDL_Texture* disc,
                  Color color);
    void DrawSprite(SDL_Texture* t, int texW, int texH, Rect r, bool keepAspect, float fill,
                    Color c);
    SDL_Texture* Disc(int radius, int feather) { return RoundedBlock(radius, feather, 0); }
    // A white rounded square, soft for `feather` pixels, with straight sides `straight`
    // pixels long between its quarter discs.
    SDL_Texture* RoundedBlock(int radius, int feather, int straight);

    SDL_Renderer* _renderer;
    TextCache& _text;
    std::map<std::tuple<int, int, int>, SDL_Texture*> _discs;
    // Sparks go to a GPU renderer as one list of triangles for each disc, not a copy each
    // (the software renderer's triangles would be sampled differently from its copies).
    bool _batchSparks = false;
    // The software renderer's sparks are added to the window's pixels by the game, from the
    // discs' pixels kept here.
    bool _addSparksHere = false;
    bool _shortcuts = true;
    std::map<SDL_Texture*, std::vector<uint32_t>> _discWords;
    struct SparkQuad {
        SDL_Rect to;
        Color color;
    };
    std::map<SDL_Texture*, std::vector<SparkQuad>> _sparkQuads;
    std::vector<SDL_Vertex> _sparkVertices;
    std::vector<int> _sparkIndices;
};

}  // namespace mj
