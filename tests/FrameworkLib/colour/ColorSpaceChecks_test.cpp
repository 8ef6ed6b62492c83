/*
 * Checks the transfer curve tables and colour space ids recorded in a MatrixShaperDescription,
 * then the self checks of ColorSpaceConversion. Curves are filled into a description, inspected
 * entry by entry and run through convertMatrixShaper, whose result must agree with the engine's
 * direct sRGB_to_ProPhoto. The tables are heap arrays that the tests release with freeCurves. The
 * self checks answer both by return value and by printed text, so stdout is captured around them.
 */
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using CM = ColorManager;
using CSC = ColorSpaceConversion;

// Setting the pointers to null lets a description be filled again or released twice, since
// deleting null does nothing.
void freeCurves(MatrixShaperDescription& d)
{
    for (int c = 0; c < 3; ++c) {
        delete[] d.inputCurveTable[c];
        delete[] d.outputCurveTable[c];
        d.inputCurveTable[c] = d.outputCurveTable[c] = nullptr;
    }
}

TEST(StandardCurves, TablesOfTheTransferFunctions)
{
    MatrixShaperDescription d;
    fillProPhotoDecodeCurves(d.inputSide(), 4096);
    fillSRGBEncodeCurves(d.outputSide(), 4096);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d.inputCurveUsed[c], 1);
        // The domain is the last index, one less than the number of entries: index 4095 stands for
        // 1.0 and holds 65535.
        EXPECT_EQ(d.inputCurveDomain[c], 4095);
        EXPECT_EQ(d.inputCurveEntries[c], 4096);
        EXPECT_EQ(d.inputCurveParameters[c][0], 0.0);
        EXPECT_EQ(d.inputCurveTable[c][4095], 65535);
        EXPECT_EQ(d.outputCurveTable[c][4095], 65535);
    }
    // ProPhoto's linear part ends at 1/32: entry 127 is 127/4095 / 16, entry
    // 128 is (128/4095)^1.8.
    EXPECT_EQ(d.inputCurveTable[0][127], 127);
    // 128/4095 is just above 1/32, and its power times 65535 is about 128.06, so the curve goes on
    // without a jump where the two parts meet.
    EXPECT_EQ(d.inputCurveTable[0][128], 128);
    // sRGB: 12.92 x below 0.0031308.
    EXPECT_EQ(d.outputCurveTable[1][12], int(12.0f / 4095.0f * 12.92f * 65535.0f));
    // The cast drops the fraction, so the table must hold truncated values, not rounded ones.
    EXPECT_EQ(d.outputCurveTable[1][2048], int((1.055 * std::pow(2048.0 / 4095.0, 1.0 / 2.4) - 0.055) * 65535.0));
    freeCurves(d);

    // Zero entries means no curve: the used flag set by the earlier fill is cleared and no table
    // is allocated.
    fillSRGBDecodeCurves(d.inputSide(), 0);
    EXPECT_EQ(d.inputCurveUsed[0], 0);
    EXPECT_EQ(d.inputCurveTable[0], nullptr);
}

TEST(StandardCurves, SourcesAndDestinations)
{
    MatrixShaperDescription d;
    // Without curves only the colour space id is recorded. With them, as in the next call, the id
    // becomes that of an opened profile and the tables carry the transfer function.
    ASSERT_TRUE(setStandardSource(d, CM::kSRGB, false, 4096));
    EXPECT_EQ(d.sourceColorSpace, CM::kSRGB);
    EXPECT_EQ(d.inputCurveUsed[2], 0);
    ASSERT_TRUE(setStandardSource(d, CM::kSRGB, true, 4096));
    EXPECT_EQ(d.sourceColorSpace, CM::kOpenedIccProfile);
    EXPECT_EQ(d.inputCurveUsed[2], 1);
    EXPECT_EQ(d.inputCurveTable[2][4095], 65535);

    d.destinationColorSpace = CM::kAdobeRGB;
    // A refused destination must leave the description as it was, both id and tables.
    EXPECT_FALSE(setStandardDestination(d, CM::kWideGamutRGB, true, 4096));
    EXPECT_EQ(d.destinationColorSpace, CM::kAdobeRGB);
    EXPECT_EQ(d.outputCurveTable[0], nullptr);
    ASSERT_TRUE(setStandardDestination(d, CM::kProPhotoRGB, true, 4096));

    // The engine run on recorded sRGB and ProPhoto curves agrees with its own
    // table conversion between the two spaces.
    static const float* m = CSC::mat_sRGB_to_ProPhoto;
    // The engine's matrix is in floats, so it is widened into a local array, which must outlive
    // the convertMatrixShaper call.
    const double matrix[9] = {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
    d.matrix = matrix;
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(CM::kSRGB);
    BFImageBuffer in(org, IntRect(0, 0, 4, 1), 4), viaCurves(org, IntRect(0, 0, 4, 1), 4),
        viaTables(org, IntRect(0, 0, 4, 1), 4);
    // Includes white and, with 0.02, a value on the straight part of the sRGB curve, which ends at
    // 0.04045.
    const float values[4][3] = {{0.1f, 0.5f, 0.9f}, {1.0f, 1.0f, 1.0f}, {0.02f, 0.3f, 0.6f}, {0.7f, 0.2f, 0.4f}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            *static_cast<float*>(in(Vector2<int>(x, 0), c)) = values[x][c];
    ASSERT_TRUE(CSC::instance().convertMatrixShaper(in, viaCurves, d));
    ASSERT_TRUE(CSC::instance().sRGB_to_ProPhoto(in, viaTables, false));
    // The tolerance of 0.002 is about half an 8-bit step.
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(*static_cast<float*>(viaCurves(Vector2<int>(x, 0), c)),
                        *static_cast<float*>(viaTables(Vector2<int>(x, 0), c)), 2e-3)
                << x << "," << c;
    freeCurves(d);
}

TEST(EngineSelfChecks, Matrices)
{
    const CSC& engine = CSC::instance();
    testing::internal::CaptureStdout();
    // The largest difference printed is about 0.0002, so a tolerance of 0.00002 fails here and
    // 0.0003 passes below. With the first argument false, pairs within tolerance are not listed.
    EXPECT_FALSE(engine.checkMatrices(false, 2e-5f));
    // Fetching the text also ends the capture; GoogleTest allows only one at a time, so this must
    // come before the next CaptureStdout.
    const std::string failed = testing::internal::GetCapturedStdout();
    EXPECT_NE(failed.find("ProPhoto-to-sRGB\nmaximum difference |  0.0002"), std::string::npos) << failed;
    EXPECT_NE(failed.find("~~~~~~~~  color space matrix test failed    ~~~~~~~~"), std::string::npos);
    // The Wide Gamut composites agree to 5e-6, so they stay silent.
    EXPECT_EQ(failed.find("ProPhoto-to-WideGamut"), std::string::npos);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(engine.checkMatrices(false, 0.0003f));
    const std::string passed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(passed, "\n\ncolor space matrix test passed @ tolerance 0.000300\n\n\n");

    // The Bradford pair between D50 and D65 and the D50 sRGB matrices.
    float adapted[9];
    // The right-hand matrix acts first: sRGB to XYZ at D65, then the adaptation to D50. The
    // product must match the ready-made D50 matrix.
    CSC::multiplyMatrices(adapted, CSC::mat_d65_to_d50_XYZ, CSC::mat_sRGB_D65_to_XYZ);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CSC::checkCompositeMatrix(adapted, CSC::mat_sRGB_D50_to_XYZ, "adapted", false, 1e-4f));
    EXPECT_TRUE(CSC::checkInversePair(CSC::mat_d50_to_d65_XYZ, CSC::mat_d65_to_d50_XYZ, "", false, 1e-5f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(EngineSelfChecks, Tables)
{
    CSC& engine = CSC::instance();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(engine.checkTables(1e-3f));
    const std::string passed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(passed.rfind("\nDecoding and encoding lut transforms\n# of lut points:  65536\n", 0), 0u);
    // The names are padded to 15 characters, so the check also depends on the column layout of the
    // report.
    for (const char* name : {"ProPhoto luts  ", "sRGB luts      ", "AdobeRGB luts  ", "WideGamut luts ",
                             "CIELAB func/inv", "CIELAB encode  ", "CIELAB decode  ", "CIELAB enc/dec "})
        EXPECT_NE(passed.find(std::string(name) + "  maximum error "), std::string::npos) << name;
    EXPECT_NE(passed.find("encoding/decoding luts test passed"), std::string::npos);

    testing::internal::CaptureStdout();
    // A bound of 1e-9 is far below one 16-bit step of 1/65535, so the tables can't meet it and the
    // failure report is exercised.
    EXPECT_FALSE(engine.checkTables(1e-9f));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("~~~~~~~~~   luts test failed    ~~~~~~~~"),
              std::string::npos);
}

} // namespace
