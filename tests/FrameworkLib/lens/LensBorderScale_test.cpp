#include "LensBorderScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

struct Border {
    std::vector<float> xs, ys;
};

// Every border pixel of a width x height image.
Border borderOf(int width, int height)
{
    Border b;
    for (int x = 0; x < width; ++x)
        for (const int y : {0, height - 1}) {
            b.xs.push_back(float(x));
            b.ys.push_back(float(y));
        }
    for (int y = 0; y < height - 1; ++y)
        for (const int x : {0, width - 1}) {
            b.xs.push_back(float(x));
            b.ys.push_back(float(y));
        }
    return b;
}

// Normalised as the corrector does it: the shorter side spans about two
// units, the centre between the middle pixels (moved by offset units).
LensBorderScale::Geometry geometryOf(int width, int height, float offsetX, float offsetY)
{
    const float w = float(width), h = float(height), m = std::min(w, h);
    const float a = std::max(w, h) / m;
    const float s = 1 / std::sqrt(a * a + 1);
    LensBorderScale::Geometry g;
    g.unitsPerPixel = 2 / (m - 1) * s;
    g.pixelsPerUnit = (m - 1) * 0.5f / s;
    g.centerX = s * offsetX + (w - 1) * 0.5f * g.unitsPerPixel;
    g.centerY = s * offsetY + (h - 1) * 0.5f * g.unitsPerPixel;
    g.cornerRadius = std::hypot((w - 1) * 0.5f * g.unitsPerPixel + std::abs(s * offsetX),
                                (h - 1) * 0.5f * g.unitsPerPixel + std::abs(s * offsetY));
    return g;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LensBorderScale, TheWideFormGivesThePlainFormsBitsForEveryModel)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const ModelParameters distortions[] = {
        {LensProfileModel::None, {}},
        {LensProfileModel::DistortionPoly3, {-0.031}},
        {LensProfileModel::DistortionPoly5, {0.045, -0.012}},
        {LensProfileModel::DistortionPTLens, {0.012, -0.035, 0.004}},
        {LensProfileModel::DistortionManual, {0.08, -0.02, 0.01}},
        // Missing constants, a factor that overflows or is not a number,
        // and terms that fold the image over.
        {LensProfileModel::DistortionPoly3, {}},
        {LensProfileModel::DistortionPoly3, {-1e30}},
        {LensProfileModel::DistortionPoly3, {std::nan("")}},
        {LensProfileModel::DistortionPoly5, {HUGE_VAL, -HUGE_VAL}},
        {LensProfileModel::DistortionPTLens, {-5, 3, 2}},
        {LensProfileModel::DistortionManual, {-3}},
    };
    // Colour models as a set-up leaves them: the amount after the profile's
    // constants.
    const ModelParameters colours[] = {
        {LensProfileModel::None, {}},
        {LensProfileModel::TCALinear, {1.0004, 0.9993, 0.8}},
        {LensProfileModel::TCAPoly3, {0.0001, -0.0002, 1.0003, 0, 0.0001, 0.9997, 1.0}},
        {LensProfileModel::TCAManual, {0.0004, -0.0003, 0.0002, -0.0001}},
        {LensProfileModel::TCAPoly3, {}},
        {LensProfileModel::TCAPoly3, {std::nan(""), 0, 1, 0, 0, 1, 1}},
        {LensProfileModel::TCAManual, {-2, HUGE_VAL, 0, 0}},
    };
    // Sizes whose border leaves every remainder of eight pixels, a single
    // pixel, and centres on, off and far off the middle.
    const struct {
        int width, height;
        float offsetX, offsetY;
    } images[] = {{6000, 4000, 0, 0}, {37, 23, 0, 0}, {401, 603, 0.05f, -0.02f}, {2, 2, 0, 0},
                  {1, 9, 0, 0},       {130, 3, -0.1f, 0.2f}, {1, 1, 0, 0}, {9, 2, 3.0f, -4.0f}};
    for (const auto& image : images)
        for (const ModelParameters& distortion : distortions)
            for (const ModelParameters& colour : colours) {
                LensBorderScale::Geometry g = geometryOf(image.width, image.height, image.offsetX, image.offsetY);
                g.distortion = &distortion;
                g.tca = &colour;
                const Border b = borderOf(image.width, image.height);
                const int count = int(b.xs.size());
                for (const float start : {1000000.0f, 0.5f}) {
                    const float wide = LensBorderScale::leastRatioWide(g, b.xs.data(), b.ys.data(), count, start);
                    const float plain =
                        LensBorderScale::leastRatioPlain(g, b.xs.data(), b.ys.data(), 0, count, start);
                    EXPECT_TRUE(sameBits(wide, plain))
                        << image.width << "x" << image.height << " distortion " << int(distortion.model)
                        << " colour " << int(colour.model) << ": " << wide << " against " << plain;
                }
            }
}

// Without models every pixel samples itself. In a 9 x 7 image the bottom
// row's pixel one right of the middle column lies (1, 3) pixels from the
// centre, and its cell's farthest corner (2, 4): the least ratio over the
// border, sqrt(10 / 20). (Four units a pixel and the centre on a pixel keep
// every step exact.)
TEST(LensBorderScale, WithoutModelsTheBorderKeepsTheCellCornersInside)
{
    const ModelParameters none;
    LensBorderScale::Geometry g;
    g.unitsPerPixel = 0.25f;
    g.pixelsPerUnit = 4;
    g.centerX = 4 * 0.25f;
    g.centerY = 3 * 0.25f;
    g.cornerRadius = 1.25f;
    g.distortion = &none;
    g.tca = &none;
    const Border b = borderOf(9, 7);
    const int count = int(b.xs.size());
    const float expected = float(std::sqrt(0.5));
    EXPECT_NEAR(LensBorderScale::leastRatio(g, b.xs.data(), b.ys.data(), count, 1000000.0f), expected, 1e-6);
    EXPECT_NEAR(LensBorderScale::leastRatioPlain(g, b.xs.data(), b.ys.data(), 0, count, 1000000.0f), expected,
                1e-6);
    // A start below every ratio comes back as it is.
    EXPECT_EQ(LensBorderScale::leastRatio(g, b.xs.data(), b.ys.data(), count, 0.25f), 0.25f);
}

}  // namespace
