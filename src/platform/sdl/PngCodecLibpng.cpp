#include <png.h>

#include "platform/sdl/PngCodec.h"

namespace mj {

bool DecodePng(const std::string& bytes, Raster& out, std::string& error) {
    out = Raster();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a readable PNG: ") + image.message;
        return false;
    }
    if (static_cast<uint64_t>(image.width) * image.height > kMaxPngPixels) {
        error = "a PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " is past the size a picture may have";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    Raster pixels(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(),
                               static_cast<png_int_32>(image.width * 4), nullptr)) {
        error = std::string("broken PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    out = std::move(pixels);
    return true;
}

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int stride,
               std::string& out, std::string& error) {
    out.clear();
    if (!CanEncodePng(width, height, channels, error)) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (png_image_write_get_memory_size(image, size, 0, pixels, stride, nullptr)) {
        out.resize(size);
        if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, nullptr)) {
            out.resize(size);
            return true;
        }
    }
    error = image.message;
    out.clear();
    return false;
}

}  // namespace mj
