// The electronic noise model: pixel constants and ISO constants of a
// reference camera, the linear tables, level factors, the RLSE re-indexing
// against a double-precision reckoning, and the guards against unusable
// camera data, unbuilt tables and stale domains.
#include "ElectronicNoiseModel.h"
#include "ReferenceCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace
{
// Checked by the compiler, so this test stops building as soon as the model becomes copyable.
// copyTo is the way to duplicate one.
static_assert(!std::is_copy_constructible<ElectronicNoiseModel>::value, "a copy would share the tables");
static_assert(!std::is_copy_assignable<ElectronicNoiseModel>::value, "a copy would share the tables");

// The tolerance scales with the expected value, so one default suits constants from below 1 to
// above 48000. An expected value of 0 would demand exact equality.
void expectRelative(float actual, double expected, double tolerance = 2e-6)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << "expected " << expected;
}

// Looks at the constants first and reads the tables only once they exist. A model without tables
// passes on its constants alone, so a test that means to check the tables must call setIso first.
bool allFinite(ElectronicNoiseModel const& m)
{
    for (float v : {m.pixelPitch, m.fillFactor, m.fullWellElectrons, m.amplifierElectrons, m.readoutElectrons,
                    m.codeValuesPerElectron, m.readVarianceCodeValues})
        if (!std::isfinite(v))
            return false;
    if (!m.hasTables())
        return true;
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < m.tableSize; ++i)
            if (!std::isfinite(m.noiseData[t][i]))
                return false;
    return true;
}
} // namespace

TEST(ElectronicNoiseModel, ReferenceCameraConstantsAndTables)
{
    ElectronicNoiseModel m;
    EXPECT_TRUE(m.setCameraData(referenceCamera()));
    expectRelative(m.pixelPitch, 5.35714);
    // The share of the pixel that collects light: (5.35714 - 0.1)^2 / 5.35714^2 = 0.963.
    expectRelative(m.fillFactor, 0.963015);
    expectRelative(m.fullWellElectrons, 48129.1);
    // The noise floor at base ISO is the full well divided by two to the dynamic range: 48129.1 /
    // 2^13.59 = 3.903.
    expectRelative(m.amplifierElectrons, 3.90310);
    // What remains at ISO 3200 once the amplifier part is taken out in quadrature. The total there
    // is 48129.1 / 32 / 2^10.66 = 0.9296 and the amplifier part 3.903 / 32 = 0.122, so
    // sqrt(0.9296^2 - 0.122^2) = 0.9215.
    expectRelative(m.readoutElectrons, 0.92152, 1e-5);
    // Until an ISO is set this constant holds one over the root of the full well. setIso replaces
    // it with 65535 / 1925.16 = 34.04.
    expectRelative(m.codeValuesPerElectron, 1.0 / std::sqrt(48129.1), 1e-5);

    EXPECT_TRUE(m.setIso(65535, 2500.0f));
    expectRelative(m.isoGain, 25.0);
    expectRelative(m.fullWellAtIso, 1925.16, 5e-6);
    expectRelative(m.codeValuesPerElectron, 34.0413);
    // The readout variance plus the amplifier variance reduced by the gain: 0.9215^2 + (3.903 /
    // 25)^2 = 0.8736. Multiplied by 34.0413^2 it becomes 1012.31 in code values.
    expectRelative(m.readVarianceElectrons, 0.873582, 2e-5);
    expectRelative(m.readVarianceCodeValues, 1012.31, 2e-5);
    ASSERT_TRUE(m.hasTables());
    EXPECT_EQ(m.tableDomain, 0);
    EXPECT_TRUE(m.tablesHoldVariances);
    // The linear tables are a straight line: shot noise growing with the code on top of the
    // constant read variance. Entry 0 therefore holds the read variance alone, and the three
    // channels agree.
    for (int i : {0, 1, 1000, 40000, 65535})
        for (int t = 0; t < 3; ++t)
            expectRelative(m.noiseData[t][i], i * 34.0413 + 1012.31, 2e-5);
    EXPECT_EQ(m.varianceAt(100), m.noiseData[1][100]);
    // One entry for each code from 0 to 65535, so the size is one more than the range.
    EXPECT_EQ(m.noiseTables[0].size, 65536);
    EXPECT_EQ(m.noiseTables[0].range, 65535.0f);
}

TEST(ElectronicNoiseModel, DeadDimensionAndReadoutFloor)
{
    ElectronicNoiseModel m;
    CameraNoiseData d = referenceCamera();
    // Zero and negative dead dimensions are replaced by 0.25, and getCameraData hands back the
    // replacement, not the value that was passed in.
    for (float dead : {0.0f, -1.0f})
    {
        d.pixelDeadDim = dead;
        m.setCameraData(d);
        EXPECT_EQ(m.pixelDeadDim, 0.25f);
        CameraNoiseData back;
        EXPECT_EQ(m.getCameraData(back).pixelDeadDim, 0.25f);
    }
    // Here zero again stands for 0.25, giving 5 - 0.25 = 4.75, but a negative value is subtracted
    // as it is, giving 5 + 0.5 = 5.5.
    EXPECT_FLOAT_EQ(m.fillFactorFor(5.0f, 0.0f), 4.75f * 4.75f / 25.0f);
    EXPECT_FLOAT_EQ(m.fillFactorFor(5.0f, -0.5f), 5.5f * 5.5f / 25.0f);

    // After-gain noise above the total at the high ISO: the floor of 0.5.
    d.baseDR = 5.0f;
    // Five stops at base ISO put the after-gain noise at full well / 32, which the gain of 32
    // lowers to full well / 1024. Twelve stops at the high ISO allow a total of only full well /
    // 131072. The difference of the squares is negative and has no real root, hence the floor.
    d.highDR = 12.0f;
    m.setCameraData(d);
    EXPECT_EQ(m.readoutElectrons, 0.5f);
}

TEST(ElectronicNoiseModel, LevelFactorsAndScaleFactor)
{
    ElectronicNoiseModel m;
    m.setCameraData(referenceCamera());
    EXPECT_TRUE(m.setScaleFactor(3, 1.0f)); // no factors yet: nothing to do
    EXPECT_EQ(m.scaleNoiseFactor, 1.0f);
    m.setIso(65535, 800.0f);
    // Growth of the noise from one level to the next. The factor of a level is the running
    // product, so level 3 has 1.28 * 1.41 * 1.65 = 2.97792 and level 0 has 1.
    double const growth[] = {1.28, 1.41, 1.65, 1.75, 1.85, 1.9, 1.95, 2, 2, 2, 2, 2, 2, 2, 2};
    ASSERT_EQ(m.levelNoiseFactors.size(), 16u);
    double f = 1.0;
    for (int n = 1; n < 16; ++n)
    {
        f *= growth[n - 1];
        expectRelative(m.levelNoiseFactors[size_t(n)], f, 1e-5);
    }
    expectRelative(m.levelNoiseFactors[3], 2.97792, 1e-5);
    expectRelative(m.levelNoiseFactors[15], 9144.31, 1e-5);

    struct Case
    {
        int level;
        float scale;
        double factor;
    } const cases[] = {{0, 1.0f, 1.0}, {1, 1.0f, 1.28}, {0, 3.0f, 1.586988}, {2, 1.5f, 1.8048}, {20, 1.0f, 32005.09}};
    // Scale 3 at level 0 lies log2(3) = 1.585 levels up and is interpolated linearly: 1.28 + 0.585
    // * (1.8048 - 1.28) = 1.587. At level 2 a scale of 1.5 leaves the level's own factor. Level 20
    // continues the last segment in a straight line: 9144.31 + 5 * 4572.16 = 32005.09.
    for (Case const& c : cases)
    {
        EXPECT_TRUE(m.setScaleFactor(c.level, c.scale));
        expectRelative(m.scaleNoiseFactor, c.factor, 1e-5);
        expectRelative(m.scaleNoiseFactorSquared, c.factor * c.factor, 2e-5);
    }
    // Sets a known factor first. The refused calls that follow, with a scale below 1, a negative
    // level and an undefined scale, must leave this 1.28 in place.
    m.setScaleFactor(1, 1.0f);
    EXPECT_FALSE(m.setScaleFactor(0, 0.5f));
    EXPECT_FALSE(m.setScaleFactor(-1, 1.0f));
    EXPECT_FALSE(m.setScaleFactor(0, std::nanf("")));
    EXPECT_EQ(m.scaleNoiseFactor, 1.28f);

    ElectronicNoiseModel half;
    half.levelNoiseGrowth = 0.5f;
    half.setCameraData(referenceCamera());
    half.setIso(65535, 800.0f);
    // The setting multiplies the growth of each level, so 1.28 becomes 0.64. From level 8 on the
    // growth is 2 * 0.5 = 1, which is why levels 7 and 15 have the same factor.
    expectRelative(half.levelNoiseFactors[7], 0.27906, 1e-4);
    expectRelative(half.levelNoiseFactors[15], 0.27906, 1e-4);
}

TEST(ElectronicNoiseModel, RlseConversionMatchesADoubleReckoning)
{
    ElectronicNoiseModel m;
    m.setCameraData(referenceCamera());
    m.setIso(65535, 2500.0f);
    // The slope and offset of the linear variances are taken before the conversion, so the
    // expected values rest on the linear model and not on the converted tables.
    double const k = m.codeValuesPerElectron;
    double const r = m.readVarianceCodeValues;
    ASSERT_TRUE(m.convertToLog());
    EXPECT_EQ(m.tableDomain, 1);
    EXPECT_TRUE(m.tablesHoldVariances);
    // Code 18000 stands for linear 1.0, 1000 codes make a stop, and linear 2.3 fills the 65535
    // scale. At c = 18000, p is 28493.5 and s is 985.4, so one deviation upwards is 1000 *
    // log2(1.0346) = 49.0 codes. The floor follows the linear table, which is read at whole codes.
    // The result is squared because the tables hold variances.
    auto expected = [&](int c) {
        double const p = std::pow(2.0, (c - 18000) / 1000.0) / 2.3 * 65535.0;
        double const s = std::sqrt(std::floor(p) * k + r);
        double const d = 1000.0 * std::log2((p + s) / p);
        return d * d;
    };
    // Linear 2.3 falls at 18000 + 1000 * log2(2.3) = 19201.6, so the last two codes lie on either
    // side of the top of the scale.
    for (int c : {5000, 9000, 15526, 18000, 19201, 19202})
        for (int t = 0; t < 3; ++t)
            expectRelative(m.noiseData[t][c], expected(c), 2e-3);
    // Replicated below the noise floor and above the top code.
    EXPECT_EQ(m.noiseData[0][0], m.noiseData[0][5000]);
    // Code 5000 corresponds to a linear code of about 3.5. Entries below it repeat its value, as a
    // look-up there still needs a usable variance.
    EXPECT_EQ(m.noiseData[2][4999], m.noiseData[2][5000]);
    EXPECT_EQ(m.noiseData[1][65535], m.noiseData[1][19202]);
    EXPECT_EQ(m.noiseData[1][19203], m.noiseData[1][19202]);

    // A second conversion is refused and changes nothing.
    float const before = m.noiseData[0][12000];
    // The conversion reads its input as linear. Running it on tables already in log would re-index
    // them twice, so both forms refuse.
    EXPECT_FALSE(m.convertToLog());
    EXPECT_FALSE(m.convertToLogPerChannel());
    EXPECT_EQ(m.noiseData[0][12000], before);

    ElectronicNoiseModel per;
    per.setCameraData(referenceCamera());
    per.setIso(65535, 2500.0f);
    ASSERT_TRUE(per.convertToLogPerChannel());
    EXPECT_EQ(per.tableDomain, 3);
    // With no multipliers given, the middle table of the per-channel form must match the common
    // form bit for bit. The two differ in the domain number they record, 3 against 1.
    EXPECT_EQ(std::memcmp(per.noiseData[1], m.noiseData[1], sizeof(float) * 65536), 0);
}

TEST(ElectronicNoiseModel, ConversionWithMultipliersAndMatrix)
{
    ElectronicNoiseModel m;
    m.setCameraData(referenceCamera());
    m.setIso(65535, 2500.0f);
    double const k = m.codeValuesPerElectron;
    double const r = m.readVarianceCodeValues;
    // Unequal multipliers make each channel read the linear table at a different place. The first
    // matrix row sums to 1 and the other two to about 0, so both kinds of row are covered.
    float const multipliers[3] = {2.0f, 1.0f, 1.5f};
    float const matrix[9] = {0.3f, 0.5f, 0.2f, -0.1875f, -0.3125f, 0.5f, 0.5f, -0.3571429f, -0.1428571f};
    ASSERT_TRUE(m.convertToLog(multipliers, matrix));
    int const c = 16000;
    for (int j = 0; j < 3; ++j)
    {
        double const v = std::pow(2.0, (c - 18000) / 1000.0);
        double const p = v / multipliers[j] / 2.3 * 65535.0;
        double const variance = std::floor(p) * k + r;
        double weights = 0;
        // Independent noise adds in variance, so the matrix weights enter squared and their signs
        // drop out. The first row gives 0.09 + 0.25 + 0.04 = 0.38.
        for (int i = 0; i < 3; ++i)
            weights += double(matrix[3 * j + i]) * matrix[3 * j + i];
        double const s = std::sqrt(weights * variance);
        double const d = 1000.0 * std::log2((p + s) / p);
        expectRelative(m.noiseData[j][c], d * d, 2e-3);
    }
}

TEST(ElectronicNoiseModel, SetIsoAfterAConversionGivesLinearVariancesAgain)
{
    ElectronicNoiseModel m;
    m.setCameraData(referenceCamera());
    m.setIso(65535, 2500.0f);
    ASSERT_TRUE(m.convertToLog());
    // Leaves the tables changed in two ways, in log and as deviations. setIso has to undo both,
    // since it rebuilds the tables from the constants.
    ASSERT_TRUE(m.toStandardDeviations());
    m.setIso(65535, 2500.0f);
    EXPECT_EQ(m.tableDomain, 0);
    EXPECT_TRUE(m.tablesHoldVariances);
    expectRelative(m.noiseData[0][1000], 1000 * 34.0413 + 1012.31, 2e-5);
    EXPECT_TRUE(m.convertToLog());
}

TEST(ElectronicNoiseModel, StandardDeviationsAndVariances)
{
    ElectronicNoiseModel m;
    m.setCameraData(referenceCamera());
    m.setIso(65535, 2500.0f);
    float const variance = m.noiseData[2][300];
    ASSERT_TRUE(m.toStandardDeviations());
    // The second call must succeed and do nothing. Taking the root again would leave fourth roots,
    // which the comparison below would catch.
    ASSERT_TRUE(m.toStandardDeviations());
    EXPECT_FALSE(m.tablesHoldVariances);
    EXPECT_FLOAT_EQ(m.noiseData[2][300], std::sqrt(variance));
    EXPECT_FALSE(m.convertToLog()); // only variances can be re-indexed
    ASSERT_TRUE(m.toVariances());
    EXPECT_TRUE(m.tablesHoldVariances);
    // A root followed by a square does not give back the exact float, so a small relative error is
    // allowed.
    EXPECT_NEAR(m.noiseData[2][300], variance, variance * 1e-6);
}

TEST(ElectronicNoiseModel, SnrThresholds)
{
    ElectronicNoiseModel m;
    m.setCameraData(referenceCamera());
    m.setIso(65535, 2500.0f);
    int a = -1, b = -1, c = -1;
    // j / sqrt(j k + r) passes 0.1 first at j = 4 (4 / 33.9 > 0.1 > 3 / 33.4).
    ASSERT_TRUE(m.snrThresholds(0.1f, a, b, c));
    // The result is the last code still below the wanted ratio, not the first one above it.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 3);
    // Code 1 already has a ratio of 0.03, so no code but 0 lies below the limit. At the other
    // extreme the ratio never exceeds 43.9, and the search ends at the top code.
    m.snrThresholds(1e-6f, a, b, c);
    EXPECT_EQ(a, 0);
    m.snrThresholds(1e6f, a, b, c);
    EXPECT_EQ(c, 65535);
}

TEST(ElectronicNoiseModel, UnbuiltTablesAreRefused)
{
    ElectronicNoiseModel m;
    // No setIso follows, so there are no tables. Every call that needs them must report failure
    // instead of reading them.
    m.setCameraData(referenceCamera());
    int a = 7, b = 7, c = 7;
    EXPECT_FALSE(m.snrThresholds(0.1f, a, b, c));
    EXPECT_FALSE(m.convertToLog());
    EXPECT_FALSE(m.convertToLogPerChannel());
    EXPECT_FALSE(m.toStandardDeviations());
    EXPECT_FALSE(m.toVariances());
    EXPECT_EQ(m.tableDomain, 0);
}

TEST(ElectronicNoiseModel, UnusableCameraDataFallBackToFiniteConstants)
{
    int const big = std::numeric_limits<int>::max();
    float const nan = std::nanf("");
    struct Case
    {
        int x, y;
        float w, h, base, baseDR, high, highDR;
    } const cases[] = {
        {0, 0, 36, 24, 100, 10, 3200, 9},      {6000, 4000, 0, 24, 100, 10, 3200, 9},
        {6000, 4000, 36, 24, 0, 10, 3200, 9},  {6000, 4000, 36, 24, 100, 10, 0, 9},
        {6000, 4000, nan, 24, 100, 10, 3200, 9}, {6000, 4000, 36, 24, 100, nan, 3200, 9},
        {-6000, 4000, 36, 24, 100, 10, 3200, 9},
    };
    // Each row spoils the pixel counts, a sensor dimension, an ISO or a dynamic range, with zero,
    // a negative number or an undefined value.
    for (Case const& c : cases)
    {
        ElectronicNoiseModel m;
        // False reports that the data were unusable, yet the model must remain fit for use. setIso
        // is called next so that allFinite also covers the tables.
        EXPECT_FALSE(m.setCameraData(c.x, c.y, c.w, c.h, c.base, c.baseDR, c.high, c.highDR, 0.2f));
        m.setIso(65535, 800.0f);
        EXPECT_TRUE(allFinite(m)) << c.x << " " << c.w << " " << c.base << " " << c.high;
    }
    // The default record (no camera found) gets the reference pixel.
    ElectronicNoiseModel m;
    m.setCameraData(CameraNoiseData());
    EXPECT_EQ(m.pixelPitch, m.referencePixelPitch);
    EXPECT_NEAR(m.fullWellElectrons, 65700.0f, 10.0f);

    // Pixel counts whose 32-bit product overflows.
    EXPECT_TRUE(m.setCameraData(big, 4, 36.0f, 24.0f, 100.0f, 10.0f, 3200.0f, 9.0f, 0.0001f));
    // The product, about 8.6e9, does not fit in 32 bits, so it is formed in double here. The pitch
    // comes to about 0.317 um, still well above the dead dimension of 0.0001.
    expectRelative(m.pixelPitch, 1000.0 * std::sqrt(864.0 / (double(big) * 4.0)), 1e-5);

    // A zero or undefined ISO and full scale.
    ElectronicNoiseModel z;
    z.setCameraData(referenceCamera());
    // The call reports the bad argument but puts a usable value in its place: 65535 for the full
    // scale and, below, 100 for the ISO.
    EXPECT_FALSE(z.setIso(0, 800.0f));
    EXPECT_EQ(z.maxCodeValue, 65535.0f);
    EXPECT_FALSE(z.setIso(65535, 0.0f));
    EXPECT_EQ(z.iso, 100.0f);
    EXPECT_TRUE(allFinite(z));
}

TEST(ElectronicNoiseModel, CopyToAndTextFields)
{
    ElectronicNoiseModel m;
    CameraNoiseData d = referenceCamera();
    std::string const longName(300, 'x');
    // Fills the field to its last byte. The model must cut the name to 255 characters and add its
    // own terminator, or strlen would run past the array.
    std::memcpy(d.model, longName.data(), sizeof d.model); // no terminating zero
    m.setCameraData(d);
    EXPECT_EQ(std::strlen(m.model), 255u);
    m.setIso(65535, 2500.0f);
    // A fractional full scale, to show that the copy receives the whole number 65535.
    m.maxCodeValue = 65535.7f;
    ASSERT_TRUE(m.convertToLog());

    ElectronicNoiseModel other;
    other.levelNoiseGrowth = 0.5f;
    // The source holds log tables, but the copy comes out linear with fresh variances. The target
    // keeps its own growth setting, while the camera data, the ISO and the full scale come from
    // the source.
    ASSERT_TRUE(m.copyTo(other));
    EXPECT_EQ(other.maxCodeValue, 65535.0f);
    EXPECT_EQ(other.iso, 2500.0f);
    EXPECT_EQ(other.levelNoiseGrowth, 0.5f);
    EXPECT_EQ(other.tableDomain, 0);
    EXPECT_STREQ(other.make, "Test");
    EXPECT_EQ(std::strlen(other.model), 255u);
    expectRelative(other.noiseData[0][10], 10 * 34.0413 + 1012.31, 2e-5);

    CameraNoiseData back;
    other.getCameraData(back);
    EXPECT_EQ(back.model[255], 0);
    EXPECT_EQ(back.xPixels, 6720);

    ElectronicNoiseModel logged;
    // Unit multipliers and the identity matrix. The temporary vectors live until the end of the
    // full expression, so their pointers are valid throughout the call, but the callee could not
    // keep them.
    EXPECT_TRUE(m.copyToLog(std::vector<float>(3, 1.0f).data(),
                            std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}.data(), logged));
    EXPECT_EQ(logged.tableDomain, 1);
    EXPECT_EQ(ElectronicNoiseModel::rlseCodesPerStop(), 1000.0f);
}
