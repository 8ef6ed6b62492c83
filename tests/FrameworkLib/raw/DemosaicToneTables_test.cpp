/*
 * Checks the tone functions, the lookup tables made with them, and what the choice of scale does
 * to a demosaiced picture. The tests that need built tables read one shared instance through
 * Tables(), so they must leave it unchanged. A sample is mapped by using it as the index: forward
 * goes into tone space and inverse goes back to the raw scale. The last test joins the parts: it
 * mosaics a hard scene, demosaics it on both scales and compares the blue left in clipped white.
 */
#include "DemosaicToneTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "AHDXTransFastFloat.h"
#include "BFImageBuffer.h"
#include "LSLCDFastFloat.h"
#include "NeverAbort.h"
#include "XTransTestImages.h"

namespace {

// Returns a reference to the shared instance, so its address can also be compared in the threading
// test.
const DemosaicToneTables& Tables()
{
    return DemosaicToneTables::shared();
}

TEST(DemosaicToneTables, ToneFunctionsAtTheirEnds)
{
    // Inputs outside 0 to 1 are clamped to the nearer end: -0.5 gives exactly 0 and 1.5 exactly 1.
    // The value at 1.0 comes only within rounding of 1.
    EXPECT_EQ(DemosaicToneTables::ToneCurve_ACRCubic(-0.5f), 0.0f);
    EXPECT_EQ(DemosaicToneTables::ToneCurve_ACRCubic(0.0f), 0.0f);
    EXPECT_EQ(DemosaicToneTables::ToneCurve_ACRCubic(1.5f), 1.0f);
    EXPECT_NEAR(DemosaicToneTables::ToneCurve_ACRCubic(1.0f), 1.0f, 1e-5f);
    // The two cubics meet at the knee.
    float const below = DemosaicToneTables::ToneCurve_ACRCubic(0.19607f);
    float const above = DemosaicToneTables::ToneCurve_ACRCubic(0.196079f);
    // The two inputs lie only 0.000009 apart, so a difference above 0.0001 would mean a jump
    // between the pieces, not the slope of the curve.
    EXPECT_NEAR(below, above, 1e-4f);

    // 0.002 lies on the straight piece of the sRGB curve near black, where encoding is a plain
    // factor of 12.92. The inverse uses the reciprocal, 0.07739938.
    EXPECT_FLOAT_EQ(DemosaicToneTables::sRGBLUT(0.002f), 12.92f * 0.002f);
    EXPECT_NEAR(DemosaicToneTables::sRGBLUT(1.0f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(DemosaicToneTables::inverse_sRGBLUT(0.02f), 0.02f * 0.07739938f);
    // 0.01 already encodes to about 0.1, so all four values take the power branch in both
    // directions.
    for (float x : {0.01f, 0.2f, 0.5f, 0.9f})
        EXPECT_NEAR(DemosaicToneTables::inverse_sRGBLUT(DemosaicToneTables::sRGBLUT(x)), x, 1e-5f);
}

TEST(DemosaicToneTables, TablesStartAtZeroAndNeverFall)
{
    auto const& t = Tables();
    // The sizes are asserted first because the loop below reads forward and inverse up to entry
    // kSize - 1.
    ASSERT_EQ(t.forward.size(), size_t(DemosaicToneTables::kSize));
    ASSERT_EQ(t.inverse.size(), size_t(DemosaicToneTables::kSize));
    EXPECT_EQ(t.forward[0], 0.0f);
    EXPECT_EQ(t.inverse[0], 0);
    EXPECT_EQ(t.forwardCurve[0], 0);
    EXPECT_EQ(t.inverseCurve[0], 0);
    // Starts at 1 because each entry is compared with the one before it. Equal neighbours are
    // allowed, since rounding can give two inputs the same code.
    for (size_t k = 1; k < size_t(DemosaicToneTables::kSize); ++k)
    {
        ASSERT_GE(t.forward[k], t.forward[k - 1]) << k;
        ASSERT_GE(t.inverse[k], t.inverse[k - 1]) << k;
        ASSERT_GE(t.forwardCurve[k], t.forwardCurve[k - 1]) << k;
    }
    // The bright end reaches (nearly) full scale.
    EXPECT_GE(t.forward.back(), 65500.0f);
    EXPECT_GE(t.inverse.back(), 65500);
    // A forward value serves as an index into inverse, so it must not pass 65535.
    EXPECT_LE(t.forward.back(), 65535.0f);
}

TEST(DemosaicToneTables, ForwardThenInverseFallsShortByFewCodes)
{
    auto const& t = Tables();
    int worst = 0;
    for (int k = 0; k < DemosaicToneTables::kSize; ++k)
    {
        // forward holds floats and the cast drops the fraction, so 1234.9 would read entry 1234 of
        // inverse. That loss is part of the round trip measured here.
        int const back = t.inverse[size_t(t.forward[size_t(k)])];
        worst = std::max(worst, std::abs(k - back));
    }
    // The pair is not an exact inverse: at least one code must come back changed, and none by more
    // than 80. The difference is taken without its sign.
    EXPECT_GT(worst, 0);
    EXPECT_LE(worst, 80);
}

TEST(DemosaicToneTables, SecantInverseUndoesTheCurve)
{
    // This covers the integer pair forwardCurve and inverseCurve, not the forward and inverse
    // tables used for mapping samples.
    auto const& t = Tables();
    // Where the curve is steep, A then IA comes back within a code or two.
    for (int k : {100, 1000, 5000, 20000, 40000})
        EXPECT_NEAR(t.inverseCurve[size_t(t.forwardCurve[size_t(k)])], k, 2) << k;
    // The identity curve inverts to itself.
    std::vector<int32_t> identity(DemosaicToneTables::kSize);
    for (int k = 0; k < DemosaicToneTables::kSize; ++k)
        identity[size_t(k)] = k;
    // With entry k equal to k the expected inverse is known without any tone curve, so this checks
    // the inversion alone. One code of rounding is allowed.
    auto const inverse = DemosaicToneTables::invertCurve(identity);
    for (int k : {0, 1, 777, 32768, 65534, 65535})
        EXPECT_NEAR(inverse[size_t(k)], k, 1) << k;
}

TEST(DemosaicToneTables, SharedTablesAreBuiltOnceAcrossThreads)
{
    const DemosaicToneTables* seen[8] = {};
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of seen, and i is captured by value because the loop
    // goes on changing it.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DemosaicToneTables::shared(); });
    // All threads must be joined before seen is read.
    for (auto& th : threads)
        th.join();
    for (auto const* p : seen)
        EXPECT_EQ(p, &Tables());
}

TEST(DemosaicToneTables, BuiltTablesEqualTheSharedOnes)
{
    // A second instance built from scratch must hold the same values, so building depends on
    // nothing that changes between runs. Only forward and inverse are compared.
    DemosaicToneTables const fresh;
    EXPECT_EQ(fresh.forward, Tables().forward);
    EXPECT_EQ(fresh.inverse, Tables().inverse);
}

TEST(DemosaicToneTables, WorkAreaGrowsByThePatternAndStopsAtTheImage)
{
    IntRect const image(0, 0, 600, 400);
    std::vector<std::vector<int>> const bayer{{0, 1}, {1, 2}};
    // Only the size of this pattern matters here, so every cell can hold the same code.
    std::vector<std::vector<int>> const xtrans(6, std::vector<int>(6, 1));

    EXPECT_EQ(DemosaicToneTables::workArea(IntRect(0, 0, 64, 64), image, bayer), IntRect(0, 0, 66, 66));
    // The margin equals the pattern size: 64 - 2 = 62 and 128 + 2 = 130 for the 2 x 2 pattern, 58
    // and 134 for the 6 x 6 one. Sides on the image border get no margin.
    EXPECT_EQ(DemosaicToneTables::workArea(IntRect(64, 64, 128, 128), image, bayer), IntRect(62, 62, 130, 130));
    EXPECT_EQ(DemosaicToneTables::workArea(IntRect(536, 336, 600, 400), image, bayer),
              IntRect(534, 334, 600, 400));
    EXPECT_EQ(DemosaicToneTables::workArea(IntRect(64, 64, 128, 128), image, xtrans), IntRect(58, 58, 134, 134));
    EXPECT_EQ(DemosaicToneTables::workArea(IntRect(0, 0, 600, 400), image, xtrans), image);
}

TEST(DemosaicToneTables, InverseMapsEverySampleOfSixteenBitBuffersOnly)
{
    std::vector<uint16_t> table(DemosaicToneTables::kSize);
    // A reversed table changes every value, so a sample that was skipped cannot pass for a mapped
    // one.
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = uint16_t(65535 - k);

    // The area starts at (10, 20), not at the origin, and has a fourth channel, which must be
    // mapped as well.
    BFImageBuffer rgba(PixelOrganization(ColorModelRGB, 3, true), IntRect(10, 20, 13, 22), 2);
    for (int y = 20; y < 22; ++y)
        for (int x = 10; x < 13; ++x)
            for (int c = 0; c < 4; ++c)
                *TypedSample<uint16_t>(rgba, x, y, c) = uint16_t(x * 100 + y * 10 + c);
    DemosaicToneTables::applyInverse(rgba, table);
    for (int y = 20; y < 22; ++y)
        for (int x = 10; x < 13; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(*TypedSample<uint16_t>(rgba, x, y, c), 65535 - (x * 100 + y * 10 + c));

    // An 8-bit buffer is left alone, so the 9 stays.
    BFImageBuffer bytes(PixelOrganization(), IntRect(0, 0, 2, 2), 1);
    *TypedSample<uint8_t>(bytes, 1, 1, 2) = 9;
    DemosaicToneTables::applyInverse(bytes, table);
    EXPECT_EQ(*TypedSample<uint8_t>(bytes, 1, 1, 2), 9);

    BFImageBuffer shortTable(PixelOrganization(), IntRect(0, 0, 2, 2), 2);
    *TypedSample<uint16_t>(shortTable, 0, 0, 0) = 5;
    // A table of 256 entries cannot cover 16-bit samples, so the buffer is left alone. Had it been
    // applied, the 5 would have become 1.
    DemosaicToneTables::applyInverse(shortTable, std::vector<uint16_t>(256, 1));
    EXPECT_EQ(*TypedSample<uint16_t>(shortTable, 0, 0, 0), 5);
}

// Clipped white (every channel at 65535) beside a saturated red, mosaiced
// through pattern; in tone space each sample goes through forward first.
BFImageBuffer WhiteBesideRed(const IntRect& area, const std::vector<std::vector<int>>& pattern, bool toneSpace)
{
    int const red[3] = {40000, 8000, 4000};
    int const n = int(pattern.size());
    BFImageBuffer m(PixelOrganization::SingleChannel(), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            int c = pattern[size_t(y % n)][size_t(x % n)];
            // red has three entries, so code 3, a second green, must be folded onto 1 before it is
            // used as an index.
            c = c == 3 ? 1 : c;
            // Columns 0 to 30 are white and the red begins at column 31, which LowestBlueOfWhite
            // relies on.
            int const v = x < 31 ? 65535 : red[c];
            *TypedSample<uint16_t>(m, x, y, 0) = uint16_t(toneSpace ? int(Tables().forward[size_t(v)]) : v);
        }
    return m;
}

// The lowest blue of the white half, away from the image's edges.
int LowestBlueOfWhite(const BFImageBuffer& out)
{
    int lowest = 65535;
    // Runs up to column 30, the last white one, where the neighbouring red does the most harm.
    // Taking the lowest value lets one bad pixel fail the check.
    for (int y = 8; y < out.area.bottom - 8; ++y)
        for (int x = 8; x < 31; ++x)
            lowest = std::min<int>(lowest, *TypedSample<uint16_t>(out, x, y, 2));
    return lowest;
}

// Both demosaics interpolate on the raw scale: in the tone-curve and sRGB
// space the flat top of the curve turns the white beside a red edge yellow
// (blue at about half of full scale), which the raw scale does not do.
TEST(DemosaicToneTables, BothDemosaicsKeepClippedWhiteBesideRed)
{
    using Entry = bool (*)(BFImageBuffer*, BFImageBuffer*, const std::vector<std::vector<int>>&, AbortTester&);
    struct Case
    {
        const char* name;
        Entry run;
        std::vector<std::vector<int>> pattern;
    };
    Case const cases[] = {{"Bayer", static_cast<Entry>(&LSLCDFastFloat), {{0, 1}, {1, 2}}},
                          {"X-Trans", &AHDXTransFastFloat, xtranstest::standardLayout()}};
    IntRect const image(0, 0, 72, 72);
    NeverAbort never;
    for (const Case& c : cases)
    {
        BFImageBuffer raw = WhiteBesideRed(image, c.pattern, false);
        BFImageBuffer out(PixelOrganization(), image, 2);
        ASSERT_TRUE(c.run(&raw, &out, c.pattern, never)) << c.name;
        EXPECT_GE(LowestBlueOfWhite(out), 60000) << c.name;

        // The same edge interpolated in tone space and mapped back.
        BFImageBuffer toned = WhiteBesideRed(image, c.pattern, true);
        // The result is mapped back to the raw scale before it is measured, so both limits, 60000
        // and 45000, are on the same scale.
        BFImageBuffer back(PixelOrganization(), image, 2);
        ASSERT_TRUE(c.run(&toned, &back, c.pattern, never)) << c.name;
        DemosaicToneTables::applyInverse(back, Tables().inverse);
        // This half shows that the scene is hard enough: if tone space kept the white too, the
        // check on the raw scale would prove little.
        EXPECT_LT(LowestBlueOfWhite(back), 45000) << c.name;
    }
}

}  // namespace
