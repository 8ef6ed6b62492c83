#include "AutoAnalysisTools.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

BFImageBufferPtr linearImage(int width, int height, float value, int bytes = 4)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), bytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                if (bytes == 4)
                    *TypedSample<float>(*image, x, y, c) = value;
                else
                    *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(value * float(image->maxValue));
            }
    return image;
}

float at(BFImageBufferPtr const& image, int x, int y, int c = 0)
{
    return *TypedSample<float>(*image, x, y, c);
}

TEST(AutoAnalysisTools, ReductionSizesAndTheCallersImage)
{
    AutoAnalysisTools tools;
    struct Case { int w, h, rw, rh; } const cases[] = {
        {400, 300, 200, 150}, {385, 385, 192, 192}, {384, 600, 192, 300}, {100, 100, 100, 100}, {40, 40, 40, 40}};
    for (auto const& c : cases)
    {
        auto image = linearImage(c.w, c.h, 0.25f);
        BFImageBufferPtr const reduced = tools.reduceToAnalysisSize(image, 96);
        ASSERT_TRUE(reduced);
        EXPECT_NE(reduced.get(), image.get());  // always a copy of its own
        EXPECT_EQ(reduced->Width(), c.rw);
        EXPECT_EQ(reduced->Height(), c.rh);
        // A constant image stays constant (the taps sum to 1).
        EXPECT_NEAR(at(reduced, reduced->Width() - 1, 0, 2), 0.25f, 1e-6f);
    }
    // A small 16-bit image comes back as a float copy on 0..1.
    auto wide = linearImage(120, 100, 0.5f, 2);
    BFImageBufferPtr const copy = tools.reduceToAnalysisSize(wide, 96);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bytesPerSample, 4);
    EXPECT_NEAR(at(copy, 3, 3), 0.5f, 1e-4f);
    EXPECT_FALSE(tools.reduceToAnalysisSize(nullptr, 96));

    // The analysis converts its own copy; the caller's samples stay linear.
    auto original = linearImage(160, 120, 0.18f);
    ASSERT_TRUE(tools.setInputImage(tools.reduceToAnalysisSize(original, 96)));
    EXPECT_EQ(original->organization.colorSpace, 1103);
    EXPECT_EQ(at(original, 0, 0), 0.18f);
    EXPECT_EQ(tools.input->organization.colorSpace, 1107);
    EXPECT_NEAR(at(tools.input, 5, 5), 18000.0f + 1000.0f * std::log2(0.18f), 0.05f);
    EXPECT_EQ(tools.centerRect, IntRect(20, 15, 140, 105));
}

TEST(AutoAnalysisTools, DumpsEachAnalysisImageAsItIsMade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const before = ImagingAlgorithm::dumpFolder();
    ImagingAlgorithm::setDumpFolder(folder.path() + "/");
    AutoAnalysisTools tools;
    tools.debugDumps = true;
    // A shorter side under half the target is no analysis image of its own.
    EXPECT_TRUE(tools.reduceToAnalysisSize(linearImage(40, 40, 0.25f), 96));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    ASSERT_TRUE(tools.setInputImage(tools.reduceToAnalysisSize(linearImage(400, 300, 0.25f), 96)));
    ASSERT_TRUE(tools.calc_maxes());
    ASSERT_TRUE(tools.calc_satWeighting());
    ASSERT_TRUE(tools.calc_edge_mask());
    ImagingAlgorithm::setDumpFolder(before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"anal_200x150x3.raw", "emask_200x150x1.raw", "gaussian_200x150x1.raw",
                           "lcc_200x150x3.raw", "maxes_200x150x1.raw", "modulation_200x150x1.raw",
                           "rlse_200x150x3.raw", "satWeighting_200x150x1.raw", "vspace_200x150x3.raw"}));
}

TEST(AutoAnalysisTools, HalvingIsTheMirroredFiveTapGaussian)
{
    // Against the plain loops: horizontal then vertical taps, mirrored at
    // the ends, summed from the first tap; equal to the bit.
    float const taps[5] = {0.054489f, 0.244201f, 0.40262f, 0.244201f, 0.054489f};
    auto mirror = [](int p, int n) { return p < 0 ? -p : (p > n - 1 ? 2 * (n - 1) - p : p); };
    for (int bytes : {4, 2})
    {
        int const w = 23, h = 17;
        auto image = linearImage(w, h, 0.0f, bytes);
        image->maxValue = 1000;
        auto value = [&](int x, int y, int c) { return float((x * 37 + y * 101 + c * 53) % 997); };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    if (bytes == 4)
                        *TypedSample<float>(*image, x, y, c) = value(x, y, c);
                    else
                        *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(value(x, y, c));
        AutoAnalysisTools tools;
        BFImageBufferPtr const half = tools.reduceToAnalysisSize(image, 4);  // one halving: 17 -> 8
        ASSERT_TRUE(half);
        ASSERT_EQ(half->Width(), w / 2);
        ASSERT_EQ(half->Height(), h / 2);
        // The halving by hand, samples scaled by 1 / maximum.
        float const scale = 1.0f / 1000.0f;
        std::vector<float> wide(size_t(w / 2 * h * 3)), first(size_t(w / 2 * (h / 2) * 3));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float sum = 0.0f;
                    for (int d = -2; d <= 2; ++d)
                        sum += taps[d + 2] * (value(mirror(2 * x + d, w), y, c) * scale);
                    wide[size_t((y * (w / 2) + x) * 3 + c)] = sum;
                }
        for (int y = 0; y < h / 2; ++y)
            for (int i = 0; i < w / 2 * 3; ++i)
            {
                float sum = 0.0f;
                for (int d = -2; d <= 2; ++d)
                    sum += taps[d + 2] * wide[size_t(mirror(2 * y + d, h) * (w / 2) * 3 + i)];
                first[size_t(y * (w / 2) * 3 + i)] = sum;
            }
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float const want = first[size_t((y * (w / 2) + x) * 3 + c)];
                    ASSERT_EQ(at(half, x, y, c), want) << bytes << ": " << x << "," << y << "," << c;
                }
    }
}

TEST(AutoAnalysisTools, RefusesOtherModels)
{
    AutoAnalysisTools tools;
    auto srgb = linearImage(100, 100, 0.5f);
    srgb->organization.SetColorSpace(1000);
    EXPECT_FALSE(tools.setInputImage(srgb));
    EXPECT_EQ(at(srgb, 0, 0), 0.5f);
}

TEST(AutoAnalysisTools, CentreWeightModulationAndEdges)
{
    AutoAnalysisTools tools;
    auto image = linearImage(100, 50, 0.18f);
    // One pixel a stop and a half brighter.
    for (int c = 0; c < 3; ++c)
        *TypedSample<float>(*image, 40, 20, c) = 0.18f * std::exp2(1.5f);
    ASSERT_TRUE(tools.setInputImage(image));
    ASSERT_TRUE(tools.calc_gaussian());
    EXPECT_FLOAT_EQ(at(tools.gaussian, 50, 30), 1.0f);
    EXPECT_NEAR(at(tools.gaussian, 0, 30), std::exp(-2.25f), 1e-6f);
    ASSERT_TRUE(tools.calc_edge_mask());
    // The 3 x 3 cross: the pixel and its four neighbours see the step, the
    // diagonals do not; 1500 lies between 0.4 and 2 stops.
    struct Case { int x, y; float modulation; } const cases[] = {
        {40, 20, 1500}, {41, 20, 1500}, {40, 19, 1500}, {39, 20, 1500}, {40, 21, 1500}, {41, 21, 0}, {0, 0, 0}};
    for (auto const& c : cases)
    {
        EXPECT_NEAR(at(tools.modulation, c.x, c.y), c.modulation, 0.5f) << c.x << "," << c.y;
        EXPECT_EQ(at(tools.edgeMask, c.x, c.y), c.modulation > 0 ? 1.0f : 0.0f);
    }
    ASSERT_TRUE(tools.calc_meanLuminance());
    ASSERT_TRUE(tools.calc_maxes());
    EXPECT_NEAR(at(tools.maxes, 40, 20), at(tools.input, 40, 20), 1e-3f);
}

TEST(AutoAnalysisTools, ModulationStatistics)
{
    // Left half 16.5 stops under white (codes 1500), right half columns
    // alternating between codes 18000 and 18030.
    AutoAnalysisTools tools;
    auto image = linearImage(100, 50, 1.0f);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) =
                    x < 50 ? std::exp2(-16.5f) : (x % 2 ? std::exp2(0.03f) : 1.0f);
    ASSERT_TRUE(tools.setInputImage(image));
    ASSERT_TRUE(tools.calc_levels());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(tools.calc_modulationStats());
    std::string const printed = testing::internal::GetCapturedStdout();
    // The two columns at the step see a range of 16500 and are left out.
    EXPECT_NEAR(tools.Hmod, 30.0f, 0.1f);
    EXPECT_NEAR(tools.Harea, 49.0f * 50.0f / 5000.0f, 1e-6f);
    EXPECT_NEAR(tools.Smod, 0.0f, 0.01f);
    EXPECT_NEAR(tools.Sarea, 0.49f, 1e-6f);
    // Delta: full highlight area, times 1000 code values, times (30 - 10) / 30.
    double delta = 0.0;
    ASSERT_EQ(std::sscanf(printed.c_str(), "delta based on modulation %lf\n", &delta), 1) << printed;
    EXPECT_NEAR(delta, 666.7, 5.0);
    std::string const rest = printed.substr(printed.find('\n') + 1);
    char expected[160];
    std::snprintf(expected, sizeof expected, "Hmod %f    Smod %f \nHarea %f   Sarea %f \n\n", double(tools.Hmod),
                  double(tools.Smod), double(tools.Harea), double(tools.Sarea));
    EXPECT_EQ(rest, expected);

    // Grey only: every pixel is at the top level; no shadow pixel leaves the
    // raw sum and count.
    AutoAnalysisTools grey;
    ASSERT_TRUE(grey.setInputImage(linearImage(100, 50, 0.18f)));
    ASSERT_TRUE(grey.calc_levels());
    ASSERT_TRUE(grey.calc_modulationStats());
    EXPECT_EQ(grey.Harea, 1.0f);
    EXPECT_NEAR(grey.Hmod, 0.0f, 0.01f);
    EXPECT_EQ(grey.Sarea, 0.0f);
    EXPECT_EQ(grey.Smod, 0.0f);
}

TEST(AutoAnalysisTools, SaturationWeight)
{
    AutoAnalysisTools tools;
    ASSERT_TRUE(tools.setInputImage(linearImage(100, 100, 0.18f)));
    ASSERT_TRUE(tools.calc_satWeighting());
    float const mean = tools.meanLuminance;
    // Grey: chroma 0, brightness at the mean: 0.1 x 0.2.
    EXPECT_NEAR(at(tools.satWeighting, 10, 10), 0.02f, 1e-6f);
    // The formula for a brighter, coloured pixel: write its vspace and run again.
    tools.satWeightingDone = false;
    float* v = TypedSample<float>(*tools.vspace, 5, 5, 0);
    v[0] = mean + 1500.0f, v[1] = 99.0f, v[2] = 132.0f;  // chroma 165
    ASSERT_TRUE(tools.calc_satWeighting());
    EXPECT_NEAR(at(tools.satWeighting, 5, 5), 0.55f * 0.49995f, 1e-4f);
}

}  // namespace
