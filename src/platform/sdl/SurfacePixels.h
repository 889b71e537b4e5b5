#pragma once

#include <string>

#include "platform/sdl/Raster.h"

struct SDL_Surface;

namespace mj {

// Converts a decoded SDL surface of any format straight into the raster's own memory (one
// full-size copy less than converting first and copying after) and frees the surface.
// Transparent (colour-keyed) pixels stay clear.
bool SurfaceToRaster(SDL_Surface* decoded, Raster& out, std::string& error);

}  // namespace mj
