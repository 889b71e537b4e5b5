// Downloaded pictures through the real decoders: only the format they were taken as, only
// within the limits, shrunk to fit, off the frame's path.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "HostilePictures.h"
#include "platform/Log.h"
#include "platform/PictureCheck.h"
#include "platform/sdl/DownloadedPictures.h"
#include "platform/sdl/SdlResources.h"
#include "platform/sdl/SdlTexture.h"

namespace mj {
namespace {

using catalogue::CraftedJpeg;
using catalogue::GifBomb;
using catalogue::GifWithLateBigFrame;
using catalogue::SolidPng;
using catalogue::SvgInJpegClothing;

// The bytes a picture of w x h in one colour gives when saved in `format` by SDL_image.
std::string Saved(int w, int h, bool jpeg) {
    // Both savers draw from this one opaque colour, so a test can check a decoded pixel against
    // 200, 30, 30 when the format is lossless.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 30, 255));
    // The memory stream writes into this string and cannot grow it, so the encoded picture has to
    // fit in 1 MiB.
    std::string bytes(1 << 20, '\0');
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The last 0 or the 0 after the stream tells SDL_image not to close it, because its position
    // is still needed below.
    if (jpeg)
        IMG_SaveJPG_RW(s, rw, 0, 90);
    else
        IMG_SavePNG_RW(s, rw, 0);
    // The position after saving is the encoded length, so the unused tail is cut off here; it must
    // be read before the stream is closed.
    bytes.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return bytes;
}

// A new fixture is built for each test, so the picture counts start afresh and can be compared
// with exact numbers.
class DownloadedPicturesTest : public ::testing::Test {
  protected:
    DownloadedPicturesTest() { log.SetEchoToStderr(false); }

    // Polls the way the frame loop does until the decoder is done.
    std::unique_ptr<PictureDecode> Decoded(const std::string& bytes, PictureFit fit = {}) {
        auto decode = resources.DecodeDownloaded(bytes, "promo", fit);
        // Gives up after 30000 tries of at least 1 ms each, roughly half a minute, so a stuck
        // decoder fails the test instead of hanging it.
        for (int i = 0; i < 30000 && !decode->Poll(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Polled once more: a decode that ran out of tries fails here, and a finished one must go
        // on reporting that it is done.
        EXPECT_TRUE(decode->Poll());
        return decode;
    }

    // Must stay above resources, which is constructed with it; members are built in the order they
    // are declared.
    Log log;
    SdlResources resources{MAHJONG_ASSET_DIR, log};
};

TEST_F(DownloadedPicturesTest, HostileBytesAreRefusedBeforeAnyPixelIsMade) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string errorPart;
    };
    const Case cases[] = {
        {"the 35-byte GIF bomb", GifBomb(16000, 16000), "16000x16000"},
        {"a 65535 x 65535 GIF image", GifBomb(65535, 65535), "65535x65535"},
        {"a 30000 x 30000 GIF image", GifBomb(30000, 30000), "30000x30000"},
        {"a bomb behind 20 small images", GifWithLateBigFrame(21, 16000, 16000), "image 21"},
        {"an SVG in JPEG clothing", SvgInJpegClothing(), "malformed after its frame header"},
        {"a web page", "<html>not found</html>", "not a PNG, JPEG or GIF"},
        {"an SVG as itself", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\"/>",
         "not a PNG, JPEG or GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decode = Decoded(c.bytes);
        EXPECT_NE(decode->Error().find(c.errorPart), std::string::npos) << decode->Error();
        ASSERT_TRUE(decode->Picture());
        EXPECT_TRUE(decode->Picture()->IsPlaceholder());
    }
    const DownloadedPictureStats stats = resources.PictureStats();
    EXPECT_EQ(stats.refused, 7);
    EXPECT_EQ(stats.decoded, 0);
    EXPECT_EQ(stats.decodedPixels, 0u);  // not one pixel buffer was made for them
    EXPECT_EQ(stats.decodedOnMainThread, 0);
}

TEST_F(DownloadedPicturesTest, RealPicturesDecodeAndLargeOnesAreKeptAtTheFittedSize) {
    auto png = Decoded(Saved(6, 4, false));
    auto jpeg = Decoded(Saved(16, 8, true));
    auto gif = Decoded(GifWithLateBigFrame(3, 2, 2));
    for (auto* d : {png.get(), jpeg.get(), gif.get()}) {
        EXPECT_EQ(d->Error(), "");
        EXPECT_FALSE(d->Picture()->IsPlaceholder());
    }
    const Raster& red = static_cast<SdlTexture&>(*png->Picture()).Pixels();
    ASSERT_EQ(red.width, 6);
    EXPECT_EQ(red.At(5, 3)[0], 200);
    EXPECT_EQ(jpeg->Picture()->Width(), 16);
    EXPECT_EQ(gif->Picture()->Width(), 1);  // the first image of the GIF
    // The hand-made JPEGs are pictures to the decoder, of every kind they come in.
    for (const catalogue::JpegRecipe& recipe : {catalogue::JpegRecipe{40, 24, 3, 2, false, 1},
                                                catalogue::JpegRecipe{40, 24, 4, 1, true, 30},
                                                catalogue::JpegRecipe{40, 24, 1, 1, true, 3}}) {
        auto crafted = Decoded(CraftedJpeg(recipe));
        EXPECT_EQ(crafted->Error(), "");
        EXPECT_EQ(crafted->Picture()->Height(), 24);
    }

    auto large = Decoded(SolidPng(4096, 4096, 40, 120, 200), {1600, 800});
    EXPECT_EQ(large->Error(), "");
    EXPECT_EQ(large->Picture()->Width(), 800);
    EXPECT_EQ(large->Picture()->Height(), 800);
    const Raster& kept = static_cast<SdlTexture&>(*large->Picture()).Pixels();
    EXPECT_EQ(kept.At(400, 400)[2], 200);

    const DownloadedPictureStats stats = resources.PictureStats();
    EXPECT_EQ(stats.decoded, 7);
    EXPECT_EQ(stats.largestDecodePixels, 4096u * 4096u);
    EXPECT_EQ(stats.keptPixels, 6u * 4 + 16 * 8 + 1 + 3 * 40 * 24 + 800 * 800);
    EXPECT_EQ(stats.decodedOnMainThread, 0);
}

// The decoded picture is copied straight, not blended onto the empty raster: partly clear
// pixels keep their colour and alpha, and a GIF's transparent colour comes out clear.
TEST_F(DownloadedPicturesTest, TransparencyIsKeptAsTheFileHasIt) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<uint32_t*>(s->pixels);
    p[0] = SDL_MapRGBA(s->format, 200, 30, 30, 128);
    p[1] = SDL_MapRGBA(s->format, 10, 20, 30, 0);
    std::string png(4096, '\0');
    SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    IMG_SavePNG_RW(s, rw, 0);
    png.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    // A 2x1 GIF of black and white whose white (colour 1) is marked transparent.
    const std::string gif(
        "GIF89a\x02\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
        "\x21\xf9\x04\x01\x00\x00\x01\x00"
        "\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00\x3b",
        43);

    auto fromPng = Decoded(png);
    auto fromGif = Decoded(gif);
    ASSERT_EQ(fromPng->Error(), "");
    ASSERT_EQ(fromGif->Error(), "");
    const Raster& a = static_cast<SdlTexture&>(*fromPng->Picture()).Pixels();
    // Blending onto a clear raster would have darkened the red to about 100, which is 200 x 128 /
    // 255.
    EXPECT_EQ(std::vector<uint8_t>(a.At(0, 0), a.At(0, 0) + 4),
              (std::vector<uint8_t>{200, 30, 30, 128}));
    EXPECT_EQ(a.At(1, 0)[3], 0);
    const Raster& b = static_cast<SdlTexture&>(*fromGif->Picture()).Pixels();
    ASSERT_EQ(b.width, 2);
    EXPECT_EQ(std::vector<uint8_t>(b.At(0, 0), b.At(0, 0) + 4),
              (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(b.At(1, 0)[3], 0);
}

TEST_F(DownloadedPicturesTest, ADecodeDroppedBeforeItEndsIsForgotten) {
    // Each returned decode is a temporary destroyed at the end of its statement, without a single
    // Poll. The decode that follows must still finish normally.
    for (int i = 0; i < 3; ++i) resources.DecodeDownloaded(SolidPng(2048, 2048, 1, 1, 1), "x", {});
    auto kept = Decoded(Saved(2, 2, false));
    EXPECT_FALSE(kept->Picture()->IsPlaceholder());
}

// A quit leaves a decode that is still running to its thread instead of waiting for it. The
// picture is slow by what it holds: 100 scans, each a pass over a 3400 x 3400 picture's
// blocks, and then the whole picture to make; going away takes no part of that.
TEST_F(DownloadedPicturesTest, GoingAwayLeavesARunningDecodeToItsThread) {
    const std::string slow = CraftedJpeg({3400, 3400, 1, 1, true, 100});
    ASSERT_TRUE(CheckPicture(slow).ok) << CheckPicture(slow).error;
    const int before = DownloadedPictures::DecodesRunning();
    {
        DownloadedPictures pictures([](const std::string&, Raster) { return TexturePtr(); });
        auto decode = pictures.Decode(slow, "slow", {});
        for (int i = 0; i < 600000 && DownloadedPictures::DecodesRunning() == before; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_EQ(DownloadedPictures::DecodesRunning(), before + 1);
    }
    // Gone, and the decode it started is still at work: nothing waited for it.
    EXPECT_EQ(DownloadedPictures::DecodesRunning(), before + 1);
    for (int i = 0; i < 600000 && DownloadedPictures::DecodesRunning() > before; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_EQ(DownloadedPictures::DecodesRunning(), before);
}

}  // namespace
}  // namespace mj
