/*
 * Checks the pixel routines of ColourBlend against SDL's software blitter, which serves as the
 * reference. Each test fills vectors with pseudo-random 32-bit ARGB pixels, lets SDL blit one copy
 * through a colour and runs the matching routine over another copy. The two results are then
 * compared as whole words, so a difference of one step in one channel fails. The seeds are fixed,
 * which makes a failure repeat with the same pixels on the next run.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/ColourBlend.h"

namespace mj {
namespace {

// What SDL's software blit makes of the same pixels through the same colour.
std::vector<uint32_t> BlitBySdl(const std::vector<uint32_t>& below,
                                const std::vector<uint32_t>& picture, const uint8_t mod[4],
                                int width, int height) {
    // The surfaces below use these vectors as their pixel memory, so the blit writes its result
    // straight into the vector that is returned. The copies leave the caller's pixels as they were
    // for the next colour.
    std::vector<uint32_t> out = below;
    std::vector<uint32_t> source = picture;
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    // A fatal ASSERT needs a function returning void, so this only records the failure and the
    // test of both pointers keeps a null surface out of the blit.
    EXPECT_TRUE(to && from);
    if (to && from) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(from, mod[0], mod[1], mod[2]);
        SDL_SetSurfaceAlphaMod(from, mod[3]);
        EXPECT_EQ(SDL_BlitSurface(from, nullptr, to, nullptr), 0) << SDL_GetError();
    }
    // A surface made from existing pixels does not own them: freeing it leaves the vector valid to
    // return.
    SDL_FreeSurface(to);
    SDL_FreeSurface(from);
    return out;
}

TEST(ColourBlendTest, ACopyThroughAColourGivesSdlsPixelsExactly) {
    // Every alpha of the picture and of what lies below, through colours and alphas from
    // none to nearly whole (a plain blend, through white, is SDL's own quick one and is left
    // to it): the blend must not differ from SDL's by a single step anywhere.
    constexpr int kWidth = 256, kHeight = 64;
    std::mt19937 random(7);
    std::vector<uint32_t> below(kWidth * kHeight), picture(kWidth * kHeight);
    // The width must stay 256 for column and alpha to be the same number: pixel 255 has alpha 255
    // and pixel 256 starts the next row at 0. Each alpha so meets 64 different random colours.
    for (int i = 0; i < kWidth * kHeight; ++i) {
        uint32_t noise = static_cast<uint32_t>(random());
        // The picture's alpha runs through all 256 values along each row.
        picture[i] = (static_cast<uint32_t>(i % kWidth) << 24) | (noise & 0xffffff);
        below[i] = static_cast<uint32_t>(random());
    }
    // Each row is red, green, blue, alpha. The first and last are a single step away from plain
    // white at full alpha, one in alpha and one in green.
    const uint8_t mods[][4] = {{255, 255, 255, 254}, {255, 255, 255, 1},  {230, 230, 230, 255},
                               {250, 133, 10, 102},  {26, 184, 77, 242},  {102, 209, 255, 128},
                               {0, 0, 0, 255},       {255, 254, 255, 255}};
    for (const auto& mod : mods) {
        std::vector<uint32_t> expected = BlitBySdl(below, picture, mod, kWidth, kHeight);
        std::vector<uint32_t> blended = below;
        for (int y = 0; y < kHeight; ++y) {
            // In two runs, neither a multiple of four pixels long.
            BlendThroughColour(&blended[y * kWidth], &picture[y * kWidth], 5, mod);
            // 256 - 5 = 251 pixels, which is 62 groups of four and 3 over; the run of 5 leaves 1
            // over. The split also puts alphas 0 to 4 in the first run and 5 to 255 in this one.
            BlendThroughColour(&blended[y * kWidth + 5], &picture[y * kWidth + 5], kWidth - 5, mod);
        }
        int differing = 0;
        // A comparison adds 0 or 1, so a failure reports one count instead of printing 16384
        // pixels.
        for (size_t i = 0; i < blended.size(); ++i) differing += blended[i] != expected[i];
        EXPECT_EQ(differing, 0) << "through " << int{mod[0]} << "," << int{mod[1]} << ","
                                << int{mod[2]} << " at alpha " << int{mod[3]};
    }
}

TEST(ColourBlendTest, APlainCopyThroughAGreyGivesSdlsPixelsExactly) {
    constexpr int kWidth = 256, kHeight = 16;
    std::mt19937 random(11);
    std::vector<uint32_t> picture(kWidth * kHeight);
    for (uint32_t& pixel : picture) pixel = static_cast<uint32_t>(random());
    for (uint8_t grey : {uint8_t{0}, uint8_t{1}, uint8_t{232}, uint8_t{247}, uint8_t{254}}) {
        // The zeros in the expected pixels do not matter, since a blit without blending overwrites
        // them all.
        std::vector<uint32_t> expected(picture.size()), shaded = picture, source = picture;
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(expected.data(), kWidth, kHeight, 32,
                                                             kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
            source.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(to && from);
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetSurfaceColorMod(from, grey, grey, grey);
        EXPECT_EQ(SDL_BlitSurface(from, nullptr, to, nullptr), 0) << SDL_GetError();
        SDL_FreeSurface(to);
        SDL_FreeSurface(from);
        // Works in place on 256 * 16 = 4096 pixels in one call, which is possible because the rows
        // follow each other without padding.
        ShadeThroughGrey(shaded.data(), static_cast<int>(shaded.size()), grey);
        EXPECT_EQ(shaded, expected) << "through grey " << int{grey};
    }
}

TEST(ColourBlendTest, LightAddedThroughAColourGivesSdlsPixelsExactly) {
    // A spark's disc added to the window (no alpha of its own) or to a layer (which keeps
    // its alpha), through colours and alphas, every alpha of the disc.
    constexpr int kWidth = 256, kHeight = 32;
    std::mt19937 random(13);
    std::vector<uint32_t> below(kWidth * kHeight), picture(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        picture[i] = (static_cast<uint32_t>(i % kWidth) << 24) |
                     (static_cast<uint32_t>(random()) & 0xffffff);
        below[i] = static_cast<uint32_t>(random());
    }
    // Alpha 1 scales even an opaque disc pixel down to almost nothing, where rounding decides the
    // result, and black adds no light at all.
    const uint8_t mods[][4] = {{255, 255, 255, 255},
                               {250, 133, 10, 102},
                               {26, 184, 77, 242},
                               {102, 209, 255, 1},
                               {0, 0, 0, 255}};
    // RGB888 also takes 32 bits a pixel, with a top byte that carries no alpha. That byte is
    // compared too, so it must match what SDL leaves there.
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const auto& mod : mods) {
            std::vector<uint32_t> expected = below, source = picture, added = below;
            SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(expected.data(), kWidth, kHeight,
                                                                 32, kWidth * 4, format);
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
                source.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_TRUE(to && from);
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_ADD);
            SDL_SetSurfaceColorMod(from, mod[0], mod[1], mod[2]);
            SDL_SetSurfaceAlphaMod(from, mod[3]);
            EXPECT_EQ(SDL_BlitSurface(from, nullptr, to, nullptr), 0) << SDL_GetError();
            SDL_FreeSurface(to);
            SDL_FreeSurface(from);
            // The last argument tells the routine whether the target has an alpha to keep; it has
            // to agree with the format SDL was given above.
            AddThroughColour(added.data(), picture.data(), kWidth * kHeight, mod,
                             format == SDL_PIXELFORMAT_ARGB8888);
            int differing = 0;
            for (size_t i = 0; i < added.size(); ++i) differing += added[i] != expected[i];
            EXPECT_EQ(differing, 0)
                << SDL_GetPixelFormatName(format) << " through " << int{mod[0]} << ","
                << int{mod[1]} << "," << int{mod[2]} << " at alpha " << int{mod[3]};
        }
    }
}

}  // namespace
}  // namespace mj
