#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/ChangedAreas.h"
#include "platform/sdl/FrameSignature.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TilePainter.h"
#include "platform/sdl/UiPainter.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace mj {

class Camera;
class Engine;
class GameObject;
class Log;
class SpriteRenderer;

// Draws the engine's scene into the window. The table (felt and tiles, blurred while a
// window covers it) is drawn into a layer of its own and kept; a frame then copies that
// layer and draws the UI on top. When tiles change, the kept table is drawn again only in
// the patches they reach (felt, then every tile touching the patch, in draw order), and on
// the software renderer only those patches and the changed part of the UI are redrawn in
// the window and sent to the screen. Nothing is drawn when the frame's fingerprint equals
// the last drawn one, so a still screen costs no drawing at all.
class SdlRenderer {
  public:
    // fontFolder holds the fonts the game ships.
    SdlRenderer(SDL_Window* window, SDL_Renderer* renderer, const std::string& fontFolder,
                Log& log);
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
    // The fingerprint of the last frame drawn.
    const FrameSignature& LastSignature() const { return _last; }
    int DrawnFrames() const { return _drawnFrames; }
    int TableRedraws() const { return _tableRedraws; }
    // Redraws of the kept table in patches only, and frames sent to the screen in part.
    int TablePatchRedraws() const { return _tablePatchRedraws; }
    // Of those, the ones where only tiles on top of all they touch came, drawn over the kept
    // table alone.
    int TableOverdraws() const { return _tableOverdraws; }
    int PartialPresents() const { return _partialPresents; }
    // Pixels those frames drew again and sent to the screen, all together.
    int64_t PresentedPixels() const { return _presentedPixels; }
    // Frames whose screen layer changed where a label's text changed, drawn there only.
    int TextPatches() const { return _textPatches; }
    // The window's pixels as they stand (what the last frame left there).
    Raster ShownPixels();
    // Whether the software renderer's shortcuts are taken (the felt written on the CPU,
    // opaque parts of tiles copied plainly and covered parts left out): they must not
    // change a pixel, and without them every renderer draws the same way.
    void UseShortcuts(bool on);
    // Draws as on a GPU's renderer whose window keeps no pixels, so that way can be tried on
    // the software renderer: the frame kept in a layer of its own, sparks in one patch.
    void DrawLikeAGpu();

  private:
    // The frame laid out on the window's present shape: the screen layer's parts gathered
    // from the engine, and the signature of what the frame shows.
    FrameSignature LayOutFrame(Engine& engine);
    // Drops the tiles' cached pictures when they are drawn at another size.
    void FitTiles(const Camera* camera);
    // The kept table (or, without it, the whole table) and the screen layer, in the window.
    void Compose(Engine& engine);
    void DrawWholeTable(Engine& engine);
    // The patches of the table changed since it was last drawn; none when all of it is to
    // be drawn again.
    std::optional<std::vector<PixelArea>> ChangedTableAreas(bool blurred) const;
    using LabelItem = SignatureComputer::LabelItem;
    // The parts of the canvas the screen layer changed in since the last drawn frame: one
    // around every change but the sparks', and the patches the sparks cover; none when the
    // overlay labels changed or the parts are large.
    std::optional<std::vector<PixelArea>> ChangedScreenAreas(const FrameSignature& signature);
    // Where a label whose text alone changed differs (window pixels); none when that cannot
    // be told from the text's measures.
    std::optional<PixelArea> ChangedTextArea(const LabelItem& before, const LabelItem& now);
    // Redraws the screen layer over the kept table in the patches only, and presents just
    // them.
    void PresentAreas(const std::vector<PixelArea>& areas);
    // Draws into the window, or into the kept frame where the window keeps no pixels.
    void TargetFrame();
    // Sends the frame to the screen: the kept frame whole, or the window's changed parts
    // (all of it when null).
    void ShowFrame(const std::vector<SDL_Rect>* changed);
    // patches: where to draw again (the whole table when null).
    void DrawTable(Engine& engine, const std::vector<PixelArea>* patches);
    // Whether every change of the table since it was last drawn is a tile that came and
    // lies over all it touches (later in the draw order, nothing highlighted): then drawing
    // those tiles over the kept table gives what drawing their patches afresh would. They
    // go into `added`, in draw order.
    bool AddedOnTop(const std::vector<GameObject*>& order, std::vector<GameObject*>& added) const;
    // clip: draws only the objects reaching into it (every object when null).
    void DrawWorldObjects(Engine& engine, const std::vector<GameObject*>& order,
                          const PixelArea* clip);
    void BlurTable();
    void DrawFelt(Rect pixels);
    // The felt of pixels [x0, x1) x [y0, y1) written on the CPU; false when it cannot be.
    bool DrawFeltPixels(const SDL_Rect& canvas, int side, int x0, int y0, int x1, int y1);
    // within: a clip in window pixels to draw inside (the whole canvas when null); only
    // the objects whose reach touches it are drawn.
    // Of the screen layer's objects, those from `from` on.
    void DrawScreenLayer(const SDL_Rect* within, size_t from = 0, size_t to = SIZE_MAX);
    // How many of the screen layer's first objects the backdrop holds (none: it is not
    // to be used this frame).
    size_t PrepareBackdrop();
    // Where opaque panels drawn over the sparks hide them (whole window pixels).
    std::vector<PixelArea> CoversOverSparks() const;
    // The screen layer's objects in draw order, with what each draws, for this frame.
    void PrepareScreenLayer(Engine& engine);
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
    std::vector<LabelItem> _lastLabels;                      // and its labels
    std::vector<Rect> _lastSparks;                           // and its sparks' discs
    std::vector<TextCache::Run> _runsBefore, _runsNow;       // of a label whose text changed
    bool _lastBlur = false;
    int _framesSinceTable = 0;
    bool _forced = true;
    bool _targets = true;           // the renderer can draw into textures
    bool _partialPresent = false;   // a frame may redraw only a part of the window
    bool _cpuBlending = false;      // the renderer draws on the CPU (the software renderer)
    bool _shortcuts = true;         // and that is made use of
    SDL_Texture* _table = nullptr;  // felt and tiles, as last drawn
    // Whether the window keeps its pixels between frames (the software renderer's does).
    bool _windowKeepsPixels = false;
    // Few patches, whatever their pixels: a GPU draws them, the calls cost.
    bool _gpuPatches = false;
    // The window's picture as last drawn, where the window does not keep it (not the
    // software renderer's).
    SDL_Texture* _frame = nullptr;
    SDL_Texture* _felt = nullptr;  // the shading of the table's sides
    SDL_Texture* _feltRight = nullptr;
    std::vector<uint32_t> _feltPiece;  // a piece of felt written on the CPU
    std::vector<uint8_t> _feltAlpha;   // the sides' shade in every column of the canvas
    // The table with the screen layer's objects under the sparks drawn over it, while
    // they stay as they are: a patch copies it instead of drawing them again.
    SDL_Texture* _backdrop = nullptr;
    std::vector<std::pair<const GameObject*, uint64_t>> _backdropKey;  // what it holds
    int _backdropTable = -1;  // the table drawing it was made from
    bool _backdropMade = false;
    SDL_Texture* _small = nullptr;          // the table shrunk for blurring
    SDL_Texture* _blurred = nullptr;        // the shrunk table after blurring
    float _tileScale = 0;                   // pixels per scene unit the tiles were drawn at
    std::vector<GameObject*> _highlighted;  // tiles whose highlight goes over the table
    // The world's objects a drawing of the table draws, in order, and what of one is hidden.
    struct Drawn {
        GameObject* object;
        const SpriteRenderer* sprite;
        Vector2 centre;
        bool tile;
        TilePainter::Prepared prepared;
    };
    std::vector<Drawn> _drawn;
    std::vector<TilePainter::Area> _hidden;
    struct ScreenPiece {
        const GameObject* object;
        uint64_t hash;  // of what it shows
        UiPainter::Piece piece;
        std::optional<Rect> reach;  // in drawable pixels; none: the object shows nothing
        Rect clip;                  // the ancestors' clip, when clipped
        bool clipped;
    };
    std::vector<ScreenPiece> _screenPieces;
    int _drawnFrames = 0;
    int _tableRedraws = 0;
    int _tablePatchRedraws = 0;
    int _tableOverdraws = 0;
    int _partialPresents = 0;
    int _textPatches = 0;
    int64_t _presentedPixels = 0;
};

}  // namespace mj
