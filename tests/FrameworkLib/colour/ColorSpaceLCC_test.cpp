/*
 * Pushes small float buffers through three matrix conversions between RLSE codes and
 * luminance/chroma and back, using the one shared engine object. The helpers build 2 by 2 images
 * and reach their samples in place, and a table of member-function pointers lets one test run the
 * same checks on the three spaces. The other tests pin exact numbers, refusals, strided runs, the
 * stored matrices, the luminance channel and the printed matrix product. Refused conversions must
 * return before they touch the destination's label or samples.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using CM = ColorManager;
using CSC = ColorSpaceConversion;

CSC& engine()
{
    return CSC::instance();
}

BFImageBuffer image(int code, int channels = 3, bool alpha = false, int bytes = 4)
{
    PixelOrganization org(channels == 1 ? ColorModelGray : ColorModelRGB, channels, alpha);
    org.SetColorSpace(code);
    BFImageBuffer b(org, IntRect(0, 0, 2, 2), bytes);
    // The maximum is set by hand for RLSE; the LuminanceChannel test later compares it with the
    // maximum of the buffer returned.
    if (code == CM::kRLSE)
        b.maxValue = CSC::RLSE_code_max;
    return b;
}

// The sample stays writable although the buffer is const. The cast holds only for 4-byte samples,
// so the 2-byte buffer of the refusal test must not be read through this helper.
float& at(const BFImageBuffer& b, int x, int y, int c)
{
    return *static_cast<float*>(b(Vector2<int>(x, y), c));
}

void setPixel(const BFImageBuffer& b, int x, int y, float r, float g, float bl)
{
    at(b, x, y, 0) = r;
    at(b, x, y, 1) = g;
    at(b, x, y, 2) = bl;
}

void expectPixel(const BFImageBuffer& b, int x, int y, float r, float g, float bl, float tolerance, const char* what)
{
    EXPECT_NEAR(at(b, x, y, 0), r, tolerance) << what;
    EXPECT_NEAR(at(b, x, y, 1), g, tolerance) << what;
    EXPECT_NEAR(at(b, x, y, 2), bl, tolerance) << what;
}

// The three spaces, each with its two conversions and what a grey v becomes.
struct Space
{
    const char* name;
    int code;
    bool (CSC::*forward)(const BFImageBuffer&, BFImageBuffer&, bool);
    bool (CSC::*inverse)(const BFImageBuffer&, BFImageBuffer&, bool);
    // The luminance weights sum to this factor: 1 keeps a grey of 15000 at 15000, while sqrt(3)
    // turns it into about 25980.8.
    float greyLuminance;
};

const Space kSpaces[] = {
    {"LCC", CM::kRLSELcc, &CSC::RLSEToLCC, &CSC::LCCToRLSE, 1.0f},
    {"mean", CM::kRLSELccMean, &CSC::RLSEToLCCMean, &CSC::LCCMeanToRLSE, 1.0f},
    {"ortho", CM::kRLSELccOrtho, &CSC::RLSEToLCCOrtho, &CSC::LCCOrthoToRLSE, std::sqrt(3.0f)},
};

TEST(LuminanceChroma, GreysHaveNoChromaAndComeBack)
{
    for (const Space& space : kSpaces) {
        BFImageBuffer rlse = image(CM::kRLSE);
        setPixel(rlse, 0, 0, 15000.0f, 15000.0f, 15000.0f);
        // A coloured pixel is needed as well: a conversion that lost the chroma would still bring
        // greys back correctly.
        setPixel(rlse, 1, 1, 18000.0f, 12000.0f, 9000.0f);
        // Starting unassigned means that the colour code checked afterwards must have been set by
        // the conversion.
        BFImageBuffer lcc = image(PixelOrganization::kColorSpaceUnassigned);
        ASSERT_TRUE((engine().*space.forward)(rlse, lcc, false)) << space.name;
        EXPECT_EQ(lcc.organization.colorSpace, space.code) << space.name;
        expectPixel(lcc, 0, 0, space.greyLuminance * 15000.0f, 0.0f, 0.0f, 0.02f, space.name);

        BFImageBuffer back = image(PixelOrganization::kColorSpaceUnassigned);
        ASSERT_TRUE((engine().*space.inverse)(lcc, back, false)) << space.name;
        EXPECT_EQ(back.organization.colorSpace, CM::kRLSE) << space.name;
        expectPixel(back, 0, 0, 15000.0f, 15000.0f, 15000.0f, 0.05f, space.name);
        expectPixel(back, 1, 1, 18000.0f, 12000.0f, 9000.0f, 0.05f, space.name);
    }
}

TEST(LuminanceChroma, LCCValuesAndClipping)
{
    BFImageBuffer rlse = image(CM::kRLSE);
    setPixel(rlse, 0, 0, 1000.0f, 0.0f, 0.0f);
    auto lcc = engine().RLSEToLCC(rlse, false);
    ASSERT_TRUE(lcc);
    EXPECT_EQ(lcc->organization.colorSpace, CM::kRLSELcc);
    // Luminance is 0.3 * 1000 = 300. The second channel is (blue - luminance) * 0.625 = -187.5,
    // and the third is (red - luminance) / 1.4 = 500.
    expectPixel(*lcc, 0, 0, 300.0f, -187.5f, 500.0f, 1e-3f, "LCC of (1000, 0, 0)");

    auto back = engine().LCCToRLSE(*lcc, false);
    ASSERT_TRUE(back);
    expectPixel(*back, 0, 0, 1000.0f, 0.0f, 0.0f, 1e-3f, "back");

    // An inverse with a negative channel clips to 0 in LCC only.
    setPixel(*lcc, 1, 0, 100.0f, 0.0f, -200.0f);
    ASSERT_TRUE(engine().LCCToRLSE(*lcc, *back, false));
    // Red would be 100 + 1.4 * (-200) = -180, which is stored as exactly 0.
    EXPECT_EQ(at(*back, 1, 0, 0), 0.0f);
    BFImageBuffer mean = image(CM::kRLSELccMean);
    setPixel(mean, 0, 0, 100.0f, 0.0f, -200.0f);
    BFImageBuffer out = image(CM::kRLSE);
    ASSERT_TRUE(engine().LCCMeanToRLSE(mean, out, false));
    // The same three numbers read as the mean space give a red of about 344.9 and a negative blue
    // that must survive unclipped.
    EXPECT_NEAR(at(out, 0, 0, 0), 100.0f + 1.224745f * 200.0f, 1e-3f);
    EXPECT_LT(at(out, 0, 0, 2), 0.0f);
}

TEST(LuminanceChroma, RefusedBeforeTheDestinationChanges)
{
    BFImageBuffer wrongCode = image(CM::kRLSELcc);
    BFImageBuffer out = image(CM::kSRGB);
    setPixel(out, 0, 0, 1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(engine().RLSEToLCC(wrongCode, out, false));
    EXPECT_FALSE(engine().RLSEToLCC(wrongCode, false));
    BFImageBuffer shorts = image(CM::kRLSE, 3, false, 2);
    EXPECT_FALSE(engine().RLSEToLCCOrtho(shorts, out, false));
    EXPECT_FALSE(engine().RLSEToLCCOrtho(shorts, false));
    EXPECT_EQ(out.organization.colorSpace, CM::kSRGB);
    // A tolerance of 0 makes this an exact comparison, so even a partial write to the pixel would
    // show.
    expectPixel(out, 0, 0, 1.0f, 2.0f, 3.0f, 0.0f, "untouched");
}

TEST(LuminanceChroma, PixelsRunsAndMatrices)
{
    float a, b, c, x, y, z;
    engine().RLSEToLCCOrthoPixel(&a, &b, &c, 3.0f, 3.0f, 3.0f);
    EXPECT_NEAR(a, 3.0f * std::sqrt(3.0f), 1e-5f);
    EXPECT_NEAR(b, 0.0f, 1e-5f);
    engine().RLSEToLCCOrthoPixel(&a, &b, &c, 1.0f, 2.0f, 4.0f);
    // This axis is (2 * green - red - blue) / sqrt(6), here -1 / sqrt(6); the next is (blue - red)
    // / sqrt(2), here 3 / sqrt(2).
    EXPECT_NEAR(b, (4.0 - 1.0 - 4.0) / std::sqrt(6.0), 1e-5);
    EXPECT_NEAR(c, (4.0 - 1.0) / std::sqrt(2.0), 1e-5);
    engine().LCCOrthoToRLSEPixel(&x, &y, &z, a, b, c);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_NEAR(z, 4.0f, 1e-5f);
    engine().RLSEToLCCMeanPixel(&a, &b, &c, 1.0f, 2.0f, 4.0f);
    EXPECT_NEAR(a, 7.0f / 3.0f, 1e-5f);
    engine().LCCMeanToRLSEPixel(&x, &y, &z, a, b, c);
    EXPECT_NEAR(y, 2.0f, 1e-5f);

    const float run[6] = {1000.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 0.0f};
    float out[8] = {};
    // Two pixels are read 3 floats apart and written 4 apart, so the second result starts at
    // out[4]: 0.5 * 1000 = 500, then (0 - 500) * 0.625 = -312.5.
    EXPECT_TRUE(engine().RLSEToLCCRun(run, 3, out, 4, 2));
    EXPECT_NEAR(out[4], 500.0f, 1e-3f);
    EXPECT_NEAR(out[5], -312.5f, 1e-3f);

    // Each stored inverse is the inverse of its forward matrix.
    for (const auto& pair : {std::make_pair(CSC::mat_RGB_to_LCC, CSC::mat_LCC_to_RGB),
                             std::make_pair(CSC::mat_RGB_to_LCC_mean, CSC::mat_LCC_mean_to_RGB),
                             std::make_pair(CSC::mat_RGB_to_LCC_ortho, CSC::mat_LCC_ortho_to_RGB)}) {
        float p[9];
        // The product is inverse times forward, row by row in nine floats; indices 0, 4 and 8 are
        // the diagonal.
        CSC::multiplyMatrices(p, pair.second, pair.first);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(p[i], i % 4 == 0 ? 1.0f : 0.0f, 2e-6f) << i;
    }
    float m[9];
    CSC::LCCOrthoMatrix(m);
    EXPECT_EQ(m[4], CSC::mat_RGB_to_LCC_ortho[4]);
    CSC::LCCMeanInverseMatrix(m);
    EXPECT_EQ(m[5], CSC::mat_LCC_mean_to_RGB[5]);
}

TEST(LuminanceChroma, LuminanceChannel)
{
    BFImageBuffer rgb = image(CM::kRLSE);
    setPixel(rgb, 1, 1, 100.0f, 200.0f, 300.0f);
    // An empty rectangle asks for the whole source. The weights 0.3, 0.5 and 0.2 give 30 + 100 +
    // 60 = 190 for the pixel set above.
    auto lum = engine().LuminanceChannel(rgb, IntRect());
    ASSERT_TRUE(lum);
    EXPECT_EQ(lum->area, rgb.area);
    EXPECT_EQ(lum->organization.colorChannels, 1);
    EXPECT_EQ(lum->organization.colorModel, ColorModelGray);
    EXPECT_EQ(lum->maxValue, rgb.maxValue);
    EXPECT_FLOAT_EQ(at(*lum, 1, 1, 0), 190.0f);
    // An area reaching outside the source is held to the source.
    auto part = engine().LuminanceChannel(rgb, IntRect(1, 1, 5, 5));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->area, IntRect(1, 1, 2, 2));
    EXPECT_FALSE(engine().LuminanceChannel(image(CM::kRLSE, 3, false, 2), IntRect()));
    PixelOrganization two(ColorModelRGB, 2, false);
    EXPECT_FALSE(engine().LuminanceChannel(BFImageBuffer(two, IntRect(0, 0, 2, 2), 4), IntRect()));

    at(*lum, 0, 1, 0) = 42.0f;
    ASSERT_TRUE(CSC::SetLuminanceChannel(rgb, *lum));
    EXPECT_EQ(at(rgb, 0, 1, 0), 42.0f);
    EXPECT_EQ(at(rgb, 1, 1, 1), 200.0f);
    // The partial channel covers one pixel and the image four; differing areas are refused, not
    // merged.
    EXPECT_FALSE(CSC::SetLuminanceChannel(rgb, *part));
}

TEST(LuminanceChroma, InverseProductPrint)
{
    float m[9];
    testing::internal::CaptureStdout();
    CSC::printLCCInverseProduct(m, CSC::mat_RGB_to_LCC);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m[2], 1.4f);
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins: with the inverse, whose first entry is 1. The product follows after a blank line.
    EXPECT_EQ(text.rfind("  1.00000000    ", 0), 0u);
    // The product of the pair is the identity.
    EXPECT_NE(text.find("\n\n  1.00000000    "), std::string::npos) << text;
}

} // namespace
