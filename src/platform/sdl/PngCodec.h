#pragma once

#include <cstdint>
#include <string>

#include "platform/sdl/Raster.h"

namespace mj {

// PNG pictures to and from pixels: the game's own pictures, screenshots and downloaded
// PNGs. A picture of more than kMaxPngPixels is refused before any pixel is decoded.
inline constexpr uint64_t kMaxPngPixels = uint64_t{16} << 20;

// Decodes to 8-bit RGBA (palette, grey, 16-bit and transparency converted); on failure
// `out` is left empty and `error` says why. The memory `out` holds may be reused.
bool DecodePng(const std::string& bytes, Raster& out, std::string& error);

// Encodes rows of 3 (RGB) or 4 (RGBA) bytes per pixel, `stride` bytes apart.
bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride,
               std::string& out, std::string& error);

// What both encoders check first: a picture with pixels, of 3 or 4 bytes each.
inline bool CanEncodePng(int width, int height, int channels, std::string& error) {
    if (width > 0 && height > 0 && (channels == 3 || channels == 4)) return true;
    error = "nothing to encode";
    return false;
}

}  // namespace mj
