/*
 * Pins down the numbers DetailWorkingImage produces when pixels move between float working images,
 * 16-bit targets, luma planes and Y, U, V. Each test fills a small image or row, runs one
 * conversion and compares samples with values written out here or taken from the per-pixel
 * RgbToYuv. Several areas start away from (0, 0), so coordinates must be those of the image, not
 * offsets into its buffer.
 */
#include "DetailWorkingImage.h"

#include "BFImageBuffer.h"
#include "DetailTestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace detailtest;

TEST(DetailWorkingImage, SixteenBitTargetsUseTheThirtyTwoKiloScale)
{
    auto working = MakeFloat(IntRect(0, 0, 4, 1));
    float const values[4] = {0.5f, 1.0f, 1.7f, -0.3f};
    // Full scale is 32768, not 65535: 0.5 * 32768 = 16384. 1.7 is held to 32768 and -0.3 to 0.
    uint16_t const expected[4] = {16384, 32768, 32768, 0};
    for (int x = 0; x < 4; ++x)
        At(*working, x, 0, 0) = values[x];
    BFImageBuffer target(PixelOrganization(ColorModelRGB, 3, false), working->area, 2);
    DetailWorkingImage::WriteWorkingImage(*working, target, IntRect(), false);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(*TypedSample<uint16_t>(target, x, 0, 0), expected[x]) << values[x];

    auto floats = MakeFloat(working->area);
    DetailWorkingImage::WriteWorkingImage(*working, *floats, IntRect(), false);
    EXPECT_EQ(At(*floats, 2, 0, 0), 1.7f);
    // For a float target the last argument decides the clamp: with false the 1.7 above survives,
    // with true it comes out as 1.0.
    DetailWorkingImage::WriteWorkingImage(*working, *floats, IntRect(), true);
    EXPECT_EQ(At(*floats, 2, 0, 0), 1.0f);
}

// The Y of part of an image with four samples a pixel, into rows with a gap
// after them: the BT.601 weights, the gaps untouched.
TEST(DetailWorkingImage, LumaOfARectangleTakesTheRgbOfEachPixel)
{
    auto image = MakeTextured(IntRect(3, 2, 12, 9), 4, true);
    IntRect const rect(5, 4, 10, 7);
    // The step counts floats, not bytes: the rectangle is 5 wide, so rows start 7 floats apart and
    // the last two of each must keep the -1 fill.
    int64_t const rowStep = rect.Width() + 2;
    std::vector<float> out(size_t(rowStep) * size_t(rect.Height()), -1.0f);
    DetailWorkingImage::RgbRectToLuma(*image, rect, out.data(), rowStep);
    for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < rowStep; ++x)
        {
            float const got = out[size_t(y * rowStep + x)];
            if (x >= rect.Width())
            {
                EXPECT_EQ(got, -1.0f) << x << "," << y;
                continue;
            }
            int const ix = rect.left + x, iy = rect.top + y;
            float const expected =
                0.299f * At(*image, ix, iy, 0) + 0.587f * At(*image, ix, iy, 1) + 0.114f * At(*image, ix, iy, 2);
            EXPECT_NEAR(got, expected, 1e-6f) << x << "," << y;
        }
}

TEST(DetailWorkingImage, YuvRoundTripAndEdgeExtension)
{
    auto source = MakeTextured(IntRect(10, 10, 20, 20));
    // Five pixels wider than the source on every side. Right and bottom are exclusive, so the
    // source's last column is 19 and work column 24 must repeat it.
    auto work = MakeFloat(IntRect(5, 5, 25, 25));
    DetailWorkingImage::ConvertRgbToYuv(*source, *work);
    // Corners and sides repeat the nearest border pixel of the source.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(At(*work, 5, 5, c), At(*work, 10, 10, c));
        EXPECT_EQ(At(*work, 24, 12, c), At(*work, 19, 12, c));
        EXPECT_EQ(At(*work, 13, 24, c), At(*work, 13, 19, c));
    }
    auto back = MakeFloat(source->area);
    DetailWorkingImage::ConvertYuvToRgb(*work, *back, IntRect());
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(At(*back, x, y, c), At(*source, x, y, c), 2e-4f);
}

// A row of packed R, G, B to Y, U, V: the wide form gives RgbToYuv's floats,
// into another row and over the row itself, for rows that end on a whole
// group of eight pixels and past one.
TEST(DetailWorkingImage, PackedRowsGiveTheFloatsOfEachPixel)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    // One whole group, one group plus five pixels, and five whole groups.
    for (int count : {8, 13, 40})
    {
        SCOPED_TRACE(testing::Message() << count << " pixels");
        std::vector<float> rgb(3 * size_t(count));
        // Every seventh sample is lowered by 0.3, so some inputs are negative, such as -0.2 at i =
        // 0.
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = 0.1f + 0.8f * float((i * 37) % 101) / 101.0f - (i % 7 == 0 ? 0.3f : 0.0f);
        std::vector<float> expected(rgb.size()), expectedLuma(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            float* e = expected.data() + 3 * i;
            DetailWorkingImage::RgbToYuv(rgb[3 * size_t(i)], rgb[3 * size_t(i) + 1], rgb[3 * size_t(i) + 2], e[0],
                                         e[1], e[2]);
            expectedLuma[size_t(i)] = e[0];
        }
        std::vector<float> out(rgb.size(), -1.0f), luma(static_cast<size_t>(count), -1.0f);
        DetailWorkingImage::PackedRgbRowToYuvWide(rgb.data(), out.data(), luma.data(), count);
        // Exact equality: the wide form must round as RgbToYuv does, so a change in the order of
        // operations or a fused multiply-add in only one of them can fail here.
        EXPECT_EQ(out, expected);
        EXPECT_EQ(luma, expectedLuma);
        std::vector<float> over = rgb;
        // Source and destination are the same row, so no group may be stored over samples not yet
        // read.
        DetailWorkingImage::PackedRgbRowToYuvWide(over.data(), over.data(), luma.data(), count);
        EXPECT_EQ(over, expected);
    }
}
