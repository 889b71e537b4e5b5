#include "platform/sdl/SdlTexture.h"

#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace mj {

namespace {
// Counts the renderers made so far; a copy of an older one is gone with it.
unsigned g_rendererGeneration = 0;
}  // namespace

void SdlTexture::ForgetRendererCopies() {
    ++g_rendererGeneration;
}

SdlTexture::SdlTexture(std::string name, int width, int height, bool placeholder, Decoder decode,
                       bool reloadable)
    : Texture(std::move(name), width, height, placeholder),
      _decode(std::move(decode)),
      _reloadable(reloadable) {}

SdlTexture::~SdlTexture() {
    ReleaseGpu();
}

const Raster& SdlTexture::Pixels() {
    if (!_decoded) {
        _decoded = true;
        if (_decode) _decode(_pixels);
        if (!_reloadable) _decode = nullptr;
    }
    return _pixels;
}

const Raster& SdlTexture::PixelsOnce(Raster& scratch) {
    if (_decoded || !_reloadable || !_decode) return Pixels();
    _decode(scratch);
    return scratch;
}

void SdlTexture::ReleasePixels() {
    if (!_reloadable || !_decode) return;
    _pixels = Raster();
    _decoded = false;
}

SDL_Texture* SdlTexture::Gpu(SDL_Renderer* renderer) {
    if (_gpuGeneration != g_rendererGeneration) _gpu = nullptr;
    if (!_gpu && renderer) {
        _gpu = UploadRaster(renderer, Pixels());
        _gpuGeneration = g_rendererGeneration;
        // The renderer holds the picture now; one that can be had again need not be kept.
        if (_gpu) ReleasePixels();
    }
    return _gpu;
}

void SdlTexture::ReleaseGpu() {
    if (_gpu && _gpuGeneration == g_rendererGeneration) SDL_DestroyTexture(_gpu);
    _gpu = nullptr;
}

void ToTextureOrder(Raster& raster) {
    // RGBA bytes become ARGB8888 words as a little-endian machine stores them: B, G, R, A.
    for (size_t i = 0; i + 3 < raster.rgba.size(); i += 4)
        std::swap(raster.rgba[i], raster.rgba[i + 2]);
}

SDL_Texture* UploadInTextureOrder(SDL_Renderer* renderer, const Raster& raster, bool asTarget) {
    if (raster.width <= 0 || raster.height <= 0) return nullptr;
    // In the order the software renderer's layers and the window keep their pixels: its
    // copies then need no reordering of channels, and plain ones are row copies.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                          asTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                          raster.width, raster.height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, raster.rgba.data(), raster.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* UploadRaster(SDL_Renderer* renderer, const Raster& raster, bool asTarget) {
    Raster ordered = raster;
    ToTextureOrder(ordered);
    return UploadInTextureOrder(renderer, ordered, asTarget);
}

}  // namespace mj
