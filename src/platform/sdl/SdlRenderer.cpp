#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Rendering.h"
#include "platform/sdl/PngCodec.h"
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TilePainter.h"
#include "platform/sdl/UiPainter.h"

namespace mj {

namespace {
constexpr Color kFeltCentre{0.17f, 0.47f, 0.34f, 1};
constexpr Color kFeltEdge{0.06f, 0.24f, 0.17f, 1};
constexpr int kBlurShrink = 4;  // the blurred table is worked on at a quarter of its size
constexpr int kBlurRadius = 2;
constexpr int kBlurPasses = 3;
constexpr int kBlurredTableEvery = 6;  // frames between redraws of a changing blurred table
// Patches of the table are drawn again while together they cover at most this share of it;
// past that, the whole table costs about the same.
constexpr float kMostTablePatches = 0.5f;
constexpr float kMostScreenPatch = 0.25f;
// Sparks are small and many: each gets a patch of its own while together they stay small.
constexpr size_t kMostSparkPatches = 320;
constexpr int kPatchMargin = 2;  // pixels around a patch, for smooth edges
// What a patch's own work costs on the software renderer (its clip, its copy of the table,
// the objects walked, its transfer to the screen), in pixels drawn: measured with the
// window benchmark's fireworks.
constexpr int64_t kPatchCost = 512;

PixelArea AreaOf(const SDL_Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

SDL_Rect ToSdl(Rect r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
}

// How far from the middle of the table a point is, 0 in the middle and 1 at the edge.
float FeltShade(float t) {
    return t * t * (1.4f - 0.4f * t);
}

Uint8 Channel(float a, float b, float t) {
    return static_cast<Uint8>(std::clamp(a + (b - a) * t, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The darkening towards the left and right edges of the table: black with rising alpha,
// the same in every row. A strip of rows is copied down the table unscaled: a stretched
// copy would cost the software renderer a scaled picture of the whole side first.
constexpr int kShadeRows = 64;
constexpr uint8_t kShade[3] = {4, 20, 13};
// The shade's alpha `x` pixels into a side `width` wide.
uint8_t SideShadeAlpha(int x, int width, bool left) {
    float t = static_cast<float>(x) / static_cast<float>(width - 1);
    if (left) t = 1.0f - t;
    return static_cast<uint8_t>(FeltShade(t) * 0.42f * 255.0f);
}
Raster SideShade(int width, bool left) {
    Raster r(width, kShadeRows);
    for (int x = 0; x < width; ++x) {
        uint8_t alpha = SideShadeAlpha(x, width, left);
        for (int y = 0; y < kShadeRows; ++y) {
            uint8_t* p = r.At(x, y);
            p[0] = kShade[0], p[1] = kShade[1], p[2] = kShade[2], p[3] = alpha;
        }
    }
    return r;
}

// The felt's colour in a row of the canvas.
std::array<Uint8, 3> FeltRow(int y, const SDL_Rect& canvas) {
    float middle = static_cast<float>(canvas.h) * 0.46f;
    float t = FeltShade(std::fabs(static_cast<float>(y - canvas.y) - middle) / middle) * 0.55f;
    return {Channel(kFeltCentre.r, kFeltEdge.r, t), Channel(kFeltCentre.g, kFeltEdge.g, t),
            Channel(kFeltCentre.b, kFeltEdge.b, t)};
}

// A felt pixel under the side shade's alpha, as the software renderer blends the shade
// over the row's colour (so either way of drawing the felt gives the same pixels).
uint32_t ShadedFelt(const std::array<Uint8, 3>& row, uint8_t alpha) {
    auto channel = [alpha](unsigned s, unsigned d) {
        return alpha == 0 ? d : ((s * alpha) >> 8) + ((d * (255u - alpha)) >> 8);
    };
    uint32_t a = alpha == 0 ? 255u : ((255u * alpha) >> 8) + ((255u * (255u - alpha)) >> 8);
    return a << 24 | channel(kShade[0], row[0]) << 16 | channel(kShade[1], row[1]) << 8 |
           channel(kShade[2], row[2]);
}
constexpr int kFeltPieceWidth = 256;  // the felt is written on the CPU in pieces at most this size
constexpr int kFeltPieceHeight = 64;

// The smallest rect holding both.
Rect Union(Rect a, Rect b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The part two rects share (empty where they do not meet).
Rect Intersection(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Window* window, SDL_Renderer* renderer, const std::string& fontFolder,
                         Log& log)
    : _window(window), _renderer(renderer), _log(log) {
    _text = std::make_unique<TextCache>(renderer, fontFolder, log);
    _tiles = std::make_unique<TilePainter>(renderer);
    _ui = std::make_unique<UiPainter>(renderer, *_text);
    _targets = SDL_RenderTargetSupported(renderer) == SDL_TRUE;
    if (!_targets)
        _log.Info(
            "The renderer cannot draw into textures: the table is drawn every frame, unblurred");
    // The software renderer draws straight into the window's surface, which keeps its
    // pixels between frames: a frame may then redraw and send only the part that changed.
    SDL_RendererInfo info{};
    _cpuBlending = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                   std::string(info.name) == "software";
    // Elsewhere (a GPU's back buffer) the window's pixels are gone after each present: the
    // frame is kept in a layer of its own, redrawn there in part and copied to the window
    // whole. Not in the page: there every switch of SDL's WebGL renderer to a layer checks
    // the layer with a round trip to the browser's GPU process, which costs more than the
    // whole frame (and a canvas kept between frames costs the browser more each frame than
    // its patches spare), so the page draws its frames whole.
    _windowKeepsPixels = _cpuBlending;
    _gpuPatches = !_cpuBlending;
#ifdef __EMSCRIPTEN__
    _partialPresent = _targets && _windowKeepsPixels;
#else
    _partialPresent = _targets;
#endif
    Fit();
}

SdlRenderer::~SdlRenderer() {
    ResetLayers();
    _ui.reset();
    _tiles.reset();
    _text.reset();
}

void SdlRenderer::ResetLayers() {
    for (SDL_Texture** t :
         {&_table, &_backdrop, &_frame, &_felt, &_feltRight, &_small, &_blurred}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    _backdropMade = false;
}

void SdlRenderer::Fit() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(_renderer, &pw, &ph);
    SDL_GetWindowSize(_window, &ww, &wh);
    CanvasFit fitted;
    fitted.Fit(pw, ph, ww, wh);
    if (fitted.PixelWidth() == _box.PixelWidth() && fitted.PixelHeight() == _box.PixelHeight() &&
        fitted.Scale() == _box.Scale() && _table) {
        _box = fitted;
        return;
    }
    if (fitted.Scale() != _box.Scale()) _ui->Clear();
    _box = fitted;
    ResetLayers();
    _forced = true;
}

void SdlRenderer::FitTiles(const Camera* camera) {
    // Blocks are composed per size in pixels: a new size makes the old ones useless.
    float scale = _box.Scale() * (camera ? camera->zoom : 1.0f);
    if (scale == _tileScale) return;
    _tileScale = scale;
    _tiles->Clear();
}

FrameSignature SdlRenderer::LayOutFrame(Engine& engine) {
    Fit();
    _gui.labels.clear();
    _gui.boxes.clear();
    _gui.width = _box.PixelWidth();
    _gui.height = _box.PixelHeight();
    engine.DrawGui(_gui);
    return _signatures.Compute(engine, _gui, _box.CanvasBounds());
}

bool SdlRenderer::RenderIfChanged(Engine& engine) {
    FrameSignature signature = LayOutFrame(engine);
    _changed = _forced || signature != _previous;
    _previous = signature;
    if (!_forced && signature == _last) return false;
    bool tableChanged = _forced || signature.world != _last.world;
    // A blurred table costs a blur each time it changes; behind a window a few updates a
    // second are plenty, so the changes in between wait and the screen layer is drawn alone.
    Camera* camera = engine.MainCamera();
    bool blurred = camera && camera->blur && _lastBlur;
    bool heldBack = tableChanged && blurred && !_forced && _framesSinceTable < kBlurredTableEvery;
    ++_framesSinceTable;
    if (heldBack) {
        tableChanged = false;
        if (signature.screen == _last.screen) return false;
    }
    // A table with nothing on it, before and now, is bare felt whatever the camera or the
    // blur (bare felt is not blurred): the kept one stands.
    if (tableChanged && !_forced && _table && _lastWorld.empty() &&
        _signatures.WorldItems().empty())
        tableChanged = false;
    if (tableChanged) _framesSinceTable = 0;
    PrepareScreenLayer(engine);
    // The kept table is drawn again where it changed (all of it when that is none) ...
    std::optional<std::vector<PixelArea>> patches;
    if (tableChanged && !_forced && _table) patches = ChangedTableAreas(camera && camera->blur);
    if (patches)
        ChangedAreas::HoldStretched(*patches, _signatures.WorldItems(), _box.Scale(), kPatchMargin,
                                    AreaOf(ToSdl(_box.CanvasPixels())));
    // The very first frame is drawn straight into the window: the kept table is made once a
    // later frame changes, so the first picture shows without building it.
    bool direct = _drawnFrames == 0 && !_table && !(camera && camera->blur);
    if (_targets && !direct && (tableChanged || !_table))
        DrawTable(engine, patches ? &*patches : nullptr);
    // ... and the window where the table or the screen layer changed, when it keeps its
    // pixels between frames; otherwise all of it.
    std::optional<std::vector<PixelArea>> shown;
    if (_partialPresent && _targets && _table && (_windowKeepsPixels || _frame) && !_forced &&
        (!tableChanged || patches)) {
        shown = tableChanged ? *patches : std::vector<PixelArea>{};
        if (signature.screen != _last.screen) {
            if (auto screen = ChangedScreenAreas(signature))
                shown->insert(shown->end(), screen->begin(), screen->end());
            else
                shown.reset();
        }
    }
    if (shown) {
        ChangedAreas::HoldStretched(*shown, _signatures.ScreenItems(), _box.Scale(), kPatchMargin,
                                    AreaOf(ToSdl(_box.CanvasPixels())));
        PresentAreas(*shown);
    } else {
        Compose(engine);
        ShowFrame(nullptr);
    }
    _lastScreen = _signatures.ScreenItems();
    _lastLabels = _signatures.LabelItems();
    _lastSparks = _signatures.SparkDiscs();
    if (heldBack) {
        _last.screen = signature.screen;  // the table still shows the older state
        _last.overlay = signature.overlay;
    } else {
        _last = signature;
        _lastWorld = _signatures.WorldItems();
        _lastBlur = camera && camera->blur;
    }
    _forced = false;
    ++_drawnFrames;
    return true;
}

// The felt and every object, into the current target.
void SdlRenderer::DrawWholeTable(Engine& engine) {
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    SDL_RenderSetClipRect(_renderer, &canvas);
    DrawFelt(_box.CanvasPixels());
    DrawWorldObjects(engine, engine.WorldDrawOrder(), nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlRenderer::TargetFrame() {
    if (_windowKeepsPixels || !_targets || !_partialPresent) {
        SDL_SetRenderTarget(_renderer, nullptr);
        return;
    }
    if (!_frame) {
        _frame = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   _box.PixelWidth(), _box.PixelHeight());
        if (!_frame) {
            _log.Error(std::string("Cannot make the frame layer: every frame is drawn whole: ") +
                       SDL_GetError());
            _partialPresent = false;
            SDL_SetRenderTarget(_renderer, nullptr);
            return;
        }
        SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderTarget(_renderer, _frame);
}

void SdlRenderer::ShowFrame(const std::vector<SDL_Rect>* changed) {
    if (_frame) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
        SDL_RenderPresent(_renderer);
    } else if (changed && _cpuBlending) {
        SDL_RenderFlush(_renderer);
        if (!changed->empty())
            SDL_UpdateWindowSurfaceRects(_window, changed->data(),
                                         static_cast<int>(changed->size()));
    } else {
        SDL_RenderPresent(_renderer);
    }
}

void SdlRenderer::Compose(Engine& engine) {
    TargetFrame();
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    if (!_targets || !_table)
        DrawWholeTable(engine);
    else
        SDL_RenderCopy(_renderer, _table, &canvas, &canvas);
    SDL_RenderSetClipRect(_renderer, &canvas);
    DrawScreenLayer(nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    DrawGuiLabels();
    _text->EndFrame();
}

void SdlRenderer::PresentAreas(const std::vector<PixelArea>& areas) {
    // The window's pixels stay as drawn: only the changed parts are drawn again, each
    // inside a clip, and only they are sent to the screen.
    ++_partialPresents;
    const size_t under = PrepareBackdrop();
    SDL_Texture* backdrop = under > 0 ? _backdrop : _table;
    TargetFrame();
    std::vector<SDL_Rect> rects;
    for (const PixelArea& a : areas) {
        if (a.Size() == 0) continue;
        SDL_Rect clip{a.x, a.y, a.w, a.h};
        _presentedPixels += a.Size();
        SDL_RenderSetClipRect(_renderer, &clip);
        SDL_RenderCopy(_renderer, backdrop, &clip, &clip);
        DrawScreenLayer(&clip, under);
        DrawGuiLabels();
        rects.push_back(clip);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    _text->EndFrame();
    ShowFrame(&rects);
}

void SdlRenderer::DrawFelt(Rect area) {
    // A felt table lighter in the middle: a colour per row, then the sides shaded. Drawn
    // this way it needs no picture of its own the size of the screen.
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    int y0 = std::max(canvas.y, static_cast<int>(std::floor(area.y)));
    int y1 = std::min(canvas.y + canvas.h, static_cast<int>(std::ceil(area.y + area.h)));
    int x0 = std::max(canvas.x, static_cast<int>(std::floor(area.x)));
    int x1 = std::min(canvas.x + canvas.w, static_cast<int>(std::ceil(area.x + area.w)));
    if (x1 <= x0 || y1 <= y0) return;
    int side = canvas.w * 3 / 10;
    if (_cpuBlending && _shortcuts && DrawFeltPixels(canvas, side, x0, y0, x1, y1)) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    // Rows of the same colour are filled as one band.
    for (int y = y0; y < y1;) {
        auto c = FeltRow(y, canvas);
        int end = y + 1;
        while (end < y1 && FeltRow(end, canvas) == c) ++end;
        SDL_SetRenderDrawColor(_renderer, c[0], c[1], c[2], 255);
        SDL_Rect band{x0, y, x1 - x0, end - y};
        SDL_RenderFillRect(_renderer, &band);
        y = end;
    }
    if (!_felt) _felt = UploadRaster(_renderer, SideShade(side, true));
    if (!_feltRight) _feltRight = UploadRaster(_renderer, SideShade(side, false));
    // Cut to the area by hand, in strips of the shade's own height.
    auto shade = [&](SDL_Texture* t, int stripX) {
        int from = std::max(x0, stripX), to = std::min(x1, stripX + side);
        if (!t || to <= from) return;
        for (int y = y0; y < y1; y += kShadeRows) {
            int rows = std::min(kShadeRows, y1 - y);
            SDL_Rect src{from - stripX, 0, to - from, rows};
            SDL_Rect dst{from, y, to - from, rows};
            SDL_RenderCopy(_renderer, t, &src, &dst);
        }
    };
    shade(_felt, canvas.x);
    shade(_feltRight, canvas.x + canvas.w - side);
}

bool SdlRenderer::DrawFeltPixels(const SDL_Rect& canvas, int side, int x0, int y0, int x1, int y1) {
    // The software renderer fills narrow rectangles slowly (with stores that bypass the
    // cache, so the tiles drawn next read the felt back from memory) and blends the shade
    // pixel by pixel: the same pixels are written here, a piece at a time, straight into
    // the kept table. (Not into the window: the very first frame fills it as above.)
    if (!_table || SDL_GetRenderTarget(_renderer) != _table) return false;
    if (_feltAlpha.size() != static_cast<size_t>(canvas.w)) {
        _feltAlpha.assign(static_cast<size_t>(canvas.w), 0);
        for (int x = 0; x < side && x < canvas.w; ++x) {
            _feltAlpha[static_cast<size_t>(x)] = SideShadeAlpha(x, side, true);
            _feltAlpha[static_cast<size_t>(canvas.w - side + x)] = SideShadeAlpha(x, side, false);
        }
    }
    // What was drawn before goes first: the pixels below go in without the renderer.
    SDL_RenderFlush(_renderer);
    const int width = std::min(kFeltPieceWidth, x1 - x0);
    _feltPiece.resize(static_cast<size_t>(width) * kFeltPieceHeight);
    for (int py = y0; py < y1; py += kFeltPieceHeight)
        for (int px = x0; px < x1; px += width) {
            SDL_Rect piece{px, py, std::min(width, x1 - px), std::min(kFeltPieceHeight, y1 - py)};
            std::array<Uint8, 3> last{};
            for (int r = 0; r < piece.h; ++r) {
                uint32_t* row = &_feltPiece[static_cast<size_t>(r) * static_cast<size_t>(width)];
                auto colour = FeltRow(py + r, canvas);
                if (r > 0 && colour == last) {
                    // Rows share their colours in bands: a row like the one above.
                    std::memcpy(row, row - width, static_cast<size_t>(piece.w) * 4);
                    continue;
                }
                last = colour;
                for (int i = 0; i < piece.w; ++i)
                    row[i] = ShadedFelt(colour, _feltAlpha[static_cast<size_t>(px + i - canvas.x)]);
            }
            if (SDL_UpdateTexture(_table, &piece, _feltPiece.data(), width * 4) != 0) return false;
        }
    return true;
}

std::optional<std::vector<PixelArea>> SdlRenderer::ChangedTableAreas(bool blurred) const {
    // A blurred table is blurred whole, and so is drawn whole when it or the blur changes.
    if (blurred || _lastBlur) return std::nullopt;
    auto areas = ChangedAreas::Of(_lastWorld, _signatures.WorldItems());
    // Nothing of the objects changed, so the camera did: all of it.
    if (areas.empty()) return std::nullopt;
    return ChangedAreas::InPixels(areas, _box.Scale(), kPatchMargin,
                                  AreaOf(ToSdl(_box.CanvasPixels())), kMostTablePatches);
}

std::optional<PixelArea> SdlRenderer::ChangedTextArea(const LabelItem& before,
                                                      const LabelItem& now) {
    // Only a text on one line, left-aligned, that fits its box before and after: its runs
    // then start at the box's left edge, and those before and after the ones that changed
    // stay where they were (each run's place follows from the runs before it alone).
    if (before.look != now.look || before.text.empty() || now.text.empty() ||
        (now.align != TextAlign::Left && now.align != TextAlign::UpperLeft))
        return std::nullopt;
    if (before.text.find('\n') != std::string::npos || now.text.find('\n') != std::string::npos)
        return std::nullopt;
    Rect box = _box.CanvasToPixel(now.box);
    int size =
        std::max(1, static_cast<int>(std::lround(now.fontSize * _box.Scale() * now.pixelsPerUnit)));
    const std::string &a = before.text, &b = now.text;
    std::vector<TextCache::Run>&ra = _runsBefore, &rb = _runsNow;
    int wa = _text->LayOut(a, size, now.bold, ra);
    int wb = _text->LayOut(b, size, now.bold, rb);
    // Too wide, the text is drawn smaller or broken into lines.
    if (wa > static_cast<int>(box.w) || wb > static_cast<int>(box.w)) return std::nullopt;
    auto height = [](const std::vector<TextCache::Run>& runs) {
        int h = 0;
        for (const auto& r : runs) h = std::max(h, r.height);
        return h;
    };
    // A line of another height sits higher or lower in its box: all of it moved.
    int h = height(rb);
    if (h == 0 || height(ra) != h) return std::nullopt;
    auto same = [&](const TextCache::Run& x, const TextCache::Run& y) {
        return x.x == y.x && x.width == y.width &&
               a.compare(x.begin, x.end - x.begin, b, y.begin, y.end - y.begin) == 0;
    };
    // The runs alike at the start, and at the end in the same place.
    size_t head = 0;
    while (head < ra.size() && head < rb.size() && same(ra[head], rb[head])) ++head;
    if (head == ra.size() && head == rb.size()) return std::nullopt;
    size_t tail = 0;
    while (tail < ra.size() - head && tail < rb.size() - head &&
           same(ra[ra.size() - 1 - tail], rb[rb.size() - 1 - tail]))
        ++tail;
    // From the leftmost to the rightmost picture that changed, before or now.
    int from = std::max(wa, wb), to = 0;
    auto cover = [&](const std::vector<TextCache::Run>& runs) {
        for (size_t i = head; i < runs.size() - tail; ++i) {
            from = std::min(from, runs[i].x);
            to = std::max(to, runs[i].x + runs[i].width);
        }
    };
    cover(ra);
    cover(rb);
    if (to <= from) return std::nullopt;
    // Each run's picture holds all its ink; a pixel more each side for the rounding.
    int left = static_cast<int>(std::lround(box.x));
    float top =
        now.align == TextAlign::UpperLeft ? box.y : box.y + (box.h - static_cast<float>(h)) / 2;
    int y0 = static_cast<int>(std::lround(top)) - 1;
    return PixelArea{left + from - 1, y0, to - from + 2, h + 2};
}

std::optional<std::vector<PixelArea>> SdlRenderer::ChangedScreenAreas(
    const FrameSignature& signature) {
    if (signature.overlay != _last.overlay) return std::nullopt;
    // The reach of every object that changed, came or went; of a label whose text alone
    // changed, the part of the text that did.
    const auto &before = _lastScreen, &now = _signatures.ScreenItems();
    const auto &labelsBefore = _lastLabels, &labels = _signatures.LabelItems();
    auto labelOf = [](const std::vector<LabelItem>& list, const GameObject* o) -> const LabelItem* {
        LabelItem key{o, 0, {}, {}, 0, 0, false, TextAlign::Left};
        auto it = std::lower_bound(list.begin(), list.end(), key);
        return it != list.end() && it->object == o ? &*it : nullptr;
    };
    std::vector<Rect> reaches;
    std::vector<PixelArea> texts;
    bool sparksMoved = false;
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i].object < now[j].object)) {
            reaches.push_back(before[i++].bounds);  // gone
        } else if (i == before.size() || now[j].object < before[i].object) {
            reaches.push_back(now[j++].bounds);  // new
        } else {
            if (before[i].hash != now[j].hash && now[j].object->GetComponent<Fireworks>()) {
                sparksMoved = true;  // where they were and where they are, not everywhere
            } else if (before[i].hash != now[j].hash) {
                const LabelItem* a = labelOf(labelsBefore, before[i].object);
                const LabelItem* b = labelOf(labels, now[j].object);
                std::optional<PixelArea> text;
                if (a && b && !now[j].stretched) text = ChangedTextArea(*a, *b);
                if (text) {
                    texts.push_back(*text);
                } else {
                    reaches.push_back(before[i].bounds);
                    reaches.push_back(now[j].bounds);
                }
            }
            ++i, ++j;
        }
    }
    PixelArea canvas = AreaOf(ToSdl(_box.CanvasPixels()));
    std::vector<PixelArea> areas;
    if (!reaches.empty()) {
        Rect all = reaches.front();
        for (const Rect& r : reaches) all = Union(all, r);
        auto pixels =
            ChangedAreas::InPixels({all}, _box.Scale(), kPatchMargin, canvas, kMostScreenPatch);
        if (!pixels) return std::nullopt;
        areas = *pixels;
    }
    for (PixelArea t : texts) {
        int x0 = std::max(t.x, canvas.x), y0 = std::max(t.y, canvas.y);
        int x1 = std::min(t.x + t.w, canvas.x + canvas.w),
            y1 = std::min(t.y + t.h, canvas.y + canvas.h);
        if (x1 > x0 && y1 > y0) areas.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    std::vector<PixelArea> shown;
    if (!areas.empty()) {
        PixelArea all = areas.front();
        for (const PixelArea& a : areas) {
            int x0 = std::min(all.x, a.x), y0 = std::min(all.y, a.y);
            int x1 = std::max(all.x + all.w, a.x + a.w), y1 = std::max(all.y + all.h, a.y + a.h);
            all = {x0, y0, x1 - x0, y1 - y0};
        }
        if (static_cast<double>(all.Size()) > kMostScreenPatch * static_cast<double>(canvas.Size()))
            return std::nullopt;
        shown.push_back(all);
    }
    if (sparksMoved) {
        // Sparks behind an opaque panel drawn over them change nothing that shows.
        std::vector<PixelArea> covers = CoversOverSparks();
        std::vector<Rect> sparks;
        auto visible = [&](const Rect& r) {
            PixelArea a = AreaOf(ToSdl(_box.CanvasToPixel(r)));
            a = {a.x - kPatchMargin - 1, a.y - kPatchMargin - 1, a.w + 2 * kPatchMargin + 2,
                 a.h + 2 * kPatchMargin + 2};
            return std::none_of(covers.begin(), covers.end(),
                                [&a](const PixelArea& c) { return c.Holds(a); });
        };
        std::copy_if(_lastSparks.begin(), _lastSparks.end(), std::back_inserter(sparks), visible);
        const std::vector<Rect>& flying = _signatures.SparkReaches();
        std::copy_if(flying.begin(), flying.end(), std::back_inserter(sparks), visible);
        std::optional<std::vector<PixelArea>> patches;
        if (_gpuPatches && !sparks.empty()) {
            // On a GPU the pixels cost the calling thread nothing and every draw call costs
            // it: one patch round all the sparks, each object and each disc size drawn once.
            Rect all = sparks.front();
            for (const Rect& r : sparks) all = Union(all, r);
            patches = ChangedAreas::InPixels({all}, _box.Scale(), kPatchMargin, canvas, 1.0f);
        } else if (!_gpuPatches) {
            patches = ChangedAreas::SmallPatches(sparks, _box.Scale(), kPatchMargin, canvas,
                                                 kMostScreenPatch, kMostSparkPatches, kPatchCost);
            if (patches)
                for (const PixelArea& c : covers) ChangedAreas::CutOut(*patches, c);
        } else {
            patches.emplace();  // every spark hidden
        }
        if (!patches) return std::nullopt;
        shown.insert(shown.end(), patches->begin(), patches->end());
    }
    if (!texts.empty()) ++_textPatches;
    return shown;  // empty: nothing on the canvas
}

void SdlRenderer::DrawTable(Engine& engine, const std::vector<PixelArea>* patches) {
    Camera* camera = engine.MainCamera();
    bool blur = camera && camera->blur;
    if (blur) patches = nullptr;  // a blurred table is blurred whole
    ++_tableRedraws;
    if (!_table) {
        patches = nullptr;
        _table = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   _box.PixelWidth(), _box.PixelHeight());
        if (!_table) {
            _log.Error(std::string("Cannot make the table layer: ") + SDL_GetError());
            _targets = false;
            return;
        }
        SDL_SetTextureBlendMode(_table, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderTarget(_renderer, _table);
    if (patches) {
        // Only where something changed: the felt there, then every object reaching into it,
        // in draw order, so each patch ends as the whole table would be there.
        ++_tablePatchRedraws;
        std::vector<GameObject*> order = engine.WorldDrawOrder();
        // Tiles put down on top of what they touch (most of a deal) go over it as it is.
        std::vector<GameObject*> added;
        bool onTop = AddedOnTop(order, added);
        if (onTop) ++_tableOverdraws;
        for (const PixelArea& a : *patches) {
            SDL_Rect clip{a.x, a.y, a.w, a.h};
            SDL_RenderSetClipRect(_renderer, &clip);
            if (onTop) {
                DrawWorldObjects(engine, added, &a);
                continue;
            }
            DrawFelt({static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.w),
                      static_cast<float>(a.h)});
            DrawWorldObjects(engine, order, &a);
        }
        SDL_RenderSetClipRect(_renderer, nullptr);
    } else {
        DrawWholeTable(engine);
        // Bare felt is a smooth gradient: blurred it looks the same, so it is left as it is.
        if (blur && !_signatures.WorldItems().empty()) BlurTable();
    }
    SDL_SetRenderTarget(_renderer, nullptr);
}

bool SdlRenderer::AddedOnTop(const std::vector<GameObject*>& order,
                             std::vector<GameObject*>& added) const {
    using Item = SignatureComputer::WorldItem;
    const std::vector<Item>&before = _lastWorld, &now = _signatures.WorldItems();
    std::vector<const Item*> came;
    for (size_t i = 0, j = 0; i < before.size() || j < now.size();) {
        if (j == now.size() || (i < before.size() && before[i].object < now[j].object))
            return false;  // gone: what lay below it shows again
        if (i == before.size() || now[j].object < before[i].object) {
            came.push_back(&now[j++]);
            continue;
        }
        if (before[i].hash != now[j].hash) return false;  // changed
        ++i, ++j;
    }
    if (came.empty()) return false;
    std::vector<std::pair<const GameObject*, size_t>> rank;  // place in the draw order
    rank.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) rank.emplace_back(order[k], k);
    std::sort(rank.begin(), rank.end());
    auto rankOf = [&rank](const GameObject* o) -> std::optional<size_t> {
        auto it = std::lower_bound(rank.begin(), rank.end(), std::make_pair(o, size_t{0}));
        if (it == rank.end() || it->first != o) return std::nullopt;
        return it->second;
    };
    auto highlighted = [](const GameObject* o) {
        auto* animation = o->GetComponent<AnimationPlayer>();
        auto* sprite = o->GetComponent<SpriteRenderer>();
        return (animation && animation->IsPlaying()) || (sprite && sprite->selected);
    };
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto isNew = [&came](const GameObject* o) {
        return std::any_of(came.begin(), came.end(), [o](const Item* c) { return c->object == o; });
    };
    std::vector<std::pair<size_t, GameObject*>> inOrder;
    for (const Item* c : came) {
        auto* sprite = c->object->GetComponent<SpriteRenderer>();
        std::optional<size_t> at = rankOf(c->object);
        if (!sprite || !sprite->block || c->stretched || !at || highlighted(c->object))
            return false;
        for (const Item& x : now) {
            if (x.object == c->object || !overlap(x.bounds, c->bounds) || isNew(x.object)) continue;
            // A tile drawn after it (above, nearer, to its right) or a highlight (drawn over
            // every block) would have to go over it again.
            std::optional<size_t> other = rankOf(x.object);
            if (!other || *other > *at || highlighted(x.object)) return false;
        }
        inOrder.emplace_back(*at, order[*at]);
    }
    std::sort(inOrder.begin(), inOrder.end());
    added.clear();
    for (const auto& [at, o] : inOrder) added.push_back(o);
    return true;
}

void SdlRenderer::DrawWorldObjects(Engine& engine, const std::vector<GameObject*>& order,
                                   const PixelArea* clip) {
    Camera* camera = engine.MainCamera();
    if (!camera) return;
    FitTiles(camera);
    const auto& items = _signatures.WorldItems();
    Vector2 canvas = _box.CanvasSize();
    float scale = _box.Scale() * camera->zoom;
    auto placement = [&](const GameObject& o, Vector2 centre) {
        TilePainter::Placement at;
        at.centre = centre;
        at.scale = scale;
        at.edge = camera->heightShift * -o.localScale.y;
        at.angle = o.localEulerAngles.z;
        at.turned = camera->quarterTurn;
        at.height = o.localScale.y != 0 ? o.Position().y / o.localScale.y : 0;
        return at;
    };
    _highlighted.clear();
    // What is drawn, in order; each tile then leaves out what the opaque middles of the
    // tiles after it cover (all the software renderer would draw there is drawn over).
    _drawn.clear();
    for (GameObject* o : order) {
        if (clip) {
            SignatureComputer::WorldItem key{o, 0, {}};
            auto it = std::lower_bound(items.begin(), items.end(), key);
            if (it == items.end() || it->object != o) continue;  // off the canvas
            Rect r = _box.CanvasToPixel(it->bounds);
            if (r.x > static_cast<float>(clip->x + clip->w) ||
                static_cast<float>(clip->x) > r.x + r.w ||
                r.y > static_cast<float>(clip->y + clip->h) ||
                static_cast<float>(clip->y) > r.y + r.h)
                continue;
        }
        auto* sprite = o->GetComponent<SpriteRenderer>();
        if (!(sprite->alpha > 0)) continue;  // faded out: nothing to draw
        Vector2 c = camera->WorldToCanvas(o->Position());
        float reach = (sprite->size.x + sprite->size.y) * camera->zoom;
        if (c.x < -reach || c.y < -reach || c.x > canvas.x + reach || c.y > canvas.y + reach)
            continue;
        Vector2 centre = _box.CanvasToPixel(c);
        Drawn d{o, sprite, centre, sprite->block, {}};
        if (d.tile && !_tiles->Prepare(*o, *sprite, placement(*o, centre), d.prepared)) continue;
        _drawn.push_back(d);
    }
    SDL_Rect canvasPixels = ToSdl(_box.CanvasPixels());
    TilePainter::Area area =
        clip ? TilePainter::Area{clip->x, clip->y, clip->w, clip->h}
             : TilePainter::Area{canvasPixels.x, canvasPixels.y, canvasPixels.w, canvasPixels.h};
    auto overlaps = [](const TilePainter::Area& a, const TilePainter::Area& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (size_t i = 0; i < _drawn.size(); ++i) {
        const Drawn& d = _drawn[i];
        GameObject* o = d.object;
        if (d.tile) {
            _hidden.clear();
            for (size_t j = i + 1; j < _drawn.size(); ++j) {
                const TilePainter::Area& core = _drawn[j].prepared.core;
                if (_drawn[j].tile && !core.Empty() && overlaps(core, d.prepared.extent))
                    _hidden.push_back(core);
            }
            _tiles->Draw(d.prepared, _hidden, area);
            auto* animation = o->GetComponent<AnimationPlayer>();
            if (d.sprite->selected || (animation && animation->IsPlaying()))
                _highlighted.push_back(o);
        } else if (auto* t = dynamic_cast<SdlTexture*>(d.sprite->sprite.get())) {
            SDL_Texture* gpu = t->Gpu(_renderer);
            if (!gpu) continue;
            const SpriteRenderer* sprite = d.sprite;
            float w = sprite->size.x * scale, h = sprite->size.y * scale;
            SDL_FRect to{d.centre.x - w / 2, d.centre.y - h / 2, w, h};
            SDL_SetTextureColorMod(gpu, static_cast<Uint8>(sprite->tint.r * 255),
                                   static_cast<Uint8>(sprite->tint.g * 255),
                                   static_cast<Uint8>(sprite->tint.b * 255));
            SDL_SetTextureAlphaMod(
                gpu, static_cast<Uint8>(Clamp01(sprite->tint.a * sprite->alpha) * 255));
            SDL_RenderCopyExF(_renderer, gpu, nullptr, &to, o->localEulerAngles.z, nullptr,
                              SDL_FLIP_NONE);
        }
    }
    // Frames around tiles (selection, hints, a blocked tile's "Wrong") go over every block,
    // so no neighbour hides a part of them.
    for (GameObject* o : _highlighted) {
        Vector2 centre = _box.CanvasToPixel(camera->WorldToCanvas(o->Position()));
        _tiles->DrawHighlight(*o, *o->GetComponent<SpriteRenderer>(), placement(*o, centre));
    }
}

void SdlRenderer::BlurTable() {
    // Shrink, blur on the CPU, and stretch back with smooth filtering: a real blur of the
    // table at a fraction of the cost of blurring it at full size.
    int w = std::max(1, _box.PixelWidth() / kBlurShrink),
        h = std::max(1, _box.PixelHeight() / kBlurShrink);
    if (!_small) {
        _small =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        _blurred = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!_small || !_blurred) return;
        SDL_SetTextureScaleMode(_table, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(_blurred, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_blurred, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(_renderer, _small);
    SDL_RenderCopy(_renderer, _table, nullptr, nullptr);
    Raster pixels(w, h);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.rgba.data(),
                             w * 4) != 0) {
        SDL_SetRenderTarget(_renderer, _table);
        return;
    }
    BoxBlur(pixels, kBlurRadius, kBlurPasses);
    SDL_UpdateTexture(_blurred, nullptr, pixels.rgba.data(), w * 4);
    SDL_SetRenderTarget(_renderer, _table);
    SDL_RenderCopy(_renderer, _blurred, nullptr, nullptr);
}

void SdlRenderer::PrepareScreenLayer(Engine& engine) {
    _screenPieces.clear();
    const auto& items = _signatures.ScreenItems();
    for (GameObject* o : engine.UiDrawOrder()) {
        std::optional<UiPainter::Piece> piece = UiPainter::Prepare(*o, _box);
        if (!piece) continue;  // draws nothing
        ScreenPiece p{o, 0, *piece, std::nullopt, {}, false};
        SignatureComputer::ScreenItem key{o, 0, {}};
        auto it = std::lower_bound(items.begin(), items.end(), key);
        if (it != items.end() && it->object == o) {
            p.reach = _box.CanvasToPixel(it->bounds);
            p.hash = it->hash;
        }
        // Inside every ancestor that clips its children (a scroll view's pages).
        for (GameObject* a = o->parent(); a; a = a->parent())
            if (auto* e = a->GetComponent<UiElement>(); e && e->clipChildren) {
                Rect r = _box.CanvasToPixel(e->CanvasRect());
                p.clip = p.clipped ? Intersection(p.clip, r) : r;
                p.clipped = true;
            }
        _screenPieces.push_back(p);
    }
}

std::vector<PixelArea> SdlRenderer::CoversOverSparks() const {
    std::vector<PixelArea> covers;
    auto sparks = std::find_if(_screenPieces.begin(), _screenPieces.end(),
                               [](const ScreenPiece& p) { return p.piece.fireworks != nullptr; });
    if (sparks == _screenPieces.end()) return covers;
    for (auto p = sparks + 1; p != _screenPieces.end(); ++p) {
        if (p->clipped) continue;
        if (std::optional<Rect> core = UiPainter::OpaqueCore(p->piece)) {
            // Whole pixels inside it only.
            int x0 = static_cast<int>(std::ceil(core->x)),
                y0 = static_cast<int>(std::ceil(core->y));
            int x1 = static_cast<int>(std::floor(core->x + core->w));
            int y1 = static_cast<int>(std::floor(core->y + core->h));
            if (x1 > x0 && y1 > y0) covers.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    return covers;
}

size_t SdlRenderer::PrepareBackdrop() {
    auto sparks = std::find_if(_screenPieces.begin(), _screenPieces.end(),
                               [](const ScreenPiece& p) { return p.piece.fireworks != nullptr; });
    const size_t under = static_cast<size_t>(sparks - _screenPieces.begin());
    if (sparks == _screenPieces.end() || under == 0) {
        if (_backdrop) SDL_DestroyTexture(_backdrop);
        _backdrop = nullptr;
        _backdropKey.clear();
        return 0;
    }
    std::vector<std::pair<const GameObject*, uint64_t>> key;
    for (auto p = _screenPieces.begin(); p != sparks; ++p) key.emplace_back(p->object, p->hash);
    if (key != _backdropKey || _backdropTable != _tableRedraws) {
        // Made once what lies under the sparks has stood still for a frame: what changes
        // in every frame would cost a whole layer each time.
        _backdropKey = std::move(key);
        _backdropTable = _tableRedraws;
        _backdropMade = false;
        return 0;
    }
    if (_backdropMade && _backdrop) return under;
    if (!_backdrop) {
        _backdrop = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      _box.PixelWidth(), _box.PixelHeight());
        if (!_backdrop) return 0;
        SDL_SetTextureBlendMode(_backdrop, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderTarget(_renderer, _backdrop);
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    SDL_RenderSetClipRect(_renderer, &canvas);
    SDL_RenderCopy(_renderer, _table, &canvas, &canvas);
    DrawScreenLayer(nullptr, 0, under);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderTarget(_renderer, nullptr);
    _backdropMade = true;
    return under;
}

void SdlRenderer::DrawScreenLayer(const SDL_Rect* within, size_t from, size_t to) {
    SDL_Rect canvas = within ? *within : ToSdl(_box.CanvasPixels());
    Rect bounds{static_cast<float>(canvas.x), static_cast<float>(canvas.y),
                static_cast<float>(canvas.w), static_cast<float>(canvas.h)};
    to = std::min(to, _screenPieces.size());
    for (size_t i = from; i < to; ++i) {
        const ScreenPiece& p = _screenPieces[i];
        if (within) {
            // Only what can reach into the patch: the rest would be clipped away whole.
            if (!p.reach) continue;  // shows nothing
            const Rect& r = *p.reach;
            if (r.x > bounds.x + bounds.w + 1 || bounds.x > r.x + r.w + 1 ||
                r.y > bounds.y + bounds.h + 1 || bounds.y > r.y + r.h + 1)
                continue;
        }
        if (p.clipped) {
            Rect clip = Intersection(bounds, p.clip);
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_Rect c = ToSdl(clip);
            SDL_RenderSetClipRect(_renderer, &c);
        }
        _ui->Draw(p.piece, _box);
        if (p.clipped) SDL_RenderSetClipRect(_renderer, &canvas);
    }
}

void SdlRenderer::DrawGuiLabels() {
    for (const auto& b : _gui.boxes)
        _ui->FillRounded(b.rect, std::min(b.rect.w, b.rect.h) * 0.25f, b.color);
    for (const auto& l : _gui.labels)
        _text->Draw(l.text, l.rect, l.fontSize, false, l.align, l.color);
}

void SdlRenderer::DrawLikeAGpu() {
    _windowKeepsPixels = false;
    _gpuPatches = true;
    ResetLayers();
    _forced = true;
}

void SdlRenderer::UseShortcuts(bool on) {
    _shortcuts = on;
    _tiles->UseShortcuts(on);
    _ui->UseShortcuts(on);
}

Raster SdlRenderer::ShownPixels() {
    // A GPU's back buffer holds nothing certain once presented: the kept frame does.
    SDL_SetRenderTarget(_renderer, _frame);
    Raster r(_box.PixelWidth(), _box.PixelHeight());
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, r.rgba.data(),
                             r.width * 4) != 0) {
        _log.Error(std::string("Cannot read the screen: ") + SDL_GetError());
        return Raster();
    }
    return r;
}

std::string SdlRenderer::CapturePng(Engine& engine) {
    LayOutFrame(engine);  // what is on the table now
    PrepareScreenLayer(engine);
    // Drawn whole: the picture does not depend on what the frames before left behind.
    if (_targets) DrawTable(engine, nullptr);
    Compose(engine);
    int w = _box.PixelWidth(), h = _box.PixelHeight();
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    std::string png, error;
    if (w <= 0 || h <= 0 ||
        SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        _log.Error(std::string("Cannot read the screen: ") + SDL_GetError());
    } else if (!EncodePng(rgb.data(), w, h, 3, w * 3, png, error)) {
        _log.Error("Cannot encode the screenshot: " + error);
    }
    ShowFrame(nullptr);
    _forced = true;
    return png;
}

}  // namespace mj
