#pragma once

#include <cstdint>
#include <string>

#include "platform/sdl/Raster.h"

namespace mj {

// PNG pictures to and from pixels: the game's own pictures, screenshots and downloaded
// PNGs. A picture of more than kMaxPngPixels is refused before any pixel is decoded.
inline constexpr uint64_t kMaxPngPixels = uint64_t{16} << 20;

// Decodes to 8-bit RGBA (palette, grey, 16-bit and transparency converted); on failure
// `out` is left empty and `error` says why.
bool DecodePng(const std::string& bytes, Raster& out, std::string& error);

// Encodes rows of 3 (RGB) or 4 (RGBA) bytes per pixel, `stride` bytes apart.
bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride,
               std::string& out, std::string& error);

}  // namespace mj
