// PNG pictures to and from pixels, as the game reads its pictures and writes screenshots.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace mj
