// PNG pictures to and from pixels, as the game reads its pictures and writes screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/PngCodec.h"

namespace mj {
namespace {

Raster Gradient(int w, int h) {
    Raster r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = r.At(x, y);
            p[0] = static_cast<uint8_t>(x * 37), p[1] = static_cast<uint8_t>(y * 11);
            p[2] = static_cast<uint8_t>(x ^ y), p[3] = static_cast<uint8_t>(x * 60 % 256);
        }
    return r;
}

TEST(PngCodec, RgbaAndRgbComeBackExact) {
    Raster picture = Gradient(7, 5);  // odd sizes: rows are not padded
    std::string png, error;
    ASSERT_TRUE(EncodePng(picture.rgba.data(), 7, 5, 4, 7 * 4, png, error)) << error;
    Raster back;
    ASSERT_TRUE(DecodePng(png, back, error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.rgba, picture.rgba);  // translucent pixels included

    // A screenshot: three bytes a pixel, read back opaque.
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        rgb.insert(rgb.end(), picture.rgba.begin() + i, picture.rgba.begin() + i + 3);
    ASSERT_TRUE(EncodePng(rgb.data(), 7, 5, 3, 7 * 3, png, error)) << error;
    ASSERT_TRUE(DecodePng(png, back, error)) << error;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        EXPECT_EQ(back.rgba[i], picture.rgba[i]);
        EXPECT_EQ(back.rgba[i + 3], 255);
    }
}

// The header of a PNG of w x h, with a correct checksum, and no pixel data after it.
std::string HeaderOnly(uint32_t w, uint32_t h) {
    Raster one = Gradient(1, 1);
    std::string png, error;
    EXPECT_TRUE(EncodePng(one.rgba.data(), 1, 1, 4, 4, png, error));
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    put32(16, w);
    put32(20, h);
    // CRC-32 of "IHDR" and its 13 bytes, so that the decoder gets as far as the size.
    uint32_t crc = 0xffffffffu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(png[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return png;
}

TEST(PngCodec, RefusesWhatIsNoPictureOrTooLarge) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* errorPart;
    };
    std::string truncated = HeaderOnly(1, 1);
    truncated.resize(truncated.size() - 20);
    const Case cases[] = {
        {"nothing", "", "not a readable PNG"},
        {"text", "this is not a picture", "not a readable PNG"},
        {"a cut-off file", truncated, "broken PNG"},
        // Refused from its header, before 1.6 GB of pixels are asked for.
        {"20000 x 20000", HeaderOnly(20000, 20000), "past the size a picture may have"},
    };
    for (const Case& c : cases) {
        Raster out;
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(out.rgba.empty()) << c.what;
    }
}

// Bytes with no pattern (a fixed sequence): each filter's predictor meets every case,
// Paeth's ties included.
Raster Noise(int w, int h) {
    Raster r(w, h);
    uint32_t state = 12345;
    for (uint8_t& b : r.rgba) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return r;
}

// A PNG written by hand, as simply as the format allows: 8-bit RGBA, each row with the
// filter given, the data in stored (uncompressed) deflate blocks split over `idats`
// chunks, and any extra chunks before the data.
struct HandPng {
    Raster picture;
    std::vector<int> filters;  // per row, repeating
    int idats = 1;
    std::vector<std::pair<std::string, std::string>> before;  // chunk type, data

    static uint32_t Crc(const std::string& bytes) {
        uint32_t crc = 0xffffffffu;
        for (char ch : bytes) {
            crc ^= static_cast<uint8_t>(ch);
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }
    static std::string Be32(uint32_t v) {
        return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                static_cast<char>(v)};
    }
    static std::string Chunk(const std::string& type, const std::string& data) {
        return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc(type + data));
    }
    // The rows as filtered, each after its filter byte.
    std::string Filtered() const {
        std::string out;
        const int stride = picture.width * 4;
        for (int y = 0; y < picture.height; ++y) {
            int filter = filters[static_cast<size_t>(y) % filters.size()];
            out.push_back(static_cast<char>(filter));
            for (int i = 0; i < stride; ++i) {
                int x = picture.rgba[static_cast<size_t>(y * stride + i)];
                int a = i >= 4 ? picture.rgba[static_cast<size_t>(y * stride + i - 4)] : 0;
                int b = y > 0 ? picture.rgba[static_cast<size_t>((y - 1) * stride + i)] : 0;
                int c = i >= 4 && y > 0
                            ? picture.rgba[static_cast<size_t>((y - 1) * stride + i - 4)]
                            : 0;
                int p = a + b - c;
                int paeth = std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c)
                                ? a
                                : (std::abs(p - b) <= std::abs(p - c) ? b : c);
                const int predictors[5] = {0, a, b, (a + b) / 2, paeth};
                out.push_back(static_cast<char>(x - predictors[filter]));
            }
        }
        return out;
    }
    static std::string Stored(const std::string& data) {
        std::string z = {0x78, 0x01};
        for (size_t at = 0; at < data.size() || at == 0; at += 65535) {
            size_t n = std::min<size_t>(65535, data.size() - at);
            bool last = at + n >= data.size();
            z.push_back(last ? 1 : 0);
            z.push_back(static_cast<char>(n)), z.push_back(static_cast<char>(n >> 8));
            z.push_back(static_cast<char>(~n)), z.push_back(static_cast<char>(~n >> 8));
            z += data.substr(at, n);
            if (last) break;
        }
        uint32_t s1 = 1, s2 = 0;
        for (char ch : data) {
            s1 = (s1 + static_cast<uint8_t>(ch)) % 65521;
            s2 = (s2 + s1) % 65521;
        }
        return z + Be32(s2 << 16 | s1);
    }
    std::string Bytes(const std::string& zlibData) const {
        std::string png = "\x89PNG\r\n\x1a\n";
        std::string header = Be32(static_cast<uint32_t>(picture.width)) +
                             Be32(static_cast<uint32_t>(picture.height)) +
                             std::string("\x08\x06\0\0\0", 5);
        png += Chunk("IHDR", header);
        for (const auto& [type, data] : before) png += Chunk(type, data);
        size_t part = zlibData.size() / static_cast<size_t>(idats) + 1;
        for (size_t at = 0; at < zlibData.size(); at += part)
            png += Chunk("IDAT", zlibData.substr(at, part));
        return png + Chunk("IEND", "");
    }
    std::string Bytes() const { return Bytes(Stored(Filtered())); }
};

TEST(PngCodec, PlainRgbaReadsExactWhateverItsFiltersChunksAndSplits) {
    const Raster picture = Noise(19, 13);
    struct Case {
        const char* what;
        std::vector<int> filters;
        int idats;
        std::vector<std::pair<std::string, std::string>> before;
    };
    const Case cases[] = {
        {"unfiltered", {0}, 1, {}},
        {"every filter in turn", {0, 1, 2, 3, 4}, 1, {}},
        {"Paeth on every row", {4}, 1, {}},
        {"the data over three chunks", {3, 4, 1}, 3, {}},
        {"a text chunk first", {2, 4}, 1, {{"tEXt", std::string("Comment\0hello", 13)}}},
        // An ancillary chunk of no known kind: skipped, however the file is read.
        {"a chunk of no known kind", {1, 4}, 2, {{"zzTs", "whatever"}}},
    };
    for (const Case& c : cases) {
        HandPng png{picture, c.filters, c.idats, c.before};
        Raster out;
        std::string error;
        ASSERT_TRUE(DecodePng(png.Bytes(), out, error)) << c.what << ": " << error;
        EXPECT_EQ(out.width, 19) << c.what;
        EXPECT_EQ(out.height, 13) << c.what;
        EXPECT_EQ(out.rgba, picture.rgba) << c.what;
    }
    // A raster that held a larger picture is reused and holds just the new one.
    Raster reused = Gradient(40, 40);
    std::string error;
    ASSERT_TRUE(DecodePng(HandPng{picture, {4}, 1, {}}.Bytes(), reused, error)) << error;
    EXPECT_EQ(reused.width, 19);
    EXPECT_EQ(reused.rgba, picture.rgba);
}

TEST(PngCodec, PlainRgbaWithBrokenDataIsRefused) {
    const Raster picture = Gradient(9, 6);
    HandPng png{picture, {0, 4}, 1, {}};
    const std::string data = png.Stored(png.Filtered());
    std::string flipped = data;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x40);  // in the pixels: the Adler-32 is off
    std::string badFilter = png.Filtered();
    badFilter[0] = 5;
    std::string badCrc = png.Bytes(data);
    badCrc[40] = static_cast<char>(badCrc[40] ^ 1);  // inside the IDAT, its CRC left as it was
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a changed byte", png.Bytes(flipped)},
        {"an unknown filter", png.Bytes(png.Stored(badFilter))},
        {"rows missing", png.Bytes(png.Stored(png.Filtered().substr(0, 3 * 37)))},
        {"a checksum that does not match", badCrc},
    };
    for (const Case& c : cases) {
        Raster out;
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(out.rgba.empty()) << c.what;
    }
}

}  // namespace
}  // namespace mj
