/*
 * Checks sharpening and blurring on small float images, from single factors up to complete runs.
 * The stage tests write the object's parameters and intermediate images directly, then call one
 * step and read the field or image it leaves behind. The run tests go through set_parameters or
 * set_blur and then run, which sharpens in the given image but puts a blur into a separate one.
 * Expected numbers are worked out for flat colours or for one vertical edge, so each can be
 * followed by hand.
 */
#include "SharpenAndBlur.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes the same value to all three channels, so the picture is neutral. maxValue has to suit the
// samples: model 1107 gets 32767 for values in the thousands, the other models get 1 for
// fractions.
BFImageBufferPtr image(IntRect const& area, int model, float (*value)(int, int))
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(model);
    auto b = std::make_shared<BFImageBuffer>(org, area, 4);
    b->maxValue = model == 1107 ? 32767 : 1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*b, x, y, c) = value(x, y);
    return b;
}

BFImageBufferPtr plane(IntRect const& area, float v)
{
    PixelOrganization org(ColorModelRGB, 1, false);
    auto b = std::make_shared<BFImageBuffer>(org, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<float>(*b, x, y, 0) = v;
    return b;
}

float at(BFImageBufferPtr const& b, int x, int y, int c = 0)
{
    return *TypedSample<float>(*b, x, y, c);
}

// A vertical edge between columns 15 and 16. The row is ignored, so each row of a test image is
// alike.
float step(int x, int)
{
    return x < 16 ? 0.1f : 0.4f;
}

TEST(SharpenAndBlur, ADefaultObjectChangesNothing)
{
    auto img = image(IntRect(0, 0, 32, 16), 1103, step);
    SharpenAndBlur s;
    EXPECT_TRUE(s.run(img, img->area));
    EXPECT_EQ(img->organization.colorSpace, 1103);
    // Compared exactly, not within a tolerance: even a conversion to another colour space and back
    // could show up as rounding.
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(at(img, x, 5), step(x, 5));
}

TEST(SharpenAndBlur, ParametersAndDerivedValues)
{
    SharpenAndBlur s;
    EXPECT_TRUE(s.set_parameters(1, 4, 5, 0.2, 0, 0));
    EXPECT_FLOAT_EQ(s.detail_sigma, 3.0f);
    EXPECT_EQ(s.mode, 1);
    SharpenAndBlur far;
    EXPECT_FALSE(far.set_parameters(1, 11, 5, 0.2, 0, 0));
    EXPECT_EQ(far.radius_size, 0.0f);
    // A refused call can still change the object: 12 makes it return false, yet detail_sigma ends
    // at 6 while noise_threshold is 0. Callers can't take false to mean that nothing was written.
    EXPECT_FALSE(far.set_parameters(1, 4, 12, 0.2, 0, 0));
    EXPECT_EQ(far.detail_sigma, 6.0f);
    EXPECT_EQ(far.noise_threshold, 0.0f);

    // The radius doubles with each unit of size, as 2^(size - 1): size 0 gives 0.5, size 8 gives
    // 128 and size 10 gives 512. The positive amounts are scaled by 10^(1 - size / 8), so size 0
    // gains 10, size 8 gains 1 and size 10 gains 10^-0.25 = 0.56234. The negative amount stays at
    // -0.5 even at size 0, where a positive one grows tenfold.
    struct Case { float amount, size, gained, radius; } const cases[] = {
        {1, 0, 10, 0.5f}, {1, 8, 1, 128}, {1, 10, 0.56234f, 512}, {-0.5f, 0, -0.5f, 0.5f}};
    for (auto const& c : cases)
    {
        SharpenAndBlur g;
        g.amount = c.amount, g.radius_size = c.size;
        g.update_derived_parameters();
        EXPECT_NEAR(g.gained_amount, c.gained, 1e-4f) << c.size;
        EXPECT_NEAR(g.effective_radius, c.radius, 1e-3f);
    }
    // At scale 2 the radius halves to 0.25, under the smallest radius: nothing to do.
    SharpenAndBlur small;
    small.amount = 1.0f;
    small.imageScale = 2.0f;
    auto img = image(IntRect(0, 0, 8, 8), 1103, step);
    EXPECT_FALSE(small.prepare_run(*img, img->area));
    small.imageScale = 1.0f;
    small.radius_size = 2.0f;  // radius 2: margin int(12) | 1 halved
    EXPECT_TRUE(small.prepare_run(*img, img->area));
    // 12 | 1 is 13, and the integer half of that is 6, three times the radius.
    EXPECT_EQ(small.margin(), 6);
}

TEST(SharpenAndBlur, LuminanceSignal)
{
    // The first case tells the signal from a plain average: 1000, 1000 and 10000 average 4000, but
    // the result lies near 5500, midway between the smallest and largest channel. With the table
    // on, black doesn't give 0 but 10356.9.
    struct Case { bool table; float v[3]; float L; } const cases[] = {
        {false, {1000, 1000, 10000}, 5499.94f}, {false, {18000, 18000, 18000}, 17999.73f},
        {true, {0, 0, 0}, 10356.9f}, {true, {18000, 18000, 18000}, 18007.2f}};
    for (auto const& c : cases)
    {
        SharpenAndBlur s;
        // Set ahead of prepare_filters so that the preparation already sees the choice.
        s.rlse_offset_enabled = c.table;
        ASSERT_TRUE(s.prepare_filters());
        PixelOrganization org(ColorModelRGB, 3, false);
        s.image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 2, 2), 4);
        s.image->maxValue = 32767;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int k = 0; k < 3; ++k)
                    *TypedSample<float>(*s.image, x, y, k) = c.v[k];
        ASSERT_TRUE(s.calc_luminance_signal());
        EXPECT_NEAR(at(s.luminance_image, 1, 1), c.L, c.table ? 1.0f : 0.02f) << c.v[2];
    }
}

TEST(SharpenAndBlur, OperatorFactors)
{
    SharpenAndBlur s;
    s.noise_on = true;
    s.noise_threshold = 1.0f;
    // The kept share fits 1 - exp(-0.05 * (d / 10)^3) at threshold 1: d = 10 gives 1 - exp(-0.05)
    // = 0.0488, d = 20 gives 1 - exp(-0.4) = 0.3297, and d = 100 is kept whole.
    struct Case { float d, kept; } const coring[] = {{10, 0.0488f}, {20, 0.3297f}, {100, 1.0f}};
    for (auto const& c : coring)
        EXPECT_NEAR(s.noise_coring(c.d), c.kept, 1e-4f) << c.d;
    s.detail_sigma = 1.0f;
    // 0.6065 is exp(-0.5), a Gaussian's value one standard deviation from its centre.
    EXPECT_NEAR(s.detail_weight(1000.0f), 0.6065f, 1e-4f);
    s.prepare_filters();
    // An S-curve symmetric about 0.5: the values at 0.25 and 0.75 add up to 1, and the ends stay
    // at 0 and 1.
    struct Remap { double t; float s; } const remap[] = {{0.0, 0.0f}, {0.25, 0.0066f}, {0.5, 0.5f}, {0.75, 0.9934f}, {1.0, 1.0f}};
    for (auto const& r : remap)
        EXPECT_NEAR(s.logistic(r.t), r.s, 1e-4f) << r.t;
}

TEST(SharpenAndBlur, LinearOperatorAddsTheAmplifiedDetail)
{
    SharpenAndBlur s;
    IntRect const area(0, 0, 4, 4);
    s.image = image(area, 1107, [](int, int) { return 18000.0f; });
    s.luminance_image = plane(area, 18000.0f);
    s.blurred_luminance_image = plane(area, 17000.0f);
    s.processingArea = area;
    s.effective_amount = 1.0f;
    ASSERT_TRUE(s.apply_Cpu_linear_sharpening(0.0f, 32767.0f));
    // The detail is 18000 - 17000 = 1000, and a third of it reaches each channel at amount 1:
    // 18000 + 333.33.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at(s.image, 2, 2, c), 18333.33f, 0.01f);

    // AMOS on a flat window: no range to remap within, the pixel stays.
    s.image = image(area, 1107, [](int, int) { return 15000.0f; });
    s.luminance_image = plane(area, 15000.0f);
    s.blurred_luminance_image = plane(area, 15000.0f);
    s.gradient_image = plane(area, 5000.0f);
    s.detail_sigma = 1.0f;
    s.local_range_mix = 1.0f;
    s.prepare_filters();
    ASSERT_TRUE(s.apply_Cpu_AMOS_sharpening(0.0f, 32767.0f));
    EXPECT_FLOAT_EQ(at(s.image, 1, 1), 15000.0f);
    // With a flat window the range is 0, and dividing 0 by it would give NaN.
    EXPECT_FALSE(std::isnan(at(s.image, 0, 0)));
}

TEST(SharpenAndBlur, SharpensAStepInLinearLightAndBlurs)
{
    IntRect const area(0, 0, 32, 16);
    auto img = image(area, 1103, step);
    SharpenAndBlur s;
    ASSERT_TRUE(s.set_parameters(0.5, 1, 0, 0, 0, 0));
    ASSERT_TRUE(s.run(img, area));
    EXPECT_EQ(img->organization.colorSpace, 1103);
    // Overshoot on both sides of the edge, flat far from it.
    EXPECT_LT(at(img, 15, 8), 0.1f);
    EXPECT_GT(at(img, 16, 8), 0.4f);
    // Columns 3 and 28 both lie 12 pixels from the nearest pixel across the edge, far outside the
    // reach of this small radius.
    EXPECT_NEAR(at(img, 3, 8), 0.1f, 1e-4f);
    EXPECT_NEAR(at(img, 28, 8), 0.4f, 1e-4f);

    auto srgb = image(area, 1000, step);
    SharpenAndBlur t;
    ASSERT_TRUE(t.set_parameters(0.5, 1, 0, 0, 0, 0));
    // A model the sharpening refuses makes run return false, and the edge pixel keeps its exact
    // value.
    EXPECT_FALSE(t.run(srgb, area));
    EXPECT_EQ(at(srgb, 15, 8), 0.1f);

    // The blur writes a new image and leaves the input alone.
    auto blurred = image(area, 1003, step);
    SharpenAndBlur b;
    ASSERT_TRUE(b.set_blur(5.0f));
    // set_blur alone isn't relied on for the strength; the amount is given separately.
    b.blur_amount = 1.0f;
    ASSERT_TRUE(b.run(blurred, area));
    EXPECT_EQ(at(blurred, 15, 8), 0.1f);
    ASSERT_TRUE(b.blurred_image);
    EXPECT_GT(at(b.blurred_image, 15, 8), 0.1f);
    EXPECT_LT(at(b.blurred_image, 16, 8), 0.4f);
}

}  // namespace
