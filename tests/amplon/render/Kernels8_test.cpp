// The 8-bit forms of the kernels the resize steps use, at the values their
// design gives (worked out by hand in the comments).

#include <gtest/gtest.h>

#include <cmath>

#include "ApplySharpenRatio.h"
#include "ChannelAverageImage.h"
#include "ChannelPlanes.h"
#include "EnlargeWithMesh.h"
#include "RecursiveGaussian.h"
#include "RepairJpegBlocks.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

TEST(Kernels8, JpegRepairThresholdAndFlatRamp)
{
    // Z = floor(clamp((b - 1.5) / 4.5, 0, 1) x 79 + 1.5): 1, 41, 80.
    EXPECT_EQ(JpegRepairLimits(0.5f, 1.5f).threshold, 1);
    EXPECT_EQ(JpegRepairLimits(0.5f, 3.75f).threshold, 41);
    EXPECT_EQ(JpegRepairLimits(0.5f, 10.0f).threshold, 80);
    // Two flat runs of 100 and 116 meeting after column 7 (phase 7): d = 16,
    // the near side gains r(d/16), r(3d/16), r(5d/16), r(7d/16) = 1, 3, 5, 7
    // and the far side loses 7, 5, 3, 1.
    auto row = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 16, 1), [](int x, int, int) { return x < 8 ? 100 : 116; });
    int const phase[2] = {7, 7};
    NoAbort abort;
    NoProgress progress;
    RepairJpegBlocks(row.area, Vector2<int>(0, 0), row, phase, 8, 0.5f, 10.0f, abort, progress);
    int const expected[16] = {100, 100, 100, 100, 101, 103, 105, 107, 109, 111, 113, 115, 116, 116, 116, 116};
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(row.PixelAt(x, 0)[1], expected[x]) << x;
    // Below a blockiness of 1.5 nothing changes.
    auto untouched = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 16, 1), [](int x, int, int) { return x < 8 ? 100 : 116; });
    RepairJpegBlocks(untouched.area, Vector2<int>(0, 0), untouched, phase, 8, 0.5f, 1.49f, abort, progress);
    EXPECT_EQ(untouched.PixelAt(7, 0)[0], 100);
}

TEST(Kernels8, RecursiveBlurCoefficientsAndMargins)
{
    // sigma 2.5 takes the linear branch: q = 0.98711 x 2.5 - 0.96330 = 1.504475,
    // and b3 = 0.422205 q^3.
    RecursiveGaussian const g(2.5, true);
    EXPECT_NEAR(std::cbrt(g.b3 / 0.422205f), 1.504475f, 1e-5f);
    EXPECT_EQ(RecursiveGaussian(1.0, true).padding, 10);
    EXPECT_EQ(RecursiveGaussian(2.0, true).padding, 12);
    EXPECT_EQ(RecursiveGaussian(1.0, false).padding, 3);
    EXPECT_EQ(RecursiveGaussian(2.0, false).padding, 6);
}

TEST(Kernels8, LuminanceAndItsRatio)
{
    NoAbort abort;
    // (30 + 60 + 90) / 3 = 60; premultiplied (15, 30, 45) under 128:
    // 90 / (3 x 128 / 255) = 59.77 -> 59.
    auto straight = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 1, 1), [](int, int, int c) { return 30 * (c + 1); });
    SingleChannelImage<unsigned char> mean(straight.area);
    ChannelAverageImage(straight, mean, abort);
    EXPECT_EQ(*mean.SampleAt(0, 0), 60);
    auto pre = MakeImage<unsigned char>(Rgba(true), IntRect(0, 0, 1, 1), [](int, int, int c) { return c == 3 ? 128 : 15 * (c + 1); });
    ChannelAverageImage(pre, mean, abort);
    EXPECT_EQ(*mean.SampleAt(0, 0), 59);

    // Amount 1, g = 100, b = 90: gain (10 + 100) / 100 = 1.1, so 100 -> 110;
    // g = b leaves the pixel, and so does g = 0.
    auto image = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 3, 1), [](int, int, int) { return 100; });
    auto g = MakePlane<unsigned char>(image.area, [](int x, int) { return x == 2 ? 0 : 100; });
    auto b = MakePlane<unsigned char>(image.area, [](int x, int) { return x == 0 ? 90 : 100; });
    NoProgress progress;
    ApplySharpenRatio(image, g, b, image.area, progress, 1.0f);
    EXPECT_EQ(image.PixelAt(0, 0)[0], 110);
    EXPECT_EQ(image.PixelAt(1, 0)[0], 100);
    EXPECT_EQ(image.PixelAt(2, 0)[0], 100);
}

TEST(Kernels8, MeshTextureLevelsAndChannelPlanes)
{
    // trunc(clamp(0.1 + 0.0015 A) x 255) and trunc(clamp(0.2 + 0.001 A) x 255).
    struct Case
    {
        int amount, first, second;
    };
    for (Case c : {Case{0, 25, 51}, Case{50, 44, 63}, Case{100, 63, 76}})
    {
        MeshThresholds const t = MeshThresholds::ForTextureAmount<unsigned char>(c.amount);
        EXPECT_EQ(t.diagonalContrast, float(c.first)) << c.amount;
        EXPECT_EQ(t.swapGradient, float(c.second)) << c.amount;
    }
    // Split (premultiplied) and merged back: (200, 100, 50, 128) within one
    // level; alpha 0 gives (0, 0, 0, 0).
    NoAbort abort;
    auto image = MakeImage<unsigned char>(Rgba(), IntRect(0, 0, 2, 1), [](int x, int, int c) {
        int const v[4] = {200, 100, 50, 128};
        return x == 0 ? v[c] : (c == 3 ? 0 : 77);
    });
    ChannelPlanes<unsigned char> planes(4, image.area, 1);
    planes.Split(image, abort);
    planes.Merge(image, abort);
    int const expected[4] = {200, 100, 50, 128};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(image.PixelAt(0, 0)[c], expected[c], 1) << c;
        EXPECT_EQ(image.PixelAt(1, 0)[c], 0) << c;
    }
}
