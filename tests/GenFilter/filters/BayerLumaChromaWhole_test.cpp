#include "BayerLumaChromaWhole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AbortAtPoll.h"
#include "BFImageBuffer.h"
#include "DemosaicTestMosaics.h"
#include "DemosaicToneTables.h"
#include "DummyAbortTester.h"
#include "RenderAbortException.h"

namespace {

using namespace demosaictest;

// A single-sample mosaic of value(x, y, colour) over area.
BFImageBuffer PlaneMosaic(IntRect const& area, CfaPattern const& pattern, uint16_t (*value)(int, int, int))
{
    BFImageBuffer b(PixelOrganization::SingleChannel(), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(b, x, y, 0) = value(x, y, ColourAt(pattern, x, y));
    return b;
}

BFImageBuffer Marked(IntRect const& area)
{
    BFImageBuffer b(PixelOrganization(), area, 2);
    std::memset(b.data, 0x5A, size_t(b.bufferSize));
    return b;
}

bool Untouched(BFImageBuffer const& b)
{
    auto const* bytes = static_cast<const unsigned char*>(b.data);
    for (uint64_t i = 0; i < b.bufferSize; ++i)
        if (bytes[i] != 0x5A)
            return false;
    return true;
}

// The round trip of a sample through the curve domain and back.
int RoundTrip(int s)
{
    DemosaicToneTables const& t = DemosaicToneTables::shared();
    return t.inverse[size_t(t.forward[size_t(s)])];
}

int Decoded(int curveValue)
{
    return DemosaicToneTables::shared().inverse[size_t(curveValue)];
}

uint16_t Impulse(int x, int y, int)
{
    return (x == 20 && y == 20) ? 1600 : 0;
}

uint16_t Level(int, int, int)
{
    return 20001;
}

}  // namespace

TEST(BayerLumaChromaWhole, RefusedInputsLeaveTheDestinationUntouched)
{
    DummyAbortTester never;
    BFImageBuffer const mosaic = PlaneMosaic(IntRect(0, 0, 40, 40), kRGGB, Level);
    BFImageBuffer const rgbSource = Mosaic(IntRect(0, 0, 40, 40), kRGGB, Level);
    BFImageBuffer const narrow(PixelOrganization::SingleChannel(), IntRect(0, 0, 40, 40), 1);
    struct Case
    {
        const char* what;
        BFImageBuffer const* source;
        IntRect destination;
        CfaPattern pattern;
        bool fixedAlso;
    };
    Case const cases[] = {
        {"8-bit source", &narrow, IntRect(4, 4, 30, 30), kRGGB, true},
        {"three-sample source", &rgbSource, IntRect(4, 4, 30, 30), kRGGB, true},
        {"destination reaching outside the source", &mosaic, IntRect(30, 30, 50, 50), kRGGB, false},
        {"short pattern row", &mosaic, IntRect(4, 4, 30, 30), {{0, 1}, {1}}, true},
        {"working area under 11", &mosaic, IntRect(0, 0, 40, 8), kRGGB, true},
    };
    for (Case const& c : cases)
    {
        BFImageBuffer out = Marked(c.destination);
        EXPECT_FALSE(DemosaicBayerLumaChroma(*c.source, out, c.pattern, never)) << c.what;
        EXPECT_TRUE(Untouched(out)) << c.what;
        if (c.fixedAlso)
        {
            EXPECT_FALSE(DemosaicBayerLumaChromaFixed(*c.source, out, c.pattern)) << c.what;
            EXPECT_TRUE(Untouched(out)) << c.what;
        }
    }
    // A 10 x 10 destination in a source that offers nothing around it.
    BFImageBuffer const small = PlaneMosaic(IntRect(0, 0, 10, 10), kRGGB, Level);
    BFImageBuffer out = Marked(IntRect(0, 0, 10, 10));
    EXPECT_FALSE(DemosaicBayerLumaChroma(small, out, kRGGB, never));
    EXPECT_TRUE(Untouched(out));
    // The fixed form works on the shared area: 10 x 20 is too small.
    BFImageBuffer tall = Marked(IntRect(0, 0, 10, 20));
    EXPECT_FALSE(DemosaicBayerLumaChromaFixed(mosaic, tall, kRGGB));
    EXPECT_TRUE(Untouched(tall));
}

// Every high-pass of a flat field is 0 (also in integers: an odd level's
// halves and quarters truncate alike), so the luma is the level itself.
TEST(BayerLumaChromaWhole, FlatFieldsKeepTheirLevel)
{
    DummyAbortTester never;
    BFImageBuffer const mosaic = PlaneMosaic(IntRect(0, 0, 40, 30), kRGGB, Level);
    BFImageBuffer out(PixelOrganization(), IntRect(2, 3, 38, 27), 2);
    ASSERT_TRUE(DemosaicBayerLumaChroma(mosaic, out, kRGGB, never));
    for (uint16_t v : Samples(out))
        ASSERT_EQ(v, RoundTrip(20001));

    BFImageBuffer fixed = Marked(IntRect(0, 0, 40, 30));
    ASSERT_TRUE(DemosaicBayerLumaChromaFixed(mosaic, fixed, kRGGB));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
            {
                uint16_t const v = *TypedSample<uint16_t>(fixed, x, y, c);
                bool const written = x >= 2 && x < 38 && y >= 2 && y < 28;
                ASSERT_EQ(v, written ? 20001 : 0x5A5A) << x << "," << y;
            }
}

// One red pixel of value v in a black mosaic, worked through the passes by
// hand: the diagonal chroma is v/4, both second-chroma estimates v/8 (so the
// weight does not matter), luma v/2, and the pixel becomes (v, v/4, v/2).
// The float form does this in the curve domain (black stays 0 there), the
// fixed form on the raw value 1600, where every division is exact.
TEST(BayerLumaChromaWhole, AnImpulseWorkedByHand)
{
    BFImageBuffer const mosaic = PlaneMosaic(IntRect(0, 0, 40, 40), kRGGB, Impulse);
    BFImageBuffer fixed(PixelOrganization(), IntRect(0, 0, 40, 40), 2);
    ASSERT_TRUE(DemosaicBayerLumaChromaFixed(mosaic, fixed, kRGGB));
    uint16_t const* p = TypedSample<uint16_t>(fixed, 20, 20, 0);
    EXPECT_EQ(p[0], 1600);
    EXPECT_EQ(p[1], 400);
    EXPECT_EQ(p[2], 800);

    DummyAbortTester never;
    BFImageBuffer out(PixelOrganization(), IntRect(10, 10, 30, 30), 2);
    ASSERT_TRUE(DemosaicBayerLumaChroma(mosaic, out, kRGGB, never));
    int const q = int(DemosaicToneTables::shared().forward[1600]);
    uint16_t const* f = TypedSample<uint16_t>(out, 20, 20, 0);
    // Float rounding of the weighted chroma may take the last code off
    // before truncation.
    auto near = [](int got, int curveValue) { return got == Decoded(curveValue) || got == Decoded(curveValue - 1); };
    EXPECT_TRUE(near(f[0], q)) << f[0];
    EXPECT_TRUE(near(f[1], q / 4)) << f[1];
    EXPECT_TRUE(near(f[2], q / 2)) << f[2];
}

// Both forms on smooth colours, in every phase: each pixel's own colour keeps
// its value (up to the curve's round trip and float rounding) and the others
// follow the ramps; the second-chroma estimates are exact on linear ramps
// only where the pattern's modulation is, so allow a few per cent.
TEST(BayerLumaChromaWhole, SmoothColoursInEveryPhase)
{
    DummyAbortTester never;
    CfaPattern const phases[] = {kRGGB, {{1, 0}, {2, 1}}, {{1, 2}, {0, 1}}, {{2, 1}, {1, 0}}};
    for (CfaPattern const& pattern : phases)
    {
        BFImageBuffer const mosaic = PlaneMosaic(IntRect(0, 0, 64, 48), pattern, SmoothColours);
        BFImageBuffer out(PixelOrganization(), IntRect(6, 6, 58, 42), 2);
        BFImageBuffer fixed(PixelOrganization(), IntRect(0, 0, 64, 48), 2);
        ASSERT_TRUE(DemosaicBayerLumaChroma(mosaic, out, pattern, never));
        ASSERT_TRUE(DemosaicBayerLumaChromaFixed(mosaic, fixed, pattern));
        for (int y = 6; y < 42; ++y)
            for (int x = 6; x < 58; ++x)
            {
                int const own = ColourAt(pattern, x, y);
                int const raw = SmoothColours(x, y, own);
                EXPECT_NEAR(*TypedSample<uint16_t>(out, x, y, own), RoundTrip(raw), 3) << x << "," << y;
                EXPECT_NEAR(*TypedSample<uint16_t>(fixed, x, y, own), raw, 2) << x << "," << y;
                for (int c = 0; c < 3; ++c)
                {
                    double const want = SmoothColours(x, y, c);
                    EXPECT_NEAR(*TypedSample<uint16_t>(out, x, y, c), want, 0.03 * want) << x << "," << y << " " << c;
                    EXPECT_NEAR(*TypedSample<uint16_t>(fixed, x, y, c), want, 0.03 * want) << x << "," << y << " " << c;
                }
            }
    }
}

TEST(BayerLumaChromaWhole, SecondGreenCodesGiveBlackAndAbortsPassThrough)
{
    DummyAbortTester never;
    CfaPattern const unnormalised{{0, 3}, {3, 2}};
    BFImageBuffer const mosaic = PlaneMosaic(IntRect(0, 0, 24, 24), kRGGB, Level);
    BFImageBuffer out(PixelOrganization(), IntRect(4, 4, 20, 20), 2);
    ASSERT_TRUE(DemosaicBayerLumaChroma(mosaic, out, unnormalised, never));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(*TypedSample<uint16_t>(out, 5, 4, c), 0);  // a 3 in row 0
    EXPECT_GT(*TypedSample<uint16_t>(out, 4, 4, 0), 0);

    for (int at : {1, 5, 12, 30})
    {
        AbortAtPoll abort(at);
        BFImageBuffer aborted(PixelOrganization(), IntRect(4, 4, 20, 20), 2);
        EXPECT_THROW(DemosaicBayerLumaChroma(mosaic, aborted, kRGGB, abort), RenderAbortException) << at;
    }
}
