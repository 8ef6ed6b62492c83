/*
 * Checks the basic tone functions, mostly on a record built inside the test. SetSoftClip stores
 * white level, knee and bypass and fills softClipTable, and SoftClip and SoftClipFive then map
 * values with that state. NegativeEvTone needs no record; the white input it reports is what
 * SetNegativeEvGain returns and stores as the first of two gains. The remaining tests cover the
 * vibrance tables, the start and reset values of the gain tables, and the tone curves shared by
 * pointer.
 */
#include "BasicToneParameters.h"
#include "BasicToneState.h"
#include "ToneCurveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float const kNaN = std::numeric_limits<float>::quiet_NaN();

// The last argument is the bypass; 0 keeps the curve active for the given white level and knee.
BasicToneState SoftClipOf(float white, float knee)
{
    BasicToneState state;
    SetSoftClip(state, white, knee, 0.0f);
    return state;
}

}  // namespace

TEST(BasicToneState, NewRecordLeavesEveryValueAlone)
{
    BasicToneState const state;
    // A new record must pass values below 0 and above 1 unclipped, unlike one set by SetSoftClip,
    // which maps -0.2 to 0.
    for (float x : {-0.5f, 0.0f, 0.7f, 1.7f, 40.0f})
        EXPECT_EQ(SoftClip(state, x), x);
    EXPECT_EQ(state.softClipTable.size(), 65536u);
    EXPECT_FLOAT_EQ(state.softClipTable[32768], 32768.0f / 65535.0f);
}

TEST(BasicToneState, SoftClipRollsOffAboveTheKneeAndReachesOneAtTheWhiteLevel)
{
    BasicToneState const s = SoftClipOf(2.0f, 0.6f);
    // Up to the knee the identity (the table's step at the kink itself is
    // 3e-5 wide), from the white level on 1, below 0 nothing.
    for (float x : {0.0f, 0.1f, 0.3f, 0.6f})
        EXPECT_NEAR(SoftClip(s, x), x, 2e-5f);
    EXPECT_EQ(SoftClip(s, 2.0f), 1.0f);
    EXPECT_EQ(SoftClip(s, 7.5f), 1.0f);
    EXPECT_EQ(SoftClip(s, -0.2f), 0.0f);
    // NaN has to be caught before any table lookup, since converting it to an integer index is
    // undefined in C++; it maps to 0.
    EXPECT_EQ(SoftClip(s, kNaN), 0.0f);
    EXPECT_EQ(SoftClip(s, std::numeric_limits<float>::infinity()), 1.0f);
    // x = 1.3: m = 0.7 * 2 / 1.4 = 1, t = 1 - |1 - 1/2|^2 = 0.75, 0.6 + 0.4 * 0.75.
    EXPECT_NEAR(SoftClip(s, 1.3f), 0.9f, 1e-5f);
    // Slope at the knee (1 - k) W / (W - k) = 4/7; rising all the way.
    EXPECT_NEAR((SoftClip(s, 0.6001f) - 0.6f) / 0.0001f, 4.0f / 7.0f, 2e-3f);
    float previous = 0.0f;
    // The sweep runs from 0 to 2 in steps of 0.01, crossing the knee at i = 60 and ending on the
    // white level at i = 200.
    for (int i = 0; i <= 200; ++i)
    {
        float const y = SoftClip(s, 0.01f * float(i));
        EXPECT_GE(y, previous);
        EXPECT_LE(y, 1.0f);
        previous = y;
    }
}

TEST(BasicToneState, SetSoftClipIgnoresValuesOutsideTheirRanges)
{
    BasicToneState s = SoftClipOf(2.0f, 0.6f);
    std::vector<float> const table = s.softClipTable;
    // White level, knee and bypass are all refused here, so each field keeps its value and the
    // table stays as it was.
    SetSoftClip(s, 0.5f, 1.5f, -1.0f);
    EXPECT_EQ(s.whiteLevel, 2.0f);
    EXPECT_EQ(s.knee, 0.6f);
    EXPECT_EQ(s.bypass, 0.0f);
    EXPECT_EQ(s.softClipTable, table);
    // NaN makes every ordered comparison false, so a range check of the form x < low or x > high
    // would let it through.
    SetSoftClip(s, kNaN, kNaN, kNaN);
    EXPECT_EQ(s.whiteLevel, 2.0f);
    EXPECT_EQ(s.knee, 0.6f);
    EXPECT_EQ(s.softClipTable, table);
}

TEST(BasicToneState, BypassOfOneStopsTheSoftClipAndKeepsItsTable)
{
    BasicToneState s = SoftClipOf(2.0f, 0.6f);
    std::vector<float> const table = s.softClipTable;
    // The new white level is stored even with bypass 1, but the table still belongs to white 2 and
    // knee 0.6. SoftClip must then return 1.3 itself, not the 0.9 of the old curve.
    SetSoftClip(s, 3.0f, 0.5f, 1.0f);
    EXPECT_EQ(s.bypass, 1.0f);
    EXPECT_EQ(s.whiteLevel, 3.0f);
    EXPECT_EQ(s.softClipTable, table);
    EXPECT_EQ(SoftClip(s, 1.3f), 1.3f);
}

TEST(BasicToneState, SoftClipFiveTouchesFiveValues)
{
    BasicToneState const s = SoftClipOf(2.0f, 0.6f);
    // The sixth value repeats the second: 1.3 becomes 0.9 inside the five and must stay 1.3 just
    // past them.
    float v[6] = {0.5f, 1.3f, 2.5f, -1.0f, 0.6f, 1.3f};
    SoftClipFive(s, v);
    EXPECT_NEAR(v[0], 0.5f, 1e-6f);
    EXPECT_NEAR(v[1], 0.9f, 1e-5f);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[3], 0.0f);
    EXPECT_NEAR(v[4], 0.6f, 2e-5f);
    EXPECT_EQ(v[5], 1.3f);
}

TEST(BasicToneState, NegativeEvToneFollowsItsSlopeAndWhiteTables)
{
    // exposure, tone(0.1), tone(0.5), tone(1), white input; worked out from
    // the slope and white tables and the quadratic through (0.25, 0.25 f)
    // and (1, white) with slope f at 0.25.
    struct Case
    {
        double exposure, at01, at05, at1, white;
    };
    // The slope f is tone(0.1) / 0.1: 0.5 at -1 and 0.15 at -2, with -1.5 halfway at 0.325. Below
    // -5 the result stops changing, so -9 repeats that row, and a positive exposure is the
    // identity.
    Case const cases[] = {
        {-1.0, 0.05, 0.5 * 0.5 * 0.5 * 16.0 / 9.0 + (0.5 - 4.0 / 9.0) * 0.5 + 1.0 / 18.0, 1.0, 1.0},
        {-1.5, 0.0325, 0.21288285994106854, 0.778445739469617, 1.1348556580175968},
        {-2.0, 0.015, 0.12021016432658156, 0.5568914789392341, 1.304480469988503},
        {-3.0, 0.00625, 0.05323937104203457, 0.2604043393783113, 1.836219233520553},
        {-5.0, 0.0015625, 0.010973016741412147, 0.044069650672709355, 4.536436934536853},
        {-9.0, 0.0015625, 0.010973016741412147, 0.044069650672709355, 4.536436934536853},
        {2.0, 0.1, 0.5, 1.0, 1.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.exposure);
        double white = 0.0;
        EXPECT_NEAR(NegativeEvTone(0.1, c.exposure, &white), c.at01, 1e-12);
        EXPECT_NEAR(NegativeEvTone(0.5, c.exposure), c.at05, 1e-12);
        EXPECT_NEAR(NegativeEvTone(1.0, c.exposure), c.at1, 1e-12);
        EXPECT_NEAR(white, c.white, 1e-12);
        // The two pieces meet at 0.25 with equal value and slope.
        double const h = 1e-6;
        double const below = NegativeEvTone(0.25, c.exposure);
        double const above = NegativeEvTone(0.25 + h, c.exposure);
        // 0.2 lies on the straight piece through the origin, so tone(0.2) / 0.2 is f. The
        // difference quotient just above 0.25 must match it.
        EXPECT_NEAR((above - below) / h, NegativeEvTone(0.2, c.exposure) / 0.2, 1e-5);
        // At the white input the quadratic reaches 1.
        if (c.white > 1.0)
        {
            // With a white input of 1 the tone(1) check above already covers this.
            EXPECT_NEAR(NegativeEvTone(c.white, c.exposure), 1.0, 1e-9);
        }
    }
}

TEST(BasicToneState, ZeroOrNaNExposureIsTheIdentity)
{
    double white = 42.0;
    // Exposure 0 leaves the white output unwritten, so the caller's 42 survives; NaN does write
    // it, as 1. A caller that may pass 0 must initialise the variable.
    EXPECT_EQ(NegativeEvTone(0.3, 0.0, &white), 0.3);
    EXPECT_EQ(white, 42.0);
    double const x = NegativeEvTone(0.7, std::numeric_limits<double>::quiet_NaN(), &white);
    EXPECT_NEAR(x, 0.7, 1e-12);
    EXPECT_EQ(white, 1.0);
}

TEST(BasicToneState, NegativeEvGainPair)
{
    BasicToneState s;
    // Positive and NaN exposures both give the neutral gain 1.
    EXPECT_EQ(SetNegativeEvGain(s, 0.5f), 1.0f);
    EXPECT_EQ(s.exposureGain[0], 1.0f);
    EXPECT_EQ(s.exposureGain[1], 1.0f);
    EXPECT_EQ(SetNegativeEvGain(s, kNaN), 1.0f);

    float const white = SetNegativeEvGain(s, -2.0f);
    EXPECT_NEAR(white, 1.304480469988503, 1e-6);
    EXPECT_EQ(s.exposureGain[0], white);
    // The default tone curve below 1 stays below 1: its reciprocal gain is above 1.
    EXPECT_GT(s.exposureGain[1], 1.0f);
    EXPECT_TRUE(std::isfinite(s.exposureGain[1]));
}

TEST(BasicToneState, VibranceFillsItsTablesOnlyWhenNotZero)
{
    BasicToneState s;
    // With vibrance 0 the cube root table stays empty and the matrix stays the identity, even
    // though the saturation is not 1.
    SetVibranceAndSaturation(s, 0.0f, 1.25f);
    EXPECT_EQ(s.vibrance, 0.0f);
    EXPECT_EQ(s.saturation, 1.25f);
    EXPECT_TRUE(s.cubeRootTable.empty());
    float const identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(identity, identity + 9, s.vibranceMatrix));

    SetVibranceAndSaturation(s, 0.5f, 1.0f);
    ASSERT_EQ(s.cubeRootTable.size(), 65536u);
    EXPECT_EQ(s.cubeRootTable[0], 0.0f);
    EXPECT_FLOAT_EQ(s.cubeRootTable[65535], 1.0f);
    // Entry i holds the cube root of i / 65535; 8191 / 65535 is just under 1/8, so the entry is
    // just under 0.5.
    EXPECT_NEAR(s.cubeRootTable[8191], std::cbrt(8191.0 / 65535.0), 1e-6);
    EXPECT_FALSE(std::equal(identity, identity + 9, s.vibranceMatrix));
}

TEST(BasicToneState, InitAndResetOfTheTables)
{
    BasicToneState s;
    // Wrong sizes and contents beforehand show that InitToneTables sizes and refills the tables
    // itself.
    s.firstGainTable.clear();
    s.softClipTable.assign(10, 5.0f);
    InitToneTables(s);
    ASSERT_EQ(s.firstGainTable.size(), 65536u);
    EXPECT_EQ(s.firstGainTable[100], 0.0f);
    ASSERT_EQ(s.softClipTable.size(), 65536u);
    EXPECT_EQ(s.softClipTable[0], 0.0f);
    EXPECT_EQ(s.softClipTable[65535], 1.0f);
    // InitToneTables leaves the first gain table at 0, which is not neutral; ResetGainTables is
    // what brings both gain tables to 1.
    ResetGainTables(s);
    for (float g : s.firstGainTable)
        ASSERT_EQ(g, 1.0f);
    for (float g : s.secondGainTable)
        ASSERT_EQ(g, 1.0f);
}

TEST(BasicToneState, TheStageRecordHoldsTheSharedToneTables)
{
    BasicToneParameters const block;
    std::shared_ptr<std::vector<int>> forward, inverse;
    GetToneCurveTables(forward, inverse);
    // Comparing shared_ptr objects compares addresses, so these checks demand the very same
    // tables, not equal copies.
    EXPECT_EQ(block.forwardToneTable, forward);
    EXPECT_EQ(block.inverseToneTable, inverse);
    EXPECT_EQ(SharedToneTable(), forward);
    EXPECT_EQ(SharedInverseToneTable(), inverse);
    EXPECT_EQ(block.whiteLevel, 1.0f);
    EXPECT_EQ(block.knee, 0.6f);
    EXPECT_EQ(block.saturation, 0.0f);
    EXPECT_EQ(block.firstGainTable[65535], 0.0f);
    // This is the white input for exposure -2, so the block starts with that gain and not with 1.
    EXPECT_NEAR(block.exposureGain[0], 1.304480469988503, 1e-6);
}
