// The browser's PNG codec: SDL_image, which the browser build links whole anyway.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/sdl/PngCodec.h"

namespace mj {

namespace {
// An SDL stream that appends everything written to a string.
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

bool DecodePng(const std::string& bytes, Raster& out, std::string& error) {
    out = Raster();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    // The size from the header first, so that nothing past the bound is decoded.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        auto be32 = [&](size_t at) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
            return (uint64_t{b[0]} << 24) | (uint64_t{b[1]} << 16) | (uint64_t{b[2]} << 8) | b[3];
        };
        if (be32(16) * be32(20) > kMaxPngPixels) {
            SDL_RWclose(rw);
            error = "a PNG of " + std::to_string(be32(16)) + "x" + std::to_string(be32(20)) +
                    " is past the size a picture may have";
            return false;
        }
    }
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded) {
        error = std::string("not a readable PNG: ") + IMG_GetError();
        return false;
    }
    Raster pixels(decoded->w, decoded->h);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), pixels.width, pixels.height, 32,
                                           pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = target && SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE) == 0 &&
              SDL_BlitSurface(decoded, nullptr, target, nullptr) == 0;
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(target);
    SDL_FreeSurface(decoded);
    if (ok) out = std::move(pixels);
    return ok;
}

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride,
               std::string& out, std::string& error) {
    out.clear();
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
        error = "nothing to encode";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(pixels), width, height, channels * 8, stride,
        channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    SDL_RWops* rw = surface ? StringWriter(out) : nullptr;
    // The save closes the stream, whatever its outcome.
    bool ok = rw && IMG_SavePNG_RW(surface, rw, 1) == 0;
    if (!ok) {
        error = SDL_GetError();
        out.clear();
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace mj
