/*
 * Lets SDL convert a decoded picture by blitting it into a temporary surface laid over a new
 * raster's bytes, handing the raster over only on success.
 */
#include "platform/sdl/SurfacePixels.h"

#include <SDL.h>

namespace mj {

bool SurfaceToRaster(SDL_Surface* decoded, Raster& out, std::string& error) {
    Raster pixels(decoded->w, decoded->h);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), pixels.width, pixels.height, 32,
                                           pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    // With blending off, alpha is copied rather than mixed into the target.
    bool ok = target && SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE) == 0 &&
              SDL_BlitSurface(decoded, nullptr, target, nullptr) == 0;
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(target);
    SDL_FreeSurface(decoded);
    if (ok) out = std::move(pixels);
    return ok;
}

}  // namespace mj
