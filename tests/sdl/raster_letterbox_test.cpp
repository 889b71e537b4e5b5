#include <gtest/gtest.h>

#include <numeric>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/Raster.h"

namespace mj {
namespace {

struct WindowCase {
    int pixelW, pixelH, pointW, pointH;
    float scale, canvasX, canvasY;
};

class LetterboxTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(LetterboxTest, CanvasIsScaledEvenlyCentredAndMapsBothWays) {
    const WindowCase& c = GetParam();
    Letterbox box;
    box.Fit(c.pixelW, c.pixelH, c.pointW, c.pointH);
    EXPECT_FLOAT_EQ(box.Scale(), c.scale);
    Rect canvas = box.CanvasPixels();
    EXPECT_FLOAT_EQ(canvas.x, c.canvasX);
    EXPECT_FLOAT_EQ(canvas.y, c.canvasY);
    EXPECT_LE(canvas.x + canvas.w, static_cast<float>(c.pixelW) + 0.01f);
    EXPECT_LE(canvas.y + canvas.h, static_cast<float>(c.pixelH) + 0.01f);
    // A click in window points lands on the canvas point drawn there.
    Vector2 p = box.CanvasToPoint({1000, 500});
    Vector2 back = box.PointToCanvas(p);
    EXPECT_NEAR(back.x, 1000, 0.01);
    EXPECT_NEAR(back.y, 500, 0.01);
    EXPECT_FALSE(box.InsideCanvas(box.PointToCanvas({0, 0})) && (c.canvasX > 0 || c.canvasY > 0));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LetterboxTest,
    ::testing::Values(WindowCase{1280, 720, 1280, 720, 1, 0, 0},   // the reference
                      WindowCase{2560, 1440, 1280, 720, 2, 0, 0},  // high-DPI: twice the pixels
                      WindowCase{1280, 1024, 1280, 1024, 1, 0,
                                 152},                              // taller: bars above and below
                      WindowCase{2000, 720, 2000, 720, 1, 360, 0},  // wider: bars at the sides
                      WindowCase{640, 480, 640, 480, 0.5f, 0, 60}));  // small and 4:3

TEST(RasterTest, RoundedRectangleIsSolidInsideCleanOutsideAndSoftOnItsEdge) {
    Raster r(40, 40);
    FillRoundedRect(r, {10.5f, 10, 20, 20}, 6, {1, 0, 0, 1});
    EXPECT_EQ(r.At(20, 20)[3], 255);
    EXPECT_EQ(r.At(20, 20)[0], 255);
    EXPECT_EQ(r.At(5, 20)[3], 0);
    EXPECT_EQ(r.At(11, 10)[3], 0);  // the rounded corner is cut away
    int edge = r.At(10, 20)[3];     // half covered by the left edge
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
}

TEST(RasterTest, BlurKeepsAFlatPictureFlatAndSpreadsASpot) {
    Raster flat(30, 20);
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
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(small.At(x, 8)[0], 128, 2);
}

}  // namespace
}  // namespace mj
