/*
 * Checks the colour conversions of a camera profile: between temperature with tint and xy
 * chromaticity, and from a white point to camera matrices. The plain conversions run on a
 * default-built object. Tests of the calibration logic start from identityCamera and change single
 * matrix entries, so an expected result can be traced to one number. Matrices are flat float
 * arrays, and colour matrices hold four rows of three so that a fourth channel fits.
 */
#include "CameraColorSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Both calibrations get the same identity matrix, with the fourth row left at zero for a
// three-channel camera. Tests then alter one entry to tell the two apart.
CameraColorSpecParams identityCamera(float t1, float t2)
{
    CameraColorSpecParams p;
    p.channels = 3;
    p.calibrationTemperature1 = t1;
    p.calibrationTemperature2 = t2;
    float const identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::memcpy(p.colorMatrix1, identity, sizeof identity);
    std::memcpy(p.colorMatrix2, identity, sizeof identity);
    return p;
}

}  // namespace

TEST(CameraColorSpec, TemperatureTintToXYMatchesPublishedPoints)
{
    struct Case
    {
        float temperature, tint, x, y;
    };
    Case const cases[] = {
        {5000.0f, 0.0f, 0.34510f, 0.35162f},
        {6500.0f, 0.0f, 0.31353f, 0.32353f},
        {5000.0f, 20.0f, 0.34641f, 0.36624f},
    };
    CameraColorSpec const spec;
    for (Case const& c : cases)
    {
        float xy[2];
        spec.temperatureTintToXY(c.temperature, c.tint, xy);
        EXPECT_NEAR(xy[0], c.x, 2e-5f) << c.temperature << "/" << c.tint;
        EXPECT_NEAR(xy[1], c.y, 2e-5f) << c.temperature << "/" << c.tint;
    }
}

TEST(CameraColorSpec, XYToTemperatureTintCarriesItsOffsets)
{
    CameraColorSpec const spec;
    float t = 0.0f;
    float tint = 0.0f;
    // This point is not the one the forward conversion gives for 5000 and 0, which is (0.34510,
    // 0.35162). The difference is the offset that the reverse conversion carries.
    spec.xyToTemperatureTint(0.345669f, 0.358496f, &t, &tint);
    EXPECT_NEAR(t, 5000.0f, 0.05f);
    EXPECT_NEAR(tint, 0.0f, 0.05f);

    // The inverse adds no offset back, so a round trip drifts.
    float xy[2];
    spec.temperatureTintToXY(5000.0f, 0.0f, xy);
    spec.xyToTemperatureTint(xy[0], xy[1], &t, &tint);
    EXPECT_NEAR(t, 4998.18f, 0.05f);
    EXPECT_NEAR(tint, -9.596f, 0.01f);
}

TEST(CameraColorSpec, EqualCalibrationsMakeOneIlluminant)
{
    CameraColorSpecParams p = identityCamera(6500.0f, 6500.0f);
    // Without this change the two matrices would be equal from the start, and the comparison below
    // would prove nothing.
    p.colorMatrix2[0] = 7.0f;
    CameraColorSpec const spec(p);
    EXPECT_EQ(spec.temperature1, 5000.0f);
    EXPECT_EQ(spec.temperature2, 5000.0f);
    EXPECT_FALSE(spec.twoIlluminants);
    EXPECT_EQ(0, std::memcmp(spec.colorMatrix1, spec.colorMatrix2, sizeof spec.colorMatrix1));
}

TEST(CameraColorSpec, NormalisesOnlyMatricesFarFromUnitRowSum)
{
    CameraColorSpec const spec;
    // The largest row sum is 1.005, within one percent of 1, so the matrix must come back
    // unchanged.
    float nearOne[12] = {1.005f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0};
    spec.normalizeColorMatrix(nearOne);
    EXPECT_EQ(nearOne[0], 1.005f);
    // The largest row sum is 2, so the whole matrix is divided by 2: the entry in another row
    // falls from 1 to 0.5 as well.
    float two[12] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    spec.normalizeColorMatrix(two);
    EXPECT_FLOAT_EQ(two[0], 1.0f);
    EXPECT_FLOAT_EQ(two[4], 0.5f);
}

TEST(CameraColorSpec, InterpolatesColourMatricesByReciprocalTemperature)
{
    CameraColorSpecParams p = identityCamera(2850.0f, 6500.0f);
    p.colorMatrix1[0] = 0.5f;   // row sums stay inside the 1 % band or below 1
    p.colorMatrix2[0] = 0.25f;
    CameraColorSpec const spec(p);
    float cm[12];
    float fm[12];
    float xy[2];
    // 2000 lies below the lower calibration temperature and 8000 above the higher, so each takes
    // the nearer matrix unmixed instead of extrapolating.
    spec.temperatureTintToXY(2000.0f, 0.0f, xy);
    spec.findXYZtoCamera(xy[0], xy[1], cm, fm);
    EXPECT_FLOAT_EQ(cm[0], spec.colorMatrix1[0]);
    spec.temperatureTintToXY(8000.0f, 0.0f, xy);
    spec.findXYZtoCamera(xy[0], xy[1], cm, fm);
    EXPECT_FLOAT_EQ(cm[0], spec.colorMatrix2[0]);
    // fm starts uninitialised, so these zeros must have been written by findXYZtoCamera.
    for (float f : fm)
        EXPECT_EQ(f, 0.0f);

    spec.temperatureTintToXY(4000.0f, 0.0f, xy);
    float t = 0.0f;
    float tint = 0.0f;
    // The temperature is read back from xy because findXYZtoCamera receives nothing else, and the
    // round trip does not return exactly 4000.
    spec.xyToTemperatureTint(xy[0], xy[1], &t, &tint);
    spec.findXYZtoCamera(xy[0], xy[1], cm, fm);
    // The weight is linear in 1/T. Near 4000 it is about 0.49, where a weight linear in T would be
    // 0.68, so the mixed entry is about 0.37.
    float const g = (1.0f / t - 1.0f / 6500.0f) / (1.0f / 2850.0f - 1.0f / 6500.0f);
    EXPECT_NEAR(cm[0], g * spec.colorMatrix1[0] + (1.0f - g) * spec.colorMatrix2[0], 1e-6f);
}

TEST(CameraColorSpec, BradfordOfAWhiteWithItselfIsIdentity)
{
    CameraColorSpec const spec;
    float const white[2] = {0.3127f, 0.329f};
    float m[9];
    spec.mapWhiteMatrix(white, white, m);
    // Indices 0, 4 and 8 form the diagonal. The tolerance absorbs the rounding of multiplying a
    // matrix by its inverse.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], i % 4 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

TEST(CameraColorSpec, SetWhiteOnThreeChannelsStoresMinimumFourthWhite)
{
    CameraColorSpec spec(identityCamera(2850.0f, 6500.0f));
    spec.setWhiteXY(0.3457f, 0.3585f);
    // A three-channel camera has no fourth white, so that slot holds the small positive minimum
    // instead of zero.
    EXPECT_FLOAT_EQ(spec.cameraWhite[3], 0.001f);
    float largest = 0.0f;
    for (int k = 0; k < 3; ++k)
        largest = std::max(largest, spec.cameraWhite[k]);
    // The white is scaled so that its largest channel is 1.
    EXPECT_FLOAT_EQ(largest, 1.0f);
}

TEST(CameraColorSpec, PseudoInverseRefusesASingularMatrix)
{
    CameraColorSpec const spec;
    // The second row is twice the first, so no inverse exists. The 42 in the result shows whether
    // a refused call wrote anything.
    float const singular[12] = {1, 2, 3, 2, 4, 6, 1, 1, 1, 0, 0, 0};
    float result[12];
    std::fill(result, result + 12, 42.0f);
    EXPECT_FALSE(spec.pseudoInverse(singular, result, 3));
    for (float v : result)
        EXPECT_EQ(v, 42.0f);

    float const m[12] = {2, 0, 0, 0, 4, 0, 1, 0, 1, 0, 0, 0};
    ASSERT_TRUE(spec.pseudoInverse(m, result, 3));
    // The input has rows of three, the result rows of four, so the diagonal sits at 0, 5 and 10.
    // Index 8 starts the third row: z = r3 - 0.5 * r1 gives -0.5.
    EXPECT_NEAR(result[0], 0.5f, 1e-6f);
    EXPECT_NEAR(result[5], 0.25f, 1e-6f);
    EXPECT_NEAR(result[8], -0.5f, 1e-6f);
    EXPECT_NEAR(result[10], 1.0f, 1e-6f);
    // The unused fourth column is set to zero, replacing the 42 left from before.
    EXPECT_EQ(result[3], 0.0f);
}
