#include "platform/sdl/UiPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/ColourBlend.h"
#include "platform/sdl/FrameSignature.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/TextCache.h"

namespace mj {

namespace {
// The ring around a toggle that is on, in the styles that have a body.
constexpr Color kAccentRing{0.93f, 0.68f, 0.16f, 1};

Uint8 Byte(float v) {
    // Clamps before scaling, so out-of-range colours cannot wrap, and rounds to nearest: 0.5 gives
    // 128.
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}
Color Lighter(Color c, float f) {
    return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}
// Under a resting mouse: a dark control a little lighter, a light one a little darker, a
// faint one less faint.
Color Hovered(Color c) {
    // Perceived brightness, with green weighing most. White (1.0) is above 0.7 and darkens to
    // 0.92; a grey of 0.2 lightens to 0.328.
    float light = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    Color out = light > 0.7f ? Darker(c, 0.92f) : Lighter(c, 0.16f);
    if (c.a < 0.5f) out.a = std::min(1.0f, c.a * 1.9f);
    return out;
}
Rect Snap(Rect r) {
    // Rounds the edges rather than the size, so rectangles that share an edge still meet without a
    // gap. For example x 10.4 and width 20.4 become 10 and 21, since the right edge 30.8 rounds to
    // 31.
    float x0 = std::round(r.x), y0 = std::round(r.y);
    return {x0, y0, std::round(r.x + r.w) - x0, std::round(r.y + r.h) - y0};
}
Rect Inset(Rect r, float d) {
    return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d};
}
}  // namespace

UiPainter::UiPainter(SDL_Renderer* renderer, TextCache& text) : _renderer(renderer), _text(text) {
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                          std::string(info.name) == "software";
    _batchSparks = !software;
    _addSparksHere = software;
}

// The painter has to go before its renderer, because destroying an SDL renderer frees its textures
// as well.
UiPainter::~UiPainter() {
    Clear();
}

void UiPainter::Clear() {
    for (auto& [key, t] : _discs) SDL_DestroyTexture(t);
    _discs.clear();
    _discWords.clear();
    _sparkQuads.clear();
}

SDL_Texture* UiPainter::RoundedBlock(int radius, int feather, int straight) {
    radius = std::max(1, radius);
    auto key = std::make_tuple(radius, feather, straight);
    auto it = _discs.find(key);
    if (it != _discs.end()) return it->second;
    int size = 2 * (radius + feather) + straight;
    Raster r(size, size);
    float f = static_cast<float>(feather);
    float side = 2.0f * static_cast<float>(radius) + static_cast<float>(straight);
    FillRoundedRect(r, {f, f, side, side}, static_cast<float>(radius), {1, 1, 1, 1},
                    feather > 0 ? 2.0f * f : 1.0f);
    SDL_Texture* t = UploadRaster(_renderer, r);
    _discs[key] = t;
    if (t && straight == 0 && _addSparksHere) {
        ToTextureOrder(r);
        std::vector<uint32_t>& words = _discWords[t];
        words.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
        std::memcpy(words.data(), r.rgba.data(), words.size() * 4);
    }
    return t;
}

void UiPainter::FillRounded(Rect r, float radius, Color c) {
    r = Snap(r);
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    // Capped at half the shorter side so that the corners never overlap, then cut to whole pixels
    // to match a cached disc. A 41 by 20 rectangle with radius 12 gets 10, which leaves a middle
    // 21 wide and side strips of no height.
    int rad = static_cast<int>(std::min(radius, std::min(r.w, r.h) / 2));
    // Opaque rectangles are written, not blended: the same pixels, at a fraction of the
    // software renderer's cost.
    SDL_SetRenderDrawBlendMode(_renderer,
                               Byte(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    if (rad <= 0) {
        SDL_FRect f{r.x, r.y, r.w, r.h};
        SDL_RenderFillRectF(_renderer, &f);
        return;
    }
    float fr = static_cast<float>(rad);
    // A cross of three rectangles and four quarter discs: nothing is covered twice.
    SDL_FRect middle{r.x + fr, r.y, r.w - 2 * fr, r.h};
    SDL_FRect left{r.x, r.y + fr, fr, r.h - 2 * fr};
    SDL_FRect right{r.x + r.w - fr, r.y + fr, fr, r.h - 2 * fr};
    SDL_RenderFillRectF(_renderer, &middle);
    SDL_RenderFillRectF(_renderer, &left);
    SDL_RenderFillRectF(_renderer, &right);
    SDL_Texture* disc = Disc(rad, 0);
    SDL_SetTextureColorMod(disc, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(disc, Byte(c.a));
    // Each quarter of the disc is copied at its own size, texel to pixel, so the curve is not
    // resampled. Snap has already made the rectangle whole, so the casts lose nothing and the
    // corners meet the strips exactly.
    int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
    int x1 = static_cast<int>(r.x + r.w) - rad, y1 = static_cast<int>(r.y + r.h) - rad;
    const SDL_Rect corners[4][2] = {{{0, 0, rad, rad}, {x0, y0, rad, rad}},
                                    {{rad, 0, rad, rad}, {x1, y0, rad, rad}},
                                    {{0, rad, rad, rad}, {x0, y1, rad, rad}},
                                    {{rad, rad, rad, rad}, {x1, y1, rad, rad}}};
    for (const auto& corner : corners) SDL_RenderCopy(_renderer, disc, &corner[0], &corner[1]);
}

void UiPainter::SoftShadow(Rect r, float radius, float spread, Color c, bool coveredMiddle) {
    // A blurred rounded block cut into nine parts: corners kept, edges and middle laid as
    // tiles of its straight part. Every copy is pixel for pixel: a stretched copy that a
    // clip cuts is sampled a little differently from the whole one, and a patch drawn
    // again (sparks flying past) would then show a seam.
    constexpr int kTile = 64;
    r = Snap(r);
    int rad = std::max(1, static_cast<int>(radius));
    int feather = std::max(1, static_cast<int>(spread));
    SDL_Texture* block = RoundedBlock(rad, feather, kTile);
    SDL_SetTextureColorMod(block, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(block, Byte(c.a));
    int k = rad + feather;  // a corner's size
    int x0 = static_cast<int>(r.x) - feather, y0 = static_cast<int>(r.y) - feather;
    int x1 = static_cast<int>(r.x + r.w) + feather, y1 = static_cast<int>(r.y + r.h) + feather;
    int midW = std::max(0, x1 - x0 - 2 * k), midH = std::max(0, y1 - y0 - 2 * k);
    const int xs[3] = {x0, x0 + k, x1 - k}, ys[3] = {y0, y0 + k, y1 - k};
    const int ws[3] = {k, midW, k}, hs[3] = {k, midH, k};
    const int sx[3] = {0, k, k + kTile}, sy[3] = {0, k, k + kTile};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (ws[i] <= 0 || hs[j] <= 0 || (i == 1 && j == 1 && coveredMiddle)) continue;
            // The straight parts in tiles of at most kTile pixels.
            const int stepX = i == 1 ? kTile : ws[i], stepY = j == 1 ? kTile : hs[j];
            for (int y = 0; y < hs[j]; y += stepY)
                for (int x = 0; x < ws[i]; x += stepX) {
                    int w = std::min(stepX, ws[i] - x), h = std::min(stepY, hs[j] - y);
                    SDL_Rect from{sx[i], sy[j], w, h}, to{xs[i] + x, ys[j] + y, w, h};
                    SDL_RenderCopy(_renderer, block, &from, &to);
                }
        }
}

void UiPainter::DrawSprite(SDL_Texture* t, int texW, int texH, Rect r, bool keepAspect, float fill,
                           Color c) {
    if (!t || texW <= 0 || texH <= 0) return;
    Rect to = r;
    // The picture is fitted and centred at its full size before the fill cuts it: 200 by 100 in a
    // 100 by 100 box becomes 100 by 50, placed 25 lower.
    if (keepAspect) {
        float s = std::min(r.w / static_cast<float>(texW), r.h / static_cast<float>(texH));
        to.w = static_cast<float>(texW) * s, to.h = static_cast<float>(texH) * s;
        to.x = r.x + (r.w - to.w) / 2, to.y = r.y + (r.h - to.h) / 2;
    }
    // Source and target are cut by the same share, so a partly filled picture is uncovered from
    // the left and not squeezed. The source keeps at least one texel, while a fill of zero makes
    // the target width zero.
    fill = Clamp01(fill);
    SDL_Rect from{0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(texW) * fill))),
                  texH};
    to.w *= fill;
    SDL_FRect dst{to.x, to.y, to.w, to.h};
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a));
    SDL_RenderCopyF(_renderer, t, &from, &dst);
}

void UiPainter::DrawImage(const Piece& piece) {
    const Image* image = piece.image;
    const Button* button = piece.button;
    const Toggle* toggle = piece.toggle;
    Rect r = piece.pixels;
    const float scale = piece.scale;
    Color color = image->color;
    bool pressed = button && button->pressed;
    bool hovered = (button && button->hovered && button->interactable) ||
                   (toggle && toggle->hovered && toggle->interactable);
    if (pressed) {
        color = Darker(color, 0.82f);
        r.y += 1.5f * scale;
    } else if (hovered) {
        color = Hovered(color);
    }
    if (button && !button->interactable) color.a *= 0.5f;
    bool on = toggle && toggle->isOn();
    if (image->style == ImageStyle::Switch) {
        DrawSwitch(r, scale, on, color);
        return;
    }
    if (toggle && !on && image->style != ImageStyle::Plain) color = Darker(color, 0.9f);
    SdlTexture* sprite = piece.sprite;
    SDL_Texture* spriteTexture = sprite ? sprite->Gpu(_renderer) : nullptr;
    int texW = sprite ? sprite->Width() : 0, texH = sprite ? sprite->Height() : 0;

    if (image->style == ImageStyle::Plain) {
        if (spriteTexture) {
            DrawSprite(spriteTexture, texW, texH, r, image->preserveAspect, image->fillAmount,
                       color);
        } else {
            Rect filled = r;
            filled.w *= Clamp01(image->fillAmount);
            FillRounded(filled, 0, color);
        }
        return;
    }
    float radius = image->style == ImageStyle::Circle ? std::min(r.w, r.h) / 2
                   : image->style == ImageStyle::Panel
                       ? 22 * scale
                       : std::min(12 * scale, std::min(r.w, r.h) / 2);
    Rect shape = r;
    if (image->style == ImageStyle::Circle) {
        float d = std::min(r.w, r.h);
        shape = {r.x + (r.w - d) / 2, r.y + (r.h - d) / 2, d, d};
    }
    if (image->style == ImageStyle::Panel) {
        // An opaque panel hides the middle of its shadow (it lies less than a corner's
        // radius lower): only the rim is drawn.
        bool opaque = Byte(color.a) == 255 && image->fillAmount >= 1;
        SoftShadow({shape.x, shape.y + 8 * scale, shape.w, shape.h}, radius, 22 * scale,
                   {0, 0, 0, 0.45f}, opaque && 8 * scale <= radius);
    } else if (color.a > 0.5f && !pressed) {
        // Buttons stand slightly off the panel.
        FillRounded({shape.x, shape.y + 2.5f * scale, shape.w, shape.h}, radius,
                    {0, 0, 0, 0.18f * color.a});
    }
    if (on) FillRounded(Inset(shape, -3.5f * scale), radius + 3.5f * scale, kAccentRing);
    Rect body = shape;
    body.w *= Clamp01(image->fillAmount);
    FillRounded(body, radius, on ? Lighter(color, 0.15f) : color);
    if (spriteTexture) {
        float inset =
            std::min(shape.w, shape.h) * (image->style == ImageStyle::Circle ? 0.2f : 0.08f);
        DrawSprite(spriteTexture, texW, texH, Inset(shape, inset), image->preserveAspect, 1,
                   {1, 1, 1, color.a});
    }
}

std::optional<Rect> UiPainter::OpaqueCore(const Piece& piece) {
    // A panel (not a button or a switch, whose looks follow the pointer) filled whole with
    // an opaque colour: its cross of plain rectangles, less a pixel for their rounding.
    const Image* image = piece.image;
    if (!image || piece.button || piece.toggle || image->style != ImageStyle::Panel ||
        Byte(image->color.a) != 255 || image->fillAmount < 1)
        return std::nullopt;
    Rect body = Snap(piece.pixels);
    float radius = std::min(22 * piece.scale, std::min(body.w, body.h) / 2);
    float rad = std::floor(radius) + 1;
    Rect tall{body.x + rad, body.y + 1, body.w - 2 * rad, body.h - 2};
    Rect wide{body.x + 1, body.y + rad, body.w - 2, body.h - 2 * rad};
    Rect core = tall.w * tall.h >= wide.w * wide.h ? tall : wide;
    if (core.w <= 0 || core.h <= 0) return std::nullopt;
    return core;
}

// The accent arrives already darkened, lightened or faded by DrawImage. Its alpha is used for the
// shade, track and knob alike, so a disabled switch fades as a whole.
void UiPainter::DrawSwitch(Rect r, float scale, bool on, Color accent) {
    // A pill-shaped track at the right end with a round knob: right and coloured when on,
    // left and grey when off.
    float h = std::min(r.h * 0.82f, r.w);
    float w = std::min(h * 1.8f, r.w);
    Rect track{r.x + r.w - w, r.y + (r.h - h) / 2, w, h};
    Color off{0.70f, 0.72f, 0.70f, accent.a};
    FillRounded({track.x, track.y + 1.5f * scale, track.w, track.h}, h / 2,
                {0, 0, 0, 0.16f * accent.a});
    FillRounded(track, h / 2, on ? accent : off);
    // A margin of 3 units on each side: a track 32 high at scale 1 holds a knob of 26.
    float knob = h - 6 * scale;
    float x = on ? track.x + track.w - 3 * scale - knob : track.x + 3 * scale;
    FillRounded({x, track.y + 3 * scale, knob, knob}, knob / 2, {1, 1, 1, accent.a});
}

void UiPainter::DrawLabel(const Piece& piece) {
    const Label* label = piece.label;
    if (label->text.empty()) return;
    Rect r = piece.pixels;
    if (piece.captionSunk) r.y += 1.5f * piece.scale;
    int pixels = std::max(1, static_cast<int>(std::lround(label->fontSize * piece.scale)));
    _text.Draw(label->text, r, pixels, label->bold, label->align, label->color);
}

void UiPainter::DrawSparks(const Fireworks& fireworks, const CanvasFit& box) {
    // Each spark is a soft disc of its own size, copied pixel for pixel: the patches that
    // sparks are drawn again in may cut through a disc, and a stretched copy that a clip
    // cuts is sampled differently from the whole one. A patch holds a few of them: the rest
    // are not sent to the renderer at all.
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(_renderer, &clip);
    const float x0 = static_cast<float>(clip.x), y0 = static_cast<float>(clip.y);
    const float x1 = x0 + static_cast<float>(clip.w), y1 = y0 + static_cast<float>(clip.h);
    for (auto& [disc, quads] : _sparkQuads) quads.clear();
    SDL_Surface* window = WindowPixels();
    if (window) {
        // What the renderer holds back goes first: the light is added over it.
        SDL_RenderFlush(_renderer);
        if (!clipped) clip = {0, 0, window->w, window->h};
    }
    for (const auto& s : fireworks.Sparks()) {
        Vector2 p = box.CanvasToPixel(s.position);
        const float reach = SignatureComputer::SparkDiameter(s.size) * box.Scale() / 2 + 1;
        // Most sparks lie outside a patch: passed by before any rounding.
        if (clipped &&
            (p.x + reach < x0 || p.x - reach > x1 || p.y + reach < y0 || p.y - reach > y1))
            continue;
        int half = std::max(1, static_cast<int>(std::lround(
                                   SignatureComputer::SparkDiameter(s.size) * box.Scale() / 2)));
        SDL_Rect to{static_cast<int>(std::lround(p.x)) - half,
                    static_cast<int>(std::lround(p.y)) - half, 2 * half, 2 * half};
        if (clipped && !SDL_HasIntersection(&to, &clip)) continue;
        int radius = std::max(1, half * 2 / 3);
        SDL_Texture* disc = Disc(radius, half - radius);
        if (_batchSparks) {
            _sparkQuads[disc].push_back(SparkQuad{to, s.color});
            continue;
        }
        if (window && AddSpark(*window, clip, to, disc, s.color)) continue;
        SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(disc, Byte(s.color.r), Byte(s.color.g), Byte(s.color.b));
        SDL_SetTextureAlphaMod(disc, Byte(s.color.a));
        SDL_RenderCopy(_renderer, disc, nullptr, &to);
        SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_BLEND);
    }
    if (_batchSparks) DrawSparkQuads();
}

SDL_Surface* UiPainter::WindowPixels() const {
    if (!_addSparksHere || !_shortcuts || SDL_GetRenderTarget(_renderer)) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || SDL_MUSTLOCK(surface) ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
         surface->format->format != SDL_PIXELFORMAT_ARGB8888))
        return nullptr;
    return surface;
}

bool UiPainter::AddSpark(SDL_Surface& window, const SDL_Rect& clip, const SDL_Rect& to,
                         SDL_Texture* disc, Color color) {
    // The software renderer adds a copy through a colour pixel by pixel in its slowest, most
    // general way: the same sums, written here straight into the window's pixels.
    auto words = _discWords.find(disc);
    if (words == _discWords.end() || words->second.size() != static_cast<size_t>(to.w) * to.h)
        return false;
    SDL_Rect inside{}, bounds{0, 0, window.w, window.h}, within{};
    if (!SDL_IntersectRect(&clip, &bounds, &within) || !SDL_IntersectRect(&to, &within, &inside))
        return true;  // nothing of it shows
    const uint8_t mod[4] = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    const bool keepAlpha = window.format->format == SDL_PIXELFORMAT_ARGB8888;
    auto* pixels = static_cast<uint8_t*>(window.pixels);
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * window.pitch);
        const uint32_t* from =
            &words->second[static_cast<size_t>(y - to.y) * to.w + (inside.x - to.x)];
        AddThroughColour(row + inside.x, from, inside.w, mod, keepAlpha);
    }
    return true;
}

void UiPainter::DrawSparkQuads() {
    // On a GPU every copy is a draw call of its own, and a call costs the calling thread far
    // more than its pixels: the sparks of one disc size go as one list of triangles, the
    // same corners, texture coordinates and colours their copies would have had. Added
    // light does not depend on the order it is added in.
    for (auto& [disc, quads] : _sparkQuads) {
        if (quads.empty()) continue;
        _sparkVertices.clear();
        _sparkIndices.clear();
        for (const SparkQuad& q : quads) {
            const float l = static_cast<float>(q.to.x), t = static_cast<float>(q.to.y);
            const float r = static_cast<float>(q.to.x + q.to.w);
            const float b = static_cast<float>(q.to.y + q.to.h);
            const SDL_Color c{Byte(q.color.r), Byte(q.color.g), Byte(q.color.b), Byte(q.color.a)};
            const int first = static_cast<int>(_sparkVertices.size());
            _sparkVertices.push_back({{l, t}, c, {0, 0}});
            _sparkVertices.push_back({{r, t}, c, {1, 0}});
            _sparkVertices.push_back({{r, b}, c, {1, 1}});
            _sparkVertices.push_back({{l, b}, c, {0, 1}});
            for (int i : {0, 1, 2, 0, 2, 3}) _sparkIndices.push_back(first + i);
        }
        SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(disc, 255, 255, 255);
        SDL_SetTextureAlphaMod(disc, 255);
        SDL_RenderGeometry(_renderer, disc, _sparkVertices.data(),
                           static_cast<int>(_sparkVertices.size()), _sparkIndices.data(),
                           static_cast<int>(_sparkIndices.size()));
        SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_BLEND);
    }
}

std::optional<UiPainter::Piece> UiPainter::Prepare(const GameObject& object, const CanvasFit& box) {
    auto* element = object.GetComponent<UiElement>();
    if (!element) return std::nullopt;
    Piece piece;
    piece.pixels = box.CanvasToPixel(element->CanvasRect());
    // Pixels per unit of the element's own size: a panel shrunk to fit draws its corners,
    // shadows and text smaller too.
    piece.scale = box.Scale() * element->CanvasScale();
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (!piece.image) piece.image = dynamic_cast<const Image*>(component);
        if (!piece.label) piece.label = dynamic_cast<const Label*>(component);
        if (!piece.button) piece.button = dynamic_cast<const Button*>(component);
        if (!piece.toggle) piece.toggle = dynamic_cast<const Toggle*>(component);
        if (!piece.fireworks) piece.fireworks = dynamic_cast<const Fireworks*>(component);
    }
    if (piece.image) piece.sprite = dynamic_cast<SdlTexture*>(piece.image->sprite.get());
    // A caption moves with its button while the button is held.
    if (piece.label)
        for (GameObject* p = object.parent(); p; p = p->parent())
            if (auto* b = p->GetComponent<Button>(); b && b->pressed) {
                piece.captionSunk = true;
                break;
            }
    return piece;
}

void UiPainter::Draw(const Piece& piece, const CanvasFit& box) {
    if (piece.image) DrawImage(piece);
    if (piece.label) DrawLabel(piece);
    if (piece.fireworks) DrawSparks(*piece.fireworks, box);
}

}  // namespace mj
