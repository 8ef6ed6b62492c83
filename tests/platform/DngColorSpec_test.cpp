/*
 * Checks the colour model DngColorSpec builds, either from a negative and a camera profile or from
 * two matrices with their temperatures. The two matrix constants stand for the calibration
 * illuminants, and profile() packs them into a small profile that the tests then alter. Some tests
 * ask the model for its XYZ-to-camera matrix at a white and compare it with one worked out by
 * hand; others go back from a camera neutral to the white, or set a white and check that it lands
 * on D50. Matrix inversion and white adaptation, which such mappings rest on, have tests of their
 * own.
 */
#include "DngCameraProfile.h"
#include "DngColorSpec.h"
#include "DngNegative.h"
#include "DngTemperature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Written row by row: rows are camera channels, columns X, Y and Z. The two matrices differ in
// every element, so a comparison tells which of them, or which mix, the model returned.
const DngMatrix kMatrixA(3, 3, {0.75, -0.15, -0.10, -0.50, 1.30, 0.25, -0.20, 0.35, 0.90});
const DngMatrix kMatrixD65(3, 3, {0.70, -0.20, -0.05, -0.45, 1.25, 0.20, -0.10, 0.20, 0.60});

// The illuminants are EXIF light source codes: 17 is standard light A, 21 is D65 and 0 is unknown.
// With second false, colorMatrix2 stays as the profile's default has it.
DngCameraProfile profile(int illuminant1, int illuminant2, bool second = true)
{
    DngCameraProfile p;
    p.calibrationIlluminant1 = illuminant1;
    p.calibrationIlluminant2 = illuminant2;
    p.colorMatrix1 = kMatrixA;
    if (second)
        p.colorMatrix2 = kMatrixD65;
    return p;
}

// A failed ASSERT leaves only this helper, so the calling test goes on. The printed index counts
// along the rows: with three columns, 5 is row 1, column 2.
void expectMatrix(const DngMatrix& actual, const DngMatrix& expected)
{
    ASSERT_EQ(actual.rows(), expected.rows());
    for (size_t i = 0; i < actual.values().size(); ++i)
        EXPECT_NEAR(actual.values()[i], expected.values()[i], 1e-12) << i;
}

// Tint 0 puts the white on the black-body locus, so the temperature alone decides which matrix or
// mix is expected.
void whiteOf(double temperature, double& x, double& y)
{
    DngTemperature::temperatureTintToXY(temperature, 0, x, y);
}

TEST(DngColorSpec, InterpolatesByReciprocalTemperature)
{
    const DngColorSpec spec(DngNegative(), profile(17, 21));
    ASSERT_TRUE(spec.isValid());
    double x = 0, y = 0;
    // At and beyond the illuminants' temperatures, their own matrices.
    whiteOf(2000, x, y);
    // 2000 K lies below the 2856 K of light A, and 9000 K below lies above the 6504 K of D65.
    // Extending the weight past either end would give a matrix that is neither of the two.
    expectMatrix(spec.xyzToCamera(x, y), kMatrixA);
    whiteOf(9000, x, y);
    expectMatrix(spec.xyzToCamera(x, y), kMatrixD65);
    // Between them, weighted by 1/T.
    whiteOf(4000, x, y);
    double t = 0, n = 0;
    // The model sees only x and y, so the temperature is read back from them. Using 4000 directly
    // would carry the small error of the conversion into w, and expectMatrix allows only 1e-12.
    DngTemperature::xyToTemperatureTint(x, y, t, n);
    // The weight is 1 at 2856 K and 0 at 6504 K. Near 4000 K it is about 0.49, where a weight
    // linear in temperature would give about 0.69.
    const double w = (1.0 / t - 1.0 / 6504.0) / (1.0 / 2856.0 - 1.0 / 6504.0);
    expectMatrix(spec.xyzToCamera(x, y), kMatrixA.blend(kMatrixD65, w));
    // The illuminants may come in either order.
    const DngColorSpec swapped(DngNegative(), [] {
        DngCameraProfile p = profile(21, 17);
        // The matrices change places along with the illuminant codes, so each stays with its own
        // light and the same blend must come out.
        std::swap(p.colorMatrix1, p.colorMatrix2);
        return p;
    }());
    expectMatrix(swapped.xyzToCamera(x, y), kMatrixA.blend(kMatrixD65, w));
}

TEST(DngColorSpec, MatricesWithTemperaturesGiveTheSameModel)
{
    const DngColorSpec byProfile(DngNegative(), profile(17, 21));
    const DngColorSpec direct(kMatrixA, 2856.0, kMatrixD65, 6504.0);
    ASSERT_TRUE(direct.isValid());
    // One temperature below both illuminants, two between them and one above, so the clamped ends
    // and the blend are both compared.
    for (double t : {2500.0, 3500.0, 5000.0, 7000.0}) {
        double x = 0, y = 0;
        whiteOf(t, x, y);
        expectMatrix(direct.xyzToCamera(x, y), byProfile.xyzToCamera(x, y));
    }
    // Without a second matrix, or at equal temperatures, the first alone.
    expectMatrix(DngColorSpec(kMatrixA, 2856.0, DngMatrix(), 6504.0).xyzToCamera(0.3, 0.3), kMatrixA);
    // With equal temperatures the weight's denominator, 1/T1 - 1/T2, is zero, so this case has to
    // be decided before any division.
    expectMatrix(DngColorSpec(kMatrixA, 5000.0, kMatrixD65, 5000.0).xyzToCamera(0.3, 0.3), kMatrixA);
    EXPECT_FALSE(DngColorSpec(DngMatrix(2, 3), 5000.0, DngMatrix(), 0.0).isValid());
}

TEST(DngColorSpec, OneMatrixWhenTheSecondIsMissingOrUnknown)
{
    // The three profiles lack the second matrix, have an unknown first illuminant, or name the
    // same illuminant twice. Each must give the first matrix at a warm and at a cool white; a
    // model that still blended would move towards kMatrixD65 at the cool one.
    for (const DngCameraProfile& p : {profile(17, 21, false), profile(0, 21), profile(21, 21)}) {
        const DngColorSpec spec(DngNegative(), p);
        ASSERT_TRUE(spec.isValid());
        expectMatrix(spec.xyzToCamera(0.45, 0.41), kMatrixA);
        expectMatrix(spec.xyzToCamera(0.30, 0.31), kMatrixA);
    }
}

TEST(DngColorSpec, AnalogBalanceAndMatchingCalibrationApply)
{
    DngNegative negative;
    negative.colorChannels = 3;
    negative.setAnalogBalance({2.0, 1.0, 1.0});
    negative.cameraCalibrationSignature = "cal";
    // The factor 3 sits on another channel than the analog balance's 2, so each shows up in a row
    // of its own.
    negative.cameraCalibration1 = DngMatrix::diagonal({1.0, 3.0, 1.0});
    DngCameraProfile p = profile(17, 21, false);
    // Until the profile carries the negative's signature, the calibration stays out and only the
    // first row is scaled: 0.75 becomes 1.5.
    DngMatrix expected = DngMatrix::diagonal({2.0, 1.0, 1.0}) * kMatrixA;
    expectMatrix(DngColorSpec(negative, p).xyzToCamera(0.4, 0.4), expected);
    p.calibrationSignature = "cal";
    // Now that the signatures match, the second row is scaled as well: 1.30 becomes 3.90.
    expected = DngMatrix::diagonal({2.0, 3.0, 1.0}) * kMatrixA;
    expectMatrix(DngColorSpec(negative, p).xyzToCamera(0.4, 0.4), expected);
}

struct Xy
{
    double x, y;
};

class DngNeutralToXY : public ::testing::TestWithParam<Xy> {};

TEST_P(DngNeutralToXY, FindsTheWhiteOfANeutral)
{
    const Xy& w = GetParam();
    const DngColorSpec spec(DngNegative(), profile(17, 21));
    // The white as XYZ with Y = 1, taken through the matrix for that white: 0.40, 0.39 gives about
    // 1.026, 1, 0.538. The matrix depends on the white being sought, so neutralToXY has to find
    // the two together.
    const DngVector neutral = spec.xyzToCamera(w.x, w.y) * DngVector{w.x / w.y, 1.0, (1.0 - w.x - w.y) / w.y};
    double x = 0, y = 0;
    ASSERT_TRUE(spec.neutralToXY(neutral, x, y));
    EXPECT_NEAR(x, w.x, 1e-6);
    EXPECT_NEAR(y, w.y, 1e-6);
}

// Light A, D50 and D65 are the first, third and fourth; the second needs a blend, and the last
// lies off the locus on the green side.
INSTANTIATE_TEST_SUITE_P(Vectors, DngNeutralToXY, ::testing::Values(
    Xy{0.44757, 0.40745}, Xy{0.40, 0.39}, Xy{0.3457, 0.3585}, Xy{0.3127, 0.3290}, Xy{0.33, 0.36}));

TEST(DngColorSpec, RefusesWhatIsNoColourModel)
{
    // Values no chromaticity can have, so the checks at the end show that a refused call left its
    // outputs alone.
    double x = 7, y = 8;
    // A default profile has no matrix.
    EXPECT_FALSE(DngColorSpec(DngNegative(), DngCameraProfile()).isValid());
    EXPECT_FALSE(DngColorSpec(DngNegative(), DngCameraProfile()).neutralToXY({1, 1, 1}, x, y));
    // Channel counts that disagree.
    DngNegative four;
    four.colorChannels = 4;
    EXPECT_FALSE(DngColorSpec(four, profile(17, 21)).isValid());
    const DngColorSpec spec(DngNegative(), profile(17, 21));
    EXPECT_FALSE(spec.neutralToXY({1, 1}, x, y));
    // A zero neutral has no white point.
    EXPECT_FALSE(spec.neutralToXY({0, 0, 0}, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(DngMatrix, InverseAndPseudoInverse)
{
    const DngMatrix inverse = kMatrixA.inverted();
    expectMatrix(kMatrixA * inverse, DngMatrix::identity(3));
    // Four rows and three independent columns: only inverse times matrix gives an identity, here 3
    // x 3. The other order could not, as a 4 x 4 product of these has rank 3.
    const DngMatrix tall(4, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
    expectMatrix(tall.inverted() * tall, DngMatrix::identity(3));
    // A matrix built from its size alone is singular and its inverse comes back empty. So does a 3
    // x 3 matrix given two values instead of nine.
    EXPECT_TRUE(DngMatrix(3, 3).inverted().isEmpty());
    EXPECT_TRUE(DngMatrix(3, 3, {1, 2}).isEmpty());
}

} // namespace

namespace {

void expectWhiteMapsToD50(const DngColorSpec& spec)
{
    // Needs a successful setWhiteXY first. D50 with Y = 1 is about 0.9643, 1, 0.8251, and the size
    // check guards the indexing below.
    const DngVector xyz = spec.cameraToPCS() * spec.cameraWhite();
    ASSERT_EQ(xyz.size(), 3u);
    EXPECT_NEAR(xyz[0], 0.3457 / 0.3585, 1e-9);
    EXPECT_NEAR(xyz[1], 1.0, 1e-9);
    EXPECT_NEAR(xyz[2], (1.0 - 0.3457 - 0.3585) / 0.3585, 1e-9);
}

} // namespace

TEST(DngColorSpec, SetWhiteMapsTheCameraWhiteToD50)
{
    DngColorSpec spec(DngNegative(), profile(17, 21));
    double x = 0, y = 0;
    whiteOf(4200.0, x, y);
    ASSERT_TRUE(spec.setWhiteXY(x, y));
    EXPECT_EQ(spec.whiteX(), x);
    ASSERT_EQ(spec.cameraWhite().size(), 3u);
    // The camera white is scaled so that its largest channel is exactly 1.
    EXPECT_DOUBLE_EQ(*std::max_element(spec.cameraWhite().begin(), spec.cameraWhite().end()), 1.0);
    expectWhiteMapsToD50(spec);
    // The D50-to-camera matrix sends D50 to the camera white.
    const DngVector response = spec.pcsToCamera() * DngVector{0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(response[i], spec.cameraWhite()[i], 1e-9);
}

TEST(DngColorSpec, SetWhiteUsesForwardMatrices)
{
    DngCameraProfile p = profile(17, 21);
    // The rows add up to 1, 1 and 0.8 in both forward matrices, which is not D50 (0.9643, 1,
    // 0.8251). White can land on D50 only if the model normalises them first.
    p.forwardMatrix1 = DngMatrix(3, 3, {0.6, 0.3, 0.1, 0.25, 0.7, 0.05, 0.0, 0.1, 0.7});
    p.forwardMatrix2 = DngMatrix(3, 3, {0.7, 0.2, 0.1, 0.3, 0.65, 0.05, 0.05, 0.05, 0.7});
    DngNegative negative;
    // An uneven balance, so the forward matrix path has to allow for the channel gains to keep
    // white on D50.
    negative.setAnalogBalance({1.1, 1.0, 0.9});
    DngColorSpec spec(negative, p);
    double x = 0, y = 0;
    whiteOf(5500.0, x, y);
    ASSERT_TRUE(spec.setWhiteXY(x, y));
    expectWhiteMapsToD50(spec);
    // Not the plain inverse: the forward matrix shapes the other colours.
    const DngMatrix inverse = spec.pcsToCamera().inverted();
    EXPECT_GT(std::fabs(inverse(0, 1) - spec.cameraToPCS()(0, 1)), 1e-3);
}

TEST(DngColorSpec, SetWhiteRefusesPointsOutsideTheDiagram)
{
    DngColorSpec spec(DngNegative(), profile(17, 21));
    EXPECT_FALSE(spec.setWhiteXY(0.0, 0.3));
    // 0.7 + 0.5 is more than 1, which would leave a negative z; in the call before, x itself is 0.
    EXPECT_FALSE(spec.setWhiteXY(0.7, 0.5));
    // No white was accepted before, so a refusal must leave the results empty and not half set.
    EXPECT_TRUE(spec.cameraWhite().empty());
    EXPECT_TRUE(spec.cameraToPCS().isEmpty());
}

TEST(DngColorSpec, BradfordOfOneWhiteIsIdentity)
{
    const DngMatrix m = DngColorSpec::bradfordAdaptation(0.3127, 0.329, 0.3127, 0.329);
    expectMatrix(m, DngMatrix::identity(3));
}
