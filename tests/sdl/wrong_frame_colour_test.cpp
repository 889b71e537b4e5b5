// The "Wrong" frame must show on every face: its colour is compared (CIEDE2000) with every
// pixel of every face's border, where the frame lies against the face.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/sdl/Raster.h"
#include "platform/sdl/SdlResources.h"
#include "platform/sdl/TilePainter.h"

namespace mj {
namespace {

namespace fs = std::filesystem;

struct Lab {
    double l, a, b;
};

// Undoes the sRGB curve for one channel in 0..1, because the matrix in ToLab holds for linear
// light; 0.5 becomes about 0.214.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB (0..1) to CIELAB under D65.
Lab ToLab(double r, double g, double b) {
    r = Linear(r), g = Linear(g), b = Linear(b);
    // The x and z rows are divided by their sums, the white point, so white gives x = y = z = 1
    // and ends as l = 100, a = b = 0; the y row already sums to 1.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The straight piece takes over near zero, where the cube root is too steep; the two meet at t
    // = 216/24389 with the value 6/29, and t = 0 gives 16/116, which makes black l = 0.
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double DeltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [](double rad) { return rad * 180 / kPi; };
    auto rad = [](double d) { return d * kPi / 180; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cm = (c1 + c2) / 2;
    // Stretches a for weak colours: g is 0.5 for two greys, about 0.15 at a mean chroma of 25 and
    // close to 0 for vivid ones.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        // Takes the short way round the circle: from 350 to 10 gives -340, corrected to 20. With a
        // grey on either side dh stays 0.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lm = (p.l + q.l) / 2, cmp = (c1p + c2p) / 2;
    // With a grey the sum is just the other colour's hue, as the grey adds 0. Otherwise 350 and 10
    // must average to 0 and not 180, so hues more than 180 apart take the shifted mean.
    double hm = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    // dTheta peaks at 30 around hue 275 and fades quickly on both sides, so rt ties chroma and hue
    // differences together for blues and is near 0 elsewhere.
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
    const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dc / sc) * (dH / sh));
}

TEST(WrongFrameColour, TheFormulaGivesThePublishedDifferences) {
    // Pairs from Sharma, Wu and Dalal's test data.
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    // The hues are 0 and about 332 degrees, more than 180 apart, so this pair runs the wrapping of
    // dh and hm.
    EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
    EXPECT_NEAR(DeltaE2000({2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}), 0.9082, 1e-4);
}

TEST(WrongFrameColour, StandsApartFromEveryPixelOfEveryFacesBorder) {
    const Color c = TilePainter::kWrongFrame;
    const Lab frame = ToLab(c.r, c.g, c.b);
    int faces = 0;
    double nearest = 1e9;
    std::string where;
    for (const auto& entry : fs::directory_iterator(fs::path(MAHJONG_ASSET_DIR) / "Tiles")) {
        if (entry.path().extension() != ".png") continue;
        Raster face;
        std::string error;
        ASSERT_TRUE(DecodePictureFile(entry.path().string(), face, error)) << error;
        ++faces;
        // The border: the outer eighth of the face on every side, where the frame meets it.
        const int band = std::max(2, std::min(face.width, face.height) / 8);
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x) {
                if (x >= band && y >= band && x < face.width - band && y < face.height - band)
                    continue;
                const uint8_t* p = face.At(x, y);
                if (p[3] < 128) continue;  // outside the face's shape
                double d = DeltaE2000(frame, ToLab(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0));
                if (d < nearest) {
                    nearest = d;
                    where = entry.path().filename().string() + " at " + std::to_string(x) + "," +
                            std::to_string(y);
                }
            }
    }
    // Guards the check below: with no pictures found, nearest would still be 1e9 and pass. Adding
    // or removing a face means changing this number.
    EXPECT_EQ(faces, 42);
    EXPECT_GE(nearest, 20.0) << "nearest: " << where;
}

}  // namespace
}  // namespace mj
