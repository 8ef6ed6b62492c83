/*
 * Checks the settings, lookup tables, channel selection and dispatch of a noise filter through a
 * subclass whose two filtering routines only count their calls. Running filter() tries the device
 * routine first and goes to the processor routine when that reports failure. The helper image is a
 * linear ramp in absolute coordinates, so differences and neighbourhood values can be worked out
 * by hand. Each test builds its own filters, so no settings carry over between tests.
 */
#include "NoiseFilter2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A filter whose routines only say whether they ran.
class ProbeFilter : public NoiseFilter2D
{
public:
    bool filterOnCPU() override
    {
        ++cpuRuns;
        return true;
    }
    // The result decides the path: false, the default, sends filter() on to the processor routine,
    // and true ends the run here.
    bool filterOnDevice() override
    {
        ++deviceRuns;
        return deviceWorks;
    }
    bool deviceWorks = false;
    int cpuRuns = 0;
    int deviceRuns = 0;
};

// Samples are value + x + 10 y + 100 c, for example 1000 + 4 + 40 + 100 = 1144 at (4, 4) in
// channel 1. Since x and y are image coordinates, buffers with different areas agree wherever they
// overlap. A sample size other than 2 is written as float.
BFImageBuffer image(int channels, int bytes, IntRect area, float value)
{
    BFImageBuffer b(PixelOrganization(ColorModelRGB, channels, false), area, bytes, false);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c) {
                if (bytes == 2)
                    *TypedSample<uint16_t>(b, x, y, c) = uint16_t(value + float(x + 10 * y + 100 * c));
                else
                    *TypedSample<float>(b, x, y, c) = value + float(x + 10 * y + 100 * c);
            }
    return b;
}

} // namespace

TEST(NoiseFilter2D, StrengthsAndAmountsHeldToTheirBounds)
{
    ProbeFilter f;
    f.setLumaStrength(5.0f);
    EXPECT_EQ(f.lumaStrength, 4.0f);
    f.setLumaStrength(-1.0f);
    EXPECT_EQ(f.lumaStrength, 0.0f);
    // 5 is cut to 4 as a luma strength but kept as a chroma strength, whose bound is 8. The
    // amounts further down are held to 0..1.
    f.setChromaStrength(5.0f);
    EXPECT_EQ(f.chromaStrength, 5.0f);
    f.setChromaStrength(9.0f);
    EXPECT_EQ(f.chromaStrength, 8.0f);
    f.setLumaAmount(1.5f);
    EXPECT_EQ(f.strength, 1.0f);
    f.setChromaAmount(-0.5f);
    EXPECT_EQ(f.secondaryStrength, 0.0f);
}

TEST(NoiseFilter2D, PreparesTheRangeTableAndMatrices)
{
    ProbeFilter f;
    ASSERT_TRUE(f.prepareNoiseModel());
    ASSERT_EQ(f.rangeTable.size(), 65536u);
    // Entry i is exp(-18 i / 65535), so the weight falls from 1 at no difference to exp(-18) at
    // the largest 16-bit one.
    EXPECT_FLOAT_EQ(f.rangeLimit, 18.0f);
    EXPECT_FLOAT_EQ(f.rangeTable[0], 1.0f);
    EXPECT_NEAR(f.rangeTable[65535], std::exp(-18.0), 1e-10);
    EXPECT_NEAR(f.rangeTable[32768], std::exp(-18.0 * 32768 / 65535), 1e-7);
    EXPECT_EQ(f.cvPerStop, 1000.0f);
    // The first row sums to 1 and the other two to 0, which is what gives grey its own luminance
    // and no chroma. The first column of toRgb is all ones, so luminance alone returns as equal
    // red, green and blue.
    const float toLcc[9] = {0.3f, 0.5f, 0.2f, -0.1875f, -0.3125f, 0.5f, 0.5f, -0.35714287f, -0.14285715f};
    const float toRgb[9] = {1.0f, 0.0f, 1.4f, 1.0f, -0.64f, -0.84f, 1.0f, 1.6f, 0.0f};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(f.rgbToLcc[i], toLcc[i]) << i;
        EXPECT_FLOAT_EQ(f.lccToRgb[i], toRgb[i]) << i;
    }
    // Grey keeps its value as luminance and has no chroma; back it is grey.
    const float g = 12345.0f;
    float lcc[3];
    for (int r = 0; r < 3; ++r)
        lcc[r] = (f.rgbToLcc[3 * r] + f.rgbToLcc[3 * r + 1] + f.rgbToLcc[3 * r + 2]) * g;
    EXPECT_NEAR(lcc[0], g, 1e-2);
    EXPECT_NEAR(lcc[1], 0.0f, 1e-2);
    EXPECT_NEAR(lcc[2], 0.0f, 1e-2);
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(f.lccToRgb[3 * r] * lcc[0] + f.lccToRgb[3 * r + 1] * lcc[1] + f.lccToRgb[3 * r + 2] * lcc[2], g,
                    1e-2);
}

TEST(NoiseFilter2D, WindowShapes)
{
    ProbeFilter f;
    struct Case
    {
        // An even size grows to the next odd extent so that the window has a centre: 4 gives 5 and
        // 6 gives 7.
        int size;
        bool circular;
        int extent;
    };
    for (Case c : {Case{2, false, 3}, Case{4, false, 5}, Case{5, false, 5}, Case{3, true, 3}, Case{4, true, 5},
                   Case{6, true, 7}, Case{7, true, 7}}) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(f.setWindowSize(c.size, c.circular));
        EXPECT_EQ(f.kernelColumns, c.extent);
        EXPECT_EQ(f.kernelRows, c.extent);
    }
    ASSERT_TRUE(f.setWindowSize(6, true));
    // The radius is 3 around (3, 3). The corner is sqrt(18) = 4.2 away and stays 0, while (0, 3)
    // and (3, 6) lie exactly on the radius and count as inside.
    auto at = [&](int r, int c) { return f.kernelValues[size_t(r * 7 + c)]; };
    EXPECT_EQ(at(0, 0), 0.0f);
    EXPECT_EQ(at(0, 3), 1.0f);
    EXPECT_EQ(at(3, 6), 1.0f);
    EXPECT_EQ(at(3, 3), 1.0f);
}

TEST(NoiseFilter2D, ChannelRangeByMode)
{
    ProbeFilter f;
    f.setLumaAmount(0.25f);
    f.setChromaAmount(0.75f);
    const BFImageBuffer four = image(4, 4, IntRect(0, 0, 2, 2), 0.0f);
    const BFImageBuffer three = image(3, 4, IntRect(0, 0, 2, 2), 0.0f);
    int first = -1, end = -1;
    float amount = -1.0f;
    f.setChannelMode(0);
    ASSERT_TRUE(f.channelRange(four, first, end, amount));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(amount, 0.25f);
    // Mode 2 picks the chroma channels 1 and 2, with end exclusive, and hands back the chroma
    // amount; mode 0 took all channels with the luma amount.
    f.setChannelMode(2);
    ASSERT_TRUE(f.channelRange(three, first, end, amount));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(amount, 0.75f);
    // Reset so that the check after the refusal shows the caller's value untouched. Mode 2 does
    // not accept four channels.
    first = -1;
    EXPECT_FALSE(f.channelRange(four, first, end, amount));
    EXPECT_EQ(first, -1);
    f.setChannelMode(7);
    EXPECT_FALSE(f.channelRange(three, first, end, amount));
}

TEST(NoiseFilter2D, NoiseResidualIsInputMinusOutput)
{
    for (int bytes : {2, 4}) {
        SCOPED_TRACE(bytes);
        ProbeFilter f;
        ASSERT_TRUE(f.setWindowSize(5, false));
        BFImageBuffer input = image(3, bytes, IntRect(0, 0, 20, 16), 1000.0f);
        // Both ramps share their coordinates, so the difference is 1000 - 990 = 10 at every common
        // sample. The output stays float even when the input is 16-bit.
        BFImageBuffer output = image(3, 4, IntRect(1, 3, 19, 15), 990.0f);
        ASSERT_TRUE(f.setImages(input, output, IntRect(4, 4, 10, 9)));
        ASSERT_TRUE(f.make_noise_residual());
        ASSERT_TRUE(f.noiseResidual);
        // The output grown by 2 and clipped to the input.
        EXPECT_EQ(f.noiseResidual->area, IntRect(0, 1, 20, 16));
        for (int y = 4; y < 9; ++y)
            for (int x = 4; x < 10; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(*TypedSample<float>(*f.noiseResidual, x, y, c), 10.0f);
        f.setChannelMode(5);
        EXPECT_FALSE(f.make_noise_residual());
    }
}

TEST(NoiseFilter2D, DeviceFirstThenProcessor)
{
    ProbeFilter f;
    ASSERT_TRUE(f.filter());
    EXPECT_EQ(f.deviceRuns, 1);
    EXPECT_EQ(f.cpuRuns, 1);
    EXPECT_EQ(f.deviceFallback, 1);
    ProbeFilter g;
    g.deviceWorks = true;
    ASSERT_TRUE(g.filter());
    EXPECT_EQ(g.cpuRuns, 0);
    EXPECT_EQ(g.deviceFallback, 0);
}

TEST(NoiseFilter2D, PixelRepairsTakeTheFiltersSettings)
{
    // A pixel 2000 codes above a smooth ramp: beyond the 500 of strength 1,
    // within the 2500 of strength 0.
    for (float strength : {0.0f, 1.0f})
    {
        ProbeFilter f;
        f.hotPixelStrength = strength;
        auto raster = std::make_shared<BFImageBuffer>(image(3, 4, IntRect(0, 0, 12, 10), 10000.0f));
        *TypedSample<float>(*raster, 5, 5, 1) += 2000.0f;
        // The ramp's own value at (5, 5) in channel 1, 10155. The surrounding samples lie
        // symmetrically about it, so a repair from them restores exactly this number, while an
        // untouched pixel stays at 12155.
        float const neighbours = 10000.0f + 5.0f + 50.0f + 100.0f;
        ASSERT_TRUE(f.repair_hot_pixels_cpu(raster));
        float const repaired = *TypedSample<float>(*raster, 5, 5, 1);
        if (strength > 0.0f)
            EXPECT_FLOAT_EQ(repaired, neighbours);
        else
            EXPECT_FLOAT_EQ(repaired, neighbours + 2000.0f);
    }
}
