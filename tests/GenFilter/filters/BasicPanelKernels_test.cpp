// The basic panel's pixel kernels on the processor: the dehaze step.
#include "BasicPanelKernels.h"

#include "BFImageBuffer.h"
#include "BasicDngTables.h"
#include "BasicToneParameters.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "Dehaze.h"
#include "SliderResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A small linear ProPhoto image: greys, a hazy landscape's colours, a
// saturated one whose blue the veil's removal takes to 0, and darks.
BFImageBufferPtr smallImage()
{
    float const colours[][3] = {{0.3f, 0.3f, 0.3f},    {0.12f, 0.12f, 0.12f}, {0.5f, 0.3f, 0.03f},
                                {0.25f, 0.35f, 0.45f}, {0.08f, 0.1f, 0.06f},  {0.9f, 0.85f, 0.8f},
                                {0.7f, 0.2f, 0.25f},   {0.02f, 0.03f, 0.05f}};
    int const n = int(sizeof(colours) / sizeof(colours[0]));
    PixelOrganization org(ColorModelRGB, 3, false);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, n, 2), 4);
    image->maxValue = 1;
    image->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = colours[x][c] * (y == 0 ? 1.0f : 0.8f);
    return image;
}

// Gain curves that keep every value: only the dehaze step moves a pixel.
BasicToneParameters neutralTone()
{
    BasicToneParameters tone(std::make_shared<std::vector<int>>(65536), nullptr);
    std::fill(tone.firstGainTable.begin(), tone.firstGainTable.end(), 1.0f);
    std::fill(tone.secondGainTable.begin(), tone.secondGainTable.end(), 1.0f);
    return tone;
}

BFImageBufferPtr before(BFImageBufferPtr const& input, BasicDngTables const& dng, BasicToneParameters const& tone,
                        bool raw)
{
    auto out = std::make_shared<BFImageBuffer>(input->organization, input->area, 4);
    out->maxValue = 1;
    (raw ? ApplyBeforeShadowHighlightRaw : ApplyBeforeShadowHighlight)(input.get(), &dng, &tone, out.get(), nullptr);
    return out;
}

void lch(float const* rgb, float* out)
{
    ColorSpaceConversion::instance().linearRGBToLCH(rgb, out, 1, 3, 3);
}

}  // namespace

// The dehaze step is the hue-preserving offset of the haze level's strength,
// in linear light, chroma held to 1.5 times the pixel's own: the hue stays,
// and a negative haze level takes a veil of its strength off a grey.
TEST(BasicPanelKernels, DehazeIsTheHuePreservingOffsetOfTheHazeLevel)
{
    BFImageBufferPtr const input = smallImage();
    BasicToneParameters const tone = neutralTone();
    for (double const hazeLevel : {-50.0, -100.0, 40.0})
        for (bool const raw : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "haze level " << hazeLevel << (raw ? ", raw" : ""));
            BasicDngTables plain;
            BasicDngTables hazed;
            hazed.dehazeEnabled = Dehaze::setupDehaze(hazed.dehazeStrength, hazeLevel);
            float const offset = float(0.2 * std::copysign(std::pow(std::fabs(hazeLevel) / 100.0, 1.75), hazeLevel));
            ASSERT_NEAR(hazed.dehazeStrength, offset, 1e-7f);
            BFImageBufferPtr const without = before(input, plain, tone, raw);
            BFImageBufferPtr const with = before(input, hazed, tone, raw);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < input->area.right; ++x)
                {
                    float* const p = TypedSample<float>(*without, x, y, 0);
                    float* const q = TypedSample<float>(*with, x, y, 0);
                    float expected[3] = {p[0], p[1], p[2]};
                    applyHuePreservingOffset(&expected[0], &expected[1], &expected[2], 1, 1.0f, offset, 1.5f);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(q[c], expected[c]) << x << "," << y << " channel " << c;

                    float was[3], now[3];
                    lch(p, was);
                    lch(q, now);
                    EXPECT_LE(now[1], 1.5f * was[1] * 1.001f + 1e-5f) << x << "," << y;
                    // The hue stays where the last clamp left the colour whole.
                    bool const whole = q[0] > 0.0f && q[1] > 0.0f && q[2] > 0.0f && q[0] < 1.0f && q[1] < 1.0f &&
                                       q[2] < 1.0f;
                    if (whole && was[1] > 0.01f && now[1] > 0.01f)
                    {
                        EXPECT_NEAR(std::remainder(now[2] - was[2], 6.2831855f), 0.0f, 2e-3f) << x << "," << y;
                    }
                }
            // A grey loses (or gains) the offset, near enough: its chroma in
            // this CIELAB is next to nothing.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(*TypedSample<float>(*with, 0, 0, c), 0.3f + offset, 2e-3f) << c;
        }
}

// Where the veil's removal takes a channel to 0 the shifted chroma would be
// more than 1.5 times the pixel's: it is held at 1.5 times, with the shifted
// lightness.
TEST(BasicPanelKernels, DehazeHoldsTheChromaAtOneAndAHalfTimesThePixels)
{
    float const pixel[3] = {0.26f, 0.22f, 0.2f};
    auto input = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 1, 1), 4);
    input->maxValue = 1;
    input->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    for (int c = 0; c < 3; ++c)
        *TypedSample<float>(*input, 0, 0, c) = pixel[c];
    BasicDngTables hazed;
    hazed.dehazeEnabled = Dehaze::setupDehaze(hazed.dehazeStrength, -100.0);
    BFImageBufferPtr const with = before(input, hazed, neutralTone(), false);
    float const shifted[3] = {0.06f, 0.02f, 0.0f};
    float was[3], free[3], now[3];
    lch(pixel, was);
    lch(shifted, free);
    ASSERT_GT(free[1], 1.5f * was[1]);
    lch(TypedSample<float>(*with, 0, 0, 0), now);
    EXPECT_NEAR(now[1], 1.5f * was[1], 1e-3f * was[1]);
    EXPECT_NEAR(now[0], free[0], 1e-4f);
    EXPECT_NEAR(now[2], was[2], 1e-3f);
}
