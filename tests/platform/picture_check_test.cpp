// The check every downloaded picture passes before a decoder sees it.
#include <gtest/gtest.h>

#include "HostilePictures.h"
#include "platform/PictureCheck.h"

namespace mj {
namespace {

using catalogue::GifBomb;
using catalogue::GifWithLateBigFrame;
using catalogue::SolidPng;
using catalogue::SvgInJpegClothing;

// A JPEG start with an application segment and a frame header of the given size.
std::string JpegHead(uint16_t width, uint16_t height) {
    // The length is passed because the literal holds zero bytes. The first segment's length of 4
    // counts its own two bytes and xy; the extra FF before the frame marker is a fill byte that
    // the check has to skip. The frame's length of 11 covers itself, the precision, the size and
    // the one component.
    std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04xy\xFF\xFF\xC2\x00\x0B\x08", 14);
    // JPEG stores the height before the width, high byte first: 640 by 480 gives 01 E0 02 80.
    jpeg += static_cast<char>(height >> 8), jpeg += static_cast<char>(height & 0xFF);
    jpeg += static_cast<char>(width >> 8), jpeg += static_cast<char>(width & 0xFF);
    jpeg += std::string("\x01\x01\x11\x00", 4);
    return jpeg;
}

TEST(PictureCheckTest, TheRealSizeDecidesNotTheSizeAHeaderClaims) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::string errorPart;  // when refused
    };
    const std::string png = SolidPng(300, 200, 1, 2, 3);
    std::string pngClaimingMore = png;
    // Width and height start at byte 16, after the 8-byte signature and the 4-byte length and name
    // of the header chunk. The new values are 65536 and 4096. The chunk's checksum is left as it
    // was, and the refusal expected is still the one about the size.
    pngClaimingMore.replace(16, 8, std::string("\x00\x01\x00\x00\x00\x00\x10\x00", 8));
    // The cuts are chosen by position: 12 bytes of the PNG end before the first chunk's name, and
    // 9 bytes of the JPEG end at the fill byte before the frame marker. In a GIF the later images
    // count too: the bomb is number 21, behind 20 that pass.
    const Case cases[] = {
        {"a PNG", png, true, ""},
        {"the largest PNG allowed", SolidPng(4096, 4096, 0, 0, 0), true, ""},
        {"a PNG header past the side limit", pngClaimingMore, false, "65536x4096, larger than"},
        {"a PNG without its header chunk", png.substr(0, 12), false, "no header chunk"},
        {"a JPEG frame behind other segments", JpegHead(640, 480), true, ""},
        {"a JPEG frame of 30000 rows", JpegHead(16, 30000), false, "16x30000, larger than"},
        {"a JPEG whose height comes later", JpegHead(16, 0), false, "has no pixels"},
        {"a JPEG cut before its frame", JpegHead(16, 16).substr(0, 9), false, "cut short"},
        {"a JPEG scan before any frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false,
         "no frame header"},
        {"an SVG in JPEG clothing passes as the JPEG it claims", SvgInJpegClothing(), true, ""},
        {"the 35-byte GIF bomb", GifBomb(16000, 16000), false, "image 1 is 16000x16000"},
        {"a GIF image of 65535 x 65535", GifBomb(65535, 65535), false, "65535x65535"},
        {"a bomb behind 20 small images", GifWithLateBigFrame(21, 16000, 16000), false,
         "image 21 is 16000x16000"},
        {"a GIF of 21 small images", GifWithLateBigFrame(21, 3, 3), true, ""},
        {"a GIF cut inside its image data", GifBomb(8, 8).substr(0, 30), false, "cut short"},
        {"a GIF without images", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14), false,
         "no image"},
        {"a web page", "<html>not found</html>", false, "not a PNG, JPEG or GIF"},
        {"an SVG", "<svg width=\"6000\" height=\"6000\"/>", false, "not a PNG, JPEG or GIF"},
        {"a TIFF", std::string("II*\0\x08\0\0\0", 8), false, "not a PNG, JPEG or GIF"},
        {"nothing", "", false, "not a PNG, JPEG or GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFacts facts = CheckPicture(c.bytes);
        EXPECT_EQ(facts.ok, c.ok) << facts.error;
        if (!c.ok) {
            EXPECT_NE(facts.error.find(c.errorPart), std::string::npos) << facts.error;
        }
    }
    EXPECT_EQ(GifBomb(16000, 16000).size(), 35u);
    EXPECT_EQ(SvgInJpegClothing().size(), 399u);
}

TEST(PictureCheckTest, FactsOfAcceptedPictures) {
    const PictureFacts png = CheckPicture(SolidPng(300, 200, 1, 2, 3));
    EXPECT_EQ(png.format, PictureFormat::Png);
    EXPECT_EQ(png.width, 300u);
    EXPECT_EQ(png.height, 200u);
    const PictureFacts jpeg = CheckPicture(JpegHead(640, 480));
    EXPECT_EQ(jpeg.format, PictureFormat::Jpeg);
    EXPECT_EQ(jpeg.width, 640u);
    EXPECT_EQ(jpeg.height, 480u);
    // The 5 by 4 image is the last of the three, so the width of 1 comes from the first. In the
    // pixel limit check below, 100 by 100 is 10000 pixels, one more than the 9999 allowed.
    const PictureFacts gif = CheckPicture(GifWithLateBigFrame(3, 5, 4));
    EXPECT_EQ(gif.format, PictureFormat::Gif);
    EXPECT_EQ(gif.frames, 3);
    EXPECT_EQ(gif.width, 1u);  // a decoder of still pictures makes the first image
    // The pixel limit holds on its own: within the sides, past the count.
    EXPECT_FALSE(CheckPicture(SolidPng(100, 100, 0, 0, 0), {4096, 9999}).ok);
}

TEST(PictureCheckTest, KeptSizeFitsTheBoxWithItsProportions) {
    auto fit = [](uint32_t w, uint32_t h) {
        // One scale serves both sides, the smaller of 1600 / w and 800 / h: 4096 by 1024 gives
        // 0.390625 and so 1600 by 400. A picture that already fits, such as 800 by 400, is not
        // enlarged. A side that would shrink to nothing stays at 1, and a picture without pixels
        // gives 0 by 0.
        PictureSize s = FitWithin(w, h, 1600, 800);
        return std::to_string(s.width) + "x" + std::to_string(s.height);
    };
    EXPECT_EQ(fit(800, 400), "800x400");
    EXPECT_EQ(fit(4096, 4096), "800x800");
    EXPECT_EQ(fit(4096, 1024), "1600x400");
    EXPECT_EQ(fit(4096, 1), "1600x1");
    EXPECT_EQ(fit(0, 10), "0x0");
}

}  // namespace
}  // namespace mj
