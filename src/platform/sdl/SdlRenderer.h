#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/FrameSignature.h"
#include "platform/sdl/Raster.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace mj {

class Camera;
class Engine;
class GameObject;
class Log;
class TextCache;
class TilePainter;
class UiPainter;

// Draws the engine's scene into the window. The table (felt and tiles, blurred while a
// window covers it) is drawn into a layer of its own and kept; a frame then copies that
// layer and draws the UI on top. Nothing is drawn when the frame's fingerprint equals the
// last drawn one, so a still screen costs no drawing at all.
class SdlRenderer {
  public:
    SdlRenderer(SDL_Window* window, SDL_Renderer* renderer, Log& log);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The engine's render hook: draws and presents when something visible changed.
    // Returns true when it drew.
    bool RenderIfChanged(Engine& engine);
    // The next frame is drawn whatever its fingerprint (window shown again, resized).
    void Invalidate() { _forced = true; }
    // Draws the current frame and returns it as PNG bytes (empty on failure).
    std::string CapturePng(Engine& engine);

    // Whether the last frame's fingerprint differed from the frame before it, drawn or not
    // (a blurred table's changes may be held back a few frames, but they are changes).
    bool ChangedLastFrame() const { return _changed; }
    const CanvasFit& canvasFit() const { return _box; }
    // Fits the canvas to the window's present size (before a frame lays itself out).
    void Fit();
    int DrawnFrames() const { return _drawnFrames; }
    int TableRedraws() const { return _tableRedraws; }

  private:
    // Drops the tiles' cached pictures when they are drawn at another size.
    void FitTiles(const Camera* camera);
    void Compose(Engine& engine, bool tableChanged);
    void DrawWholeTable(Engine& engine);
    // The part of the canvas the table changed in since it was last drawn; none when all
    // of it is to be drawn again.
    std::optional<Rect> ChangedArea() const;
    // The part of the canvas the screen layer changed in since the last drawn frame; none
    // when the overlay labels changed or the part is large.
    std::optional<Rect> ChangedScreenArea(const FrameSignature& signature) const;
    // Redraws the screen layer over the kept table in the area only, and presents just it.
    void PresentArea(Engine& engine, Rect area);
    void DrawTable(Engine& engine, std::optional<Rect> area);
    void DrawWorldObjects(Engine& engine, const Rect* area);
    void BlurTable();
    void DrawFelt(Rect pixels);
    // within: a clip in window pixels to draw inside (the whole canvas when null).
    void DrawScreenLayer(Engine& engine, const SDL_Rect* within);
    void DrawGuiLabels();
    void ResetLayers();

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    Log& _log;
    CanvasFit _box;
    std::unique_ptr<TextCache> _text;
    std::unique_ptr<TilePainter> _tiles;
    std::unique_ptr<UiPainter> _ui;
    RecordingGui _gui;
    SignatureComputer _signatures;
    FrameSignature _last;      // as last drawn
    FrameSignature _previous;  // of the frame before, drawn or not
    bool _changed = true;
    std::vector<SignatureComputer::WorldItem> _lastWorld;    // the table as last drawn
    std::vector<SignatureComputer::ScreenItem> _lastScreen;  // the screen layer as last drawn
    bool _lastBlur = false;
    int _framesSinceTable = 0;
    bool _forced = true;
    bool _targets = true;           // the renderer can draw into textures
    bool _partialPresent = false;   // a frame may redraw and present only a part of the window
    SDL_Texture* _table = nullptr;  // felt and tiles, as last drawn
    SDL_Texture* _felt = nullptr;   // the shading of the table's sides
    SDL_Texture* _feltRight = nullptr;
    SDL_Texture* _small = nullptr;          // the table shrunk for blurring
    SDL_Texture* _blurred = nullptr;        // the shrunk table after blurring
    float _tileScale = 0;                   // pixels per scene unit the tiles were drawn at
    std::vector<GameObject*> _highlighted;  // tiles whose highlight goes over the table
    int _drawnFrames = 0;
    int _tableRedraws = 0;
};

}  // namespace mj
