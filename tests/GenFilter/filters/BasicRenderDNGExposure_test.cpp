// Exposure curves of the basic panel and the roll-off helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "BasicRenderDNG.h"
#include "ToneLutPair.h"

namespace
{

// Entry count handed to the builders. With 65536 entries the step is 1/65535, so entry 0 stands
// for x = 0 and entry kN - 1 for x = 1 exactly.
constexpr int kN = 65536;

enum class Builder
{
    Rendered,
    Raw
};

// The two gain halves and the coefficients that the same call recorded, kept together so that a
// test can hold the table against the record.
struct Built
{
    ToneLutPair pair;
    ExposureCurveCoefficients record;
};

// Runs one exposure builder on a new pair. The builders multiply into the gains they find, and a
// new pair holds 1 in every entry, so the result is the exposure curve alone. c and d default to
// 1, which is neutral for c but gives a factor of 0.95 for d.
Built Build(Builder builder, float ev, float c = 1.0f, float d = 1.0f)
{
    Built built;
    if (builder == Builder::Rendered)
        BasicRenderDNG::ExposureDNGEXPLUT(built.pair.lowHalf, built.pair.highHalf, kN, built.record, ev, c, d);
    else
        BasicRenderDNG::ExposureDNGRawLUT(built.pair.lowHalf, built.pair.highHalf, kN, built.record, ev, c, d);
    return built;
}

// Curve value at entry i of the low half (x = i/(n-1)) or the high half.
float LowValue(ToneLutPair const& pair, std::size_t i)
{
    // The tables hold gains, so a curve value is gain times x. At entry 0 this is 0 whatever the
    // gain, which is why the tests read lowHalf[0] directly.
    return pair.lowHalf[i] * (float(i) / float(pair.size() - 1));
}
float HighValue(ToneLutPair const& pair, std::size_t i)
{
    // The high half covers x from 1 to 2. Its entry 0 and the last entry of the low half both
    // stand for x = 1.
    return pair.highHalf[i] * (1.0f + float(i) / float(pair.size() - 1));
}

void ExpectMonotone(ToneLutPair const& pair)
{
    // This value is carried from the low loop into the high loop, so a drop at the seam at x = 1
    // fails as well as one inside a half. The slack of 1e-6 absorbs the rounding of gain times x.
    float previous = LowValue(pair, 0);
    for (std::size_t i = 1; i < pair.size(); ++i)
    {
        float const v = LowValue(pair, i);
        // A failing ASSERT leaves this helper but not the test that called it, so the caller's
        // loop goes on with its next curve.
        ASSERT_GE(v, previous - 1e-6f) << "low entry " << i;
        previous = v;
    }
    for (std::size_t i = 0; i < pair.size(); ++i)
    {
        float const v = HighValue(pair, i);
        ASSERT_GE(v, previous - 1e-6f) << "high entry " << i;
        previous = v;
    }
}

}  // namespace

// For raw input the exponent is 5 down to -1 stop, 4 - ev between -1 and -2, and 6 below that. The
// samples at -1.001 and -1.999 would show a jump where the pieces join.
TEST(ExposureDNGRawLUT, ExponentMeetsFromBothSidesAtMinusOneAndMinusTwo)
{
    struct Case
    {
        float ev;
        float a;
    };
    Case const cases[] = {{-0.5f, 5.0f}, {-1.0f, 5.0f}, {-1.001f, 5.001f}, {-1.5f, 5.5f},
                          {-1.999f, 5.999f}, {-2.0f, 6.0f}, {-4.0f, 6.0f}};
    for (Case const& c : cases)
    {
        Built const built = Build(Builder::Raw, c.ev);
        EXPECT_NEAR(built.record.a, c.a, 1e-5f) << c.ev;
        // In the raw builder a1 follows a at a distance of 1: at -1.5 stops a is 5.5 and a1 is
        // 4.5.
        EXPECT_NEAR(built.record.a1, c.a - 1.0f, 1e-5f) << c.ev;
        // The raw slope is the plain power of two, 0.5 at -1 stop, without the extra table factor
        // that the rendered builder applies.
        EXPECT_FLOAT_EQ(built.record.slope, std::exp2(c.ev));
        EXPECT_EQ(built.record.X0, 0.6f);
    }
}

// The amplitude is a table entry chosen by the stops, times c held to 0.95..1.05, times a factor
// that runs from 0.95 at d = 1 to 1.1 at d = 1.3. It is the height of the curve at x = 1.
TEST(ExposureDNGEXPLUT, AmplitudeReadsTheTablesAndSaturatesTheFactors)
{
    struct Case
    {
        Builder builder;
        float ev;
        float c;
        float d;
        float amplitude;
    };
    // At -2.5 stops the result lies halfway between the entries for 2 and 3 stops, 0.57 and 0.26:
    // 0.95 x 0.415 = 0.394. In the last row the factors 1.05 and 1.1 would push the entry over 1,
    // so it is cut there.
    Case const cases[] = {
        {Builder::Rendered, -5.0f, 1.0f, 1.0f, 0.04f * (1.0f * 0.95f)},   // 0.038
        {Builder::Rendered, -7.0f, 1.0f, 1.0f, 0.04f * (1.0f * 0.95f)},   // beyond 5 stops: last entry
        {Builder::Rendered, -2.5f, 1.0f, 1.0f, 0.5f * (0.57f * 0.95f) + 0.5f * (0.26f * 0.95f)},
        {Builder::Raw, -3.0f, 1.0f, 0.5f, 0.3f * 0.95f},                  // d below 1 saturates at 0.95
        {Builder::Raw, -3.0f, 1.0f, 1.3f, 0.3f * 1.1f},
        {Builder::Raw, -3.0f, 1.0f, 2.0f, 0.3f * 1.1f},                   // d above 1.3 saturates at 1.1
        {Builder::Raw, -3.0f, 0.5f, 1.0f, 0.3f * (0.95f * 0.95f)},        // c clamped to 0.95
        {Builder::Raw, -3.0f, 2.0f, 1.0f, 0.3f * (1.05f * 0.95f)},        // and to 1.05
        {Builder::Raw, -1.0f, 1.05f, 1.3f, 1.0f},                         // entries clamped to 1
    };
    for (Case const& c : cases)
    {
        Built const built = Build(c.builder, c.ev, c.c, c.d);
        EXPECT_NEAR(built.record.y1, c.amplitude, 2e-6f) << c.ev << " " << c.c << " " << c.d;
        // The curve passes through (1, J).
        EXPECT_NEAR(LowValue(built.pair, kN - 1), c.amplitude, 2e-6f);
    }
}

// At -1 stop the slope is 0.5 x 0.76 = 0.38. Here a1 lies 0.5 above a, while the raw builder puts
// it 1 below, so the two records can't be read by one rule.
TEST(ExposureDNGEXPLUT, RenderedNegativeShapeFollowsTheShapeTable)
{
    Built const built = Build(Builder::Rendered, -1.0f);
    EXPECT_FLOAT_EQ(built.record.slope, 0.5f * 0.76f);
    EXPECT_FLOAT_EQ(built.record.a, 3.5f);
    EXPECT_FLOAT_EQ(built.record.a1, 4.0f);
    Built const far = Build(Builder::Rendered, -6.0f);
    EXPECT_FLOAT_EQ(far.record.a, 5.5f);
    EXPECT_FLOAT_EQ(far.record.a1, 6.0f);
}

TEST(ExposureDNGEXPLUT, NegativeCurvesStartAtZeroAndAreContinuousAtOne)
{
    for (Builder builder : {Builder::Rendered, Builder::Raw})
        for (float ev : {-0.3f, -1.0f, -2.7f, -5.0f})
        {
            Built const built = Build(builder, ev);
            // The value at x = 0 would be 0 with any finite gain, so the gain itself is compared.
            EXPECT_EQ(built.pair.lowHalf[0], 0.0f);
            // Both sides stand for x = 1, taken from different tables. A mismatch would show as a
            // step in tones that cross 1.
            EXPECT_NEAR(HighValue(built.pair, 0), LowValue(built.pair, kN - 1), 1e-6f);
            // The line above 1 has the recorded slope.
            EXPECT_NEAR(HighValue(built.pair, kN - 1) - HighValue(built.pair, 0), built.record.y1d, 1e-4f);
            ExpectMonotone(built.pair);
        }
}

// With ev of 0 or more the curve is pinned at (1, 1) and brightens below it. Zero stops belongs to
// this branch too.
TEST(ExposureDNGEXPLUT, PositiveCurvesMapOneToOneAndLeaveTheHighHalf)
{
    for (Builder builder : {Builder::Rendered, Builder::Raw})
        for (float ev : {0.0f, 0.4f, 1.0f, 3.3f, 5.0f, 8.0f})
        {
            Built const built = Build(builder, ev);
            EXPECT_NEAR(LowValue(built.pair, kN - 1), 1.0f, 1e-6f) << ev;
            // A gain is output over input, which has no value at x = 0, so entry 0 keeps its
            // neutral 1.
            EXPECT_EQ(built.pair.lowHalf[0], 1.0f);
            // Exact equality, not a tolerance: the high half must come back as it went in.
            EXPECT_EQ(built.pair.highHalf, std::vector<float>(kN, 1.0f));
            ExpectMonotone(built.pair);
        }
}

// The rendered builder records posA and posB for a positive exposure, while the raw builder leaves
// both at 0. A reader of the record therefore can't tell from zero rates that no exposure was
// applied.
TEST(ExposureDNGEXPLUT, PositiveRenderedCurveRecordsItsRates)
{
    Built const built = Build(Builder::Rendered, 1.0f);
    EXPECT_FLOAT_EQ(built.record.posA, 3.2f);
    EXPECT_FLOAT_EQ(built.record.posB, 1.8f);
    // The negative coefficients are not touched.
    EXPECT_EQ(built.record.slope, 0.0f);

    Built const raw = Build(Builder::Raw, 1.0f);
    EXPECT_EQ(raw.record.posA, 0.0f);
    EXPECT_EQ(raw.record.posB, 0.0f);
}

// A second call on the same pair has to square the gains, so that several builders can be chained
// on one pair. A gain of 0.5 becomes 0.25.
TEST(ExposureDNGEXPLUT, MultipliesIntoTheExistingGains)
{
    Built twice = Build(Builder::Raw, -1.0f);
    Built const once = Build(Builder::Raw, -1.0f);
    ExposureCurveCoefficients record;
    BasicRenderDNG::ExposureDNGRawLUT(twice.pair.lowHalf, twice.pair.highHalf, kN, record, -1.0f, 1.0f, 1.0f);
    // Starts at 1 because entry 0 of a negative curve is 0, and 0 squared would prove nothing. The
    // stride gives 16 samples over the table.
    for (std::size_t i = 1; i < std::size_t(kN); i += 4099)
        EXPECT_FLOAT_EQ(twice.pair.lowHalf[i], once.pair.lowHalf[i] * once.pair.lowHalf[i]);
}

// Two separate refusals: tables shorter than the count, and an exposure that is NaN although the
// length of 100 fits.
TEST(ExposureDNGEXPLUT, RefusesUnusableInput)
{
    ToneLutPair pair(100);
    ExposureCurveCoefficients record;
    EXPECT_THROW(BasicRenderDNG::ExposureDNGEXPLUT(pair.lowHalf, pair.highHalf, kN, record, -1.0f, 1.0f, 1.0f),
                 std::invalid_argument);
    EXPECT_THROW(BasicRenderDNG::ExposureDNGRawLUT(pair.lowHalf, pair.highHalf, 100, record,
                                                   std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f),
                 std::invalid_argument);
    // The gains are still 1 after both exceptions, so the checks come before the first write.
    EXPECT_EQ(pair.lowHalf, std::vector<float>(100, 1.0f));
}

TEST(FillRolloffLutPair, SoftShoulderEndsAtHalfOf0955)
{
    ToneLutPair pair;
    BasicRenderDNG::FillRolloffLutPair(pair.lowHalf, pair.highHalf, kN, 0.0f, 1.0f);
    // The last high entry is x = 2, so a gain of 0.4775 puts the curve at 0.955 there.
    EXPECT_NEAR(pair.highHalf[kN - 1], 0.4775f, 1e-6f);
    EXPECT_EQ(pair.lowHalf[0], 1.0f);
    EXPECT_NEAR(HighValue(pair, 0), LowValue(pair, kN - 1), 1e-6f);
}

// With 0.2 and 1.5 the curve is the identity up to x = 0.2, then a line from (0.2, 0.2) to (0.6,
// 0.4), then x / 1.5. Entries 1 and 2 lie on the first piece, 4 and 6 on the second, 8 and high
// entry 3 (x = 1.3) on the third.
TEST(FillRolloffLutPair, LinearSegmentsForPositiveA)
{
    // n = 11: x = 0, 0.1, ..., 1.
    ToneLutPair pair(11);
    BasicRenderDNG::FillRolloffLutPair(pair.lowHalf, pair.highHalf, 11, 0.2f, 1.5f);
    EXPECT_EQ(pair.lowHalf[1], 1.0f);
    EXPECT_EQ(pair.lowHalf[2], 1.0f);
    EXPECT_NEAR(LowValue(pair, 6), 0.4f, 1e-6f);  // 0.6 / b
    // x = 0.4 is 0.2 past the start of the middle line, whose slope is (0.4 - 0.2) / (0.6 - 0.2) =
    // 0.5, so the value is 0.3.
    EXPECT_NEAR(LowValue(pair, 4), 0.2f + 0.5f * 0.2f, 1e-6f);
    EXPECT_NEAR(pair.lowHalf[8], 1.0f / 1.5f, 1e-6f);
    EXPECT_NEAR(pair.highHalf[3], 1.0f / 1.5f, 1e-6f);
}

TEST(LiftToneLutToe, LiftsALowToeTowards018)
{
    std::vector<float> curve(kN);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = float(i) / float(kN - 1);
    std::vector<float> copy;
    // Taken before the call, which overwrites curve. Entry 1162 holds 0.01773, so v is about 0.07,
    // the level expected at the upper end of the lifted toe.
    float const v = curve[1162] + 0.052276354f;
    BasicRenderDNG::LiftToneLutToe(curve, copy, kN);
    ASSERT_EQ(copy.size(), std::size_t(kN));
    EXPECT_FLOAT_EQ(curve[0], 0.18f);
    EXPECT_NEAR(curve[1161], v, 1e-3f);
    EXPECT_NEAR(curve[kN - 1], 1.0f, 1e-6f);
    // The second vector receives the lifted curve, not a backup of the input.
    EXPECT_EQ(curve, copy);
}

TEST(LiftToneLutToe, LeavesAHighToeAndReadsTheToeOfShortTables)
{
    std::vector<float> high(kN, 0.2f);
    std::vector<float> copy;
    BasicRenderDNG::LiftToneLutToe(high, copy, kN);
    EXPECT_EQ(high, std::vector<float>(kN, 0.2f));
    // When the toe is already high enough, the call returns without filling the second vector. A
    // caller must not expect a copy in that case.
    EXPECT_TRUE(copy.empty());

    // 257 entries: the toe entry is round(0.017731 x 256) = 5, not 1162.
    std::vector<float> shortCurve(257, 0.0f);
    shortCurve[5] = 0.2f;
    BasicRenderDNG::LiftToneLutToe(shortCurve, copy, 257);
    EXPECT_EQ(shortCurve[0], 0.0f);
    // Entry 5 is what changes between the two calls: at 0.2 entry 0 stays 0, at 0 it is lifted to
    // 0.18. This shows which entry the decision reads.
    shortCurve[5] = 0.0f;
    BasicRenderDNG::LiftToneLutToe(shortCurve, copy, 257);
    EXPECT_FLOAT_EQ(shortCurve[0], 0.18f);
}
