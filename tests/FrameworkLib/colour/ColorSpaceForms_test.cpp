// The engine's further image forms: curves-matrix-curves, the traced
// converter, direct and 0..100 CIELAB, CIELUV and the remaining runs.
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "RawCurveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using CM = ColorManager;
using CSC = ColorSpaceConversion;
// Entries per curve. A table handed to the engine as a raw pointer carries no length, so it must
// hold this many floats.
constexpr int N = CSC::kLutSize;

CSC& engine()
{
    return CSC::instance();
}

// One-row buffers. Asking for four channels switches to CMYK and gives the tests a layout that the
// three-channel converters refuse.
BFImageBuffer image(int bytes, int code, int width = 3, bool alpha = false, int channels = 3)
{
    PixelOrganization org(channels == 4 ? ColorModelCMYK : ColorModelRGB, channels, alpha);
    org.SetColorSpace(code);
    return BFImageBuffer(org, IntRect(0, 0, width, 1), bytes);
}

// Row 0 only. The cast is unchecked, so T must match the sample size. Channel 3 is opacity in RGB
// images with alpha. The reference points into the pixels, so a const buffer can still be written
// through it.
template <typename T>
T& at(const BFImageBuffer& b, int x, int c)
{
    return *static_cast<T*>(b(Vector2<int>(x, 0), c));
}

// Leaves opacity alone; tests that need it write channel 3 themselves.
template <typename T>
void setPixel(const BFImageBuffer& b, int x, T r, T g, T bl)
{
    at<T>(b, x, 0) = r;
    at<T>(b, x, 1) = g;
    at<T>(b, x, 2) = bl;
}

// CIELAB of XYZ by the published formulas with the engine's white, in the
// engine's units (L*/100, a*/100, b*/100).
void labOf(const double* xyz, double* lab)
{
    // Must be the engine's CIELAB white. The D50 white used by the CIELUV test differs slightly
    // and would shift a and b by more than the tolerances allow.
    const double white[3] = {0.966797, 1.0, 0.82518};
    double f[3];
    for (int c = 0; c < 3; ++c) {
        const double t = xyz[c] / white[c];
        // The line replaces the cube root near black. They meet at 216 / 24389 = 0.008856, where
        // the root is 6/29 = 0.2069 and the line gives (8 + 16) / 116, the same value.
        f[c] = t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    }
    // Computed in double so that the reference adds no visible error of its own. White has f = 1
    // three times, giving L = (116 - 16) / 100 = 1 and a = b = 0.
    lab[0] = (116.0 * f[1] - 16.0) / 100.0;
    lab[1] = 500.0 * (f[0] - f[1]) / 100.0;
    lab[2] = 200.0 * (f[1] - f[2]) / 100.0;
}

// First runs curves that change nothing, to test scaling alone, then real tables against the
// engine's own sRGB to ProPhoto conversion.
TEST(CurvesMatrixCurves, FullScaleAndAgreementWithTheTables)
{
    // An identity curve: entry i holds i / 65535, so a lookup returns its input.
    std::vector<float> ramp(N);
    for (int i = 0; i < N; ++i)
        ramp[size_t(i)] = float(i) / float(N - 1);
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // This structure only borrows its curves and matrix through raw pointers, so ramp and identity
    // must stay alive, and ramp must not be resized, while it is in use.
    CSC::CurvesMatrixCurves same;
    for (int c = 0; c < 3; ++c)
        same.input[c] = same.output[c] = ramp.data();
    same.matrix = identity;

    BFImageBuffer bytes = image(1, CM::kSRGB);
    setPixel<uint8_t>(bytes, 0, 0, 128, 255);
    BFImageBuffer out8 = image(1, CM::kSRGB);
    ASSERT_TRUE(engine().convertCurvesMatrixCurves(bytes, out8, same, false));
    EXPECT_EQ(at<uint8_t>(out8, 0, 0), 0);
    // The middle code has to survive decoding and encoding; 127.99 cut to 127 would lose a step.
    EXPECT_EQ(at<uint8_t>(out8, 0, 1), 128);
    EXPECT_EQ(at<uint8_t>(out8, 0, 2), 255);
    // 16-bit destinations are scaled to their own maximum.
    BFImageBuffer out16 = image(2, CM::kSRGB);
    // Set before the call, because the conversion scales to the maximum it finds in the
    // destination: byte 255 must become 65535 here.
    out16.maxValue = 65535;
    ASSERT_TRUE(engine().convertCurvesMatrixCurves(bytes, out16, same, false));
    EXPECT_EQ(at<uint16_t>(out16, 0, 2), 65535);

    // sRGB to ProPhoto through the engine's tables, as convert_space_image
    // converts it (within a code: no interpolation here).
    CSC::CurvesMatrixCurves toProPhoto;
    for (int c = 0; c < 3; ++c) {
        // Input curves decode with the source space and output curves encode with the destination
        // space; the matrix between them works on linear values.
        toProPhoto.input[c] = engine().sRGBSpace().to_linear.data();
        toProPhoto.output[c] = engine().proPhotoSpace().from_linear.data();
    }
    toProPhoto.matrix = CSC::mat_sRGB_to_ProPhoto;
    setPixel<uint8_t>(bytes, 1, 200, 30, 90);
    setPixel<uint8_t>(bytes, 2, 17, 240, 120);
    BFImageBuffer viaTables = image(1, CM::kProPhotoRGB);
    ASSERT_TRUE(engine().convertCurvesMatrixCurves(bytes, out8, toProPhoto, false));
    ASSERT_TRUE(engine().sRGB_to_ProPhoto(bytes, viaTables, false));
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at<uint8_t>(out8, x, c), at<uint8_t>(viaTables, x, c), 1) << x << "," << c;

    BFImageBuffer four = image(1, CM::kSRGB, 3, false, 4);
    EXPECT_FALSE(engine().convertCurvesMatrixCurves(bytes, four, same, false));
    // Copies the pointers, so clearing one output curve here leaves the first set usable. A single
    // missing curve is enough for a refusal.
    CSC::CurvesMatrixCurves missing = same;
    missing.output[1] = nullptr;
    EXPECT_FALSE(engine().convertCurvesMatrixCurves(bytes, out8, missing, false));
}

// The tracing converter must give the same pixels as the ordinary one while it prints its stages
// for one pixel.
TEST(TracedConversion, SameResultAndEveryStagePrinted)
{
    BFImageBuffer in = image(2, CM::kProPhotoRGB, 3, true);
    // Gives each sample a value, then pixels 0 and 1 get colours of their own. Pixel 2 keeps
    // 10000, 10700, 11400 and opacity 12100.
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c)
            at<uint16_t>(in, x, c) = uint16_t(5000 * x + 700 * c);
    setPixel<uint16_t>(in, 0, 1000, 2000, 3000);
    setPixel<uint16_t>(in, 1, 32768, 16384, 0);
    at<uint16_t>(in, 1, 3) = 16384;
    BFImageBuffer plain = image(1, CM::kSRGB, 3, true);
    BFImageBuffer traced = image(1, CM::kSRGB, 3, true);
    const float* decode = engine().proPhotoSpace().to_linear.data();
    ASSERT_TRUE(engine().convert_space_image(in, plain, decode, CSC::mat_ProPhoto_to_sRGB, engine().sRGBSpace(), true));
    // Capture starts after the ordinary conversion, so the text can only come from the tracing
    // one.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(engine().convert_space_image_traced(in, traced, decode, CSC::mat_ProPhoto_to_sRGB,
                                                    engine().sRGBSpace()));
    const std::string text = testing::internal::GetCapturedStdout();
    // Channel 3 is compared too: the tracing form takes no opacity argument, yet must copy opacity
    // as the ordinary call does when passed true.
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(at<uint8_t>(traced, x, c), at<uint8_t>(plain, x, c)) << x << "," << c;
    // Pixel 1 of row 0 is traced.
    EXPECT_EQ(text.rfind("opacity @ 1,0  is 16384,  line value is 0.500000\n", 0), 0u) << text;
    // Here the position reads row, then column, while the opacity line gives x, then y; both name
    // the same pixel.
    EXPECT_NE(text.find("0,1,   32768.000000   16384.000000  0.000000   input pixels\n"), std::string::npos);
    EXPECT_NE(text.find("     matrix row 2\n"), std::string::npos);
    EXPECT_NE(text.find("   output pixel values\n"), std::string::npos);
    // 0.5 * 255 = 127.5, stored as 127 after truncation, with the unrounded 0.5 printed beside it.
    EXPECT_NE(text.find("   127   0.500000   output opacity value\n"), std::string::npos) << text;
    // Pixel 0 must leave no line in the trace.
    EXPECT_EQ(text.find("0,0,"), std::string::npos);

    BFImageBuffer twoChannels = [] {
        PixelOrganization org(ColorModelRGB, 2, false);
        return BFImageBuffer(org, IntRect(0, 0, 3, 1), 1);
    }();
    // Two channels cannot hold three colour results, so the destination is refused.
    EXPECT_FALSE(engine().convert_space_image_traced(in, twoChannels, decode, CSC::mat_ProPhoto_to_sRGB,
                                                     engine().sRGBSpace()));
}

// Compares three CIELAB forms: one through a table, one direct, and one on the 0..100 scale. They
// agree up to white and part above it.
TEST(CIELABForms, WhiteAndComponentsAboveIt)
{
    BFImageBuffer xyz = image(4, CM::kCIEXYZ, 2);
    setPixel<float>(xyz, 0, 0.966797f, 1.0f, 0.82518f);
    // X is 1.2 times the white's while Y and Z match it, so only a should move away from 0.
    setPixel<float>(xyz, 1, 1.2f * 0.966797f, 1.0f, 0.82518f);
    BFImageBuffer table = image(4, CM::kCIELAB, 2), direct = image(4, CM::kCIELAB, 2), classic = image(4, CM::kCIELAB, 2);
    ASSERT_TRUE(engine().XYZ_to_LAB(xyz, table, false));
    ASSERT_TRUE(engine().XYZ_to_LAB_alt(xyz, direct, false));
    ASSERT_TRUE(engine().XYZ_to_LAB_100(xyz, classic, false));
    for (const BFImageBuffer* lab : {&table, &direct, &classic}) {
        EXPECT_NEAR(at<float>(*lab, 0, 0), 1.0f, 1e-4f);
        EXPECT_NEAR(at<float>(*lab, 0, 1), 0.0f, 1e-4f);
        EXPECT_NEAR(at<float>(*lab, 0, 2), 0.0f, 1e-4f);
    }
    // Above the white the table form saturates; the others follow the cube root.
    EXPECT_NEAR(at<float>(table, 1, 1), 0.0f, 1e-4f);
    EXPECT_NEAR(at<float>(direct, 1, 1), 5.0f * (std::cbrt(1.2f) - 1.0f), 1e-4f);
    EXPECT_NEAR(at<float>(classic, 1, 1), 5.0f * (std::cbrt(1.2f) - 1.0f), 1e-4f);

    BFImageBuffer lab = image(4, CM::kCIELAB, 1);
    // With L = 1 and a = 4, f for X is 1 + 4 / 5 = 1.8, beyond the table's range. The table form
    // stops at the white's X; the direct form returns 1.8 cubed, 5.832 times that X.
    setPixel<float>(lab, 0, 1.0f, 4.0f, 0.0f);
    BFImageBuffer back = image(4, CM::kCIEXYZ, 1), backDirect = image(4, CM::kCIEXYZ, 1);
    ASSERT_TRUE(engine().LAB_to_XYZ(lab, back, false));
    ASSERT_TRUE(engine().LAB_to_XYZ_alt(lab, backDirect, false));
    EXPECT_NEAR(at<float>(back, 0, 0), 0.966797f, 1e-5f);
    EXPECT_NEAR(at<float>(backDirect, 0, 0), 1.8f * 1.8f * 1.8f * 0.966797f, 1e-4f);

    // A known colour: sRGB red's XYZ (D50) by the published formulas.
    const double red[3] = {0.4360747, 0.2225045, 0.0139322};
    double expected[3];
    labOf(red, expected);
    // Replaces pixel 0 only; pixel 1 still holds the colour above white and is not compared again.
    setPixel<float>(xyz, 0, float(red[0]), float(red[1]), float(red[2]));
    ASSERT_TRUE(engine().XYZ_to_LAB_alt(xyz, direct, false));
    ASSERT_TRUE(engine().XYZ_to_LAB_100(xyz, classic, false));
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(at<float>(direct, 0, c), expected[c], 2e-4) << c;
        EXPECT_NEAR(at<float>(classic, 0, c), expected[c], 2e-4) << c;
    }
    BFImageBuffer classicBack = image(4, CM::kCIEXYZ, 2);
    ASSERT_TRUE(engine().LAB_to_XYZ_100(classic, classicBack, false));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at<float>(classicBack, 0, c), red[c], 1e-5) << c;

    BFImageBuffer four = image(4, CM::kCIEXYZ, 2, false, 4);
    // The refused buffer is passed as source and destination at once, as only the return value
    // matters here.
    EXPECT_FALSE(engine().XYZ_to_LAB_100(four, four, false));
    EXPECT_FALSE(engine().LAB_to_XYZ_100(four, four, false));
}

// Tests the direct chroma and hue form on the two axes, where the angle is known, and on a colour
// whose chroma is too large.
TEST(CIELABForms, DirectChromaAndHue)
{
    BFImageBuffer lab = image(4, CM::kCIELAB, 3);
    setPixel<float>(lab, 0, 0.5f, 0.0f, 0.1f);
    setPixel<float>(lab, 1, 0.5f, -0.1f, 0.0f);
    setPixel<float>(lab, 2, 0.5f, 3.0f, 4.0f);
    BFImageBuffer lch = image(4, CM::kCIELCh, 3);
    ASSERT_TRUE(engine().LAB_to_LCH_alt(lab, lch, false));
    EXPECT_NEAR(at<float>(lch, 0, 1), 0.1f, 1e-4f);
    // This form's quarter turn is 1.570795, not the 1.5707964 that ABToCH returns. The difference
    // is beyond the few units in the last place this check allows, so the two forms are not
    // interchangeable bit for bit. The same holds for 3.14159.
    EXPECT_FLOAT_EQ(at<float>(lch, 0, 2), 1.570795f);
    EXPECT_FLOAT_EQ(at<float>(lch, 1, 2), 3.14159f);
    // Squared chroma of 16 or more saturates at 4.
    EXPECT_FLOAT_EQ(at<float>(lch, 2, 1), 4.0f);
    BFImageBuffer back = image(4, CM::kCIELAB, 3);
    ASSERT_TRUE(engine().LCH_to_LAB_alt(lch, back, false));
    EXPECT_NEAR(at<float>(back, 0, 2), 0.1f, 1e-4f);
    BFImageBuffer four = image(4, CM::kCIELAB, 3, false, 4);
    EXPECT_FALSE(engine().LAB_to_LCH_alt(four, four, false));
}

// Covers a colour worked out by hand, black, white, the dark branch, and the route through the
// in-place dispatcher.
TEST(CIELUV, PublishedFormulasAndEdges)
{
    BFImageBuffer xyz = image(4, CM::kCIEXYZ, 3);
    // X + 15Y + 3Z = 0.2 + 4.5 + 0.3 = 5, which gives u' = 0.8 / 5 = 0.16 and v' = 2.7 / 5 = 0.54.
    // The 0.20916 and 0.48807 subtracted below are the D50 white's.
    setPixel<float>(xyz, 0, 0.2f, 0.3f, 0.1f);
    setPixel<float>(xyz, 1, 0.0f, 0.0f, 0.0f);
    setPixel<float>(xyz, 2, 0.96422f, 1.0f, 0.82521f);
    BFImageBuffer luv = image(4, CM::kCIELUV, 3);
    ASSERT_TRUE(engine().XYZ_to_LUV(xyz, luv, false));
    // L* = 116 (0.3)^(1/3) - 16; u' = 4X / (X + 15Y + 3Z), v' = 9Y / (...).
    const double l = 116.0 * std::cbrt(0.3) - 16.0;
    EXPECT_NEAR(at<float>(luv, 0, 0), l / 100.0, 1e-5);
    EXPECT_NEAR(at<float>(luv, 0, 1), 13.0 * l * (0.16 - 0.20916) / 100.0, 1e-4);
    EXPECT_NEAR(at<float>(luv, 0, 2), 13.0 * l * (0.54 - 0.48807) / 100.0, 1e-4);
    // For black that sum is 0, so the division has to be bypassed. Exact zeros are expected; a NaN
    // would fail the comparison.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(at<float>(luv, 1, c), 0.0f) << c;
    // The D50 white has no chroma.
    EXPECT_NEAR(at<float>(luv, 2, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(at<float>(luv, 2, 1), 0.0f, 2e-4f);
    EXPECT_NEAR(at<float>(luv, 2, 2), 0.0f, 2e-4f);

    BFImageBuffer back = image(4, CM::kCIEXYZ, 3);
    ASSERT_TRUE(engine().LUV_to_XYZ(luv, back, false));
    EXPECT_NEAR(at<float>(back, 0, 0), 0.2f, 1e-5f);
    EXPECT_NEAR(at<float>(back, 0, 1), 0.3f, 1e-5f);
    EXPECT_NEAR(at<float>(back, 0, 2), 0.1f, 1e-5f);
    // L = 0 gives black whatever u and v; L* of 8 or less is the linear branch.
    setPixel<float>(luv, 1, 0.0f, 0.5f, -0.5f);
    setPixel<float>(luv, 2, 0.05f, 0.0f, 0.0f);
    ASSERT_TRUE(engine().LUV_to_XYZ(luv, back, false));
    EXPECT_EQ(at<float>(back, 1, 0), 0.0f);
    // L = 0.05 is L* 5, below 8, so Y comes from the line: 5 / 903.2963 = 0.005535.
    EXPECT_NEAR(at<float>(back, 2, 1), 5.0 / 903.2963, 1e-6);

    // The in-place dispatcher reaches CIELUV by its code.
    BFImageBuffer srgb = image(4, CM::kSRGB, 1);
    setPixel<float>(srgb, 0, 0.2f, 0.5f, 0.8f);
    BFImageBuffer copy = image(4, CM::kSRGB, 1);
    setPixel<float>(copy, 0, 0.2f, 0.5f, 0.8f);
    // The buffer holds CIELUV values between these two calls, so the second must name that code as
    // its source. The separate srgb buffer keeps the original samples for comparison.
    ASSERT_TRUE(engine().convertInPlace(copy, CM::kSRGB, CM::kCIELUV));
    ASSERT_TRUE(engine().convertInPlace(copy, CM::kCIELUV, CM::kSRGB));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at<float>(copy, 0, c), at<float>(srgb, 0, c), 1e-3f) << c;

    float x, y, z;
    // The last argument divides a white whose Y is 100: 96.6797 / 100 = 0.966797. Passing 1, as
    // for D65 below, leaves the 0..100 scale.
    CSC::white_XYZ_100(x, y, z, 100.0f);
    EXPECT_FLOAT_EQ(x, 0.966797f);
    EXPECT_FLOAT_EQ(z, 0.82518f);
    CSC::white_D65_XYZ_100(x, y, z, 1.0f);
    EXPECT_FLOAT_EQ(x, 95.0429f);
    // NaN passes through to the result here, unlike in the table lookup, where it reads the first
    // entry.
    CSC::white_D65_XYZ_100(x, y, z, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(x));
}

// Each conversion exists for single pixels and for runs. A run of one pixel must match the pixel
// form, and both must match the reference formulas.
TEST(CIELABForms, RunsAndPixelsAgree)
{
    const float srgb[3] = {1.0f, 0.0f, 0.0f};
    float run[3], pixel[3];
    engine().sRGBToLABRun(srgb, run, 1, 3, 3);
    engine().sRGBToLAB(pixel[0], pixel[1], pixel[2], srgb[0], srgb[1], srgb[2]);
    const double red[3] = {0.4360747, 0.2225045, 0.0139322};
    double expected[3];
    labOf(red, expected);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(run[c], expected[c], 1e-3) << c;
        // Far tighter than the check against the formulas: the two forms may share a table's error
        // but must not differ from each other.
        EXPECT_NEAR(pixel[c], run[c], 1e-6f) << c;
    }
    float rgb[3];
    // Feeds the run's own LAB result back, so this checks the round trip and not an independent
    // colour.
    engine().LABToSRGBRun(run, rgb, 1, 3, 3);
    EXPECT_NEAR(rgb[0], 1.0f, 1e-3f);
    EXPECT_NEAR(rgb[1], 0.0f, 2e-3f);

    // Linear ProPhoto through LCh and back.
    const float linear[3] = {0.3f, 0.2f, 0.1f};
    float lch[3], again[3];
    // Takes linear samples. Passing encoded ProPhoto values would skip the decoding and give a
    // wrong colour without any error.
    engine().linearRGBToLCHPixel(lch[0], lch[1], lch[2], linear[0], linear[1], linear[2]);
    engine().LCHToLinearRGB(again[0], again[1], again[2], lch[0], lch[1], lch[2]);
    float viaRun[3];
    engine().LCHToLinearRGBRun(lch, viaRun, 1, 3, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(again[c], linear[c], 1e-3f) << c;
        EXPECT_NEAR(viaRun[c], again[c], 1e-6f) << c;
    }

    // HSB through LCh and back; a grey keeps (almost) no chroma: sRGB's
    // white is D50 to four places, the engine's white a little warmer.
    float l, c, h, hue, saturation, brightness;
    engine().HSBToLCH(l, c, h, 200.0f, 0.7f, 0.8f);
    // The hue passed between these calls is the LCh angle in radians, while 200 and the 0.5
    // tolerance are in degrees.
    engine().LCHToHSB(hue, saturation, brightness, l, c, h);
    EXPECT_NEAR(hue, 200.0f, 0.5f);
    EXPECT_NEAR(saturation, 0.7f, 5e-3f);
    EXPECT_NEAR(brightness, 0.8f, 5e-3f);
    // With saturation 0 the hue of 120 has no effect. The chroma is bounded, not compared with 0,
    // because of the difference between the whites.
    engine().HSBToLCH(l, c, h, 120.0f, 0.0f, 0.6f);
    EXPECT_LT(c, 0.005f);
}

// Collects the remaining runs, then checks that each public table builder reproduces the table
// held by the matching space.
TEST(EngineRuns, RunsPixelsAndBuilders)
{
    // The direct pair matrix and the way through XYZ agree.
    const float pro[3] = {0.3f, 0.6f, 0.2f};
    float run[3], pixel[3];
    engine().ProPhotoToAdobeRGBRun(pro, run, 1, 3, 3);
    engine().ProPhotoToAdobeRGB(pixel[0], pixel[1], pixel[2], pro[0], pro[1], pro[2]);
    float back[3];
    engine().AdobeRGBToProPhotoRun(run, back, 1, 3, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(run[c], pixel[c], 2e-3f) << c;
        EXPECT_NEAR(back[c], pro[c], 2e-3f) << c;
    }
    // A colour inside sRGB's gamut comes back.
    const float muted[3] = {0.5f, 0.45f, 0.4f};
    float srgb[3], again[3];
    engine().ProPhotoToSRGB(srgb[0], srgb[1], srgb[2], muted[0], muted[1], muted[2]);
    engine().sRGBToProPhoto(again[0], again[1], again[2], srgb[0], srgb[1], srgb[2]);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(again[c], muted[c], 2e-3f) << c;

    const uint16_t samples[3] = {0, 32768, 65535};
    uint16_t decoded[3], curve[3];
    engine().ProPhotoDecode16Run(samples, decoded, 1, 3, 3);
    EXPECT_EQ(decoded[0], 0);
    // Full scale differs between the two 16-bit runs: the ProPhoto decoder ends at 32767, the tone
    // curve at 65535.
    EXPECT_EQ(decoded[2], 32767);
    engine().toneCurveDecodeRun16(samples, curve, 1, 3, 3);
    EXPECT_EQ(curve[0], 0);
    EXPECT_EQ(curve[2], 65535);
    const float knee[3] = {0.196078f, 0.0f, 1.0f};
    float toned[3];
    engine().toneCurveEncodeRun(knee, toned, 1, 3, 3);
    EXPECT_NEAR(toned[0], 0.4196f, 1e-4f);
    // This run takes table positions, not samples in 0..1. Position 32767.5 lies half way between
    // two entries, and 65535 is the last one.
    const float index[3] = {0.0f, 32767.5f, 65535.0f};
    float linear[3];
    engine().ProPhotoDecodeIndexRun(index, linear, 1, 3, 3);
    const auto& table = engine().proPhotoSpace().to_linear;
    EXPECT_FLOAT_EQ(linear[1], 0.5f * table[32767] + 0.5f * table[32768]);
    EXPECT_FLOAT_EQ(linear[2], 1.0f);

    // Samples are divided by the last argument, 2, scaled to 65535 and truncated: 0.5 gives
    // 16383.75 and so 16383, and 1.0 gives 32767. The negative sample is held to 0.
    const float row[6] = {0.5f, 1.0f, 2.0f, -1.0f, 0.25f, 9.0f};
    uint16_t out[6];
    ASSERT_TRUE(CSC::load_row_16(out, row, 0, 2, 0, 3, 4, 65535.0f, 65535.0f, 65535.0f, 2.0f));
    EXPECT_EQ(out[0], 16383);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], 65535);
    EXPECT_EQ(out[3], 0);
    // With 3 in place of 4 for the seventh argument the call is refused, so the result must be
    // checked before the output row is read.
    EXPECT_FALSE(CSC::load_row_16(out, row, 0, 2, 0, 3, 3, 1.0f, 1.0f, 1.0f, 1.0f));

    // The builders give the spaces' own tables; sRGB is the parametric curve
    // of IEC 61966-2-1.
    EXPECT_EQ(CSC::buildProPhotoDecodeTable(), engine().proPhotoSpace().to_linear);
    EXPECT_EQ(CSC::buildProPhotoEncodeTable(), engine().proPhotoSpace().from_linear);
    EXPECT_EQ(CSC::buildPowerTable(2.19921875f), engine().adobeSpace().to_linear);
    const std::vector<float> decode = CSC::buildParametricDecodeTable(2.4, 1.055, 0.055, 12.92, 0.04045);
    const std::vector<float> encode = CSC::buildParametricEncodeTable(2.4, 1.055, 0.055, 12.92, 0.04045);
    // 0.04045 * 65535 is 2650.9, so 2650 and 2651 sit on either side of the decoding break.
    for (int i : {0, 1000, 2650, 2651, 40000, N - 1}) {
        EXPECT_NEAR(decode[size_t(i)], engine().sRGBSpace().to_linear[size_t(i)], 1e-6f) << i;
        EXPECT_NEAR(encode[size_t(i)], engine().sRGBSpace().from_linear[size_t(i)], 2e-6f) << i;
    }
    const auto& rlse = engine().rlseSpace();
    EXPECT_EQ(CSC::buildRLSEDecodeTable(), rlse.to_linear);
    EXPECT_EQ(CSC::buildRLSEEncodeTable(), rlse.from_linear);
    EXPECT_EQ(CSC::buildRLSECodeTable16(), rlse.from_linear_16);
    CSC::GenericSpace ext;
    // Fills two members that belong together, the extended table and its scale, so both are
    // compared.
    CSC::buildRLSEEncodeTableExt(ext);
    EXPECT_EQ(ext.from_linear_ext, rlse.from_linear_ext);
    EXPECT_EQ(ext.ext_scale, rlse.ext_scale);
    // Rounded to the integer scales, held to 0..1 first: 1 reaches the top.
    const std::vector<float> ramp = {-0.5f, 0.0f, 0.5f, 1.0f / 255.0f, 1.0f, 2.0f};
    // Table building rounds where pixel conversion truncates: 0.5 * 32767 = 16383.5 becomes 16384,
    // and 0.5 * 255 = 127.5 becomes 128. 1/255 gives 128.498 and so 128.
    EXPECT_EQ(CSC::toTable16(ramp), (std::vector<int16_t>{0, 0, 16384, 128, 32767, 32767}));
    EXPECT_EQ(CSC::toTable8(ramp), (std::vector<uint8_t>{0, 0, 128, 1, 255, 255}));
    EXPECT_EQ(CSC::toTable16(engine().sRGBSpace().from_linear), engine().sRGBSpace().from_linear_16);
    // The tone-curve space is the raw pipeline's own curve.
    for (int i : {0, 12850, 12851, 40000, N - 1})
        EXPECT_EQ(engine().curveSpace().from_linear[size_t(i)], RawCurveTables::baseToneCurve(float(i) / float(N - 1)))
            << i;
    const double m[9] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0 / 3.0};
    // 1/3 has no exact form in either type, so the entry must equal the double rounded once to
    // float.
    EXPECT_EQ(CSC::matrixFromDoubles(m)[8], float(1.0 / 3.0));
    EXPECT_EQ(CSC::copyMatrix(CSC::mat_ProPhoto_to_XYZ)[4], CSC::mat_ProPhoto_to_XYZ[4]);
}

// Decodes one row and checks the three outputs separately: linear colour, the table index behind
// each sample, and opacity.
TEST(TracedConversion, DecodeRow)
{
    BFImageBuffer in = image(2, CM::kProPhotoRGB, 2, true);
    setPixel<uint16_t>(in, 0, 0, 16384, 32768);
    at<uint16_t>(in, 0, 3) = 8192;
    setPixel<uint16_t>(in, 1, 100, 200, 300);
    at<uint16_t>(in, 1, 3) = 32768;
    // Two pixels of three colours each. Opacity goes to its own array, so the colour and index
    // arrays stay packed three to a pixel, without a gap for the fourth channel.
    float out[6], opacity[2];
    int indices[6];
    const float* table = engine().proPhotoSpace().to_linear.data();
    ASSERT_TRUE(CSC::decode_row(in, in.data, 0, out, indices, opacity, 2, false, true, table));
    // 16-bit samples over a maximum of 32768: 16384 is half way, 32768 the top.
    EXPECT_EQ(indices[0], 0);
    // 16384 * 65535 / 32768 = 32767.5, truncated to 32767. The decoded value is that single entry,
    // with no interpolation towards the next.
    EXPECT_EQ(indices[1], int(16384.0f * (65535.0f / 32768.0f)));
    EXPECT_EQ(indices[2], N - 1);
    EXPECT_EQ(out[1], table[indices[1]]);
    EXPECT_EQ(out[2], 1.0f);
    // 8192 / 32768 = 0.25: opacity is scaled by the maximum and does not go through the decoding
    // table.
    EXPECT_FLOAT_EQ(opacity[0], 0.25f);
    EXPECT_FLOAT_EQ(opacity[1], 1.0f);
}

} // namespace
