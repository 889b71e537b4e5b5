#include "platform/sdl/TilePainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/sdl/ColourBlend.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/SdlTexture.h"

namespace mj {

namespace {
constexpr Color kFaceIvory{0.985f, 0.965f, 0.905f, 1};
constexpr Color kSideLight{0.93f, 0.88f, 0.76f, 1};
constexpr Color kSideDark{0.80f, 0.74f, 0.60f, 1};
constexpr Color kBackLight{0.13f, 0.50f, 0.45f, 1};
constexpr Color kBackDark{0.06f, 0.30f, 0.27f, 1};
constexpr Color kSelected{0.98f, 0.52f, 0.04f, 1};
constexpr Color kHintRing{0.10f, 0.50f, 1.00f, 1};
constexpr Color kHintGlow{0.40f, 0.82f, 1.00f, 1};
constexpr Color kFree{0.12f, 0.72f, 0.30f, 1};
constexpr float kPi = 3.14159265f;
constexpr int kLevels = 7;
constexpr int kBlockMargin = 1;  // pixels around a block, for its smooth edge  // shadows for
                                 // heights 0 to 6 floors; higher ones share the last

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

int LevelOf(float height) {
    return std::clamp(static_cast<int>(std::lround(height)), 0, kLevels - 1);
}

float ShadowFeather(int level) {
    return 5.0f + 1.5f * static_cast<float>(level);
}

float ShadowAlpha(int level) {
    return std::min(0.6f, 0.40f + 0.05f * static_cast<float>(level));
}

// Lower floors lie a little in the shade of the ones above.
float Brightness(float height) {
    return std::min(1.0f, 0.91f + 0.03f * std::max(0.0f, height));
}

// The renderer's target and clip as they were, put back when this goes (or before, by
// PutBack): for a piece drawn into or read from on the way.
class TargetKept {
  public:
    explicit TargetKept(SDL_Renderer* renderer)
        : _renderer(renderer),
          _target(SDL_GetRenderTarget(renderer)),
          _clipped(SDL_RenderIsClipEnabled(renderer) == SDL_TRUE) {
        SDL_RenderGetClipRect(renderer, &_clip);
    }
    ~TargetKept() { PutBack(); }
    TargetKept(const TargetKept&) = delete;
    TargetKept& operator=(const TargetKept&) = delete;
    // False when the old target could not be set again.
    bool PutBack() {
        if (_back) return _backOk;
        _back = true;
        _backOk = SDL_SetRenderTarget(_renderer, _target) == 0;
        SDL_RenderSetClipRect(_renderer, _clipped ? &_clip : nullptr);
        return _backOk;
    }

  private:
    SDL_Renderer* _renderer;
    SDL_Texture* _target;
    bool _clipped;
    SDL_Rect _clip{};
    bool _back = false, _backOk = false;
};

// A colour as the renderer's colour modulation takes it.
uint8_t ModByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255);
}

float Ease(float t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

// The largest rectangle of rows whose opaque run through the middle column they all
// share: a block's face and body but for the rounded corners and the soft rim.
TilePainter::Area OpaqueCore(const Raster& r) {
    TilePainter::Area best;
    if (r.width <= 0 || r.height <= 0) return best;
    int middle = r.width / 2;
    std::vector<int> left(static_cast<size_t>(r.height)), right(static_cast<size_t>(r.height));
    for (int y = 0; y < r.height; ++y) {
        int l = middle, e = middle;
        if (r.At(middle, y)[3] == 255) {
            while (l > 0 && r.At(l - 1, y)[3] == 255) --l;
            while (e < r.width && r.At(e, y)[3] == 255) ++e;
        }
        left[static_cast<size_t>(y)] = l;
        right[static_cast<size_t>(y)] = e;
    }
    long bestArea = 0;
    for (int top = 0; top < r.height; ++top) {
        int l = left[static_cast<size_t>(top)], e = right[static_cast<size_t>(top)];
        for (int bottom = top; bottom < r.height && l < e; ++bottom) {
            l = std::max(l, left[static_cast<size_t>(bottom)]);
            e = std::min(e, right[static_cast<size_t>(bottom)]);
            long area = static_cast<long>(e - l) * (bottom - top + 1);
            if (e > l && area > bestArea) {
                bestArea = area;
                best = {l, top, e - l, bottom - top + 1};
            }
        }
    }
    return best;
}

TilePainter::Area Intersection(const TilePainter::Area& a, const TilePainter::Area& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

TilePainter::TilePainter(SDL_Renderer* renderer) : _renderer(renderer) {
    SDL_RendererInfo info{};
    _softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                        std::string(info.name) == "software";
    _cpuBlending = _softwareRenderer;
}

Vector2 TilePainter::ShadowOffset(int level) {
    float l = static_cast<float>(level);
    return {2.5f + 1.6f * l, 3.5f + 1.9f * l};
}

float TilePainter::Reach(float height) {
    int level = LevelOf(height);
    Vector2 offset = ShadowOffset(level);
    return std::max(12.0f, std::max(offset.x, offset.y) + ShadowFeather(level) + 1);
}

TilePainter::Margins TilePainter::ReachAround(float height, bool highlighted) {
    if (highlighted) {
        float all = Reach(height);
        return {all, all, all, all};
    }
    // The shadow's soft edge around its offset body, and some units more for the block's
    // and the shadow's rims of whole pixels and for rounding to whole pixels.
    int level = LevelOf(height);
    Vector2 offset = ShadowOffset(level);
    float feather = ShadowFeather(level);
    constexpr float kSlack = 3;
    return {std::max(0.0f, feather - offset.x) + kSlack,
            std::max(0.0f, feather - offset.y) + kSlack, offset.x + feather + kSlack,
            offset.y + feather + kSlack};
}

void TilePainter::UseShortcuts(bool on) {
    bool cpu = on && _softwareRenderer;
    if (cpu == _cpuBlending) return;
    Clear();
    _cpuBlending = cpu;
}

TilePainter::~TilePainter() {
    Clear();
}

void TilePainter::Destroy(Piece& p) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = nullptr;
}

void TilePainter::Clear() {
    for (auto& [key, p] : _blocks) Destroy(p);
    _blocks.clear();
    for (auto& [key, p] : _shadows) Destroy(p);
    _shadows.clear();
    for (auto& [key, f] : _frames) {
        Destroy(f.ring);
        Destroy(f.glow);
    }
    _frames.clear();
    _bodies.clear();
    for (auto& [key, p] : _shaded) Destroy(p);
    _shaded.clear();
}

const Raster& TilePainter::Body(const Geometry& g) {
    auto it = _bodies.find(g);
    if (it != _bodies.end()) return it->second;
    // The block's body from its back to just below the face, and the blank face: the same
    // for every face of this size, so composed once and copied under each picture.
    Raster r(g.faceW + g.edgeX + 2 * kBlockMargin, g.faceH + g.edgeY + 2 * kBlockMargin);
    float radius = Radius(g);
    Rect faceRect{static_cast<float>(kBlockMargin), static_cast<float>(kBlockMargin),
                  static_cast<float>(g.faceW), static_cast<float>(g.faceH)};
    auto shifted = [&](float t) {
        return Rect{faceRect.x + static_cast<float>(g.edgeX) * t,
                    faceRect.y + static_cast<float>(g.edgeY) * t, faceRect.w, faceRect.h};
    };
    float unit = UnitOf(g);  // one scene unit at this size
    int steps = std::max(2, std::max(g.edgeX, g.edgeY));
    for (int k = steps; k >= 1; --k) {
        float t = static_cast<float>(k) / static_cast<float>(steps);
        Color c = t > 0.55f ? Mix(kBackLight, kBackDark, (t - 0.55f) / 0.45f)
                            : Mix(kSideLight, kSideDark, t / 0.55f);
        FillRoundedRect(r, shifted(t), radius, c);
    }
    StrokeRoundedRect(r, shifted(1), radius, std::max(1.0f, unit * 0.8f),
                      {0.02f, 0.12f, 0.10f, 0.45f});
    FillRoundedRect(r, faceRect, radius, kFaceIvory);
    return _bodies[g] = std::move(r);
}

float TilePainter::UnitOf(const Geometry& g) {
    // A face is 56 scene units wide, and as many high on a turned block.
    return static_cast<float>(g.turned ? g.faceH : g.faceW) / 56.0f;
}

float TilePainter::Radius(const Geometry& g) {
    return std::max(2.0f, static_cast<float>(std::min(g.faceW, g.faceH)) * 0.11f);
}

const TilePainter::Piece& TilePainter::Block(SdlTexture* face, const Geometry& g, uint8_t shade) {
    auto key = std::make_pair(face, g);
    auto it = _blocks.find(key);
    if (it != _blocks.end()) return it->second;
    Raster& r = _blockScratch;  // its memory serves every block of the size
    r = Body(g);
    float radius = Radius(g);
    Rect faceRect{static_cast<float>(kBlockMargin), static_cast<float>(kBlockMargin),
                  static_cast<float>(g.faceW), static_cast<float>(g.faceH)};
    float unit = UnitOf(g);
    // The face: the picture on the ivory, then a fine rim.
    Rect picture{faceRect.x + unit, faceRect.y + unit, faceRect.w - 2 * unit,
                 faceRect.h - 2 * unit};
    const Raster& pixels = face->PixelsOnce(_faceScratch);
    if (g.turned) {
        // On a block lying across, the picture stands upright, as high as the face: turned
        // with the block its signs and numbers would lie on their sides.
        float w = picture.h * static_cast<float>(pixels.width) / static_cast<float>(pixels.height);
        Rect upright{picture.x + (picture.w - w) / 2, picture.y, w, picture.h};
        DrawScaled(r, pixels, upright, radius - unit);
    } else
        DrawScaled(r, pixels, picture, radius - unit);
    StrokeRoundedRect(r, faceRect, radius, std::max(1.0f, unit * 0.9f),
                      {0.62f, 0.56f, 0.44f, 0.55f});
    Area core = OpaqueCore(r);
    ToTextureOrder(r);  // made only to be uploaded (the alpha stays where it is)
    Piece p{UploadInTextureOrder(_renderer, r, _cpuBlending),
            -kBlockMargin,
            -kBlockMargin,
            r.width,
            r.height,
            255,
            core};
    if (shade != 255 && _cpuBlending && p.texture) {
        // The shade this first tile of the face lies in, from the pixels at hand: the same
        // sums the software renderer makes copying the block through a colour.
        for (size_t i = 0; i < r.rgba.size(); i += 4)
            for (size_t k = 0; k < 3; ++k)
                r.rgba[i + k] = static_cast<uint8_t>(r.rgba[i + k] * unsigned{shade} / 255u);
        Piece shaded = p;
        shaded.texture = UploadInTextureOrder(_renderer, r, _cpuBlending);
        shaded.shade = shade;
        if (shaded.texture) _shaded[std::make_tuple(face, g, shade)] = shaded;
    }
    // The face is kept as part of its block; its own pixels can go until the size changes.
    face->ReleasePixels();
    return _blocks[key] = p;
}

const TilePainter::Piece& TilePainter::Shadow(const Geometry& g, int level) {
    auto key = std::make_pair(g, level);
    auto it = _shadows.find(key);
    if (it != _shadows.end()) return it->second;
    float unit = UnitOf(g);
    float feather = ShadowFeather(level) * unit;
    Vector2 offset = ShadowOffset(level) * unit;
    int margin = static_cast<int>(std::ceil(feather)) + 1;
    Raster r(g.faceW + g.edgeX + 2 * margin, g.faceH + g.edgeY + 2 * margin);
    Rect body{static_cast<float>(margin), static_cast<float>(margin),
              static_cast<float>(g.faceW + g.edgeX), static_cast<float>(g.faceH + g.edgeY)};
    FillRoundedRect(r, body, Radius(g), {0, 0, 0, ShadowAlpha(level)}, feather);
    ToTextureOrder(r);
    Piece p{UploadInTextureOrder(_renderer, r, _cpuBlending),
            static_cast<int>(std::lround(offset.x)) - margin,
            static_cast<int>(std::lround(offset.y)) - margin,
            r.width,
            r.height,
            255,
            {}};
    return _shadows[key] = p;
}

const TilePainter::Frames& TilePainter::FramesFor(const Geometry& g) {
    auto it = _frames.find(g);
    if (it != _frames.end()) return it->second;
    float unit = UnitOf(g);
    float radius = Radius(g);
    int margin = static_cast<int>(std::ceil(10 * unit)) + 1;
    int w = g.faceW + 2 * margin, h = g.faceH + 2 * margin;
    Rect face{static_cast<float>(margin), static_cast<float>(margin), static_cast<float>(g.faceW),
              static_cast<float>(g.faceH)};
    auto grown = [&](float d) {
        return Rect{face.x - d, face.y - d, face.w + 2 * d, face.h + 2 * d};
    };
    Raster ring(w, h), glow(w, h);
    StrokeRoundedRect(ring, grown(4.2f * unit), radius + 4.2f * unit, 3.6f * unit, {1, 1, 1, 1});
    FillRoundedRect(glow, grown(4.5f * unit), radius + 4.5f * unit, {1, 1, 1, 1}, 9 * unit);
    // The glow stops at the face's rim: the face itself stays as it is.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = RoundedRectDistance(static_cast<float>(x) + 0.5f,
                                          static_cast<float>(y) + 0.5f, face, radius);
            uint8_t* p = glow.At(x, y);
            p[3] = static_cast<uint8_t>(static_cast<float>(p[3]) * Clamp01(d + 0.5f));
        }
    Frames f{{UploadRaster(_renderer, ring, _cpuBlending), -margin, -margin, w, h, 255, {}},
             {UploadRaster(_renderer, glow, _cpuBlending), -margin, -margin, w, h, 255, {}}};
    return _frames[g] = f;
}

const TilePainter::Piece& TilePainter::ShadedBlock(SdlTexture* face, const Geometry& g,
                                                   uint8_t shade) {
    const Piece& plain = Block(face, g, shade);
    if (shade == 255 || !plain.texture) return plain;
    auto key = std::make_tuple(face, g, shade);
    auto it = _shaded.find(key);
    if (it != _shaded.end()) return it->second.texture ? it->second : plain;
    // The block copied through the shade once, as the renderer would each time.
    Piece p = plain;
    if (_cpuBlending && ReadPiece(plain)) {
        // The software renderer's very sums, from the block's pixels at hand: it would take
        // this copy through a colour pixel by pixel in its slowest way.
        ShadeThroughGrey(_pieceSource.data(), static_cast<int>(_pieceSource.size()), shade);
        p.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      plain.w, plain.h);
        if (p.texture &&
            SDL_UpdateTexture(p.texture, nullptr, _pieceSource.data(), plain.w * 4) == 0) {
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            p.shade = shade;
            return _shaded[key] = p;
        }
        if (p.texture) SDL_DestroyTexture(p.texture);
    }
    p.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  plain.w, plain.h);
    if (p.texture) {
        TargetKept kept(_renderer);
        if (SDL_SetRenderTarget(_renderer, p.texture) == 0) {
            SDL_SetTextureBlendMode(plain.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(plain.texture, shade, shade, shade);
            SDL_SetTextureAlphaMod(plain.texture, 255);
            SDL_RenderCopy(_renderer, plain.texture, nullptr, nullptr);
            SDL_SetTextureBlendMode(plain.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            p.shade = shade;
        } else {
            SDL_DestroyTexture(p.texture);
            p.texture = nullptr;
        }
    }
    _shaded[key] = p;  // none: the renderer draws no textures; the shade is applied each time
    return p.texture ? _shaded[key] : plain;
}

TilePainter::Area TilePainter::Placed(const Piece& p, Vector2 face) {
    // Whole pixels and the texture's own size: the renderer copies without resampling.
    return {static_cast<int>(std::lround(face.x)) + p.x,
            static_cast<int>(std::lround(face.y)) + p.y, p.w, p.h};
}

TilePainter::Area TilePainter::CoreOnScreen(const Piece& p, Vector2 face, Color c,
                                            float angle) const {
    if (!_cpuBlending || !p.texture || p.core.Empty() || std::fabs(angle) >= 0.01f) return {};
    if (ModByte(c.r) != 255 || ModByte(c.g) != 255 || ModByte(c.b) != 255 || ModByte(c.a) != 255)
        return {};
    Area at = Placed(p, face);
    return {at.x + p.core.x, at.y + p.core.y, p.core.w, p.core.h};
}

void TilePainter::CopyExcept(SDL_Texture* t, const Area& to, const Area* holes, size_t holeCount,
                             const Area* clip) {
    CutAround(to, holes, holeCount, clip);
    for (const Area& a : _pieces) {
        SDL_Rect src{a.x - to.x, a.y - to.y, a.w, a.h}, dst{a.x, a.y, a.w, a.h};
        SDL_RenderCopy(_renderer, t, &src, &dst);
    }
}

void TilePainter::CutAround(const Area& to, const Area* holes, size_t holeCount, const Area* clip) {
    constexpr size_t kMostPieces = 12;
    _pieces.clear();
    Area first = clip ? Intersection(to, *clip) : to;
    if (first.Empty()) return;
    _pieces.push_back(first);
    for (size_t h = 0; h < holeCount; ++h) {
        _cut.clear();
        bool cut = false;
        for (const Area& p : _pieces) {
            Area inner = Intersection(p, holes[h]);
            if (inner.Empty()) {
                _cut.push_back(p);
                continue;
            }
            cut = true;
            // Above and below the hole the whole width, beside it its rows.
            const Area parts[4] = {
                {p.x, p.y, p.w, inner.y - p.y},
                {p.x, inner.y + inner.h, p.w, p.y + p.h - inner.y - inner.h},
                {p.x, inner.y, inner.x - p.x, inner.h},
                {inner.x + inner.w, inner.y, p.x + p.w - inner.x - inner.w, inner.h}};
            for (const Area& a : parts)
                if (!a.Empty()) _cut.push_back(a);
        }
        if (!cut) continue;
        if (_cut.size() > kMostPieces) break;  // drawn under the hole after all
        _pieces.swap(_cut);
    }
}

bool TilePainter::BlendsOnCpu(const Piece& p, Color c, float angle) const {
    if (!_cpuBlending || std::fabs(angle) >= 0.01f) return false;
    if (ModByte(c.r) == 255 && ModByte(c.g) == 255 && ModByte(c.b) == 255 && ModByte(c.a) == 255)
        return false;  // a plain blend: the renderer's own is quick
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    if (SDL_GetTextureBlendMode(p.texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    // Into a kept picture only (its pixels can be read and written), drawn at its own size.
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    if (!target) return false;
    int w = 0, h = 0;
    SDL_Rect viewport{};
    float sx = 0, sy = 0;
    SDL_RenderGetViewport(_renderer, &viewport);
    SDL_RenderGetScale(_renderer, &sx, &sy);
    return SDL_QueryTexture(target, nullptr, nullptr, &w, &h) == 0 && viewport.x == 0 &&
           viewport.y == 0 && viewport.w == w && viewport.h == h && sx == 1 && sy == 1;
}

bool TilePainter::ReadPiece(const Piece& p) {
    TargetKept kept(_renderer);
    _pieceSource.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
    bool read = SDL_SetRenderTarget(_renderer, p.texture) == 0 &&
                SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                     _pieceSource.data(), p.w * 4) == 0;
    return kept.PutBack() && read;
}

bool TilePainter::BlendPiecesOnCpu(const Piece& p, const Area& to, Color c) {
    if (_pieces.empty()) return true;
    SDL_RenderFlush(_renderer);  // what was drawn before lies below
    if (!ReadPiece(p)) return false;
    // The target's bounds and the renderer's clip hold for these pixels as for its own
    // drawing (the renderer would cut a part reaching past its target's edge to fit it).
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    Area clip{};
    if (SDL_QueryTexture(target, nullptr, nullptr, &clip.w, &clip.h) != 0) return false;
    if (SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE) {
        SDL_Rect r{};
        SDL_RenderGetClipRect(_renderer, &r);
        clip = Intersection(clip, {r.x, r.y, r.w, r.h});
    }
    const uint8_t mod[4] = {ModByte(c.r), ModByte(c.g), ModByte(c.b), ModByte(c.a)};
    // A part whose pixels cannot be had or put back is the renderer's to draw after all.
    auto rendererDraws = [&](const Area& a) {
        SDL_SetTextureColorMod(p.texture, mod[0], mod[1], mod[2]);
        SDL_SetTextureAlphaMod(p.texture, mod[3]);
        SDL_Rect src{a.x - to.x, a.y - to.y, a.w, a.h}, dst{a.x, a.y, a.w, a.h};
        SDL_RenderCopy(_renderer, p.texture, &src, &dst);
    };
    for (const Area& piece : _pieces) {
        Area a = Intersection(piece, clip);
        if (a.Empty()) continue;
        SDL_Rect rect{a.x, a.y, a.w, a.h};
        _pieceTarget.resize(static_cast<size_t>(a.w) * static_cast<size_t>(a.h));
        if (SDL_RenderReadPixels(_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, _pieceTarget.data(),
                                 a.w * 4) != 0) {
            rendererDraws(a);
            continue;
        }
        for (int y = 0; y < a.h; ++y) {
            const size_t from = static_cast<size_t>(a.y - to.y + y) * static_cast<size_t>(p.w) +
                                static_cast<size_t>(a.x - to.x);
            BlendThroughColour(&_pieceTarget[static_cast<size_t>(y) * static_cast<size_t>(a.w)],
                               &_pieceSource[from], a.w, mod);
        }
        if (SDL_UpdateTexture(target, &rect, _pieceTarget.data(), a.w * 4) != 0) rendererDraws(a);
    }
    return true;
}

void TilePainter::Copy(const Piece& p, Vector2 face, Color c, float angle, Vector2 pivot,
                       const std::vector<Area>* hidden, const Area* clip) {
    if (!p.texture || c.a <= 0.004f) return;
    if (BlendsOnCpu(p, c, angle)) {
        // The software renderer copies through a colour pixel by pixel in its slowest way.
        CutAround(Placed(p, face), hidden ? hidden->data() : nullptr, hidden ? hidden->size() : 0,
                  clip);
        if (BlendPiecesOnCpu(p, Placed(p, face), c)) return;
    }
    SDL_SetTextureColorMod(p.texture, ModByte(c.r), ModByte(c.g), ModByte(c.b));
    SDL_SetTextureAlphaMod(p.texture, ModByte(c.a));
    Area to = Placed(p, face);
    if (std::fabs(angle) >= 0.01f) {
        // Turned about the face's centre.
        SDL_Rect dst{to.x, to.y, to.w, to.h};
        SDL_Point centre{static_cast<int>(pivot.x) - p.x, static_cast<int>(pivot.y) - p.y};
        SDL_RenderCopyEx(_renderer, p.texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
        return;
    }
    const Area* holes = hidden ? hidden->data() : nullptr;
    size_t holeCount = hidden ? hidden->size() : 0;
    Area core = CoreOnScreen(p, face, c, angle);
    if (core.Empty()) {
        CopyExcept(p.texture, to, holes, holeCount, clip);
        return;
    }
    // The opaque middle as a plain copy, blending only the rim around it.
    Area coreClip = clip ? Intersection(core, *clip) : core;
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    CopyExcept(p.texture, to, holes, holeCount, &coreClip);
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    _holes.assign(1, core);
    _holes.insert(_holes.end(), holes, holes + holeCount);
    CopyExcept(p.texture, to, _holes.data(), _holes.size(), clip);
}

TilePainter::Geometry TilePainter::GeometryFor(const SpriteRenderer& sprite,
                                               const Placement& at) const {
    auto px = [&](float v) { return static_cast<int>(std::lround(v * at.scale)); };
    Vector2 size = at.turned ? Vector2{sprite.size.y, sprite.size.x} : sprite.size;
    return {std::max(2, px(size.x)), std::max(2, px(size.y)), std::max(0, px(at.edge.x)),
            std::max(0, px(at.edge.y)), at.turned};
}

bool TilePainter::Prepare(const GameObject& object, const SpriteRenderer& sprite,
                          const Placement& at, Prepared& out) {
    auto* picture = dynamic_cast<SdlTexture*>(sprite.sprite.get());
    if (!picture) return false;
    Geometry g = GeometryFor(sprite, at);
    out = Prepared{};
    out.alpha = Clamp01(sprite.alpha);
    out.angle = at.angle;
    out.pivot = {static_cast<float>(g.faceW) / 2, static_cast<float>(g.faceH) / 2};
    out.face = {at.centre.x - out.pivot.x, at.centre.y - out.pivot.y};
    // "Wrong" shakes the whole block from side to side, dying away.
    auto* animation = object.GetComponent<AnimationPlayer>();
    bool wrong = animation && animation->CurrentClip() == "Wrong";
    float phase = animation ? Clamp01(animation->Phase()) : 0;
    if (wrong) out.face.x += std::sin(phase * 6 * kPi) * 4.0f * (1 - phase) * at.scale;

    float light = Brightness(at.height);
    Color tint = sprite.tint;
    if (tint.r == 1 && tint.g == 1 && tint.b == 1 &&
        std::fabs(at.height - std::round(at.height)) < 0.001f) {
        // A tile lying on a floor has its floor's shade in a kept copy of the block: copying
        // a picture through a colour costs the software renderer several times a plain copy.
        // (A tile on its way up or down passes through every shade: it is shaded as it goes.)
        out.block = &ShadedBlock(picture, g, ModByte(light));
        float grey = out.block->shade != 255 ? 1.0f : light;
        out.tint = {grey, grey, grey, tint.a * out.alpha};
    } else {
        out.block = &Block(picture, g);
        out.tint = {tint.r * light, tint.g * light, tint.b * light, tint.a * out.alpha};
    }
    out.shadow = &Shadow(g, LevelOf(at.height));
    if (wrong) out.wrong = &FramesFor(g);  // drawn with the highlights, over the neighbours
    out.core = CoreOnScreen(*out.block, out.face, out.tint, out.angle);
    // Unturned, the pieces' own rectangles; turned, their reach about the centre.
    auto bound = [](Area a, const Area& b) {
        if (a.Empty()) return b;
        int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return Area{x0, y0, x1 - x0, y1 - y0};
    };
    for (const Piece* p : {out.shadow, out.block, out.wrong ? &out.wrong->glow : nullptr})
        if (p) out.extent = bound(out.extent, Placed(*p, out.face));
    if (std::fabs(out.angle) >= 0.01f) {
        int r = static_cast<int>(std::ceil(
            std::hypot(static_cast<float>(out.extent.w), static_cast<float>(out.extent.h))));
        int cx = out.extent.x + out.extent.w / 2, cy = out.extent.y + out.extent.h / 2;
        out.extent = {cx - r, cy - r, 2 * r, 2 * r};
    }
    return true;
}

void TilePainter::Draw(const GameObject& object, const SpriteRenderer& sprite,
                       const Placement& at) {
    Prepared tile;
    if (Prepare(object, sprite, at, tile)) Draw(tile, {}, tile.extent);
}

void TilePainter::Draw(const Prepared& t, const std::vector<Area>& hidden, const Area& clip) {
    // The shadow goes under the block; the part the block's opaque middle covers is not
    // drawn at all, nor what the tiles drawn after it cover.
    const std::vector<Area>* shadowHidden = &hidden;
    if (!t.core.Empty()) {
        _shadowHoles.assign(1, t.core);
        _shadowHoles.insert(_shadowHoles.end(), hidden.begin(), hidden.end());
        shadowHidden = &_shadowHoles;
    }
    Copy(*t.shadow, t.face, {1, 1, 1, t.alpha}, t.angle, t.pivot, shadowHidden, &clip);
    Copy(*t.block, t.face, t.tint, t.angle, t.pivot, &hidden, &clip);
}

void TilePainter::DrawHighlight(const GameObject& object, const SpriteRenderer& sprite,
                                const Placement& at) {
    auto* animation = object.GetComponent<AnimationPlayer>();
    const std::string clip =
        animation && animation->IsPlaying() ? animation->CurrentClip() : std::string();
    if (!sprite.selected && clip != "Selected" && clip != "Hover" && clip != "Wrong") return;
    Geometry g = GeometryFor(sprite, at);
    float alpha = Clamp01(sprite.alpha);
    Vector2 pivot{static_cast<float>(g.faceW) / 2, static_cast<float>(g.faceH) / 2};
    Vector2 face{at.centre.x - pivot.x, at.centre.y - pivot.y};
    const Frames& f = FramesFor(g);
    float phase = animation ? Clamp01(animation->Phase()) : 0;
    if (clip == "Wrong") {
        // The frame shakes with the block and dies away with it.
        face.x += std::sin(phase * 6 * kPi) * 4.0f * (1 - phase) * at.scale;
        float fade = 1 - phase;
        Copy(f.glow, face, WithAlpha(kWrongFrame, 0.45f * fade * alpha), at.angle, pivot);
        Copy(f.ring, face, WithAlpha(kWrongFrame, 0.95f * fade * alpha), at.angle, pivot);
    } else if (clip == "Hover" && animation->Style() == ClipStyle::Quiet) {
        // Every free tile at once: a steady green frame that fades at the end.
        float strength = Ease(phase / 0.06f) * Ease((1 - phase) / 0.25f);
        Copy(f.glow, face, WithAlpha(kFree, 0.30f * strength * alpha), at.angle, pivot);
        Copy(f.ring, face, WithAlpha(kFree, 0.95f * strength * alpha), at.angle, pivot);
    } else if (clip == "Hover") {
        // A hint: three pulses of blue light around the pair, never quite gone between.
        float strength = Ease(phase / 0.05f) * Ease((1 - phase) / 0.15f);
        float pulse = 0.45f + 0.55f * (0.5f - 0.5f * std::cos(phase * 6 * kPi));
        Copy(f.glow, face, WithAlpha(kHintGlow, 0.95f * pulse * strength * alpha), at.angle, pivot);
        Copy(f.ring, face, WithAlpha(kHintRing, (0.55f + 0.45f * pulse) * strength * alpha),
             at.angle, pivot);
    }
    // The selection frame follows the selection, over any other clip's frame: steady while
    // the tile is selected (pulsing while its own clip plays), and a deselected tile's last
    // cycle fades out.
    const bool selectedClip = clip == "Selected";
    if (!sprite.selected && !selectedClip) return;
    float strength = sprite.selected || animation->IsLooping() ? 1.0f : 1.0f - phase;
    float pulse = selectedClip ? 0.88f + 0.12f * std::cos(phase * 2 * kPi) : 1.0f;
    Copy(f.glow, face, WithAlpha(kSelected, 0.40f * strength * alpha), at.angle, pivot);
    Copy(f.ring, face, WithAlpha(kSelected, pulse * strength * alpha), at.angle, pivot);
}

}  // namespace mj
