/*
 * Runs the X-Trans demosaic from a single-channel 16-bit plane into an RGB image and checks its
 * level, its refusals and its abort. A helper gives the whole plane one level, so the output can
 * be compared with a single number worked out from the shared tone tables. Unusable input must
 * return false, while an abort must throw.
 */
#include "DemosaicXTrans.h"

#include <gtest/gtest.h>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "DummyAbortTester.h"

namespace {

CfaPattern const kXTrans{{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

class AlwaysAbort : public AbortTester
{
public:
    bool AbortRequested() override { return true; }
};

BFImageBuffer FlatPlane(IntRect const& area, uint16_t v)
{
    BFImageBuffer b(PixelOrganization::SingleChannel(), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(b, x, y, 0) = v;
    return b;
}

}  // namespace

TEST(DemosaicXTransFromPlane, FlatPlaneGivesItsLevelThroughTheCurve)
{
    BFImageBuffer const plane = FlatPlane(IntRect(0, 0, 60, 48), 20000);
    BFImageBuffer out(PixelOrganization(), IntRect(12, 6, 42, 30), 2);
    DummyAbortTester never;
    ASSERT_TRUE(DemosaicXTransFromPlane(plane, out, kXTrans, never));
    DemosaicToneTables const& t = DemosaicToneTables::shared();
    // Each table's result indexes the next, so the expected level carries the rounding of all four
    // steps and need not be 20000 again.
    int const through = t.inverseCurve[size_t(t.srgbDecode[size_t(t.srgbEncode[size_t(t.forwardCurve[20000])])])];
    for (int y = 6; y < 30; ++y)
        for (int x = 12; x < 42; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, c), through) << x << "," << y;
}

TEST(DemosaicXTransFromPlane, RefusesWhatItCannotRead)
{
    DummyAbortTester never;
    BFImageBuffer const plane = FlatPlane(IntRect(0, 0, 30, 30), 100);
    BFImageBuffer rgbSource(PixelOrganization(), IntRect(0, 0, 30, 30), 2);
    BFImageBuffer out(PixelOrganization(), IntRect(0, 0, 20, 20), 2);
    // Reaches to 40 while the plane ends at 30, so part of it has no source.
    BFImageBuffer outside(PixelOrganization(), IntRect(20, 20, 40, 40), 2);
    BFImageBuffer bytes(PixelOrganization(), IntRect(0, 0, 20, 20), 1);
    EXPECT_FALSE(DemosaicXTransFromPlane(rgbSource, out, kXTrans, never));
    EXPECT_FALSE(DemosaicXTransFromPlane(plane, outside, kXTrans, never));
    EXPECT_FALSE(DemosaicXTransFromPlane(plane, bytes, kXTrans, never));
    // Six by six like the real layout, but with colour 1 alone.
    EXPECT_FALSE(DemosaicXTransFromPlane(plane, out, CfaPattern(6, std::vector<int32_t>(6, 1)), never));
    AlwaysAbort abort;
    // The same plane, output size and layout avoid the refusals above, so the abort must surface
    // as an exception, not as false.
    EXPECT_THROW(DemosaicXTransFromPlane(plane, out, kXTrans, abort), RenderAbortException);
}
