/*
 * Checks the depth-dependent blur by running it on small synthetic planes and comparing single
 * pixels with values worked out independently. Most tests fill an input plane from a formula,
 * build a kernel with a hand-written level list, run one blur function and read the output plane.
 * The expected value is either a constant or the result of directBlur, a slow sum over the
 * rendered kernel image. Input planes reach at least 16 pixels beyond the output, so the kernels
 * used there never run off the input. The remaining tests cover the steps around the blur:
 * weights, highlight boost, plane filling and mask edge blending.
 */
#include "BokehConvolution.h"

#include "ApertureFactory.h"
#include "BFImageBuffer.h"
#include "BokehKernelImage.h"
#include "BokehKernelSettings.h"
#include "SingleChannelImage.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace BokehConvolution;

namespace {

// Calls value once for each pixel of the half-open area, in the plane's own coordinates, so a
// plane starting at -16 passes negative x and y.
void fillWith(BlurPlane& plane, const std::function<float(int, int)>& value)
{
    for (int y = plane.area.top; y < plane.area.bottom; ++y)
        for (int x = plane.area.left; x < plane.area.right; ++x)
            *plane.SampleAt(x, y) = value(x, y);
}

// Builds an unstretched circular kernel and then puts the test's own levels in place. Each level
// is a radius followed by its focus, listed from the most blurred to the sharpest, so focus must
// not decrease along the list.
BokehKernelSettings disc(float radius, std::vector<BlurLevel> levels)
{
    BokehKernelSettings kernel;
    makeBokehKernel(QStringLiteral("Internal&Circle"), 0, 0, 0, 0, false, radius, kernel);
    kernel.levels = std::move(levels);
    return kernel;
}

// The blur of the input at (x, y) with the kernel of focus v, summed
// directly from the kernel image's samples.
float directBlur(const BlurPlane& in, BokehKernelSettings& kernel, float v, int x, int y)
{
    // The kernel lies wrapped around sample (0, 0), so 64 by 64 samples hold offsets from -31 to
    // 31 without two of them meeting. Radii used with this helper must stay below 32.
    BlurPlane k(IntRect(0, 0, 64, 64));
    RenderBokehKernel(kernel, k, v, 0.0f, 0.0f);
    // Up to 3969 products are added, so the sum is kept in double to leave the 1e-5 tolerances to
    // the code under test.
    double sum = 0.0;
    for (int dy = -31; dy <= 31; ++dy)
        for (int dx = -31; dx <= 31; ++dx) {
            // Column and row wrap: dx = -1 reads column 63, and dy = -5 reads row 5 because dy
            // counts upwards. Row 5 then weights the source row y - 5, which makes this a plain
            // convolution in image coordinates.
            const float w = *k.SampleAt((dx + 64) % 64, (-dy + 64) % 64);
            const int sx = x - dx, sy = y + dy;
            // Samples beyond the input count as zero and the weights are not rescaled, so a pixel
            // whose kernel crosses the border would come out darker.
            if (w != 0.0f && in.area.left <= sx && sx < in.area.right && in.area.top <= sy && sy < in.area.bottom)
                sum += double(w) * *in.SampleAt(sx, sy);
        }
    return float(sum);
}

// Gives multiples of 1/16 that never exceed 1: (1, 1) yields 20 % 17 = 3, hence 0.1875. The
// remainder keeps the sign of its dividend, so the margin above and to the left also holds
// negative values, such as -0.4375 at (-1, 0). The unequal factors for x and y let a swapped axis
// show up.
float pattern(int x, int y)
{
    return float((x * 7 + y * 13) % 17) / 16.0f;
}

} // namespace

TEST(BokehConvolution, LayeredSingleLevelIsItsBlurEverywhere)
{
    BokehKernelSettings kernel = disc(6.0f, {{6.0f, 0.0f}});
    const BlurPlaneList in = makePlanes(1, IntRect(-16, -16, 48, 48));
    fillWith(*in[0], pattern);
    const BlurPlaneList out = makePlanes(1, IntRect(0, 0, 32, 32));
    BlurPlane depth(IntRect(0, 0, 32, 32));
    // Depth runs from 0 to 0.775 across the plane, yet the single level has to serve all of it, so
    // the expected value uses focus 0 at each probe.
    fillWith(depth, [](int x, int) { return float(x) / 40.0f; });
    layered(in, out, kernel, depth, nullptr, nullptr);
    // The probes include two opposite corners, where the kernel reaches 6 pixels into the input's
    // margin. directBlur reads the input after the call, so layered must leave it unchanged.
    for (auto [x, y] : {std::pair<int, int>{0, 0}, {13, 7}, {31, 31}})
        EXPECT_NEAR(*out[0]->SampleAt(x, y), directBlur(*in[0], kernel, 0.0f, x, y), 1e-5f) << x << "," << y;
}

TEST(BokehConvolution, LayeredInterpolatesBetweenTheBracketingLevels)
{
    BokehKernelSettings kernel = disc(8.0f, {{8.0f, 0.0f}, {4.0f, 0.5f}, {0.0f, 1.0f}});
    const BlurPlaneList in = makePlanes(1, IntRect(-16, -16, 48, 48));
    fillWith(*in[0], pattern);
    const BlurPlaneList out = makePlanes(1, IntRect(0, 0, 32, 32));
    BlurPlane depth(IntRect(0, 0, 32, 32));
    // The three bands hit a level exactly (0.5), fall halfway between the levels at 0 and 0.5
    // (0.25), and reach the sharp level (1.0).
    fillWith(depth, [](int x, int) { return x < 10 ? 0.5f : (x < 20 ? 0.25f : 1.0f); });
    layered(in, out, kernel, depth, nullptr, nullptr);
    // On a level: that level's blur; between two: the mean; sharp: the input.
    EXPECT_NEAR(*out[0]->SampleAt(5, 9), directBlur(*in[0], kernel, 0.5f, 5, 9), 1e-5f);
    // Depth 0.25 gives (0.25 - 0) / (0.5 - 0) = 0.5, so both bracketing levels weigh the same.
    EXPECT_NEAR(*out[0]->SampleAt(15, 9),
                0.5f * (directBlur(*in[0], kernel, 0.0f, 15, 9) + directBlur(*in[0], kernel, 0.5f, 15, 9)), 1e-5f);
    // Exact equality is wanted here: a sharp pixel is to be the input value itself, not a blur
    // with a tiny kernel.
    EXPECT_EQ(*out[0]->SampleAt(25, 9), *in[0]->SampleAt(25, 9));
}

TEST(BokehConvolution, SectorsWithoutStretchSumTheDepthTents)
{
    BokehKernelSettings kernel = disc(8.0f, {{8.0f, 0.0f}, {4.0f, 0.5f}, {0.0f, 1.0f}});
    // With no direction sectors, the result depends on the depth split alone and can be compared
    // with directBlur.
    ASSERT_EQ(StretchSectorCount(kernel), 0);
    const BlurPlaneList in = makePlanes(2, IntRect(-16, -16, 48, 48));
    fillWith(*in[0], pattern);
    // The pattern peaks at 1, so this plane peaks at 1.8, while the first plane stays at or below
    // 1 and is not altered by the limit.
    fillWith(*in[1], [](int x, int y) { return 1.8f * pattern(x, y); });  // held to 1 where it exceeds it
    const BlurPlaneList out = makePlanes(2, IntRect(0, 0, 32, 32));
    BlurPlane depth(IntRect(0, 0, 32, 32));
    fillWith(depth, [](int x, int) { return x < 10 ? 0.5f : (x < 20 ? 0.25f : 0.0f); });
    sectors(in, out, kernel, depth, Vector2<float>(16, 16), 0.3f, nullptr, nullptr);
    EXPECT_NEAR(*out[0]->SampleAt(5, 3), directBlur(*in[0], kernel, 0.5f, 5, 3), 1e-5f);
    EXPECT_NEAR(*out[0]->SampleAt(15, 3),
                0.5f * (directBlur(*in[0], kernel, 0.0f, 15, 3) + directBlur(*in[0], kernel, 0.5f, 15, 3)), 1e-5f);
    EXPECT_NEAR(*out[0]->SampleAt(25, 3), directBlur(*in[0], kernel, 0.0f, 25, 3), 1e-5f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_LE(*out[1]->SampleAt(x, y), 1.0f);
}

TEST(BokehConvolution, SectorsTakeDepthsBelowTheFirstLevelInFull)
{
    // The most blurred level's focus is above 0: pixels nearer than it are
    // that level's blur at full weight, not darkened by the distance.
    BokehKernelSettings kernel = disc(6.0f, {{6.0f, 0.3f}, {0.0f, 1.0f}});
    const BlurPlaneList in = makePlanes(1, IntRect(-16, -16, 48, 48));
    fillWith(*in[0], [](int, int) { return 0.5f; });
    const BlurPlaneList out = makePlanes(1, IntRect(0, 0, 16, 16));
    BlurPlane depth(IntRect(0, 0, 16, 16));
    const float depths[] = {0.0f, 0.1f, 0.2f, 0.3f};
    // Depth repeats every four columns, so column x + 4 below has depth depths[x] while lying
    // further from the output's edge.
    fillWith(depth, [&](int x, int) { return depths[x % 4]; });
    sectors(in, out, kernel, depth, Vector2<float>(8, 8), 0.0f, nullptr, nullptr);
    // The kernel sums to 1, so a constant 0.5 must stay 0.5. A weight falling off below focus 0.3
    // would show as a darker value at depth 0.
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(*out[0]->SampleAt(x + 4, 8), 0.5f, 1e-4f) << depths[x];
}

TEST(BokehConvolution, StretchedSectorsCoverEveryDirectionOnce)
{
    // A constant plane blurred by direction sectors stays constant: the
    // direction tents of every pixel add up to one.
    BokehKernelSettings kernel;
    // The 50 in place of disc's 0 is what stretches this kernel; the assertion below makes sure
    // that sectors are really in use.
    makeBokehKernel(QStringLiteral("Internal&Circle"), 0, 0, 0, 50, false, 5.0f, kernel);
    kernel.levels = {{5.0f, 0.0f}, {0.0f, 1.0f}};
    ASSERT_EQ(StretchSectorCount(kernel), 10);
    // The margin is 32 pixels here, as a stretched kernel reaches further than its radius of 5 and
    // must still find constant input.
    const BlurPlaneList in = makePlanes(1, IntRect(-32, -32, 64, 64));
    fillWith(*in[0], [](int, int) { return 0.5f; });
    const BlurPlaneList out = makePlanes(1, IntRect(0, 0, 32, 32));
    BlurPlane depth(IntRect(0, 0, 32, 32));
    fillWith(depth, [](int, int) { return 0.0f; });
    // The point (10, 12) lies inside the output and away from its middle, so pixels surround it in
    // all directions and at unequal distances.
    sectors(in, out, kernel, depth, Vector2<float>(10, 12), 0.0f, nullptr, nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_NEAR(*out[0]->SampleAt(x, y), 0.5f, 1e-4f) << x << "," << y;
}

TEST(BokehConvolution, WeightFallsFromNineTenthsToSharp)
{
    BlurPlane depth(IntRect(0, 0, 4, 1));
    const float f[4] = {0.0f, 0.9f, 0.95f, 1.0f};
    fillWith(depth, [&](int x, int) { return f[x]; });
    // The weight plane is wider than the depth plane by two pixels on each side, which brings the
    // border handling into the test.
    BlurPlane weight(IntRect(-2, 0, 6, 1));
    fillWeight(weight, depth);
    EXPECT_EQ(*weight.SampleAt(-2, 0), 1.0f);  // the border value
    EXPECT_EQ(*weight.SampleAt(1, 0), 1.0f);
    // Between 0.9 and 1 the weight is (1 - depth) / 0.1, so 0.95 gives 0.5. The comparison allows
    // for rounding, while the two ends must be exact.
    EXPECT_FLOAT_EQ(*weight.SampleAt(2, 0), 0.5f);
    EXPECT_EQ(*weight.SampleAt(3, 0), 0.0f);
    // Column 5 is beyond the last depth pixel and repeats that pixel's weight of 0.
    EXPECT_EQ(*weight.SampleAt(5, 0), 0.0f);
}

TEST(BokehConvolution, NormalisedBlurKeepsSharpPixelsOutOfTheBlur)
{
    // A sharp bright square in a blurred dark field: the blurred field does
    // not take light from it, and after the mix the square stays as it was.
    BokehKernelSettings kernel = disc(6.0f, {{6.0f, 0.0f}, {0.0f, 1.0f}});
    const IntRect area(-16, -16, 48, 48);
    auto inside = [](int x, int y) { return x >= 12 && x < 20 && y >= 12 && y < 20; };
    const BlurPlaneList in = makePlanes(1, area);
    fillWith(*in[0], [&](int x, int y) { return inside(x, y) ? 1.0f : 0.1f; });
    BlurPlane depth(IntRect(0, 0, 32, 32));
    fillWith(depth, [&](int x, int y) { return inside(x, y) ? 1.0f : 0.0f; });
    const BlurPlaneList out = makePlanes(1, IntRect(0, 0, 32, 32));
    BlurPlane weight(area);
    // The weight plane is passed in unfilled and is read by mix afterwards, so normalised has to
    // run first.
    normalised(in, out, kernel, depth, weight, 0.0f, Vector2<float>(16, 16), nullptr, nullptr);
    // The input is written afresh so that mix takes sharp pixels from the original values,
    // whatever normalised left in the planes.
    fillWith(*in[0], [&](int x, int y) { return inside(x, y) ? 1.0f : 0.1f; });
    mix(in, out, weight);
    // Pixel (10, 16) is two columns from the bright square and well within the radius of 6, so a
    // plain blur would lift it clearly above 0.1.
    EXPECT_NEAR(*out[0]->SampleAt(10, 16), 0.1f, 1e-5f);
    EXPECT_EQ(*out[0]->SampleAt(15, 15), 1.0f);
}

TEST(BokehConvolution, AMaskedBlurIsTheUnmaskedOneWhereNothingIsSharp)
{
    // Nothing sharp: the weight is 1 everywhere, so the masked blur is the
    // unmasked one, boosted highlights held to 1 alike.
    BokehKernelSettings kernel;
    makeBokehKernel(QStringLiteral("Internal&5 Blades"), 0, 0, 0, 0, false, 7.0f, kernel);
    kernel.levels = {{7.0f, 0.0f}, {0.0f, 1.0f}};
    const IntRect area(-16, -16, 48, 48);
    const BlurPlaneList in = makePlanes(1, area);
    fillWith(*in[0], [](int x, int y) { return std::abs(x - 16) < 4 && std::abs(y - 16) < 4 ? 6.0f : pattern(x, y); });
    BlurPlane depth(IntRect(0, 0, 32, 32));
    fillWith(depth, [](int, int) { return 0.0f; });
    const BlurPlaneList plain = makePlanes(1, IntRect(0, 0, 32, 32));
    // The plain blur runs before normalised, so it sees the input as filled above. Note the
    // argument order: sectors takes the point before the 0.7, normalised takes it after.
    sectors(in, plain, kernel, depth, Vector2<float>(16, 16), 0.7f, nullptr, nullptr);
    const BlurPlaneList masked = makePlanes(1, IntRect(0, 0, 32, 32));
    BlurPlane weight(area);
    normalised(in, masked, kernel, depth, weight, 0.7f, Vector2<float>(16, 16), nullptr, nullptr);
    // The 7 by 7 square of 6.0 around this pixel pushes the blur past 1, so an exact 1 shows that
    // the limit was applied before the two results are compared.
    EXPECT_EQ(*plain[0]->SampleAt(16, 16), 1.0f);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_NEAR(*masked[0]->SampleAt(x, y), *plain[0]->SampleAt(x, y), 1e-4f) << x << "," << y;
}

TEST(BokehConvolution, FullBoostMultipliesABlurredWhiteByTwentyOne)
{
    const BlurPlaneList planes = makePlanes(3, IntRect(0, 0, 2, 1));
    for (const auto& p : planes)
        fillWith(*p, [](int, int) { return 1.0f; });
    BlurPlane depth(IntRect(0, 0, 2, 1));
    fillWith(depth, [](int x, int) { return x == 0 ? 0.0f : 1.0f; });
    // The third argument comes to 0.96, so the white of 1.0 lies above it.
    highlightBoost(planes, depth, 1.0f - 0.2f * 0.2f, 0.05f, 21.0f);
    EXPECT_FLOAT_EQ(*planes[1]->SampleAt(0, 0), 21.0f);
    EXPECT_EQ(*planes[1]->SampleAt(1, 0), 1.0f);  // sharp: untouched
}

TEST(BokehConvolution, PlanesAreMirroredAndPremultiplied)
{
    PixelOrganization rgba(ColorModelRGB, 3, true);
    BFImageBuffer buffer(rgba, IntRect(0, 0, 4, 1), 1);
    const int first = rgba.ColorStart();
    for (int x = 0; x < 4; ++x) {
        // The largest colour value is 50 * 3 + 20 = 170 and the smallest alpha is 105, so nothing
        // wraps in 8 bits.
        for (int c = 0; c < 3; ++c)
            *TypedSample<uint8_t>(buffer, x, 0, first + c) = uint8_t(50 * x + 10 * c);
        *TypedSample<uint8_t>(buffer, x, 0, rgba.AlphaIndex()) = uint8_t(255 - 50 * x);
    }
    const BlurPlaneList planes = makePlanes(4, IntRect(-2, 0, 6, 1));
    fillPlanes(buffer, true, planes, 2.0f);
    const float alpha1 = std::pow(205.0f / 255.0f, 2.0f);
    EXPECT_FLOAT_EQ(*planes[3]->SampleAt(1, 0), alpha1);
    // Colour and alpha are each raised to the power 2 before they are multiplied: 0.0754 * 0.6463
    // is about 0.0487.
    EXPECT_FLOAT_EQ(*planes[2]->SampleAt(1, 0), std::pow(70.0f / 255.0f, 2.0f) * alpha1);
    EXPECT_EQ(*planes[0]->SampleAt(-1, 0), *planes[0]->SampleAt(1, 0));  // mirrored at the left edge
    // Mirroring leaves the edge pixel unrepeated: column 5 reads 2 * 3 - 5 = 1, just as column -1
    // reads 1.
    EXPECT_EQ(*planes[0]->SampleAt(5, 0), *planes[0]->SampleAt(1, 0));   // and about the last pixel
}

TEST(BokehConvolution, SmoothBlendingOnlyTouchesTheMaskEdge)
{
    const IntRect area(0, 0, 40, 40);
    const BlurPlaneList planes = makePlanes(1, area);
    fillWith(*planes[0], [](int x, int y) { return float((x * 3 + y * 5) % 7) / 7.0f; });
    // Blending works in place, so the original values must be copied first.
    const BlurPlaneList before = makePlanes(1, area);
    before[0]->CopyFrom(*planes[0]);
    BlurPlane mask(area);
    fillWith(mask, [](int x, int) { return x < 20 ? 1.0f : 0.0f; });
    smoothBlending(planes, mask, nullptr, nullptr, 2.0f, 1.8f);
    // Columns 2 and 37 are at least 17 pixels from the mask edge at x = 20, beyond the reach of
    // the blending.
    EXPECT_NEAR(*planes[0]->SampleAt(2, 10), *before[0]->SampleAt(2, 10), 1e-4f);
    EXPECT_NEAR(*planes[0]->SampleAt(37, 10), *before[0]->SampleAt(37, 10), 1e-4f);
    EXPECT_GT(std::fabs(*planes[0]->SampleAt(20, 10) - *before[0]->SampleAt(20, 10)), 1e-3f);
}

TEST(BokehConvolution, LevelsOfEqualFocusDoNotDivideByZero)
{
    // The repeated level makes a bracket of width 0.5 - 0.5 = 0. Dividing by it would give NaN or
    // infinity, which the loop below looks for over the whole output.
    BokehKernelSettings kernel = disc(8.0f, {{8.0f, 0.0f}, {4.0f, 0.5f}, {4.0f, 0.5f}, {0.0f, 1.0f}});
    const BlurPlaneList in = makePlanes(1, IntRect(-16, -16, 48, 48));
    fillWith(*in[0], pattern);
    const BlurPlaneList out = makePlanes(1, IntRect(0, 0, 32, 32));
    BlurPlane depth(IntRect(0, 0, 32, 32));
    fillWith(depth, [](int x, int) { return x < 16 ? 0.5f : 0.25f; });
    layered(in, out, kernel, depth, nullptr, nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_TRUE(std::isfinite(*out[0]->SampleAt(x, y)));
    EXPECT_NEAR(*out[0]->SampleAt(5, 9), directBlur(*in[0], kernel, 0.5f, 5, 9), 1e-5f);
    EXPECT_NEAR(*out[0]->SampleAt(20, 9),
                0.5f * (directBlur(*in[0], kernel, 0.0f, 20, 9) + directBlur(*in[0], kernel, 0.5f, 20, 9)), 1e-5f);
}
