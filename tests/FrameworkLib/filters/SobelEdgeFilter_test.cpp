// The Sobel filter's kernels, its step and ramp responses, OpenCV's Sobel as
// a reference for the 3 x 3 form, the type forms and saturation, luminance
// mode and the new-image forms, tiles and threads.
#include "FilterTestImages.h"
#include "SobelEdgeFilter.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

using namespace filtertest;

// The constructor and setKernelSize treat a size they do not support differently, and both
// behaviours are pinned here together with the layout and scale of the two kernels.
TEST(SobelEdgeFilter, Kernels)
{
    // Only 3, 5 and 7 are seen to be taken in this test; an even, too large or zero size given to
    // the constructor ends as 3.
    for (int size : {3, 4, 9, 0})
        EXPECT_EQ(SobelEdgeFilter(size).kernelSize, 3) << size;
    SobelEdgeFilter f(5);
    EXPECT_EQ(f.kernelSize, 5);
    // On an existing filter a refused size changes nothing: the 5 stays, where the constructor
    // would have fallen back to 3.
    f.setKernelSize(0);
    EXPECT_EQ(f.kernelRows, 5);
    f.setKernelSize(7);
    EXPECT_EQ(f.kernelColumns, 7);
    // Positive weights that sum to 1 make the response to a step equal to the step's height,
    // whatever the kernel size. For 3 x 3 that is 0.25 + 0.5 + 0.25.
    float positive = 0.0f;
    for (int i = 0; i < 49; ++i)
        positive += std::max(f.xKernel[i], 0.0f);
    EXPECT_NEAR(positive, 1.0f, 1e-6f);
    EXPECT_NEAR(f.xKernel[6], 0.6925693f / 24.015526f, 1e-7f);
    // In a 7-wide array index 7 is row 1, column 0 and index 1 is row 0, column 1, so the y kernel
    // is the x kernel transposed.
    EXPECT_EQ(f.yKernel[1], f.xKernel[7]);
    f.setKernelSize(3);
    EXPECT_EQ(std::vector<float>(f.xKernel, f.xKernel + 9),
              (std::vector<float>{-0.25f, 0, 0.25f, -0.5f, 0, 0.5f, -0.25f, 0, 0.25f}));
}

TEST(SobelEdgeFilter, StepsAndRamps)
{
    IntRect const area(0, 0, 12, 9);
    SobelEdgeFilter f;
    // Luminance mode is switched off so that the samples themselves are filtered, with no
    // conversion in between.
    f.useLuminance = false;
    // A vertical step of V between columns 5 and 6.
    auto step = makeImage(area, 1, 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            setSample(*step, x, y, 0, x >= 6 ? 0.5f : 0.0f);
    auto out = makeImage(area, 1, 4);
    ASSERT_TRUE(f.apply(*step, *out, IntRect()));
    // Columns 5 and 6 each have one neighbour at 0 and one at 0.5, so both respond with the full
    // 0.5; column 4 sees 3 and 5, both 0. Checking row 0 brings in the mirrored row above the
    // image as well.
    for (int x = 0; x < 12; ++x)
        EXPECT_FLOAT_EQ(sampleAt(*out, x, 0, 0), x == 5 || x == 6 ? 0.5f : 0.0f) << x;
    // The same step along the rows, through the y kernel.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            setSample(*step, x, y, 0, y >= 4 ? 0.5f : 0.0f);
    ASSERT_TRUE(f.apply(*step, *out, IntRect()));
    // Rows 3 and 4 lie on either side of the edge. Row 2 reads rows 1 and 3, which are both still
    // 0.
    EXPECT_FLOAT_EQ(sampleAt(*out, 7, 3, 0), 0.5f);
    EXPECT_FLOAT_EQ(sampleAt(*out, 7, 2, 0), 0.0f);
    // A ramp of slope a: 2a inside, 0 at the mirrored first and last columns.
    auto ramp = makeImage(area, 1, 2);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            setSample(*ramp, x, y, 0, float(100 * x));
    auto rampOut = makeImage(area, 1, 2);
    ASSERT_TRUE(f.apply(*ramp, *rampOut, IntRect()));
    // Column 5 takes 600 from its right and 400 from its left. Column 0 reads column 1 on both
    // sides because -1 mirrors to 1, and column 11 likewise reads column 10 twice, so both
    // differences vanish.
    EXPECT_EQ(sampleAt(*rampOut, 5, 4, 0), 200.0f);
    EXPECT_EQ(sampleAt(*rampOut, 0, 4, 0), 0.0f);
    EXPECT_EQ(sampleAt(*rampOut, 11, 0, 0), 0.0f);
    // A constant gives 0 everywhere.
    auto flat = constantImage(area, 1, 1, 77.0f);
    auto flatOut = makeImage(area, 1, 1);
    ASSERT_TRUE(f.apply(*flat, *flatOut, IntRect()));
    EXPECT_EQ(sampleAt(*flatOut, 0, 0, 0), 0.0f);
    EXPECT_EQ(sampleAt(*flatOut, 6, 4, 0), 0.0f);
}

// The 3 x 3 form is OpenCV's Sobel scaled by 1/4, as a magnitude.
TEST(SobelEdgeFilter, MatchesOpenCV)
{
    // An area that does not start at the origin shows up any mix of image coordinates and buffer
    // positions.
    IntRect const area(5, 5, 85, 66);
    SobelEdgeFilter f;
    f.useLuminance = false;
    for (int bytes : {1, 2, 4})
    {
        auto in = randomImage(area, 1, bytes, 90u + unsigned(bytes));
        auto out = makeImage(area, 1, 4);
        ASSERT_TRUE(f.apply(*in, *out, IntRect()));
        cv::Mat src, dx, dy, magnitude;
        toMat(*in).convertTo(src, CV_32F);
        // OpenCV's unscaled 3 x 3 weights are 1, 2, 1, so the factor 0.25 turns them into the
        // 0.25, 0.5, 0.25 of this filter.
        cv::Sobel(src, dx, CV_32F, 1, 0, 3, 0.25, 0.0, cv::BORDER_REFLECT_101);
        cv::Sobel(src, dy, CV_32F, 0, 1, 3, 0.25, 0.0, cv::BORDER_REFLECT_101);
        cv::magnitude(dx, dy, magnitude);
        // Float outputs keep the input's own scale, so 16-bit input gives magnitudes in the tens
        // of thousands, where neighbouring floats are about 0.004 apart; integer inputs therefore
        // get the wider tolerance.
        EXPECT_LE(largestDifference(*out, magnitude, area), bytes == 4 ? 1e-5 : 1e-2) << bytes;
        // Integer outputs hold the truncated magnitude, saturated at the type's largest value.
        for (int outBytes : {1, 2})
        {
            auto stored = makeImage(area, 1, outBytes);
            ASSERT_TRUE(f.apply(*in, *stored, IntRect()));
            float const top = outBytes == 1 ? 255.0f : 65535.0f;
            // The expected integer comes from the float output checked just above: 12.9 must be
            // stored as 12, and 300.7 as 255 in an 8-bit output. Nothing but an exact match
            // passes.
            double worst = 0.0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    worst = std::max(worst, double(std::abs(sampleAt(*stored, x, y, 0) -
                                                            std::floor(std::min(top, sampleAt(*out, x, y, 0))))));
            EXPECT_EQ(worst, 0.0) << bytes << " into " << outBytes;
        }
    }
}

TEST(SobelEdgeFilter, ChannelsAndModes)
{
    IntRect const area(0, 0, 40, 30);
    auto grey = randomImage(area, 1, 4, 95);
    // With the grey image copied into all three channels, every expected value below follows from
    // the one-channel result.
    auto rgb = makeImage(area, 3, 4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                setSample(*rgb, x, y, c, sampleAt(*grey, x, y, 0));
    SobelEdgeFilter f;
    f.useLuminance = false;
    auto one = makeImage(area, 1, 4);
    auto three = makeImage(area, 1, 4);
    ASSERT_TRUE(f.apply(*grey, *one, IntRect()));
    ASSERT_TRUE(f.apply(*rgb, *three, IntRect()));
    // Three channels into one give the grey result, not three times it, so the channels are
    // averaged; the small tolerance covers the rounding of that sum.
    EXPECT_LE(largestDifference(*three, toMat(*one), area), 3e-6);
    // Every channel into its own.
    auto each = makeImage(area, 3, 4);
    ASSERT_TRUE(f.apply(*rgb, *each, IntRect()));
    EXPECT_EQ(sampleAt(*each, 7, 7, 2), sampleAt(*one, 7, 7, 0));

    // The vector output: the magnitude of the summed responses, then the sums.
    f.vectorOutput = true;
    auto vector = makeImage(area, 3, 4);
    ASSERT_TRUE(f.apply(*rgb, *vector, IntRect()));
    float const gx = sampleAt(*vector, 9, 9, 1);
    float const gy = sampleAt(*vector, 9, 9, 2);
    EXPECT_NEAR(std::sqrt(gx * gx + gy * gy), sampleAt(*vector, 9, 9, 0), 1e-6f);
    // The vector output does not average: three equal channels add up to three times the grey
    // gradient, hence the division by 3.
    EXPECT_NEAR(std::sqrt(gx * gx + gy * gy) / 3.0f, sampleAt(*one, 9, 9, 0), 1e-5f);
    // Vector output needs room for its three values, so a one-channel output is refused. The mode
    // must be off again before the next checks, or they would be refused for this reason instead
    // of their own.
    EXPECT_FALSE(f.apply(*grey, *one, IntRect()));
    f.vectorOutput = false;

    // Refusals: an output with alpha, masks, chosen channels in luminance mode.
    auto withAlpha = makeImage(area, 1, 4, true);
    EXPECT_FALSE(f.apply(*grey, *withAlpha, IntRect()));
    // The three-image form takes its second image as a mask.
    EXPECT_FALSE(f.apply(*grey, *grey, *one, IntRect()));
    f.useLuminance = true;
    EXPECT_FALSE(f.apply(*rgb, *one, 0, 0, IntRect()));

    // run filters only in compute mode 2.
    f.useLuminance = false;
    ASSERT_TRUE(f.setImages(*grey, *one, IntRect()));
    f.computeMode = 0;
    auto untouched = constantImage(area, 1, 4, 9.0f);
    // Setting images again replaces the pair set before, so run must work on this output and not
    // on the earlier one.
    ASSERT_TRUE(f.setImages(*grey, *untouched, IntRect()));
    // Outside compute mode 2, run reports success yet leaves the output alone; the caller cannot
    // tell from the return value that nothing was filtered.
    EXPECT_TRUE(f.run());
    EXPECT_EQ(sampleAt(*untouched, 3, 3, 0), 9.0f);
    f.computeMode = 2;
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.processorRun, 1);
    // The grey result computed at the start of the test serves as reference, which also requires
    // that the refused calls in between wrote nothing into it.
    EXPECT_EQ(sampleAt(*untouched, 3, 3, 0), sampleAt(*one, 3, 3, 0));
}

TEST(SobelEdgeFilter, NewImagesAndLuminance)
{
    IntRect const area(0, 0, 32, 24);
    SobelEdgeFilter f;
    // In the default luminance mode three-channel input of one or two bytes per sample yields no
    // image; float input is needed.
    EXPECT_EQ(f.applyToNewImage(*randomImage(area, 3, 1, 1), IntRect()), nullptr);
    EXPECT_EQ(f.applyToNewImage(*randomImage(area, 3, 2, 2), IntRect()), nullptr);
    auto rgb = randomImage(area, 3, 4, 3);
    auto edges = f.applyToNewImage(*rgb, IntRect());
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->organization.colorChannels, 1);
    EXPECT_EQ(edges->bytesPerSample, 2);
    EXPECT_EQ(edges->area, area);
    // The same as filtering the luminance image directly, truncated.
    auto luminance = f.luminanceImage;
    ASSERT_NE(luminance, nullptr);
    SobelEdgeFilter plain;
    plain.useLuminance = false;
    auto direct = makeImage(area, 1, 4);
    ASSERT_TRUE(plain.apply(*luminance, *direct, IntRect()));
    EXPECT_EQ(sampleAt(*edges, 10, 10, 0), std::floor(sampleAt(*direct, 10, 10, 0)));
    // A second area of the same filter needs no earlier processing area.
    EXPECT_NE(f.applyToNewImage(*rgb, IntRect(4, 4, 20, 20)), nullptr);
    // An input with alpha fails in both modes.
    auto rgba = randomImage(area, 3, 4, 4, true);
    EXPECT_EQ(f.applyToNewImage(*rgba, IntRect()), nullptr);
    f.useLuminance = false;
    EXPECT_EQ(f.applyToNewImage(*rgba, IntRect()), nullptr);
    f.outputBytesPerSample = 4;
    // Without luminance mode the new image takes its channel count from the input, its sample size
    // from outputBytesPerSample and its area from the rectangle asked for.
    auto same = f.applyToNewImage(*rgb, IntRect(2, 2, 10, 10));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->organization.colorChannels, 3);
    EXPECT_EQ(same->bytesPerSample, 4);
    EXPECT_EQ(same->area, IntRect(2, 2, 10, 10));
}

TEST(SobelEdgeFilter, TilesAndThreads)
{
    IntRect const whole(0, 0, 260, 200);
    auto in = randomImage(whole, 3, 2, 99);
    SobelEdgeFilter f(5);
    f.useLuminance = false;
    auto all = makeImage(whole, 3, 2);
    ASSERT_TRUE(f.apply(*in, *all, IntRect()));
    // The 5 x 5 kernel reads two pixels beyond a tile. At a tile edge inside the image those must
    // come from the input; mirroring belongs only at the image's own edges, which the first and
    // last tiles touch.
    for (IntRect tile : {IntRect(0, 0, 64, 64), IntRect(100, 60, 160, 120), IntRect(200, 150, 260, 200)})
    {
        auto part = makeImage(tile, 3, 2);
        ASSERT_TRUE(f.apply(*in, *part, tile));
        EXPECT_TRUE(sameSamples(*part, *all, tile)) << tile.left;
    }
    f.setThreadLimit(1);
    auto one = makeImage(whole, 3, 2);
    ASSERT_TRUE(f.apply(*in, *one, IntRect()));
    EXPECT_TRUE(sameSamples(*one, *all, whole));
}
