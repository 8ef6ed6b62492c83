/*
 * Exercises SharpenAndBlur on small synthetic float images, from single setters and filter stages
 * up to whole runs on the processor and on an OpenCL device. The stage tests fill members such as
 * image, luminance_image and processingArea by hand and call one step, following the order
 * prepare_filters, luminance, blur, gradient, operator. The run tests hand over an image, which
 * sharpening changes in place while blurring writes a separate one, and compare samples with the
 * input function or with a processor run on a second, identical image. Device tests add the choice
 * of input, recorded in input_kind, and the fallback to the processor, recorded in deviceFallback.
 */
#include "SharpenAndBlur.h"

#include "BFImageBuffer.h"
#include "BasicRenderBlock.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "OpenCLTestDevice.h"
#include "NoiseCameraProfile.h"
#include "RawTestFiles.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>

namespace {

// Builds a three-channel image of 4-byte float samples. The area is half open: right and bottom
// are one past the last sample. The three channels get the same value, so the pixels are neutral.
BFImageBufferPtr image(IntRect const& area, int model, float (*value)(int, int))
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(model);
    auto b = std::make_shared<BFImageBuffer>(org, area, 4);
    // Model 1107 gets a code range of 32767, everything else a range of 1. A test that puts code
    // values into another model, such as 1003 or 1006, has to overwrite maxValue after this call.
    b->maxValue = model == 1107 ? 32767 : 1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*b, x, y, c) = value(x, y);
    return b;
}

// One-channel companion of image() for luminance, blur, gradient and mask planes. It sets neither
// a colour space nor maxValue; a caller that depends on the range sets it afterwards, as the mask
// test does.
BFImageBufferPtr plane(IntRect const& area, float v)
{
    PixelOrganization org(ColorModelRGB, 1, false);
    auto b = std::make_shared<BFImageBuffer>(org, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<float>(*b, x, y, 0) = v;
    return b;
}

// Coordinates are those of the image area, not offsets into the buffer, so the same x and y
// address the same pixel in buffers that cover different areas.
float at(BFImageBufferPtr const& b, int x, int y, int c = 0)
{
    return *TypedSample<float>(*b, x, y, c);
}

float step(int x, int)
{
    // The edge lies between columns 15 and 16, so the tests look for overshoot in these two
    // columns and for flat ground in columns such as 3 and 28.
    return x < 16 ? 0.1f : 0.4f;
}

TEST(SharpenAndBlur, ADefaultObjectChangesNothing)
{
    auto img = image(IntRect(0, 0, 32, 16), 1103, step);
    SharpenAndBlur s;
    // Having nothing to do counts as success. The samples are compared exactly, so even a rounding
    // error from a conversion and back would fail the test.
    EXPECT_TRUE(s.run(img, img->area));
    EXPECT_EQ(img->organization.colorSpace, 1103);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(at(img, x, 5), step(x, 5));
}

TEST(SharpenAndBlur, ParametersAndDerivedValues)
{
    SharpenAndBlur s;
    // Detail is given on a scale of 0 to 10 and stored times 0.6: 5 becomes 3.0.
    EXPECT_TRUE(s.set_parameters(1, 4, 5, 0.2, 0, 0));
    EXPECT_FLOAT_EQ(s.detail_sigma, 3.0f);
    EXPECT_EQ(s.mode, 1);
    SharpenAndBlur far;
    // Size 11 is above the limit of 10 and is dropped, so radius_size keeps its initial 0.
    EXPECT_FALSE(far.set_parameters(1, 11, 5, 0.2, 0, 0));
    EXPECT_EQ(far.radius_size, 0.0f);
    // Detail 12 is clamped to 10 and stored as 6.0, yet the call reports failure and stops there:
    // the noise threshold of 0.2 that follows it is not stored.
    EXPECT_FALSE(far.set_parameters(1, 4, 12, 0.2, 0, 0));
    EXPECT_EQ(far.detail_sigma, 6.0f);
    EXPECT_EQ(far.noise_threshold, 0.0f);

    // The expected values fit radius = 0.5 x 2^size and, for a positive amount, gain = 10^(1 -
    // size / 8). Size 8 gives 0.5 x 256 = 128 and a gain of 1; size 10 gives 512 and 10^-0.25 =
    // 0.56234. A negative amount stays as it is, so -0.5 is not multiplied by 10 at size 0.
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
    // The scale is that of the input image area (16 x 16) to the output
    // image area (8 x 8).
    SharpenAndBlur small;
    small.amount = 1.0f;
    auto img = image(IntRect(0, 0, 8, 8), 1103, step);
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    MediaParams const edit;
    IntRect const full(0, 0, 16, 16), out = img->area;
    EXPECT_FALSE(small.prepare_run(item, edit, full, full, out, out, img));
    EXPECT_FLOAT_EQ(small.effective_radius, 0.25f);
    // With equal input and output areas the scale is 1, the radius of size 0 is the permitted
    // minimum of 0.5, and the same object now has work to do.
    EXPECT_TRUE(small.prepare_run(item, edit, out, out, out, out, img));
    small.radius_size = 2.0f;  // radius 2: margin int(12) | 1 halved
    EXPECT_TRUE(small.prepare_run(item, edit, out, out, out, out, img));
    // Six times the radius is 12, the | 1 makes it 13, and integer halving gives 6.
    EXPECT_EQ(small.margin(), 6);
}

TEST(SharpenAndBlur, LuminanceSignal)
{
    // A one-channel pixel of 5000: (3 x 1666.65 - 5000) / 2 is below 0.
    // A table of the smallest size still gives finite values.
    struct Case { bool table; int channels; float v[3]; float L; int tableSize = 65536; } const cases[] = {
        {false, 3, {1000, 1000, 10000}, 5499.94f}, {false, 3, {18000, 18000, 18000}, 17999.73f},
        {true, 3, {0, 0, 0}, 10356.9f}, {true, 3, {18000, 18000, 18000}, 18007.2f},
        {false, 1, {5000, 9000, 9000}, 0.0f}, {true, 3, {0, 0, 0}, 10356.9f, 1}};
    for (auto const& c : cases)
    {
        SharpenAndBlur s;
        s.rlse_offset_enabled = c.table;
        s.rlse_offset_table_size = c.tableSize;
        // The table switch and size are set before prepare_filters, which runs before the
        // luminance is calculated.
        ASSERT_TRUE(s.prepare_filters());
        PixelOrganization org(ColorModelRGB, c.channels, false);
        s.image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 2, 2), 4);
        s.image->maxValue = 32767;
        // Just the channels that exist are written, so the 9000s of the one-channel case stay out
        // of the image.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int k = 0; k < c.channels; ++k)
                    *TypedSample<float>(*s.image, x, y, k) = c.v[k];
        ASSERT_TRUE(s.calc_luminance_signal());
        // The tolerance of 0.02 is tight enough to matter: it separates 17999.73 from 18000, and
        // it would reject the unclamped -0.025 of the one-channel pixel, so that result really has
        // to be limited to 0. The table cases are allowed a whole code.
        EXPECT_NEAR(at(s.luminance_image, 1, 1), c.L, c.table ? 1.0f : 0.02f)
            << c.channels << " channels, " << c.v[0] << ", table " << c.tableSize;
    }
}

TEST(SharpenAndBlur, BlurFollowsTheMaskAndTheGradientKeepsItsInnerArea)
{
    // Luminance 0 left of column 8 and 1000 from it; the mask keeps the left half.
    IntRect const area(0, 0, 16, 12);
    SharpenAndBlur s;
    // The radius is set directly, without update_derived_parameters, and has to be in place before
    // prepare_filters.
    s.effective_radius = 1.0f;
    ASSERT_TRUE(s.prepare_filters());
    s.image = image(area, 1107, step);
    s.luminance_image = plane(area, 0.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 8; x < 16; ++x)
            *TypedSample<float>(*s.luminance_image, x, y, 0) = 1000.0f;
    s.processingArea = IntRect(2, 2, 14, 10);
    ASSERT_TRUE(s.blur_luminance());
    // Column 7 is the last dark one. Without a mask the blur draws in some of the 1000 from column
    // 8.
    EXPECT_GT(at(s.blurred_luminance_image, 7, 5), 10.0f);
    auto mask = plane(area, 0.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            *TypedSample<float>(*mask, x, y, 0) = 1.0f;
    // With a range of 1, the mask value 1.0 means full weight.
    mask->maxValue = 1;
    s.mskImg = mask;
    ASSERT_TRUE(s.blur_luminance());
    // Now the bright columns carry no weight. The dark pixel sees just other dark pixels and stays
    // at 0, although its neighbour in the image is 1000.
    EXPECT_NEAR(at(s.blurred_luminance_image, 7, 5), 0.0f, 1e-3f);

    ASSERT_TRUE(s.calc_gradient_magnitude_variable());
    // The derivative needs h neighbours on every side, so the gradient is valid in the processing
    // area shrunk by h. The check that h is above 0 keeps the comparison from passing with an area
    // that was not shrunk at all.
    int const h = s.derivative_kernel->Width() / 2;
    ASSERT_GT(h, 0);
    EXPECT_EQ(s.innerArea, IntRect(2 + h, 2 + h, 14 - h, 10 - h));
    EXPECT_EQ(s.gradient_image->maxValue, 32767);
}

TEST(SharpenAndBlur, OperatorFactors)
{
    SharpenAndBlur s;
    s.noise_on = true;
    s.noise_threshold = 1.0f;
    // The kept fractions fit 1 - exp(-0.5 d^3 / V) with V = 10000: d = 10 gives 1 - exp(-0.05) =
    // 0.0488 and d = 20 gives 1 - exp(-0.4) = 0.3297. Doubling the detail therefore multiplies the
    // exponent by 8, and small detail is suppressed far more than large.
    struct Case { float d, kept; } const coring[] = {{10, 0.0488f}, {20, 0.3297f}, {100, 1.0f}};
    float const grey[3] = {18000.0f, 18000.0f, 18000.0f};
    for (auto const& c : coring)
        EXPECT_NEAR(s.noise_coring(c.d, s.noise_variance(grey)), c.kept, 1e-4f) << c.d;
    s.detail_sigma = 1.0f;
    // The difference is divided by 1000 and by the sigma, so 1000 codes at sigma 1 give exp(-0.5)
    // = 0.6065.
    EXPECT_NEAR(s.detail_weight(1000.0f), 0.6065f, 1e-4f);
    s.prepare_filters();
    // Within the tolerance these are values of 1 / (1 + exp(-20 (t - 0.5))): t = 0.25 gives 1 / (1
    // + exp(5)) = 0.0067. The curve is symmetric about 0.5, so 0.75 gives the complement.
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
    // The detail is 18000 - 17000 = 1000, and a third of it, taken as 0.33333, is added to each
    // channel: 18000 + 333.33 = 18333.33. The two arguments are the code range of the result.
    ASSERT_TRUE(s.apply_Cpu_linear_sharpening(0.0f, 32767.0f));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at(s.image, 2, 2, c), 18333.33f, 0.01f);

    // AMOS on a flat window: no range to remap within, the pixel stays.
    s.image = image(area, 1107, [](int, int) { return 15000.0f; });
    // The same object goes on to the AMOS operator, so processingArea and effective_amount keep
    // the values set for the linear one.
    s.luminance_image = plane(area, 15000.0f);
    s.blurred_luminance_image = plane(area, 15000.0f);
    s.gradient_image = plane(area, 5000.0f);
    s.detail_sigma = 1.0f;
    s.local_range_mix = 1.0f;
    s.prepare_filters();
    ASSERT_TRUE(s.apply_Cpu_AMOS_sharpening(0.0f, 32767.0f));
    EXPECT_FLOAT_EQ(at(s.image, 1, 1), 15000.0f);
    // In a flat window the smallest and largest value are equal, and a remap that divided by their
    // difference would give NaN. The corner pixel is checked for this too.
    EXPECT_FALSE(std::isnan(at(s.image, 0, 0)));
}

TEST(SharpenAndBlur, SharpensAStepInLinearLightAndBlurs)
{
    IntRect const area(0, 0, 32, 16);
    auto img = image(area, 1103, step);
    SharpenAndBlur s;
    ASSERT_TRUE(s.set_parameters(0.5, 1, 0, 0, 0, 0));
    ASSERT_TRUE(s.run(img, area));
    // The result is handed back in the model it came in, so a caller need not know which encoding
    // the sharpening used.
    EXPECT_EQ(img->organization.colorSpace, 1103);
    // Overshoot on both sides of the edge, flat far from it.
    EXPECT_LT(at(img, 15, 8), 0.1f);
    EXPECT_GT(at(img, 16, 8), 0.4f);
    // Flat parts are compared with a tolerance, since conversion there and back may round.
    EXPECT_NEAR(at(img, 3, 8), 0.1f, 1e-4f);
    EXPECT_NEAR(at(img, 28, 8), 0.4f, 1e-4f);

    auto srgb = image(area, 1000, step);
    SharpenAndBlur t;
    ASSERT_TRUE(t.set_parameters(0.5, 1, 0, 0, 0, 0));
    // Model 1000 is refused even though the parameters are valid, and the exact comparison below
    // shows that the image was not touched on the way.
    EXPECT_FALSE(t.run(srgb, area));
    EXPECT_EQ(at(srgb, 15, 8), 0.1f);

    // The blur writes a new image and leaves the input alone.
    auto blurred = image(area, 1003, step);
    SharpenAndBlur b;
    ASSERT_TRUE(b.set_blur(5.0f));
    b.blur_amount = 1.0f;
    ASSERT_TRUE(b.run(blurred, area));
    EXPECT_EQ(at(blurred, 15, 8), 0.1f);
    ASSERT_TRUE(b.blurred_image);
    // Blurring pulls the two sides of the edge towards each other, the reverse of the overshoot
    // that sharpening gives.
    EXPECT_GT(at(b.blurred_image, 15, 8), 0.1f);
    EXPECT_LT(at(b.blurred_image, 16, 8), 0.4f);
}

TEST(SharpenAndBlur, SingleSetters)
{
    SharpenAndBlur s;
    // Float forms clamp and store.
    EXPECT_EQ(s.set_effective_amount(150.0f), 100.0f);
    EXPECT_EQ(s.set_effective_radius(0.1f), 0.5f);
    EXPECT_EQ(s.set_detail_sigma(7.0f), 6.0f);
    EXPECT_EQ(s.set_noise_threshold(-1.0f), 0.0f);
    EXPECT_EQ(s.set_local_range_mix(2.0f), 1.0f);
    EXPECT_EQ(s.set_radial_strength(0.25f), 0.25f);
    EXPECT_EQ(s.set_blur_sigma(300.0f), 201.0f);
    // Double forms: detail in 0..10 stored times 0.6; the clamped value is
    // kept also when out of range.
    EXPECT_TRUE(s.set_detail_sigma(5.0));
    EXPECT_FLOAT_EQ(s.detail_sigma, 3.0f);
    // 12 is clamped to 10 and scaled by 0.6, which gives the same 6.0 limit as the float form.
    EXPECT_FALSE(s.set_detail_sigma(12.0));
    EXPECT_EQ(s.detail_sigma, 6.0f);
    EXPECT_FALSE(s.set_noise_threshold(1.5));
    EXPECT_EQ(s.noise_threshold, 1.0f);
    EXPECT_FALSE(s.set_local_range_mix(-0.5));
    EXPECT_EQ(s.local_range_mix, 0.0f);
    EXPECT_FALSE(s.set_radial_strength(3.0));
    EXPECT_EQ(s.radial_strength, 1.0f);
    // The others store nothing out of range.
    struct Case { bool (SharpenAndBlur::*set)(double); double good, bad; float SharpenAndBlur::*member; } const cases[] = {
        {&SharpenAndBlur::set_amount, 1.5, 2.5, &SharpenAndBlur::amount},
        {&SharpenAndBlur::set_radius_size, 9.0, 10.5, &SharpenAndBlur::radius_size},
        {&SharpenAndBlur::set_blur_amount, 0.5, 1.5, &SharpenAndBlur::blur_amount},
        {&SharpenAndBlur::set_blur_size, 8.0, 0.5, &SharpenAndBlur::blur_size}};
    for (auto const& c : cases)
    {
        EXPECT_TRUE((s.*c.set)(c.good));
        EXPECT_FALSE((s.*c.set)(c.bad));
        EXPECT_EQ(s.*c.member, float(c.good));
    }
    SharpenAndBlur both;
    // The radius is handled first. A bad radius stops the call before the amount; a good radius is
    // stored and stays even when the amount after it is refused.
    EXPECT_FALSE(both.set_radius_and_amount(11.0, 1.0));
    EXPECT_EQ(both.amount, 0.0f);
    EXPECT_FALSE(both.set_radius_and_amount(3.0, 5.0));
    EXPECT_EQ(both.radius_size, 3.0f);
    EXPECT_EQ(both.amount, 0.0f);
}

TEST(SharpenAndBlur, BlockRunsThatHaveNothingToDo)
{
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    BasicRenderBlock block;
    // Copies of the block share this image through its pointer, so a copy that was sharpened by
    // mistake would show up in block.image as well.
    block.image = image(IntRect(0, 0, 32, 16), 1103, step);
    block.inputImageArea = block.inputArea = block.outputImageArea = block.processingArea = block.image->area;
    // A fresh object: amount and local-range mix 0.
    SharpenAndBlur fresh;
    EXPECT_TRUE(fresh.run_for_block(item, block, false));

    // Areas that do not nest, and an image flagged at construction.
    SharpenAndBlur s;
    ASSERT_TRUE(s.set_parameters(1, 1, 0, 0, 0, 0));
    BasicRenderBlock outside = block;
    // 40 columns do not fit in an output image of 32. The run is skipped, which counts as success
    // and not as an error.
    outside.processingArea = IntRect(0, 0, 40, 16);
    EXPECT_TRUE(s.run_for_block(item, outside, false));
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    BasicRenderBlock flagged = block;
    // The last constructor argument sets the flag. The new buffer needs its own copy of the
    // samples to be comparable with step().
    flagged.image = std::make_shared<BFImageBuffer>(org, block.image->area, 4, true);
    flagged.image->CopyFrom(block.image->area, *block.image);
    EXPECT_TRUE(s.run_for_block(item, flagged, false));
    for (auto const& b : {block.image, flagged.image})
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(at(b, x, 8), step(x, 8)) << x;

    // The same parameters on the block itself sharpen it.
    EXPECT_TRUE(s.run_for_block(item, block, false));
    // This shows that the parameters were strong enough to change the picture, so the unchanged
    // images above were really skipped.
    EXPECT_LT(at(block.image, 15, 8), 0.1f);
}

TEST(SharpenAndBlur, ModeTwoFailsAndLeavesTheImageInItsEncoding)
{
    auto img = image(IntRect(0, 0, 32, 16), 1103, step);
    SharpenAndBlur s;
    ASSERT_TRUE(s.set_parameters(1, 1, 2, 0, 0, 0));
    // The mode is written after set_parameters, which chooses a mode of its own.
    s.mode = 2;
    // The run fails, but the image must still be in its original model with its original values.
    // The tolerance of 1e-5 leaves room for a conversion there and back.
    EXPECT_FALSE(s.run(img, img->area));
    EXPECT_EQ(img->organization.colorSpace, 1103);
    EXPECT_NEAR(at(img, 3, 8), 0.1f, 1e-5f);
}

TEST(SharpenAndBlur, InputSelection)
{
    SharpenAndBlur s;
    BFImageBufferPtr none;
    GPImagePtr noDevice, noOutput;
    EXPECT_FALSE(s.select_input(none, noDevice, noOutput, false));
    // The kinds seen in these tests are 0 for no input, 1 for a host image uploaded to the device,
    // 2 for a host image on the processor, 3 for a device image read back for the processor, and 4
    // for device images processed on the device.
    EXPECT_EQ(s.input_kind, 0);
    auto host = image(IntRect(0, 0, 8, 8), 1103, step);
    EXPECT_TRUE(s.select_input(host, noDevice, noOutput, false));
    EXPECT_EQ(s.input_kind, 2);
    EXPECT_EQ(s.input_color_model, 1103);
    // Without an enabled device there is nothing to bind to.
    EXPECT_FALSE(s.select_input(host, noDevice, noOutput, true));
    // A failed selection resets the kind left by the successful one before it.
    EXPECT_EQ(s.input_kind, 0);
    EXPECT_TRUE(s.run_on_device());  // not on a device: nothing to do
}

TEST(SharpenAndBlur, ADeviceImageIsReadBackSharpenedAndWrittenBack)
{
    REQUIRE_OPENCL_DEVICE(device);
    // ProPhoto codes, processed as they are.
    IntRect const area(0, 0, 32, 16);
    auto host = image(area, 1003, [](int x, int) { return x < 16 ? 14000.0f : 17000.0f; });
    host->maxValue = 32767;
    GPImagePtr devIn = device->createImageFor(1, host, 3);
    // The device gets its copy before the host image is sharpened in place below; in the other
    // order the device run would start from a sharpened picture.
    ASSERT_TRUE(devIn && device->writeImage(devIn, host));

    SharpenAndBlur onHost;
    ASSERT_TRUE(onHost.set_parameters(0.5, 1, 0, 0, 0, 0));
    ASSERT_TRUE(onHost.run(host, area));

    SharpenAndBlur s;
    ASSERT_TRUE(s.set_parameters(0.5, 1, 0, 0, 0, 0));
    // The caller sets the device itself here, because devIn is passed in and not uploaded by the
    // run.
    s.device = device;
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    // There is no output image, so the result is written back into devIn.
    ASSERT_TRUE(s.run(item, MediaParams(), area, area, area, area, nullptr, false, devIn, nullptr));
    EXPECT_EQ(s.input_kind, 3);
    BFImageBufferPtr const back = s.downloadImage(devIn);
    ASSERT_TRUE(back);
    for (int x = 0; x < 32; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(at(back, x, 8, c), at(host, x, 8, c)) << x;
    EXPECT_LT(at(back, 15, 8), 14000.0f);

    // An area beyond the device image is refused, the device image untouched.
    IntRect const wider(0, 0, 40, 16);
    // The area is 40 columns wide and the device image 32.
    EXPECT_FALSE(s.run(item, MediaParams(), wider, wider, wider, wider, nullptr, false, devIn, nullptr));
    BFImageBufferPtr const again = s.downloadImage(devIn);
    ASSERT_TRUE(again);
    EXPECT_EQ(at(again, 15, 8), at(back, 15, 8));
}

// ProPhoto codes with an edge, a ramp and a bright spot.
float scene(int x, int y)
{
    // The spot takes in pixels less than 3 away from (30, 9): (32, 11) has 4 + 4 = 8 and is
    // inside, (33, 9) has 9 and is outside. Its centre is 16500 + 315 + 2500 = 19315. Row 9, which
    // the fallback test compares, crosses both the edge and the spot.
    return (x < 20 ? 12000.0f : 16500.0f) + 35.0f * float(y) + ((x - 30) * (x - 30) + (y - 9) * (y - 9) < 9 ? 2500.0f : 0.0f);
}

BFImageBufferPtr proPhotoScene(IntRect const& area)
{
    auto host = image(area, 1003, scene);
    // image() gave model 1003 a range of 1, but the scene holds code values.
    host->maxValue = 32767;
    return host;
}

TEST(SharpenAndBlurDevice, HostAndDeviceImagesGiveTheProcessorsPicture)
{
    REQUIRE_OPENCL_DEVICE(device);
    // Enables the device for uploads as long as this object lives; without it a host image cannot
    // be bound to the device.
    EnabledDevice const enabled(device);
    IntRect const area(0, 0, 40, 24);
    // Smaller than the image on every side, so that the filters find real neighbours and the
    // surrounding samples can be checked for stray writes.
    IntRect const processing(4, 3, 36, 21);
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    // A failing ASSERT in one of these lambdas leaves just the lambda, and the test goes on with
    // whatever parameters were set.
    struct Case { char const* name; void (*set)(SharpenAndBlur&); } const cases[] = {
        {"linear", [](SharpenAndBlur& s) { ASSERT_TRUE(s.set_parameters(0.7, 1.5, 0, 0, 0, 0)); }},
        {"adaptive", [](SharpenAndBlur& s) { ASSERT_TRUE(s.set_parameters(0.7, 1.5, 4, 0.3, 0, 0.5)); }},
        {"AMOS", [](SharpenAndBlur& s) { ASSERT_TRUE(s.set_parameters(0.7, 1.5, 4, 0, 0.6, 0)); }},
        {"blur", [](SharpenAndBlur& s) { ASSERT_TRUE(s.set_blur_amount(1)); ASSERT_TRUE(s.set_blur_parameters(3)); }},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto expected = proPhotoScene(area);
        SharpenAndBlur cpu;
        c.set(cpu);
        ASSERT_TRUE(cpu.run(item, MediaParams(), area, area, area, processing, expected, false, nullptr, nullptr));
        // Mode 3 is the blur, which leaves its input alone and puts the result in outImg. The
        // sharpening modes change the image they were given.
        BFImageBufferPtr const cpuResult = cpu.mode == 3 ? cpu.outImg : expected;
        ASSERT_TRUE(cpuResult);

        // A host image: uploaded, processed, and handed back like the
        // processor's run (the blur into a new output image).
        auto host = proPhotoScene(area);
        SharpenAndBlur onDevice;
        c.set(onDevice);
        ASSERT_TRUE(onDevice.run(item, MediaParams(), area, area, area, processing, host, true, nullptr, nullptr));
        EXPECT_EQ(onDevice.input_kind, 1);
        EXPECT_EQ(onDevice.deviceFallback, 0);
        BFImageBufferPtr const fromHost = onDevice.mode == 3 ? onDevice.outImg : host;
        ASSERT_TRUE(fromHost);
        BFImageBufferPtr const written = onDevice.downloadImage(onDevice.gpuOutImg);
        ASSERT_TRUE(written);
        // The device output of an uploaded host image covers the processing area alone, while its
        // samples keep their image coordinates.
        EXPECT_EQ(written->area, processing);

        // Device images: the input processed into the output, whose samples
        // outside the processing area stay.
        auto source = proPhotoScene(area);
        GPImagePtr devIn = device->createImageFor(1, source, 3);
        auto blank = image(area, 1003, [](int, int) { return 1.0f; });
        GPImagePtr devOut = device->createImageFor(1, blank, 3);
        ASSERT_TRUE(devIn && devOut && device->writeImage(devIn, source) && device->writeImage(devOut, blank));
        SharpenAndBlur images;
        c.set(images);
        images.device = device;
        ASSERT_TRUE(images.run(item, MediaParams(), area, area, area, processing, nullptr, true, devIn, devOut));
        EXPECT_EQ(images.input_kind, 4);
        BFImageBufferPtr const fromImages = images.downloadImage(devOut);
        ASSERT_TRUE(fromImages);
        BFImageBufferPtr const untouched = images.downloadImage(devIn);

        // Counts samples that moved by more than one code. The processing area has 32 x 18 x 3 =
        // 1728 samples; without this count the comparisons would also pass if no path did
        // anything.
        int changed = 0;
        for (int y = processing.top; y < processing.bottom; ++y)
            for (int x = processing.left; x < processing.right; ++x)
                for (int ch = 0; ch < 3; ++ch)
                {
                    float const want = at(cpuResult, x, y, ch);
                    ASSERT_NEAR(at(fromHost, x, y, ch), want, 0.01f) << x << "," << y;
                    ASSERT_NEAR(at(written, x, y, ch), want, 0.01f) << x << "," << y;
                    ASSERT_NEAR(at(fromImages, x, y, ch), want, 0.01f) << x << "," << y;
                    ASSERT_EQ(at(untouched, x, y, ch), scene(x, y));
                    changed += std::fabs(want - scene(x, y)) > 1.0f;
                }
        EXPECT_GT(changed, 50);
        // Both pixels lie outside 4..36 by 3..21 and keep the 1.0 of the blank output.
        EXPECT_EQ(at(fromImages, 1, 1), 1.0f);
        EXPECT_EQ(at(fromImages, 38, 22, 2), 1.0f);
    }
}

TEST(SharpenAndBlurDevice, AFailedDeviceRunFallsBackToTheProcessor)
{
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(0, 0, 40, 24);
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    auto reference = proPhotoScene(area);
    SharpenAndBlur cpu;
    ASSERT_TRUE(cpu.set_parameters(0.7, 1.5, 0, 0, 0, 0));
    ASSERT_TRUE(cpu.run(reference, area));

    // No enabled device to upload to: the processor runs.
    auto host = proPhotoScene(area);
    // This part has to come before the EnabledDevice below, since it depends on there being no
    // device to upload to.
    SharpenAndBlur noDevice;
    ASSERT_TRUE(noDevice.set_parameters(0.7, 1.5, 0, 0, 0, 0));
    ASSERT_TRUE(noDevice.run(item, MediaParams(), area, area, area, area, host, true, nullptr, nullptr));
    // The run still succeeds, so deviceFallback is how a caller learns that the device was not
    // used. After the fallback, input_kind names the processor's input and no longer the one first
    // asked for.
    EXPECT_EQ(noDevice.deviceFallback, 1);
    EXPECT_FALSE(noDevice.deviceMode);
    EXPECT_EQ(noDevice.input_kind, 2);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(at(host, x, 9, 1), at(reference, x, 9, 1)) << x;

    // Linear light cannot be converted on the device: uploaded, refused and
    // run on the processor, which converts it and gives it back linear.
    EnabledDevice const enabled(device);
    auto linear = image(area, 1103, step);
    // A second copy is needed because the reference run sharpens its image in place.
    auto linearReference = image(area, 1103, step);
    SharpenAndBlur cpuLinear;
    ASSERT_TRUE(cpuLinear.set_parameters(0.7, 1.5, 0, 0, 0, 0));
    ASSERT_TRUE(cpuLinear.run(linearReference, area));
    SharpenAndBlur refused;
    ASSERT_TRUE(refused.set_parameters(0.7, 1.5, 0, 0, 0, 0));
    ASSERT_TRUE(refused.run(item, MediaParams(), area, area, area, area, linear, true, nullptr, nullptr));
    EXPECT_EQ(refused.deviceFallback, 1);
    EXPECT_EQ(linear->organization.colorSpace, 1103);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(at(linear, x, 9, 0), at(linearReference, x, 9, 0)) << x;
    // The picture was really sharpened and not just returned after the refusal.
    EXPECT_LT(at(linear, 15, 9), 0.1f);

    // Device images without an output: read back, processed and written
    // into the input by the processor.
    auto source = proPhotoScene(area);
    GPImagePtr devIn = device->createImageFor(1, source, 3);
    ASSERT_TRUE(devIn && device->writeImage(devIn, source));
    SharpenAndBlur noOutput;
    ASSERT_TRUE(noOutput.set_parameters(0.7, 1.5, 0, 0, 0, 0));
    noOutput.device = device;
    ASSERT_TRUE(noOutput.run(item, MediaParams(), area, area, area, area, nullptr, true, devIn, nullptr));
    EXPECT_EQ(noOutput.deviceFallback, 1);
    EXPECT_EQ(noOutput.input_kind, 3);
    BFImageBufferPtr const back = noOutput.downloadImage(devIn);
    ASSERT_TRUE(back);
    for (int x = 0; x < 40; ++x)
        ASSERT_NEAR(at(back, x, 9, 1), at(reference, x, 9, 1), 0.01f) << x;
}

TEST(SharpenAndBlur, CameraImagesAreSharpenedInRLSEAndComeBackLinear)
{
    IntRect const area(0, 0, 32, 16);
    auto camera = image(area, 1006, [](int x, int) { return x < 16 ? 4000.0f : 16000.0f; });
    // image() gave this model a range of 1; the camera values need 65535.
    camera->maxValue = 65535;
    SharpenAndBlur s;
    ASSERT_TRUE(s.set_parameters(0.5, 1, 0, 0, 0, 0));
    ASSERT_TRUE(s.run(camera, area));
    EXPECT_EQ(camera->organization.colorSpace, 1006);
    // The tolerances are the same in relative terms: 1 of 4000 and 4 of 16000 are both 0.025
    // percent. The overshoot limits of 10 and 50 codes lie well beyond them.
    EXPECT_NEAR(at(camera, 3, 8), 4000.0f, 1.0f);
    EXPECT_NEAR(at(camera, 28, 8), 16000.0f, 4.0f);
    EXPECT_LT(at(camera, 15, 8), 3990.0f);
    EXPECT_GT(at(camera, 16, 8), 16050.0f);
}

TEST(SharpenAndBlur, PseudoRenderedEncodingAndItsInverse)
{
    SharpenAndBlur s;
    s.pseudo_rendered = true;
    IntRect const area(0, 0, 3, 1);
    auto img = image(area, 1107, [](int, int) { return 0.0f; });
    float const codes[3] = {5000.0f, 13000.0f, 20000.0f};
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            *TypedSample<float>(*img, x, 0, c) = codes[x];
    // Both conversions work in place on the image passed in, so the second one starts from the
    // output of the first.
    s.processingArea = area;
    ASSERT_TRUE(s.RLSE_to_psuedo_rendered(*img));
    // By hand: 13000 sits at the logistic's centre, 2^-5 in linear light,
    // (2^-5 / 26000)^(1/3).
    float const expected[3] = {0.00077922f, 0.0106323f, 0.126026f};
    for (int x = 0; x < 3; ++x)
        EXPECT_NEAR(at(img, x, 0), expected[x], expected[x] * 1e-4f) << x;
    ASSERT_TRUE(s.psuedo_rendered_to_RLSE(*img));
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(img, x, 0, c), codes[x], 0.5f) << x;
}

// Gives each test a camera noise profile and an edit that has the CFnr switch on. GoogleTest
// builds a new fixture object for every test, so a change to the edit does not carry over.
class SharpenAndBlurNoiseModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parameters are registered before the edit stores a value under one of their codes.
        registerEditParameters();
        installed.manager().addProfile(nikonD7000NoiseProfile());
        edit.setValue(fourCharCode("CFnr"), true);
    }
    RawTestFiles::InstalledManager installed;
    MediaParams edit;
};

TEST_F(SharpenAndBlurNoiseModel, SetUpFollowsTheEditAndTheCamera)
{
    ImageMediaItem const raw = nikonD7000RawItem(800);
    SharpenAndBlur s;
    // A true result does not mean that a model is in use; noise_model_active tells that.
    EXPECT_TRUE(s.setup_noise_model(raw, edit));  // no noise threshold: nothing to set up
    EXPECT_FALSE(s.noise_model_active);
    s.noise_threshold = 0.5f;
    EXPECT_TRUE(s.setup_noise_model(raw, edit));
    EXPECT_TRUE(s.noise_model_active);
    EXPECT_EQ(s.iso, 800.0f);
    EXPECT_EQ(s.noise_model.tableDomain, 1);

    MediaParams off = edit;
    off.setValue(fourCharCode("CFnr"), false);
    EXPECT_TRUE(s.load_noise_model(raw, off));
    // Loading succeeds with the switch off, but setup fails and also clears the active state left
    // by the call before.
    EXPECT_FALSE(s.setup_noise_model(raw, off));
    EXPECT_FALSE(s.noise_model_active);

    // Without an ISO the camera's profile is not chosen: the model falls back
    // to its default camera at its base ISO, and is used.
    SharpenAndBlur unknownIso;
    unknownIso.noise_threshold = 0.5f;
    EXPECT_TRUE(unknownIso.setup_noise_model(nikonD7000RawItem(0), edit));
    EXPECT_EQ(unknownIso.iso, 0.0f);
    // The object keeps the unknown ISO as 0, while the model works with its own base ISO.
    EXPECT_EQ(unknownIso.noise_model.iso, unknownIso.noise_model.baseISO);
}

TEST_F(SharpenAndBlurNoiseModel, CoringUsesTheCameraNoiseAtEachPixel)
{
    // Two pixels with the same detail of 60 codes, one deep in the shadows
    // (noisy in RLSE codes), one in the highlights.
    IntRect const area(0, 0, 2, 1);
    float const codes[2] = {9000.0f, 20000.0f};
    SharpenAndBlur s;
    s.noise_threshold = 1.0f;
    ASSERT_TRUE(s.setup_noise_model(nikonD7000RawItem(3200), edit));
    // Set by hand, because the operator is called directly and not through a run.
    s.noise_on = true;
    s.detail_sigma = 6.0f;
    s.effective_amount = 1.0f;
    s.processingArea = area;
    s.image = image(area, 1107, [](int, int) { return 0.0f; });
    s.luminance_image = plane(area, 0.0f);
    s.blurred_luminance_image = plane(area, 0.0f);
    for (int x = 0; x < 2; ++x)
    {
        for (int c = 0; c < 3; ++c)
            *TypedSample<float>(*s.image, x, 0, c) = codes[x];
        *TypedSample<float>(*s.luminance_image, x, 0, 0) = codes[x];
        *TypedSample<float>(*s.blurred_luminance_image, x, 0, 0) = codes[x] - 60.0f;
    }
    ASSERT_TRUE(s.apply_Cpu_adaptive_sharpening(0.0f, 32767.0f));
    float kept[2];
    for (int x = 0; x < 2; ++x)
    {
        int const i = int(codes[x]);
        double V = 0.0;
        for (int c = 0; c < 3; ++c)
            V += 0.33333 * s.noise_model.noiseData[c][i];
        // The detail weight is exp(-0.00005), practically 1 at the largest sigma, so the coring
        // factor n decides the result.
        double const h = std::exp(-0.5 * std::pow(0.06 / 6.0, 2.0));
        double const n = 1.0 - std::exp(-0.5 * 60.0 * 60.0 * 60.0 / V);
        double const expected = codes[x] + 0.33333 * h * n * 60.0;
        EXPECT_NEAR(at(s.image, x, 0), expected, 0.01) << x;
        // Share of the full correction, 0.33333 x 60 = 20 codes, that survives the coring. It must
        // be smaller in the shadows, where the noise is larger, but not zero.
        kept[x] = (at(s.image, x, 0) - codes[x]) / (0.33333f * 60.0f);
    }
    EXPECT_LT(kept[0], kept[1]);
    EXPECT_GT(kept[0], 0.0f);
}

}  // namespace
