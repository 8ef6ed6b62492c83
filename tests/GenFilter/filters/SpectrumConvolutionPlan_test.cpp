/*
 * Checks a plan that convolves image planes by multiplying their spectra, comparing it with a
 * known identity and with a directly computed sum. The order is init, forward on both planes,
 * multiplySpectra, then backward on the product. The transforms overwrite the buffers they are
 * given, so anything needed later must be copied or computed beforehand. The convolution is
 * cyclic: whatever leaves one edge comes back in at the opposite one.
 */
#include "SpectrumConvolutionPlan.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

namespace
{

BFImageBuffer plane(IntRect const& area)
{
    return BFImageBuffer(PixelOrganization::SingleChannel(), area, 4);
}

// Returns a writable reference even from a const buffer, so one helper serves for both reading and
// filling.
float& at(BFImageBuffer const& b, int x, int y)
{
    return *TypedSample<float>(b, x, y, 0);
}

// Gives values from -0.5 to 0.5 as long as the sum before the remainder is not negative, which
// holds for the areas used here. At (0, 0) with seed 3 the result is (3 - 5) * 0.1 = -0.2.
void fillPattern(BFImageBuffer& b, int seed)
{
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            at(b, x, y) = float(((x * 7 + y * 13 + seed) % 11) - 5) * 0.1f;
}

}  // namespace

TEST(SpectrumConvolutionPlan, ImpulseAtTheOriginGivesTheImageBack)
{
    // Mixes odd and even sides and origins away from zero, including a negative one; the last area
    // is 9x6.
    for (IntRect const area : {IntRect(10, 20, 15, 24), IntRect(10, 20, 14, 25), IntRect(0, 0, 5, 5),
                               IntRect(0, 0, 4, 4), IntRect(-3, 2, 6, 8)})
    {
        SpectrumConvolutionPlan plan;
        ASSERT_TRUE(plan.init(area, area, nullptr));
        BFImageBuffer image = plane(area);
        BFImageBuffer impulse = plane(area);
        fillPattern(image, 3);
        BFImageBuffer original = plane(area);
        original.CopyFrom(area, image);
        // The origin is the area's own top left corner, not pixel (0, 0). An impulse there has a
        // spectrum of ones, so the product equals the image's spectrum. It also shows that
        // backward includes the scaling: unscaled, a 5x4 plane would come back 20 times too large.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                at(impulse, x, y) = (x == area.left && y == area.top) ? 1.0f : 0.0f;
        ASSERT_TRUE(plan.forward(image));
        ASSERT_TRUE(plan.forward(impulse));
        // The result may be written over one of the operands.
        ASSERT_TRUE(plan.multiplySpectra(image, impulse, image));
        ASSERT_TRUE(plan.backward(image));
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ASSERT_NEAR(at(image, x, y), at(original, x, y), 1e-5f) << area << " " << x << "," << y;
    }
}

TEST(SpectrumConvolutionPlan, ConvolutionMatchesDirectCyclicSum)
{
    for (IntRect const area : {IntRect(0, 0, 6, 5), IntRect(0, 0, 7, 8), IntRect(0, 0, 9, 9)})
    {
        int const w = area.Width();
        int const h = area.Height();
        SpectrumConvolutionPlan plan;
        ASSERT_TRUE(plan.init(area, area, nullptr));
        BFImageBuffer image = plane(area);
        BFImageBuffer kernel = plane(area);
        fillPattern(image, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(kernel, x, y) = 0.0f;
        // A small blur kernel wrapped around the origin.
        at(kernel, 0, 0) = 0.5f;
        // The weights add up to 0.5 + 4 * 0.125 = 1. Offsets of -1 are stored at w - 1 and h - 1,
        // as negative positions wrap round.
        at(kernel, 1, 0) = 0.125f;
        at(kernel, w - 1, 0) = 0.125f;
        at(kernel, 0, 1) = 0.125f;
        at(kernel, 0, h - 1) = 0.125f;
        BFImageBuffer direct = plane(area);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Has to be finished before forward replaces the image with its spectrum. Adding w
                // before the remainder keeps the index from going negative: for w = 6, x = 0 and u
                // = 1 it is 5, the left neighbour's weight. Summing in double keeps rounding well
                // below the tolerance.
                double sum = 0.0;
                for (int v = 0; v < h; ++v)
                    for (int u = 0; u < w; ++u)
                        sum += double(at(image, u, v)) * at(kernel, (x - u + w) % w, (y - v + h) % h);
                at(direct, x, y) = float(sum);
            }
        plan.forward(image);
        plan.forward(kernel);
        plan.multiplySpectra(kernel, image, kernel);
        plan.backward(kernel);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_NEAR(at(kernel, x, y), at(direct, x, y), 1e-5f) << w << "x" << h;
    }
}

TEST(SpectrumConvolutionPlan, RefusesBuffersOfAnotherSize)
{
    SpectrumConvolutionPlan plan;
    BFImageBuffer image = plane(IntRect(0, 0, 4, 4));
    fillPattern(image, 0);
    // A plan that has not been set up refuses every buffer.
    EXPECT_FALSE(plan.forward(image));
    ASSERT_TRUE(plan.init(IntRect(0, 0, 5, 4), IntRect(0, 0, 5, 4), nullptr));
    // Kept to show that refused calls leave the samples alone; the 4x4 image does not match the
    // 5x4 plan.
    float const before = at(image, 1, 1);
    EXPECT_FALSE(plan.forward(image));
    EXPECT_FALSE(plan.backward(image));
    EXPECT_FALSE(plan.multiplySpectra(image, image, image));
    EXPECT_EQ(at(image, 1, 1), before);
    // The size matches this time, so the three channels are the reason for refusal.
    BFImageBuffer rgb(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 5, 4), 4);
    EXPECT_FALSE(plan.forward(rgb));
    EXPECT_FALSE(SpectrumConvolutionPlan().init(IntRect(), IntRect(0, 0, 1, 1), nullptr));
}

TEST(SpectrumConvolutionPlan, RectanglesAndReset)
{
    SpectrumConvolutionPlan plan;
    int token = 0;
    // The token's address is handed back unchanged by userPointer.
    ASSERT_TRUE(plan.init(IntRect(0, 0, 8, 8), IntRect(1, 1, 3, 3), &token));
    EXPECT_EQ(plan.userPointer(), &token);
    EXPECT_EQ(plan.selectedIndex(), -1);
    // Too large an index is limited to the last rectangle, so 5 becomes 0 with a single one. A
    // negative index clears the selection, which reads as -1.
    plan.selectRect(5);
    EXPECT_EQ(plan.selectedIndex(), 0);
    EXPECT_EQ(plan.rects()[size_t(plan.selectedIndex())], IntRect(1, 1, 3, 3));
    plan.selectRect(-2);
    EXPECT_EQ(plan.selectedIndex(), -1);
    EXPECT_EQ(plan.transformArea(), IntRect(0, 0, 8, 8));

    // A second init replaces the first transform (no leak, new size).
    ASSERT_TRUE(plan.init(IntRect(0, 0, 3, 3), IntRect(0, 0, 3, 3), nullptr));
    // The list is replaced and not extended, otherwise it would hold two.
    EXPECT_EQ(plan.rects().size(), 1u);
    plan.reset();
    EXPECT_TRUE(plan.rects().empty());
    EXPECT_TRUE(plan.transformArea().IsEmpty());
    EXPECT_FALSE(plan.isReady());
    // Resetting an empty plan is allowed. With no rectangles left, even index 0 selects nothing.
    plan.reset();
    plan.selectRect(0);
    EXPECT_EQ(plan.selectedIndex(), -1);
}
