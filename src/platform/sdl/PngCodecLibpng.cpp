#include <libdeflate.h>
#include <png.h>

#include <cstring>

#include "platform/sdl/PngCodec.h"

namespace mj {

namespace {

uint32_t Be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool IsChunk(const unsigned char* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Chunks that say nothing about how the pixels read: skipped as libpng would.
bool NeutralChunk(const unsigned char* type) {
    for (const char* name : {"tEXt", "zTXt", "iTXt", "tIME", "pHYs"})
        if (IsChunk(type, name)) return true;
    return false;
}

// Undoes a row's filter in place (4 bytes a pixel); `above` is the row above (null for the
// first).
bool Unfilter(int filter, uint8_t* row, const uint8_t* above, size_t length) {
    constexpr size_t kBpp = 4;
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (size_t i = kBpp; i < length; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - kBpp]);
            return true;
        case 2:
            if (above)
                for (size_t i = 0; i < length; ++i)
                    row[i] = static_cast<uint8_t>(row[i] + above[i]);
            return true;
        case 3:
            for (size_t i = 0; i < length; ++i) {
                unsigned left = i >= kBpp ? row[i - kBpp] : 0, up = above ? above[i] : 0;
                row[i] = static_cast<uint8_t>(row[i] + ((left + up) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < length; ++i) {
                int a = i >= kBpp ? row[i - kBpp] : 0, b = above ? above[i] : 0;
                int c = i >= kBpp && above ? above[i - kBpp] : 0;
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                int predictor = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                row[i] = static_cast<uint8_t>(row[i] + predictor);
            }
            return true;
        default:
            return false;
    }
}

// The game's own pictures: 8-bit RGBA, not interlaced, with no chunk that changes how the
// pixels read. Their data is inflated in one go (libdeflate, some two and a half times
// quicker than zlib here) straight into the picture's memory (`reuse`, when it is large
// enough) and the rows are unfiltered there, much quicker than libpng's row by row. False
// for any other PNG, and for anything amiss (checksums included): libpng then reads it and
// says what is wrong.
bool DecodePlainRgba(const std::string& bytes, std::vector<uint8_t>& reuse, Raster& out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t at = 8;
    uint32_t width = 0, height = 0;
    // The compressed data: one chunk's as it lies in the file, or several joined.
    const unsigned char* compressed = nullptr;
    size_t compressedSize = 0;
    std::string joined;
    bool idatDone = false;
    for (bool ended = false; !ended;) {
        if (size - at < 12) return false;
        uint32_t length = Be32(data + at);
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        if (length > size - at - 12) return false;
        if (libdeflate_crc32(0, type, size_t{length} + 4) != Be32(body + length)) return false;
        bool first = at == 8;
        at += 12 + size_t{length};
        if (first != IsChunk(type, "IHDR")) return false;
        if (first) {
            if (length != 13) return false;
            width = Be32(body);
            height = Be32(body + 4);
            // 8 bits, RGBA, the one compression and filter method, not interlaced.
            if (width == 0 || height == 0 || body[8] != 8 || body[9] != 6 || body[10] != 0 ||
                body[11] != 0 || body[12] != 0)
                return false;
            if (static_cast<uint64_t>(width) * height > kMaxPngPixels) return false;
        } else if (IsChunk(type, "IDAT")) {
            if (idatDone) return false;
            if (compressed && joined.empty())
                joined.assign(reinterpret_cast<const char*>(compressed), compressedSize);
            if (!compressed) {
                compressed = body;
                compressedSize = length;
            } else {
                joined.append(reinterpret_cast<const char*>(body), length);
            }
        } else if (IsChunk(type, "IEND")) {
            ended = true;
        } else if (NeutralChunk(type)) {
            if (compressed) idatDone = true;
        } else {
            return false;
        }
    }
    if (!compressed) return false;
    if (!joined.empty()) {
        compressed = reinterpret_cast<const unsigned char*>(joined.data());
        compressedSize = joined.size();
    }
    // The filtered rows (a filter byte each) are a little longer than the picture, and the
    // data must fill them exactly (its Adler-32 checked on the way).
    std::vector<uint8_t>& pixels = reuse;
    pixels.resize((size_t{width} * 4 + 1) * height);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return false;
    size_t produced = 0;
    libdeflate_result result = libdeflate_zlib_decompress(inflater, compressed, compressedSize,
                                                          pixels.data(), pixels.size(), &produced);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS || produced != pixels.size()) return false;
    // Unfiltered in place, each row moved down over the filter bytes before it: a row is
    // written no further on than where it was read, and the row above is already done.
    const size_t stride = size_t{width} * 4;
    uint8_t* base = pixels.data();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* filtered = base + y * (stride + 1);
        int filter = filtered[0];
        uint8_t* row = base + y * stride;
        std::memmove(row, filtered + 1, stride);
        if (!Unfilter(filter, row, y > 0 ? row - stride : nullptr, stride)) return false;
    }
    pixels.resize(stride * height);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba = std::move(pixels);
    return true;
}

}  // namespace

bool DecodePng(const std::string& bytes, Raster& out, std::string& error) {
    std::vector<uint8_t> memory = std::move(out.rgba);
    out = Raster();
    if (DecodePlainRgba(bytes, memory, out)) return true;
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
