/*
 * Round-trips white point, negative and camera profile data through DngColorRender, which keeps
 * them as keyed properties. Each round trip fills an object, stores it with a setter, reads it
 * into a fresh object and compares the two. The tests also record what is lost or filled in on the
 * way, such as rounding and default values.
 */
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"

#include <gtest/gtest.h>

namespace {

TEST(DngColorRender, EmptyStateHasDefaults)
{
    DngColorRender render;
    EXPECT_TRUE(render.isEmpty());
    EXPECT_EQ(render.whiteXY(), QPointF(0.3324, 0.3474));

    // Without "Nega" the negative is left as it is.
    DngNegative negative;
    // The negative starts with values set, so any overwriting by the empty state would show. The
    // profile further down is prepared the same way but has to be reset.
    negative.colorChannels = 4;
    negative.setCameraWhiteXY(0.3, 0.31);
    render.negative(negative);
    EXPECT_EQ(negative.colorChannels, 4);
    EXPECT_TRUE(negative.hasCameraWhiteXY());

    // Without "CaPr" the profile becomes a default one.
    DngCameraProfile profile;
    profile.calibrationIlluminant1 = 21;
    profile.colorMatrix1 = DngMatrix::identity(3);
    render.cameraProfile(profile);
    EXPECT_EQ(profile.calibrationIlluminant1, 0);
    EXPECT_TRUE(profile.colorMatrix1.isEmpty());
}

TEST(DngColorRender, WhitePointRoundTrip)
{
    DngColorRender render;
    render.setWhiteXY(0.3127, 0.329);
    EXPECT_FALSE(render.isEmpty());
    EXPECT_EQ(render.whiteXY(), QPointF(0.3127, 0.329));
    // The two coordinates take 8 bytes each.
    EXPECT_EQ(render.properties().value(QStringLiteral("WhXY")).toByteArray().size(), 16);
}

TEST(DngColorRender, NegativeRoundTrip)
{
    DngNegative negative;
    negative.colorChannels = 3;
    negative.colorimetricReference = 1;
    negative.cameraCalibrationSignature = "com.example.calibration";
    negative.cameraCalibration1 = DngMatrix(3, 3, {1.01, 0, 0, 0, 0.99, 0, 0, 0, 1.02});
    negative.setCameraNeutral({0.5, 1.0, 0.7});
    // Three decimals are chosen on purpose: the value comes back as 0.33 because the stored form
    // keeps only hundredths.
    negative.setBaselineExposure(0.333);

    DngColorRender render;
    render.setNegative(negative);
    // A fresh object is read into, so a field that was not stored cannot pass by still holding its
    // old value.
    DngNegative back;
    render.negative(back);
    EXPECT_EQ(back.colorChannels, 3);
    EXPECT_EQ(back.colorimetricReference, 1);
    EXPECT_EQ(back.cameraCalibrationSignature, "com.example.calibration");
    EXPECT_EQ(back.cameraCalibration1.values(), negative.cameraCalibration1.values());
    EXPECT_TRUE(back.cameraCalibration2.isEmpty());
    EXPECT_EQ(back.cameraNeutral(), negative.cameraNeutral());
    // No analog balance is written as one 1.0 per channel.
    EXPECT_EQ(back.analogBalance(), DngVector({1.0, 1.0, 1.0}));
    // An invalid white point is written as (0, 0) and read back as none.
    EXPECT_FALSE(back.hasCameraWhiteXY());
    EXPECT_DOUBLE_EQ(back.baselineExposure(), 0.33);
}

TEST(DngColorRender, ProfileRoundTrip)
{
    DngCameraProfile profile;
    profile.calibrationSignature = "sig";
    profile.calibrationIlluminant1 = 17;
    profile.calibrationIlluminant2 = 21;
    // The entries are all different, so a mix-up of rows and columns would be noticed.
    profile.colorMatrix1 = DngMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
    profile.colorMatrix2 = DngMatrix(3, 3, {2, 0, 0, 0, 2, 0, 0, 0, 2});
    profile.forwardMatrix1 = DngMatrix(3, 3, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5});
    // A matrix that is not square, which checks that rows and columns are stored separately and
    // not derived from the number of values.
    profile.reductionMatrix2 = DngMatrix(3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});

    DngColorRender render;
    render.setCameraProfile(profile);
    DngCameraProfile back;
    render.cameraProfile(back);
    EXPECT_EQ(back.calibrationSignature, "sig");
    EXPECT_EQ(back.calibrationIlluminant1, 17);
    EXPECT_EQ(back.calibrationIlluminant2, 21);
    EXPECT_EQ(back.colorMatrix1.values(), profile.colorMatrix1.values());
    EXPECT_EQ(back.colorMatrix2.values(), profile.colorMatrix2.values());
    EXPECT_EQ(back.forwardMatrix1.values(), profile.forwardMatrix1.values());
    // Matrices that were never set must come back empty, not as zeros or an identity.
    EXPECT_TRUE(back.forwardMatrix2.isEmpty());
    EXPECT_TRUE(back.reductionMatrix1.isEmpty());
    EXPECT_EQ(back.reductionMatrix2.rows(), 3);
    EXPECT_EQ(back.reductionMatrix2.columns(), 4);
}

} // namespace
