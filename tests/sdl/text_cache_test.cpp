#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "platform/Log.h"
#include "platform/sdl/TextCache.h"

namespace mj {
namespace {

TEST(TextCacheTest, OnlyNumbersBetweenSpacesAreDrawnGlyphByGlyph) {
    using Span = TextCache::Span;
    struct Case {
        std::string text;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"0:13 | Number of pairs: 36", {{0, 4, true}, {4, 24, false}, {24, 26, true}}},
        {"Level 3", {{0, 6, false}, {6, 7, true}}},
        {"1,000.5 left", {{0, 7, true}, {7, 12, false}}},
        // Beside a letter a digit may kern with it; a separator ends no number.
        {"x2 and 3D", {{0, 9, false}}},
        {"after 12: done", {{0, 14, false}}},
        // Broken lines are laid out by the font engine whole.
        {"two\nlines 4", {{0, 11, false}}},
        {"", {}},
    };
    std::vector<Span> spans;
    for (const Case& c : cases) {
        TextCache::Split(c.text, spans);
        EXPECT_EQ(spans, c.spans) << c.text;
    }
}

TEST(TextCacheTest, TheClocksNextSecondsRenderNothingOnceTheirDigitsAreKnown) {
    testing::UseDummyDrivers();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 600, 60, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    Log log;
    {
        TextCache text(renderer, std::string(MAHJONG_ASSET_DIR) + "/fonts", log);
        ASSERT_TRUE(text.HasFont());
        auto line = [](int s) {
            return "0:" + std::to_string(s) + " | Number of pairs: 36 | left bones: 144";
        };
        std::vector<TextCache::Run> runs;
        for (int s = 0; s < 10; ++s) {
            text.Draw(line(s), {0, 0, 600, 60}, 20, true, TextAlign::Left, {1, 1, 1, 1});
            text.EndFrame();
        }
        int64_t rendered = text.Rendered();
        int width = text.LayOut(line(9), 20, true, runs);
        for (int s = 10; s < 300; ++s) {
            text.Draw(line(s % 60), {0, 0, 600, 60}, 20, true, TextAlign::Left, {1, 1, 1, 1});
            text.EndFrame();  // past the time unused texts are kept: the digits stay in use
        }
        EXPECT_EQ(text.Rendered(), rendered);
        // The runs lie side by side from the start, the number's glyphs first.
        ASSERT_GE(runs.size(), 4u);
        EXPECT_EQ(runs[0].x, 0);
        EXPECT_EQ(runs[1].begin, 1u);
        for (size_t i = 1; i < runs.size(); ++i) EXPECT_GT(runs[i].x, runs[i - 1].x);
        EXPECT_EQ(width, text.Measure(line(9), 20, true));
        EXPECT_GT(width, runs.back().x);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
}  // namespace mj
