#include <gtest/gtest.h>

#include <numeric>

#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/Raster.h"

namespace mj {
namespace {

// Pixels and points differ on high-DPI screens; scale is pixels per canvas unit. The shorter side
// gives it: 1080 x 2340 has 1080 / 720 = 1.5, so the canvas is 720 wide and 2340 / 1.5 = 1560
// high.
struct WindowCase {
    int pixelW, pixelH, pointW, pointH;
    float scale, canvasW, canvasH;
};

class CanvasFitTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CanvasFitTest, CanvasTakesTheWindowsShapeInPointsOrItsShorterSide720AndMapsBothWays) {
    const WindowCase& c = GetParam();
    CanvasFit fit;
    fit.Fit(c.pixelW, c.pixelH, c.pointW, c.pointH);
    EXPECT_FLOAT_EQ(fit.Scale(), c.scale);
    EXPECT_NEAR(fit.CanvasSize().x, c.canvasW, 0.01);
    EXPECT_NEAR(fit.CanvasSize().y, c.canvasH, 0.01);
    // Edge to edge: the canvas covers the whole window, no bars.
    Rect pixels = fit.CanvasPixels();
    EXPECT_EQ(pixels.x, 0);
    EXPECT_EQ(pixels.y, 0);
    EXPECT_NEAR(fit.CanvasToPixel(fit.CanvasSize()).x, c.pixelW, 0.01);
    EXPECT_NEAR(fit.CanvasToPixel(fit.CanvasSize()).y, c.pixelH, 0.01);
    // A click in window points lands on the canvas point drawn there.
    Vector2 p = fit.CanvasToPoint({600, 500});
    Vector2 back = fit.PointToCanvas(p);
    EXPECT_NEAR(back.x, 600, 0.01);
    EXPECT_NEAR(back.y, 500, 0.01);
    EXPECT_TRUE(fit.InsideCanvas(fit.PointToCanvas({1, 1})));
    EXPECT_FALSE(fit.InsideCanvas(
        fit.PointToCanvas({static_cast<float>(c.pointW) + 1, static_cast<float>(c.pointH) + 1})));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CanvasFitTest,
    ::testing::Values(WindowCase{1280, 720, 1280, 720, 1, 1280, 720},  // the reference
                      WindowCase{2560, 1440, 1280, 720, 2, 1280,
                                 720},  // high-DPI: twice the pixels
                      WindowCase{1920, 1080, 1920, 1080, 1.5f, 1280, 720},
                      WindowCase{1280, 1024, 1280, 1024, 1024.0f / 720, 900, 720},  // 5:4
                      WindowCase{2000, 720, 2000, 720, 1, 2000, 720},               // very wide
                      WindowCase{720, 1280, 720, 1280, 1, 720, 1280},  // a phone upright
                      WindowCase{1080, 2340, 1080, 2340, 1.5f, 720, 1560},
                      // A phone at three pixels to the point: a unit is a point, the canvas
                      // as large as the screen in points.
                      WindowCase{1170, 2532, 390, 844, 3, 390, 844},
                      WindowCase{2532, 1170, 844, 390, 3, 844, 390},
                      WindowCase{640, 360, 640, 360, 1, 640, 360},  // a small window
                      WindowCase{1280, 720, 640, 360, 2, 640, 360}));

TEST(RasterTest, RoundedRectangleIsSolidInsideCleanOutsideAndSoftOnItsEdge) {
    Raster r(40, 40);
    FillRoundedRect(r, {10.5f, 10, 20, 20}, 6, {1, 0, 0, 1});
    EXPECT_EQ(r.At(20, 20)[3], 255);
    EXPECT_EQ(r.At(20, 20)[0], 255);
    EXPECT_EQ(r.At(5, 20)[3], 0);
    // The corner's circle is centred at (16.5, 16); this pixel's middle, (11.5, 10.5), lies about
    // 7.4 from it, past the radius of 6.
    EXPECT_EQ(r.At(11, 10)[3], 0);  // the rounded corner is cut away
    int edge = r.At(10, 20)[3];     // half covered by the left edge
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
}

TEST(RasterTest, BlurKeepsAFlatPictureFlatAndSpreadsASpot) {
    Raster flat(30, 20);
    // Reaches past the picture on all sides, so no soft edge falls inside it and the borders must
    // stay flat too.
    FillRoundedRect(flat, {-5, -5, 40, 30}, 0, {0.2f, 0.6f, 0.4f, 1});
    Raster before = flat;
    BoxBlur(flat, 3, 3);
    for (size_t i = 0; i < flat.rgba.size(); ++i) EXPECT_NEAR(flat.rgba[i], before.rgba[i], 1) << i;

    Raster spot(31, 31);
    FillRoundedRect(spot, {-1, -1, 33, 33}, 0, {0, 0, 0, 1});
    spot.At(15, 15)[0] = spot.At(15, 15)[1] = spot.At(15, 15)[2] = 255;
    BoxBlur(spot, 2, 2);
    EXPECT_LT(spot.At(15, 15)[0], 60);
    EXPECT_GT(spot.At(17, 15)[0], 0);
    EXPECT_EQ(spot.At(0, 0)[0], 0);
}

TEST(RasterTest, ShrinkingAveragesInsteadOfPickingPixels) {
    Raster stripes(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t v = (x % 2) ? 255 : 0;
            uint8_t* p = stripes.At(x, y);
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    Raster small = Shrink(stripes, 4);
    ASSERT_EQ(small.width, 16);
    // Four neighbouring columns hold two black and two white, mean 127.5; picking every fourth
    // column would read even ones only and give 0.
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(small.At(x, 8)[0], 128, 2);
}

}  // namespace
}  // namespace mj
