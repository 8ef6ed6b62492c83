/*
 * Checks the vignette at two levels: the operator ApplyVignette called directly, and the
 * applyVignette step driven by edit values. The direct tests fill an image, through Operator or by
 * hand, and compare pixels with numbers worked out from the distance d, the soft band around d = 1
 * and the amount. The fixture's tests render a list of slider values in one or more tiles, or send
 * a whole edit through the creative pipeline, the last one for colour bands. Operator's parameters
 * and the fixture's list are plain state, so a test sets them before the render that should see
 * them.
 */
#include "ApplyVignette.h"

#include "BFImageBuffer.h"
#include "CreativeTestImages.h"
#include "DummyAbortTester.h"
#include "FilmSimulatorVignette.h"
#include "FourCharCode.h"
#include "MemoryRenderCache.h"
#include "NoiseField.h"
#include "RunCreativePipeline.h"
#include "FullEditTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace creativetest;
using FilmSimulatorUtils::VignetteKernel;

namespace {

// Frame 200 x 100 centred at (100, 50) with the scale (1/100, 1/50): the
// edge of the plain ellipse passes through (200, 50) and (100, 100).
IntRect const kFrame(0, 0, 200, 100);
// Reaches past the frame on the right and at the bottom, so that pixels beyond the ellipse, such
// as (204, 50) and (0, 150), can be read.
IntRect const kImage(0, 0, 205, 160);

// Renders a uniform image with parameters that a test may change between calls. A change stays in
// force for later calls on the same object, so the order of the assignments in a test matters.
struct Operator
{
    // The sixth argument of 0 gives a field that moves nothing; the distortion test below confirms
    // this against a render with the distortion switched off.
    Operator() : still(1, false, Vector2<int>(0, 0), true, Vector2<float>(8.0f, 8.0f), 0.0f, 1.0f) {}

    // The output value at (x, y) for an input value v everywhere.
    float At(int x, int y, float v, VignetteKernel variant = VignetteKernel::Black)
    {
        // Both images are built anew for each call, so one expectation cannot see the pixels of
        // another. The three channels are filled alike, and channel 0 is read back.
        auto in = makeImage(kImage);
        for (int yy = kImage.top; yy < kImage.bottom; ++yy)
            for (int xx = kImage.left; xx < kImage.right; ++xx)
                setPixel(*in, xx, yy, v, v, v);
        auto out = makeImage(kImage);
        ApplyVignette(variant, *in, *out, kFrame, still, still, parameters, false, channels, nullptr, abort);
        return at(*out, x, y, 0);
    }

    NoiseField<float> still;
    VignetteParameters parameters = [] {
        VignetteParameters p;
        p.centerX = 100;
        p.centerY = 50;
        p.scaleX = 0.01f;
        p.scaleY = 0.02f;
        p.softness = 0.5f;
        p.amount = 0.8f;
        p.roundness = 0.0f;
        return p;
    }();
    VignetteChannelInfo channels;
    DummyAbortTester abort;
};

}  // namespace

TEST(ApplyVignette, BurnAndLightenFormulasInTheSoftBand)
{
    // At (200, 50): d = 1, g' = 0.5 * 0.98 + 0.02 = 0.51, t = 0.51 / 1.02 =
    // 0.5, falloff 0.5, a = 1 - 0.5 * 0.8 = 0.6.
    Operator op;
    // The expected values follow the exponent 1 / (a + (1 - a) * burn), applied before the
    // multiplication by a = 0.6. Burn 1 gives exponent 1 and 0.5 * 0.6 = 0.3, burn 0 gives 1 /
    // 0.6, and burn 0.5 gives 1 / 0.8 = 1.25.
    op.channels.burnFactor = 1.0f;
    EXPECT_NEAR(op.At(200, 50, 0.5f), 0.3f, 1e-6f);
    op.channels.burnFactor = 0.0f;
    EXPECT_NEAR(op.At(200, 50, 0.5f), std::pow(0.5f, 1.0f / 0.6f) * 0.6f, 1e-6f);
    op.channels.burnFactor = 0.5f;
    EXPECT_NEAR(op.At(200, 50, 0.5f), std::pow(0.5f, 1.25f) * 0.6f, 1e-6f);
    // The same pixel of the plain ellipse's other axis.
    EXPECT_NEAR(op.At(100, 100, 0.5f), std::pow(0.5f, 1.25f) * 0.6f, 1e-6f);
    // The lightening kernel takes a negative amount. It covers 0.4 of the way to 1 here: 0.5 + (1
    // - 0.5) * 0.4 = 0.7.
    op.parameters.amount = -0.8f;
    EXPECT_NEAR(op.At(200, 50, 0.5f, VignetteKernel::White), 0.7f, 1e-6f);
}

TEST(ApplyVignette, CentreEdgesAndAmountZero)
{
    Operator op;
    // With softness 0.5 the band runs from d = 0.49 to 1.51. The centre has d = 0 and (0, 150) has
    // d = sqrt(1 + 4) = 2.24, so the falloff is 0 at one and 1 at the other.
    op.parameters.amount = 1.0f;
    // The centre keeps its value; far outside the band everything goes.
    EXPECT_EQ(op.At(100, 50, 0.37f), 0.37f);
    EXPECT_EQ(op.At(0, 150, 0.9f), 0.0f);
    op.parameters.amount = -1.0f;
    EXPECT_EQ(op.At(0, 150, 0.2f, VignetteKernel::White), 1.0f);
    EXPECT_NEAR(op.At(100, 50, 0.2f, VignetteKernel::White), 0.2f, 1e-7f);
    // Amount 0: the darkening clamps negatives and NaN to 0, the lightening
    // passes everything, NaN included.
    op.parameters.amount = 0.0f;
    EXPECT_EQ(op.At(0, 150, -0.3f), 0.0f);
    // A NaN compares false with every number, so whether a clamp turns it into 0 depends on the
    // order of its operands. Swapping them can break this expectation while the one for -0.3 still
    // holds.
    EXPECT_EQ(op.At(0, 150, std::nanf("")), 0.0f);
    EXPECT_EQ(op.At(0, 150, 0.6f), 0.6f);
    EXPECT_NEAR(op.At(0, 150, -0.3f, VignetteKernel::White), -0.3f, 1e-7f);
    // NaN is not equal to itself, so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(op.At(0, 150, std::nanf(""), VignetteKernel::White)));
}

TEST(ApplyVignette, SoftnessZeroStillLeavesABand)
{
    Operator op;
    // Softness 0 narrows the band to 0.98 .. 1.02, and its width of 0.04 keeps the division for t
    // finite. The falloff is t * t * (3 - 2 * t): 0.5625 * 1.5 = 0.84375.
    op.parameters.softness = 0.0f;
    op.parameters.amount = 1.0f;
    // d = 1.01: t = (1.01 - 0.98) / 0.04 = 0.75, falloff 0.84375.
    EXPECT_NEAR(op.At(201, 50, 1.0f), 1.0f - 0.84375f, 1e-5f);
    // d = 1.04 lies past the end of the band and d = 0.96, on the next line, before its start, so
    // both results are exact.
    EXPECT_EQ(op.At(204, 50, 1.0f), 0.0f);
    EXPECT_EQ(op.At(196, 50, 1.0f), 1.0f);
}

TEST(ApplyVignette, RoundnessTurnsTheEllipseIntoACircleOrARectangle)
{
    Operator op;
    op.parameters.amount = 1.0f;
    op.parameters.softness = 0.3f;
    // Roundness 1 with the scale (c/w, c/h): both axes 1.5 / 100, a circle.
    op.parameters.roundness = 1.0f;
    // With softness 0.3 the band starts at d = 0.686. Radii 30 and 45 give d = 0.45 and 0.675,
    // still inside it; radius 60 gives 0.9 and compares two darkened pixels.
    for (int r : {30, 45, 60})
        EXPECT_EQ(op.At(100 + r, 50, 0.8f), op.At(100, 50 + r, 0.8f)) << r;
    // Shows that radius 60 really is darkened; otherwise the equalities above would hold for a
    // kernel that does nothing.
    EXPECT_NE(op.At(160, 50, 0.8f), op.At(100, 50, 0.8f));
    // Below -1 acts as -1 (exponent 8): a rounded rectangle, so the corner
    // direction reaches the edge later than a circle would.
    op.parameters.roundness = -1.0f;
    // Both scaled offsets are 0.9 here. Exponent 8 gives d = 0.9 * 2^(1/8) = 0.98, the plain
    // ellipse 0.9 * sqrt(2) = 1.27. Both lie in the band, so the rectangle stays the brighter one.
    float const rectangle = op.At(190, 95, 0.8f);
    op.parameters.roundness = -7.0f;
    EXPECT_EQ(op.At(190, 95, 0.8f), rectangle);
    op.parameters.roundness = 0.0f;
    EXPECT_LT(op.At(190, 95, 0.8f), rectangle);
}

TEST(ApplyVignette, AlphaAndOwnStridesOfEachImage)
{
    Operator op;
    op.parameters.amount = 0.9f;
    // Starts at (150, 20) while the input starts at (0, 0), so a kernel that used one image's
    // origin or row stride for the other would read the wrong pixels.
    IntRect const area(150, 20, 205, 90);
    auto in = makeImage(kImage, 3, true);
    for (int y = kImage.top; y < kImage.bottom; ++y)
        for (int x = kImage.left; x < kImage.right; ++x)
        {
            setPixel(*in, x, y, 0.2f, 0.5f, 0.9f);
            at(*in, x, y, 3) = float(x % 5) / 4.0f;
        }
    auto compact = makeImage(area, 3, true);
    ApplyVignette(VignetteKernel::BlackAlpha, *in, *compact, kFrame, op.still, op.still, op.parameters, false,
                  op.channels, nullptr, op.abort);
    // An output that is a view into a wider image gets the same pixels.
    auto wide = makeImage(IntRect(100, 0, 400, 100), 3, true);
    BFImageBuffer view(*wide, area);
    ApplyVignette(VignetteKernel::BlackAlpha, *in, view, kFrame, op.still, op.still, op.parameters, false,
                  op.channels, nullptr, op.abort);
    EXPECT_EQ(firstDifference(*compact, view, 4), -1);
    // The vignette leaves opacity alone: 153 % 5 = 3, so the value is 0.75 on both sides.
    EXPECT_EQ(at(*compact, 153, 30, 3), at(*in, 153, 30, 3));
    // d is about 1.3 at this corner, inside the band, which proves that the colour channels were
    // darkened.
    EXPECT_LT(at(*compact, 204, 89, 2), 0.9f);
}

TEST(ApplyVignette, DistortionMovesTheEdgeByTheFields)
{
    Operator op;
    op.parameters.amount = 1.0f;
    op.parameters.softness = 0.1f;
    // Unlike the still field, this one has a sixth argument of 30, and so displaces the edge.
    NoiseField<float> const bumpy(3, false, Vector2<int>(0, 0), true, Vector2<float>(20.0f, 20.0f), 30.0f, 1.0f);
    auto in = makeImage(kImage);
    for (int y = kImage.top; y < kImage.bottom; ++y)
        for (int x = kImage.left; x < kImage.right; ++x)
            setPixel(*in, x, y, 0.7f, 0.7f, 0.7f);
    auto plain = makeImage(kImage);
    auto still = makeImage(kImage);
    auto moved = makeImage(kImage);
    ApplyVignette(VignetteKernel::Black, *in, *plain, kFrame, bumpy, bumpy, op.parameters, false, op.channels,
                  nullptr, op.abort);
    ApplyVignette(VignetteKernel::Black, *in, *still, kFrame, op.still, op.still, op.parameters, true, op.channels,
                  nullptr, op.abort);
    ApplyVignette(VignetteKernel::Black, *in, *moved, kFrame, bumpy, bumpy, op.parameters, true, op.channels,
                  nullptr, op.abort);
    // The flag before the channel info switches the distortion. Off, the bumpy fields are ignored;
    // on, the still fields change nothing, so both renders must agree exactly.
    EXPECT_EQ(firstDifference(*plain, *still, 3), -1);
    EXPECT_NE(firstDifference(*plain, *moved, 3), -1);
}

class VignetteStep : public FullEditTest
{
protected:
    // Renders the current slider list into one image, tile by tile. A test has to fill the list
    // first.
    BFImageBufferPtr Render(int tiles)
    {
        IntRect const area(0, 0, 90, 60);
        RenderSetup setup;
        setup.setArea(area);
        for (auto const& [key, value] : values)
            setup.edit.setValue(key, value);
        auto in = makeImage(area);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x)
                setPixel(*in, x, y, 0.2f + 0.006f * float(x), 0.5f, 0.8f - 0.01f * float(y));
        auto out = makeImage(area);
        for (int t = 0; t < tiles; ++t)
        {
            // Each tile ends where the next begins, and the last ends at row 60. With 9 tiles the
            // rows split unevenly at 0, 6, 13, 20 and so on, which also covers tiles of different
            // heights.
            BFImageBuffer tile(*out, IntRect(0, 60 * t / tiles, 90, 60 * (t + 1) / tiles));
            FilmSimulatorUtils::applyVignette(setup.parameters, nullptr, *in, tile);
        }
        return out;
    }
    // A 60 x 40 8-bit sRGB picture through the media cache's full-edit render.
    static std::shared_ptr<BFImageBuffer> RenderFullEdit(MediaParams const& params)
    {
        IntRect const area(0, 0, 60, 40);
        // A cache of its own for each call keeps one edit's render from being served from
        // another's.
        MemoryRenderCache cache;
        return RunCreativePipeline(nullptr, 3, params, area, area, 3, 1, makeTestImage(area, 1, 1000), nullptr, area,
                                   &cache, nullptr);
    }
    std::vector<std::pair<int, QVariant>> values;
};

TEST_F(VignetteStep, TilesAgreeAndSlidersBeyondTheirRangesActAsTheirEnds)
{
    values = {{fourCharCode("EXva"), 70}, {fourCharCode("EXda"), 80}, {fourCharCode("EXds"), 10},
              {fourCharCode("EXrn"), -40}, {fourCharCode("EXvb"), 20}};
    auto const one = Render(1);
    // The input is 0.2 at this corner, so a smaller value shows that the vignette acts and the
    // tile comparison is not between untouched copies.
    EXPECT_LT(at(*one, 0, 0, 0), 0.2f);
    for (int tiles : {4, 9})
        EXPECT_EQ(firstDifference(*one, *Render(tiles), 3), -1) << tiles;

    values = {{fourCharCode("EXva"), 100}, {fourCharCode("EXvs"), 100}, {fourCharCode("EXrn"), -100},
              {fourCharCode("EXvf"), 0}, {fourCharCode("EXda"), 100}, {fourCharCode("EXds"), 1},
              {fourCharCode("EXvb"), 0}};
    auto const ends = Render(1);
    // The same keys, each at or beyond the end used above. EXds stops at 1 and not at 0: -4 has to
    // render like 1.
    values = {{fourCharCode("EXva"), 100000}, {fourCharCode("EXvs"), 9999999}, {fourCharCode("EXrn"), -500},
              {fourCharCode("EXvf"), -80}, {fourCharCode("EXda"), 1000}, {fourCharCode("EXds"), -4},
              {fourCharCode("EXvb"), -300}};
    auto const beyond = Render(1);
    EXPECT_EQ(firstDifference(*ends, *beyond, 3), -1);
    // Equal renders could still share an infinity, so finiteness is checked on its own.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(at(*beyond, x, y, c)));
}

TEST_F(VignetteStep, RendersThroughTheFullEdit)
{
    auto render = [this](MediaParams const& params) { return RenderFullEdit(params); };
    auto const plain = render(MediaParams());
    ASSERT_TRUE(plain);
    for (int mode : {fourCharCode("e4cf"), fourCharCode("e4bw")})
    {
        MediaParams edit;
        edit.setValue(0, fourCharCode("FiMO"), mode);
        // Rendered in the same mode as the dark version, so the vignette values are the one
        // difference between the two.
        auto const flat = render(edit);
        edit.setValue(0, fourCharCode("EXva"), 90);
        edit.setValue(0, fourCharCode("EXda"), 0);
        auto const dark = render(edit);
        ASSERT_TRUE(flat && dark);
        // The corners darken, the centre keeps its value.
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_LT(*TypedSample<unsigned short>(*dark, 0, 0, c), *TypedSample<unsigned short>(*flat, 0, 0, c));
            EXPECT_EQ(*TypedSample<unsigned short>(*dark, 30, 20, c), *TypedSample<unsigned short>(*flat, 30, 20, c));
        }
    }
}

TEST_F(VignetteStep, ColourBandsRenderThroughTheFullEdit)
{
    auto render = [this](MediaParams const& params) { return RenderFullEdit(params); };
    auto const plain = render(MediaParams());
    MediaParams mixed;
    mixed.setValue(0, fourCharCode("CSbb"), -100);
    mixed.setValue(0, fourCharCode("CSbr"), -100);
    mixed.setValue(0, fourCharCode("CSbg"), -100);
    mixed.setValue(0, fourCharCode("CSby"), -100);
    mixed.setValue(0, fourCharCode("CSbc"), -100);
    mixed.setValue(0, fourCharCode("CSbm"), -100);
    mixed.setValue(0, fourCharCode("CSbo"), -100);
    mixed.setValue(0, fourCharCode("CSbp"), -100);
    auto const grey = render(mixed);
    ASSERT_TRUE(plain && grey);
    // Rules out a picture that was grey from the start, for which the loop below would pass
    // without the bands doing anything.
    EXPECT_FALSE(sameSamples(*plain, *grey));
    // Every band without saturation: grey pixels, up to the round trips of
    // the colour conversions.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            int const r = *TypedSample<unsigned short>(*grey, x, y, 0);
            int const g = *TypedSample<unsigned short>(*grey, x, y, 1);
            int const b = *TypedSample<unsigned short>(*grey, x, y, 2);
            // The samples are 16-bit, so 200 steps are about 0.3 % of the type's range.
            ASSERT_LE(std::abs(r - g), 200) << x << "," << y;
            ASSERT_LE(std::abs(b - g), 200) << x << "," << y;
        }
}
