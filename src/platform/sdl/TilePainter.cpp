#include "platform/sdl/TilePainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Rendering.h"
#include "platform/sdl/Raster.h"
#include "platform/sdl/SdlTexture.h"

namespace mj {

namespace {
constexpr Color kFaceIvory{0.985f, 0.965f, 0.905f, 1};
constexpr Color kSideLight{0.93f, 0.88f, 0.76f, 1};
constexpr Color kSideDark{0.80f, 0.74f, 0.60f, 1};
constexpr Color kBackLight{0.13f, 0.50f, 0.45f, 1};
constexpr Color kBackDark{0.06f, 0.30f, 0.27f, 1};
constexpr float kPi = 3.14159265f;

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

float Radius(int faceW) {
    return std::max(2.0f, static_cast<float>(faceW) * 0.11f);
}

Rect FaceRect(int pad, int faceW, int faceH) {
    return {static_cast<float>(pad), static_cast<float>(pad), static_cast<float>(faceW),
            static_cast<float>(faceH)};
}
}  // namespace

TilePainter::~TilePainter() {
    Clear();
}

void TilePainter::Clear() {
    for (auto& [key, t] : _blocks) SDL_DestroyTexture(t);
    _blocks.clear();
    for (auto& [key, s] : _shapes) {
        SDL_DestroyTexture(s.faceMask);
        SDL_DestroyTexture(s.ring);
        SDL_DestroyTexture(s.glow);
    }
    _shapes.clear();
}

SDL_Texture* TilePainter::Block(SdlTexture* face, const Geometry& g) {
    auto key = std::make_pair(face, g);
    auto it = _blocks.find(key);
    if (it != _blocks.end()) return it->second;
    Raster r(g.faceW + g.edgeX + 2 * g.pad, g.faceH + g.edgeY + 2 * g.pad);
    float radius = Radius(g.faceW);
    Rect faceRect = FaceRect(g.pad, g.faceW, g.faceH);
    auto shifted = [&](float t) {
        return Rect{faceRect.x + static_cast<float>(g.edgeX) * t,
                    faceRect.y + static_cast<float>(g.edgeY) * t, faceRect.w, faceRect.h};
    };
    float unit = static_cast<float>(g.faceW) / 56.0f;  // one canvas unit at this scale
    // Shadow on the felt, then the block's body from its back to just below the face.
    Rect shadow = shifted(1);
    shadow.x += 2.5f * unit, shadow.y += 3.5f * unit;
    FillRoundedRect(r, shadow, radius, {0, 0, 0, 0.42f}, 5.0f * unit);
    int steps = std::max(2, std::max(g.edgeX, g.edgeY));
    for (int k = steps; k >= 1; --k) {
        float t = static_cast<float>(k) / static_cast<float>(steps);
        Color c = t > 0.55f ? Mix(kBackLight, kBackDark, (t - 0.55f) / 0.45f)
                            : Mix(kSideLight, kSideDark, t / 0.55f);
        FillRoundedRect(r, shifted(t), radius, c);
    }
    StrokeRoundedRect(r, shifted(1), radius, std::max(1.0f, unit * 0.8f),
                      {0.02f, 0.12f, 0.10f, 0.45f});
    // The face: ivory, the picture, a fine rim.
    FillRoundedRect(r, faceRect, radius, kFaceIvory);
    Rect picture{faceRect.x + unit, faceRect.y + unit, faceRect.w - 2 * unit,
                 faceRect.h - 2 * unit};
    DrawScaled(r, face->Pixels(), picture, radius - unit);
    StrokeRoundedRect(r, faceRect, radius, std::max(1.0f, unit * 0.9f),
                      {0.62f, 0.56f, 0.44f, 0.55f});
    SDL_Texture* texture = UploadRaster(_renderer, r);
    _blocks[key] = texture;
    // The face is kept as part of its block; its own pixels can go until the scale changes.
    face->ReleasePixels();
    return texture;
}

const TilePainter::Shapes& TilePainter::ShapesFor(const Geometry& g) {
    auto it = _shapes.find(g);
    if (it != _shapes.end()) return it->second;
    float radius = Radius(g.faceW);
    float unit = static_cast<float>(g.faceW) / 56.0f;
    Rect face = FaceRect(g.pad, g.faceW, g.faceH);
    int w = g.faceW + g.edgeX + 2 * g.pad, h = g.faceH + g.edgeY + 2 * g.pad;
    Raster mask(w, h), ring(w, h), glow(w, h);
    FillRoundedRect(mask, face, radius, {1, 1, 1, 1});
    Rect around{face.x - 1.5f * unit, face.y - 1.5f * unit, face.w + 3 * unit, face.h + 3 * unit};
    StrokeRoundedRect(ring, around, radius + 1.5f * unit, 3.2f * unit, {1, 1, 1, 1});
    Rect halo{face.x - 3 * unit, face.y - 3 * unit, face.w + 6 * unit, face.h + 6 * unit};
    FillRoundedRect(glow, halo, radius + 3 * unit, {1, 1, 1, 1}, 6 * unit);
    Shapes s{UploadRaster(_renderer, mask), UploadRaster(_renderer, ring),
             UploadRaster(_renderer, glow)};
    return _shapes[g] = s;
}

void TilePainter::Copy(SDL_Texture* t, float x, float y, int w, int h, Color c, float angle,
                       Vector2 pivot) {
    if (!t || c.a <= 0.004f) return;
    SDL_SetTextureColorMod(t, static_cast<Uint8>(std::clamp(c.r, 0.0f, 1.0f) * 255),
                           static_cast<Uint8>(std::clamp(c.g, 0.0f, 1.0f) * 255),
                           static_cast<Uint8>(std::clamp(c.b, 0.0f, 1.0f) * 255));
    SDL_SetTextureAlphaMod(t, static_cast<Uint8>(std::clamp(c.a, 0.0f, 1.0f) * 255));
    // Whole pixels and the texture's own size: the renderer copies without resampling.
    SDL_Rect to{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), w, h};
    if (std::fabs(angle) < 0.01f) {
        SDL_RenderCopy(_renderer, t, nullptr, &to);
    } else {
        SDL_Point p{static_cast<int>(pivot.x), static_cast<int>(pivot.y)};
        SDL_RenderCopyEx(_renderer, t, nullptr, &to, angle, &p, SDL_FLIP_NONE);
    }
}

void TilePainter::DrawHighlights(const GameObject& object, const Geometry& g, float x, float y,
                                 float alpha, float angle) {
    auto* animation = object.GetComponent<AnimationPlayer>();
    if (!animation || !animation->IsPlaying()) return;
    const Shapes& s = ShapesFor(g);
    int w = g.faceW + g.edgeX + 2 * g.pad, h = g.faceH + g.edgeY + 2 * g.pad;
    Vector2 pivot{static_cast<float>(g.pad + g.faceW / 2), static_cast<float>(g.pad + g.faceH / 2)};
    std::string clip = animation->CurrentClip();
    float phase = Clamp01(animation->Phase());
    if (clip == "Selected") {
        // Steady while selected; a deselected tile's cycle fades out.
        float strength = animation->IsLooping() ? 1.0f : 1.0f - phase;
        float pulse = 0.85f + 0.15f * std::cos(phase * 2 * kPi);
        Copy(s.faceMask, x, y, w, h, {1.0f, 0.80f, 0.22f, 0.36f * strength * alpha}, angle, pivot);
        Copy(s.ring, x, y, w, h, {0.98f, 0.62f, 0.05f, pulse * strength * alpha}, angle, pivot);
    } else if (clip == "Hover") {
        // Two soft pulses of light around the tile.
        float pulse = 0.5f - 0.5f * std::cos(phase * 4 * kPi);
        Copy(s.glow, x, y, w, h, {1.0f, 0.97f, 0.70f, 0.9f * pulse * alpha}, angle, pivot);
        Copy(s.faceMask, x, y, w, h, {1.0f, 1.0f, 0.85f, 0.30f * pulse * alpha}, angle, pivot);
    } else if (clip == "Wrong") {
        float fade = 1.0f - phase;
        Copy(s.faceMask, x, y, w, h, {0.92f, 0.12f, 0.08f, 0.48f * fade * alpha}, angle, pivot);
        Copy(s.ring, x, y, w, h, {0.85f, 0.05f, 0.05f, 0.9f * fade * alpha}, angle, pivot);
    }
}

void TilePainter::Draw(const GameObject& object, const SpriteRenderer& sprite,
                       const Placement& at) {
    auto* face = dynamic_cast<SdlTexture*>(sprite.sprite.get());
    if (!face) return;
    auto px = [&](float v) { return static_cast<int>(std::lround(v * at.scale)); };
    Geometry g{std::max(2, px(sprite.size.x)), std::max(2, px(sprite.size.y)),
               std::max(0, px(at.edge.x)), std::max(0, px(at.edge.y)), std::max(2, px(7))};
    SDL_Texture* block = Block(face, g);
    int w = g.faceW + g.edgeX + 2 * g.pad, h = g.faceH + g.edgeY + 2 * g.pad;
    float alpha = Clamp01(sprite.alpha);
    Vector2 pivot{static_cast<float>(g.pad + g.faceW / 2), static_cast<float>(g.pad + g.faceH / 2)};
    float x = at.centre.x - static_cast<float>(g.faceW) / 2 - static_cast<float>(g.pad);
    float y = at.centre.y - static_cast<float>(g.faceH) / 2 - static_cast<float>(g.pad);
    // "Wrong" shakes the whole block from side to side, dying away.
    float shakeX = 0;
    if (auto* animation = object.GetComponent<AnimationPlayer>();
        animation && animation->CurrentClip() == "Wrong")
        shakeX = std::sin(Clamp01(animation->Phase()) * 6 * kPi) * 4.0f *
                 (1 - Clamp01(animation->Phase())) * at.scale;
    Color tint = sprite.tint;
    tint.a *= alpha;
    Copy(block, x + shakeX, y, w, h, tint, at.angle, pivot);
    DrawHighlights(object, g, x + shakeX, y, alpha, at.angle);
}

}  // namespace mj
