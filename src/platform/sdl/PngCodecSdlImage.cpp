// The browser's PNG codec: SDL_image, which the browser build links whole anyway.
#include <SDL.h>
#include <SDL_image.h>

#include "platform/PictureCheck.h"
#include "platform/sdl/PngCodec.h"
#include "platform/sdl/SurfacePixels.h"

namespace mj {

namespace {
// An SDL stream that appends everything written to a string.
SDL_RWops* StringWriter(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    // The stream keeps only a pointer to the caller's string, so the string has to outlive the
    // stream.
    rw->hidden.unknown.data1 = &out;
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* s = static_cast<std::string*>(self->hidden.unknown.data1);
        s->append(static_cast<const char*>(data), size * count);
        // SDL counts whole objects here, not bytes; a smaller number would be taken for a failed
        // write.
        return count;
    };
    // Closing frees the stream alone; the string and the bytes in it stay with the caller.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    // A seek moves nothing and reports the end of the string, since every write appends there.
    rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    return rw;
}
}  // namespace

bool DecodePng(const std::string& bytes, Raster& out, std::string& error) {
    out = Raster();
    // The size from the header first, so that nothing past the bound is decoded.
    const PictureFacts facts = CheckPicture(bytes, {16384, kMaxPngPixels});
    // A picture can pass the check and still be of another format, so both are tested and each has
    // its own message.
    if (!facts.ok || facts.format != PictureFormat::Png) {
        error = facts.ok ? "not a PNG" : facts.error;
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    // The decoded surface no longer needs the stream, so one close here serves success and failure
    // alike.
    SDL_RWclose(rw);
    if (!decoded) {
        error = std::string("not a readable PNG: ") + IMG_GetError();
        return false;
    }
    return SurfaceToRaster(decoded, out, error);
}

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride,
               std::string& out, std::string& error) {
    out.clear();
    if (!CanEncodePng(width, height, channels, error)) return false;
    // The surface borrows the caller's pixels without copying them, so freeing it leaves them
    // alone. RGBA32 and RGB24 name the order of bytes in memory, whatever the machine's
    // endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(pixels), width, height, channels * 8, stride,
        channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    SDL_RWops* rw = surface ? StringWriter(out) : nullptr;
    // The save closes the stream, whatever its outcome.
    bool ok = rw && IMG_SavePNG_RW(surface, rw, 1) == 0;
    if (!ok) {
        error = SDL_GetError();
        // A save that failed midway may already have appended bytes, which must not pass for a
        // picture.
        out.clear();
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace mj
