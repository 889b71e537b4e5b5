#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "platform/sdl/SdlTexture.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TilePainter.h"
#include "platform/sdl/UiPainter.h"

namespace mj {

namespace {
constexpr SDL_Color kBars{8, 22, 17, 255};       // outside the 16:9 canvas
constexpr Color kFeltCentre{0.17f, 0.47f, 0.34f, 1};
constexpr Color kFeltEdge{0.06f, 0.24f, 0.17f, 1};
constexpr int kBlurShrink = 4;   // the blurred table is worked on at a quarter of its size
constexpr int kBlurRadius = 2;
constexpr int kBlurPasses = 3;

SDL_Rect ToSdl(Rect r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
}

// A felt table: lighter in the middle, darker towards the edges, with a fine grain.
Raster MakeFelt(int w, int h) {
    Raster r(w, h);
    float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) * 0.46f;
    float inv = 1.0f / std::sqrt(cx * cx + cy * cy);
    uint32_t seed = 2463534242u;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = r.At(0, y);
        float dy = (static_cast<float>(y) - cy);
        for (int x = 0; x < w; ++x, p += 4) {
            float dx = static_cast<float>(x) - cx;
            float t = std::min(1.0f, std::sqrt(dx * dx + dy * dy) * inv);
            t = t * t * (1.4f - 0.4f * t);
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            float grain = (static_cast<float>(seed & 255) - 127.5f) / 255.0f * 0.018f;
            auto channel = [&](float a, float b) {
                return static_cast<uint8_t>(std::clamp(a + (b - a) * t + grain, 0.0f, 1.0f) * 255.0f);
            };
            p[0] = channel(kFeltCentre.r, kFeltEdge.r);
            p[1] = channel(kFeltCentre.g, kFeltEdge.g);
            p[2] = channel(kFeltCentre.b, kFeltEdge.b);
            p[3] = 255;
        }
    }
    return r;
}

// An SDL stream that appends everything written to a string (PNG encoding in memory).
SDL_RWops* StringWriter(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = &out;
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* s = static_cast<std::string*>(self->hidden.unknown.data1);
        s->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    return rw;
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Window* window, SDL_Renderer* renderer, Log& log)
    : _window(window), _renderer(renderer), _log(log) {
    _text = std::make_unique<TextCache>(renderer, log);
    _tiles = std::make_unique<TilePainter>(renderer);
    _ui = std::make_unique<UiPainter>(renderer, *_text);
    _targets = SDL_RenderTargetSupported(renderer) == SDL_TRUE;
    if (!_targets) _log.Info("The renderer cannot draw into textures: the table is drawn every frame, unblurred");
    Fit();
}

SdlRenderer::~SdlRenderer() {
    ResetLayers();
    _ui.reset();
    _tiles.reset();
    _text.reset();
}

void SdlRenderer::ResetLayers() {
    for (SDL_Texture** t : {&_table, &_felt, &_small, &_blurred}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
}

void SdlRenderer::Fit() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(_renderer, &pw, &ph);
    SDL_GetWindowSize(_window, &ww, &wh);
    Letterbox fitted;
    fitted.Fit(pw, ph, ww, wh);
    if (fitted.PixelWidth() == _box.PixelWidth() && fitted.PixelHeight() == _box.PixelHeight() &&
        fitted.Scale() == _box.Scale() && _table) {
        _box = fitted;
        return;
    }
    bool scaleChanged = fitted.Scale() != _box.Scale();
    _box = fitted;
    ResetLayers();
    if (scaleChanged) {
        _tiles->Clear();
        _ui->Clear();
    }
    _forced = true;
}

bool SdlRenderer::RenderIfChanged(Engine& engine) {
    Fit();
    _gui.labels.clear();
    _gui.width = _box.PixelWidth();
    _gui.height = _box.PixelHeight();
    engine.DrawGui(_gui);
    FrameSignature signature = _signatures.Compute(engine, _gui, {0, 0, Letterbox::kCanvasWidth, Letterbox::kCanvasHeight});
    if (!_forced && signature == _last) return false;
    bool tableChanged = _forced || signature.world != _last.world;
    Compose(engine, tableChanged);
    SDL_RenderPresent(_renderer);
    _last = signature;
    _forced = false;
    ++_drawnFrames;
    return true;
}

void SdlRenderer::Compose(Engine& engine, bool tableChanged) {
    if (!_targets) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_SetRenderDrawColor(_renderer, kBars.r, kBars.g, kBars.b, 255);
        SDL_RenderClear(_renderer);
        DrawFelt();
        DrawWorldObjects(engine);
    } else {
        if (tableChanged || !_table) DrawTable(engine);
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_SetRenderDrawColor(_renderer, kBars.r, kBars.g, kBars.b, 255);
        SDL_RenderClear(_renderer);
        SDL_Rect canvas = ToSdl(_box.CanvasPixels());
        SDL_RenderCopy(_renderer, _table, &canvas, &canvas);
    }
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    SDL_RenderSetClipRect(_renderer, &canvas);
    DrawScreenLayer(engine);
    SDL_RenderSetClipRect(_renderer, nullptr);
    DrawGuiLabels();
    _text->EndFrame();
}

void SdlRenderer::DrawFelt() {
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    if (!_felt) {
        _felt = UploadRaster(_renderer, MakeFelt(canvas.w, canvas.h));
        if (_felt) SDL_SetTextureBlendMode(_felt, SDL_BLENDMODE_NONE);
    }
    if (_felt) SDL_RenderCopy(_renderer, _felt, nullptr, &canvas);
}

void SdlRenderer::DrawTable(Engine& engine) {
    ++_tableRedraws;
    if (!_table) {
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
    SDL_SetRenderDrawColor(_renderer, kBars.r, kBars.g, kBars.b, 255);
    SDL_RenderClear(_renderer);
    DrawFelt();
    DrawWorldObjects(engine);
    Camera* camera = engine.MainCamera();
    if (camera && camera->blur) BlurTable();
    SDL_SetRenderTarget(_renderer, nullptr);
}

void SdlRenderer::DrawWorldObjects(Engine& engine) {
    Camera* camera = engine.MainCamera();
    if (!camera) return;
    SDL_Rect canvas = ToSdl(_box.CanvasPixels());
    SDL_RenderSetClipRect(_renderer, &canvas);
    for (GameObject* o : engine.WorldDrawOrder()) {
        auto* sprite = o->GetComponent<SpriteRenderer>();
        Vector2 c = camera->WorldToCanvas(o->Position());
        float reach = sprite->size.x + sprite->size.y;
        if (c.x < -reach || c.y < -reach || c.x > Letterbox::kCanvasWidth + reach ||
            c.y > Letterbox::kCanvasHeight + reach)
            continue;
        Vector2 centre = _box.CanvasToPixel(c);
        if (sprite->block) {
            TilePainter::Placement at;
            at.centre = centre;
            at.scale = _box.Scale();
            at.edge = camera->heightShift * -o->localScale.y;
            at.angle = o->localEulerAngles.z;
            _tiles->Draw(*o, *sprite, at);
        } else if (auto* t = dynamic_cast<SdlTexture*>(sprite->sprite.get())) {
            SDL_Texture* gpu = t->Gpu(_renderer);
            if (!gpu) continue;
            float w = sprite->size.x * _box.Scale(), h = sprite->size.y * _box.Scale();
            SDL_FRect to{centre.x - w / 2, centre.y - h / 2, w, h};
            SDL_SetTextureColorMod(gpu, static_cast<Uint8>(sprite->tint.r * 255), static_cast<Uint8>(sprite->tint.g * 255),
                                   static_cast<Uint8>(sprite->tint.b * 255));
            SDL_SetTextureAlphaMod(gpu, static_cast<Uint8>(Clamp01(sprite->tint.a * sprite->alpha) * 255));
            SDL_RenderCopyExF(_renderer, gpu, nullptr, &to, o->localEulerAngles.z, nullptr, SDL_FLIP_NONE);
        }
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlRenderer::BlurTable() {
    // Shrink, blur on the CPU, and stretch back with smooth filtering: a real blur of the
    // table at a fraction of the cost of blurring it at full size.
    int w = std::max(1, _box.PixelWidth() / kBlurShrink), h = std::max(1, _box.PixelHeight() / kBlurShrink);
    if (!_small) {
        _small = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
        _blurred = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!_small || !_blurred) return;
        SDL_SetTextureScaleMode(_table, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(_blurred, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_blurred, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(_renderer, _small);
    SDL_RenderCopy(_renderer, _table, nullptr, nullptr);
    Raster pixels(w, h);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.rgba.data(), w * 4) != 0) {
        SDL_SetRenderTarget(_renderer, _table);
        return;
    }
    BoxBlur(pixels, kBlurRadius, kBlurPasses);
    SDL_UpdateTexture(_blurred, nullptr, pixels.rgba.data(), w * 4);
    SDL_SetRenderTarget(_renderer, _table);
    SDL_RenderCopy(_renderer, _blurred, nullptr, nullptr);
}

void SdlRenderer::DrawScreenLayer(Engine& engine) {
    for (GameObject* o : engine.UiDrawOrder()) _ui->Draw(*o, _box);
}

void SdlRenderer::DrawGuiLabels() {
    for (const auto& l : _gui.labels)
        _text->Draw(l.text, l.rect, l.fontSize, false, l.align, l.color);
}

std::string SdlRenderer::CapturePng(Engine& engine) {
    Fit();
    _gui.labels.clear();
    _gui.width = _box.PixelWidth();
    _gui.height = _box.PixelHeight();
    engine.DrawGui(_gui);
    Compose(engine, true);
    int w = _box.PixelWidth(), h = _box.PixelHeight();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    std::string png;
    if (surface && SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) == 0) {
        if (SDL_RWops* rw = StringWriter(png)) {
            if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
                _log.Error(std::string("Cannot encode the screenshot: ") + IMG_GetError());
                png.clear();
            }
        }
    } else {
        _log.Error(std::string("Cannot read the screen: ") + SDL_GetError());
    }
    if (surface) SDL_FreeSurface(surface);
    SDL_RenderPresent(_renderer);
    _forced = true;
    return png;
}

}  // namespace mj
