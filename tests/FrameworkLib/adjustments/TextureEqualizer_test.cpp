/*
 * Exercises TextureEqualizer, which splits the luminance of an image into a low pass, up to three
 * bands and a residual and adds the amplified bands back to the picture. Most tests follow the
 * same path: set_parameters, then update_derived_parameters, then update_active_bands, then a run,
 * which works on the image in place. Because of that, expected pictures are built again from the
 * same function or made by a second object. The later tests cover the base class entry points, the
 * dumps, and device runs measured against the processor's picture.
 */
#include "TextureEqualizer.h"

#include "BFImageBuffer.h"
#include "BasicRenderBlock.h"
#include "ImageMediaItem.h"
#include "OpenCLTestDevice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>

namespace {

// Unlike a plain grey helper this passes the channel to the function, so the three channels can
// differ. The area is half open, and the range is 32767 to go with model 1107.
BFImageBufferPtr rlse(IntRect const& area, float (*value)(int, int, int))
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1107);
    auto b = std::make_shared<BFImageBuffer>(org, area, 4);
    b->maxValue = 32767;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*b, x, y, c) = value(x, y, c);
    return b;
}

float at(BFImageBufferPtr const& b, int x, int y, int c = 0)
{
    return *TypedSample<float>(*b, x, y, c);
}

float texture(int x, int y, int c)
{
    // The values stay between 13300 and 14800, well inside the 5000 to 19000 to which the linear
    // mode confines samples, so that limit does not disturb comparisons made with this pattern.
    // The horizontal wave repeats about every 7 columns, the vertical one about every 16 rows.
    return 14000.0f + 400.0f * std::sin(0.9f * float(x)) + 300.0f * std::cos(0.4f * float(y)) + 50.0f * float(c);
}

TEST(TextureEqualizer, Parameters)
{
    TextureEqualizer t;
    EXPECT_TRUE(t.set_parameters(0.5, 0, -0.5, 8, 6, 4, 2, 1));
    TextureEqualizer rising;
    // Rising sizes are reported as a failure, but only after the values are stored, as the last
    // size shows.
    EXPECT_FALSE(rising.set_parameters(0.5, 0, -0.5, 2, 4, 6, 8, 1));
    EXPECT_EQ(rising.level_size[3], 8.0f);
    TextureEqualizer bad;
    // 2.5 is too large for the second amount. What is stored shows the order: the first amount and
    // the first two sizes are in, while the second amount and the third size keep 0.
    EXPECT_FALSE(bad.set_parameters(0.5, 2.5, -0.5, 8, 6, 4, 2, 1));
    EXPECT_EQ(bad.band_amount[0], 0.5f);
    EXPECT_EQ(bad.level_size[1], 6.0f);
    EXPECT_EQ(bad.band_amount[1], 0.0f);
    EXPECT_EQ(bad.level_size[2], 0.0f);
    // The weight sigma is clamped to 10 and stored although the call fails.
    EXPECT_FALSE(bad.set_weight_sigma(12));
    EXPECT_EQ(bad.weight_sigma, 10.0f);

    TextureEqualizer d;
    d.level_size[0] = 4;
    d.band_amount[0] = 0.5f;
    d.band_amount[1] = -0.5f;
    d.level_size[1] = 0;
    // Scale 2: a source area of four times the target's.
    d.setComputationAreas(IntRect(0, 0, 64, 64), IntRect(0, 0, 64, 64), IntRect(0, 0, 32, 32), IntRect(0, 0, 32, 32), 0);
    d.update_derived_parameters();
    // Size 4 is a sigma of 0.5 x 2^4 = 8 at full size and half of that at scale 2.
    EXPECT_NEAR(d.level_sigma_full[0], 8.0f, 1e-4f);
    EXPECT_NEAR(d.level_sigma[0], 4.0f, 1e-4f);
    // The gain exponent is 1 - 0.01 x size, 0.96 for size 4. As in the line below, a negative
    // amount is not raised.
    EXPECT_NEAR(d.band_amount_gained[0], 0.5f * std::pow(10.0f, 0.96f), 1e-4f);
    EXPECT_FLOAT_EQ(d.band_amount_gained[1], -0.5f);
    EXPECT_FLOAT_EQ(d.band_gain[1], -0.25f);

    // 0.004 is too small to count as active, while -0.3 counts in spite of its sign, which leaves
    // band 1 as both first and last.
    d.band_amount[0] = 0.004f, d.band_amount[1] = -0.3f, d.band_amount[2] = 0.0f;
    d.update_active_bands();
    EXPECT_EQ(d.first_band, 1);
    EXPECT_EQ(d.last_band, 1);
    d.band_amount[1] = 0.0f;
    d.update_active_bands();
    // With no active band the first index is above the last, so a loop from first_band to
    // last_band does not run at all.
    EXPECT_EQ(d.first_band, 10000);
    EXPECT_EQ(d.last_band, -1);

    // The margin is three sigmas: 10 gives 30, and 0.9 for a sigma of 0.3 becomes 1. If every
    // sigma is 0 there is nothing to derive it from, and the call fails with a margin of 0.
    struct Case { float sigma; bool ok; int margin; } const margins[] = {{10.0f, true, 30}, {0.3f, true, 1}, {0.0f, false, 0}};
    for (auto const& m : margins)
    {
        TextureEqualizer e;
        // Clears the sigmas first, so the margin has to come from level 2.
        std::fill(std::begin(e.level_sigma), std::end(e.level_sigma), 0.0f);
        e.level_sigma[2] = m.sigma;
        EXPECT_EQ(e.update_margin_from_sigmas(), m.ok);
        EXPECT_EQ(e.margin(), m.margin) << m.sigma;
    }
}

TEST(TextureEqualizer, LuminanceAndDecomposition)
{
    struct Case { float v[3]; float L; } const cases[] = {
        {{18000, 18000, 18000}, 17999.82f}, {{1000, 1000, 10000}, 5475.08f}, {{10000, 12000, 14000}, 12809.65f}};
    for (auto const& c : cases)
    {
        TextureEqualizer t;
        t.image = rlse(IntRect(0, 0, 2, 2), [](int, int, int) { return 0.0f; });
        for (int k = 0; k < 3; ++k)
            *TypedSample<float>(*t.image, 1, 1, k) = c.v[k];
        // calc_luminance_signal is called on its own here, so the plane it fills has to be
        // supplied.
        t.luminance_image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 1, false), t.image->area, 4);
        t.luminance_image->maxValue = 32767;
        ASSERT_TRUE(t.calc_luminance_signal());
        EXPECT_NEAR(at(t.luminance_image, 1, 1), c.L, 0.02f) << c.v[2];
    }
    // The parts add up to the luminance, with and without active bands.
    for (double amount : {0.5, 0.0})
    {
        TextureEqualizer t;
        ASSERT_TRUE(t.set_parameters(amount, amount, amount, 5, 3.5, 2, 0.5, 1));
        t.update_derived_parameters();
        t.update_active_bands();
        IntRect const area(0, 0, 48, 40);
        auto img = rlse(area, texture);
        ASSERT_TRUE(t.run(img, IntRect(4, 4, 44, 36)));
        // The probes include the first and last row and column of the processing area, where a
        // filter with too small a margin would go wrong.
        for (int y : {4, 20, 35})
            for (int x : {4, 23, 43})
            {
                // Inactive bands have no term of their own. With amounts of 0 the loop is empty,
                // and the low pass and residual must make up the luminance by themselves.
                float sum = at(t.lowpass_image, x, y) + at(t.residual_image, x, y);
                for (int j = t.first_band; j <= t.last_band; ++j)
                    sum += at(t.band_images[j], x, y);
                EXPECT_NEAR(sum, at(t.luminance_image, x, y), 0.05f) << x << "," << y;
            }
    }
}

TEST(TextureEqualizer, LinearAndAdaptiveTexture)
{
    IntRect const area(0, 0, 48, 40);
    // Amounts 0: the linear mode only confines the samples to 5000..19000.
    TextureEqualizer flat;
    ASSERT_TRUE(flat.set_parameters(0, 0, 0, 5, 3.5, 2, 0.5, 1));
    flat.update_derived_parameters();
    flat.update_active_bands();
    // One side lies below the permitted range and one above it, so both limits are reached
    // although no texture is added.
    auto wide = rlse(area, [](int x, int, int) { return x < 24 ? 3000.0f : 21000.0f; });
    ASSERT_TRUE(flat.run(wide, area));
    EXPECT_NEAR(at(wide, 2, 2), 5000.0f, 0.01f);
    EXPECT_NEAR(at(wide, 40, 2), 19000.0f, 0.01f);

    // More texture: a larger swing of the finest pattern than the original.
    // The adaptive mode raises fine texture and leaves strong structure.
    auto swing = [](BFImageBufferPtr const& b) {
        float lo = 1e9f, hi = -1e9f;
        for (int x = 10; x < 38; ++x)
            lo = std::min(lo, at(b, x, 20)), hi = std::max(hi, at(b, x, 20));
        return hi - lo;
    };
    // A wave of 2 codes to either side, against 400 in texture(), so that the adaptive weight
    // keeps most of it.
    auto fine = [](int x, int, int c) { return 14000.0f + 2.0f * std::sin(0.9f * float(x)) + float(c); };
    // A gain above 1 is a lower bound for the increase in swing. The 0.99 just selects the other
    // check, that the swing stays within 1 percent. By the weight given below, a band value of 2
    // keeps exp(-0.08) = 0.92 of its effect, and one of 100 practically none.
    struct Case { int mode; float (*value)(int, int, int); float gain; } const cases[] = {
        {0, texture, 1.05f}, {1, fine, 1.05f}, {1, texture, 0.99f}};
    for (auto const& c : cases)
    {
        float const before = swing(rlse(area, c.value));
        TextureEqualizer t;
        // Of the three amounts only the last is set, so just the finest band is raised.
        t.texture_mode = c.mode;
        ASSERT_TRUE(t.set_parameters(0, 0, 1.0, 5, 3.5, 2, 0.5, 1));
        t.update_derived_parameters();
        t.update_active_bands();
        auto img = rlse(area, c.value);
        ASSERT_TRUE(t.run(img, area));
        if (c.gain > 1.0f)
        {
            EXPECT_GT(swing(img), before * c.gain) << c.mode;
        }
        else
        {
            EXPECT_NEAR(swing(img), before, before * 0.01f) << c.mode;
        }
    }
    // The adaptive weight halves a band of 5.89 code values: exp(-0.02 B^2).
    EXPECT_NEAR(std::exp(-0.5f * std::pow(200.0f * 5.89f / 1000.0f, 2.0f)), 0.5f, 2e-3f);
    TextureEqualizer none;
    none.texture_mode = 3;
    // An unknown mode makes the run fail.
    EXPECT_FALSE(none.run(rlse(area, texture), area));
}

// A decomposition made once (mode 2 changes nothing) is textured later in
// the linear mode exactly as a whole linear run textures it; without one
// (none yet, or released by prepare) nothing is added.
TEST(TextureEqualizer, TextureIsAddedToThePreviousDecomposition)
{
    IntRect const area(0, 0, 48, 40);
    // Both objects get the same parameters and differ in the mode alone, so a difference in the
    // pictures can come only from doing the work in two steps.
    auto const setUp = [](TextureEqualizer& t, int mode) {
        t.texture_mode = mode;
        ASSERT_TRUE(t.set_parameters(0, 0, 1.0, 5, 3.5, 2, 0.5, 1));
        t.update_derived_parameters();
        t.update_active_bands();
    };
    TextureEqualizer whole;
    setUp(whole, 0);
    auto expected = rlse(area, texture);
    ASSERT_TRUE(whole.run(expected, area));

    TextureEqualizer later;
    setUp(later, 2);
    EXPECT_FALSE(later.apply_texture());
    auto img = rlse(area, texture);
    // The run reports failure because no texture was applied, but the decomposition it made is
    // kept, as is its hold on img.
    EXPECT_FALSE(later.run(img, area));
    EXPECT_EQ(at(img, 20, 20), at(rlse(area, texture), 20, 20));
    later.texture_mode = 0;
    // Works on the image of the earlier run: img changes here without being passed again.
    ASSERT_TRUE(later.apply_texture());
    for (int x = 0; x < 48; x += 7)
        EXPECT_FLOAT_EQ(at(img, x, 20), at(expected, x, 20)) << x;
    later.prepare();
    EXPECT_FALSE(later.apply_texture());
}

}  // namespace

namespace {

TEST(TextureEqualizer, GradientsOfActiveBands)
{
    TextureEqualizer t;
    t.texture_mode = 1;
    t.gradients_enabled = true;
    // Only the middle amount is set, so band 1 is the active one, and it is the one that gets a
    // gradient image. The image of band 0 stays null.
    ASSERT_TRUE(t.set_parameters(0, 0.5, 0, 5, 3.5, 2, 0.5, 1));
    t.update_derived_parameters();
    t.update_active_bands();
    IntRect const area(0, 0, 48, 40);
    // A vertical edge of one stop: a gradient there, none far from it.
    auto img = rlse(area, [](int x, int, int) { return x < 24 ? 14000.0f : 15000.0f; });
    ASSERT_TRUE(t.run(img, area));
    ASSERT_TRUE(t.gradient_images[1]);
    EXPECT_FALSE(t.gradient_images[0]);
    // Column 24 is the first bright one, right at the edge. Column 4 is far enough away to see a
    // flat picture.
    EXPECT_GT(at(t.gradient_images[1], 24, 20), 0.1f);
    EXPECT_NEAR(at(t.gradient_images[1], 4, 20), 0.0f, 1e-3f);
}

TEST(TextureEqualizer, GainSigmaAndSizeSetters)
{
    TextureEqualizer t;
    EXPECT_TRUE(t.set_band_gain(1, 1.5f));
    EXPECT_EQ(t.band_gain_at(1), 1.5f);
    // A gain of 3 is clamped to 2 and stored, and the call returns false. Index 3 is refused
    // outright, since four levels give three bands, and reading it yields 0.
    EXPECT_FALSE(t.set_band_gain(2, 3.0f));
    EXPECT_EQ(t.band_gain_at(2), 2.0f);
    EXPECT_FALSE(t.set_band_gain(3, 1.0f));
    EXPECT_EQ(t.band_gain_at(3), 0.0f);
    EXPECT_TRUE(t.set_level_sigma(0, 16.0f));
    EXPECT_FALSE(t.set_level_sigma(1, 0.1f));
    EXPECT_EQ(t.level_sigma_at(1), 0.5f);
    EXPECT_FALSE(t.set_level_sigma(3, 2.0f));  // the last level has its own setter
    EXPECT_FALSE(t.set_last_level_sigma(600.0f));
    EXPECT_EQ(t.level_sigma_at(3), 512.0f);
    // An index past the last level reads as -1, which no real sigma can be.
    EXPECT_EQ(t.level_sigma_at(4), -1.0f);
    // The last sigma is 512 while the first is 16, so the row does not fall.
    EXPECT_FALSE(t.sigmas_decreasing());
    // Level 0 still has 16 from above, which makes the row 16, 8, 4, 1.
    t.set_level_sigma(1, 8.0f), t.set_level_sigma(2, 4.0f), t.set_last_level_sigma(1.0f);
    EXPECT_TRUE(t.sigmas_decreasing());

    // Sizes 0 to 10 span sigmas 0.5 to 512. On the logarithmic scale this is 0.5 x 2^size, on the
    // linear one 0.5 + 51.15 x size, so size 5 gives 256.25. A size out of range fails but still
    // delivers the sigma of the nearest limit.
    struct Case { bool log; double size; float sigma; bool ok; } const cases[] = {
        {true, 0, 0.5f, true}, {true, 10, 512.0f, true}, {false, 5, 256.25f, true},
        {false, 11, 512.0f, false}, {false, -1, 0.5f, false}};
    for (auto const& c : cases)
    {
        TextureEqualizer s;
        s.logarithmic_sizes = c.log;
        float sigma = 0.0f;
        EXPECT_EQ(s.size_to_sigma(c.size, sigma), c.ok) << c.size;
        EXPECT_NEAR(sigma, c.sigma, c.sigma * 1e-5f) << c.size;
    }
    // 10^(1 - 0.01 x 10) = 10^0.9 = 7.943.
    EXPECT_NEAR(t.gained_amount(10.0f, 1.0f), 7.943f, 1e-3f);
    EXPECT_EQ(t.gained_amount(0.0f, -0.5f), -0.5f);
}

TEST(TextureEqualizer, RenderAreasOfTheBasicPanelsBlock)
{
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    BasicRenderBlock block;
    block.inputImageArea = block.inputArea = IntRect(0, 0, 200, 100);
    block.outputImageArea = IntRect(0, 0, 100, 50);
    block.processingArea = IntRect(0, 0, 50, 50);
    TextureEqualizer t;
    EXPECT_TRUE(t.set_render_areas(item, block));
    EXPECT_EQ(t.processingArea, block.processingArea);
    // The scale is the square root of the ratio of the areas: 200 x 100 to 100 x 50 is 4, which
    // gives 2.
    EXPECT_FLOAT_EQ(t.updateScaleFactor(), 2.0f);
    // Areas that do not nest, or a flagged image, leave the areas as they were.
    BasicRenderBlock outside = block;
    outside.processingArea = IntRect(0, 0, 120, 50);
    // Returning true here means there was nothing to do. The processing area checked at the end,
    // after both skipped blocks, is still that of the first.
    EXPECT_TRUE(t.set_render_areas(item, outside));
    BasicRenderBlock flagged = block;
    flagged.processingArea = IntRect(10, 10, 20, 20);
    flagged.image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 4, 4), 4, true);
    EXPECT_TRUE(t.set_render_areas(item, flagged));
    EXPECT_EQ(t.processingArea, block.processingArea);
}

TEST(TextureEqualizer, RunsOnTheImageHandedToTheBase)
{
    IntRect const area(0, 0, 48, 40);
    auto img = rlse(area, texture);
    auto expected = rlse(area, texture);
    TextureEqualizer direct;
    ASSERT_TRUE(direct.set_parameters(0.5, 0.5, 0.5, 5, 3.5, 2, 0.5, 1));
    direct.update_derived_parameters();
    direct.update_active_bands();
    ASSERT_TRUE(direct.run(expected, area));

    TextureEqualizer t;
    ASSERT_TRUE(t.set_parameters(0.5, 0.5, 0.5, 5, 3.5, 2, 0.5, 1));
    t.update_derived_parameters();
    t.update_active_bands();
    // Hands over the image and area beforehand, so that run() without arguments can be compared
    // with the direct call. The null output leaves the result in img.
    ASSERT_TRUE(t.setSharedImages(img, nullptr, area));
    ASSERT_TRUE(t.run());
    for (int x : {3, 20, 40})
        EXPECT_EQ(at(img, x, 17, 1), at(expected, x, 17, 1)) << x;
    // Guards against both runs agreeing because neither changed the picture.
    EXPECT_NE(at(img, 20, 17, 1), texture(20, 17, 1));
}

TEST(TextureEqualizer, DumpsOfARun)
{
    // The dump folder is shared by all algorithm objects, so the old one is kept and put back at
    // the end.
    QString const before = ImagingAlgorithm::dumpFolder();
    IntRect const area(0, 0, 48, 40);
    // Decomposition only (2) is no success; 3 is no mode at all. Without an
    // active band the single split's low pass is dumped as band -1.
    struct Case { int mode; double amount; bool result; QStringList files; } const cases[] = {
        {2, 0.5, false, {"bandpass-1_48x40x1.raw", "gradient-1_48x40x1.raw", "highpass_48x40x1.raw",
                         "lowpass_48x40x1.raw", "original_48x40x1.raw", "output_48x40x3.raw"}},
        {3, 0.5, false, {"bandpass-1_48x40x1.raw", "gradient-1_48x40x1.raw", "highpass_48x40x1.raw",
                         "lowpass_48x40x1.raw", "original_48x40x1.raw"}},
        {1, 0.0, true, {"bandpass--1_48x40x1.raw", "highpass_48x40x1.raw", "original_48x40x1.raw",
                        "output_48x40x3.raw"}},
    };
    for (auto const& c : cases)
    {
        // A new folder for each case, so files from the case before cannot appear in the listing.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ImagingAlgorithm::setDumpFolder(folder.path() + "/");
        TextureEqualizer t;
        t.texture_mode = c.mode;
        t.gradients_enabled = true;
        t.debugDumps = true;
        ASSERT_TRUE(t.set_parameters(0, c.amount, 0, 5, 3.5, 2, 0.5, 1));
        t.update_derived_parameters();
        t.update_active_bands();
        auto img = rlse(area, texture);
        EXPECT_EQ(t.run(img, area), c.result) << c.mode;
        if (!c.result)
        {
            EXPECT_EQ(at(img, 5, 5), texture(5, 5, 0));
        }
        // The listing is sorted by name, so the expected names have to be in that order too. Mode
        // 2 still dumps an output image, mode 3 does not get that far, and without an active band
        // there is no gradient file even though gradients are enabled.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), c.files) << c.mode;
    }
    ImagingAlgorithm::setDumpFolder(before);
}

TEST(TextureEqualizer, ScaleConversions)
{
    TextureEqualizer t;
    // Scale 2: a source area of four times the target's.
    t.setComputationAreas(IntRect(0, 0, 64, 64), IntRect(0, 0, 64, 64), IntRect(0, 0, 32, 32), IntRect(0, 0, 32, 32), 0);
    EXPECT_FLOAT_EQ(t.to_scaled(8.0f), 4.0f);
    EXPECT_FLOAT_EQ(t.to_current_scale(5.0f), 2.5f);
    // Sigma 8 is size 4: 8 x 10^(4 x -0.01 + 1) / 2 = 36.4804.
    EXPECT_NEAR(t.gained_sigma_at_scale(8.0f), 36.4804f, 1e-3f);
    t.logarithmic_sizes = false;
    // With linear sizes the function gives 0.
    EXPECT_EQ(t.gained_sigma_at_scale(8.0f), 0.0f);
}

// Sets the adaptive mode with the first and last bands raised and the middle one at 0, so the
// active range runs from 0 to 2 across a band without effect. A failing ASSERT here ends the
// helper, not the calling test.
void setUpTexture(TextureEqualizer& t)
{
    t.texture_mode = 1;
    ASSERT_TRUE(t.set_parameters(0.8, 0, 1.0, 5, 3.5, 2, 0.5, 1));
    t.update_derived_parameters();
    t.update_active_bands();
}

TEST(TextureEqualizer, DeviceImagesGetTheProcessorsPicture)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(0, 0, 48, 40);
    IntRect const processing(6, 5, 42, 35);
    auto expected = rlse(area, texture);
    TextureEqualizer cpu;
    setUpTexture(cpu);
    ASSERT_TRUE(cpu.run(expected, processing));

    auto source = rlse(area, texture);
    // 7 does not occur in the texture, so a sample that still has it was not written.
    auto blank = rlse(area, [](int, int, int) { return 7.0f; });
    GPImagePtr devIn = device->createImageFor(1, source, 3);
    GPImagePtr devOut = device->createImageFor(1, blank, 3);
    ASSERT_TRUE(devIn && devOut && device->writeImage(devIn, source) && device->writeImage(devOut, blank));
    TextureEqualizer t;
    setUpTexture(t);
    ASSERT_TRUE(t.setGPUImages(device, devIn, devOut, nullptr));
    // The area is set by hand because setGPUImages is not given one.
    t.processingArea = processing;
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.deviceFallback, 0);
    BFImageBufferPtr const out = t.downloadImage(devOut);
    BFImageBufferPtr const in = t.downloadImage(devIn);
    ASSERT_TRUE(out && in);
    int changed = 0;
    for (int y = processing.top; y < processing.bottom; ++y)
        for (int x = processing.left; x < processing.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                ASSERT_NEAR(at(out, x, y, c), at(expected, x, y, c), 0.01f) << x << "," << y;
                // With a separate output the device input must come back exactly as it was
                // uploaded.
                ASSERT_EQ(at(in, x, y, c), texture(x, y, c));
                changed += std::fabs(at(expected, x, y, c) - texture(x, y, c)) > 1.0f;
            }
    // The processing area has 36 x 30 x 3 = 3240 samples. Requiring more than 1000 to differ from
    // the input shows that the match above is not between two untouched pictures.
    EXPECT_GT(changed, 1000);
    // Outside the processing area the device output keeps its samples.
    EXPECT_EQ(at(out, 2, 2), 7.0f);
    EXPECT_EQ(at(out, 45, 38, 2), 7.0f);

    // An area beyond the device output is refused, the output untouched;
    // without images uploaded from the host there is nothing to fall back to.
    TextureEqualizer wide;
    setUpTexture(wide);
    ASSERT_TRUE(wide.setGPUImages(device, devIn, devOut, nullptr));
    // 50 columns are asked for and the device images have 48.
    wide.processingArea = IntRect(0, 0, 50, 40);
    EXPECT_FALSE(wide.run());
    BFImageBufferPtr const again = t.downloadImage(devOut);
    ASSERT_TRUE(again);
    EXPECT_EQ(at(again, 10, 10), at(out, 10, 10));
}

TEST(TextureEqualizer, AFailedDeviceRunFallsBackToTheUploadedImage)
{
    REQUIRE_OPENCL_DEVICE(device);
    EnabledDevice const enabled(device);
    IntRect const area(0, 0, 48, 40);
    auto expected = rlse(area, texture);
    TextureEqualizer cpu;
    setUpTexture(cpu);
    ASSERT_TRUE(cpu.run(expected, area));

    // A one-channel device output cannot take the textured colour image.
    auto host = rlse(area, texture);
    PixelOrganization org(ColorModelRGB, 1, false);
    auto plane = std::make_shared<BFImageBuffer>(org, area, 4);
    TextureEqualizer t;
    setUpTexture(t);
    // The host image is registered before the upload, and this is what the processor can fall back
    // to when the device fails.
    ASSERT_TRUE(t.setSharedImages(host, nullptr, area));
    ASSERT_TRUE(t.uploadInputImage(host, plane, 9));
    ASSERT_TRUE(t.run());
    EXPECT_EQ(t.deviceFallback, 1);
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(at(host, x, y, 1), at(expected, x, y, 1)) << x << "," << y;
}

}  // namespace
