/*
 * Checks the image statistics from the helpers up to the whole pipeline: sampling step, strip
 * count, statistics of one image, merging of strip records, conversion to a QVariant, and full
 * runs with and without a cache. A run measures the strips separately and merges their records
 * into the first one, which the tests read from globalStatistics. Two tests build a reference by
 * converting the whole image and running TempTintDetailStage on it, and then compare with the
 * sampled run exactly.
 */
#include "ComputeBasicStatisticsPipeline.h"

#include "ColorManager.h"
#include "ComputeBasicStatisticsStage.h"
#include "ComputeGlobalStatistics.h"
#include "DetailTestStage.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "GlobalStatistics.h"
#include "HistogramSummaries.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"
#include "LumivaneRenderPipeline.h"
#include "TempTintDetailStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
using BufferPtr = std::shared_ptr<BFImageBuffer>;

// Runs the pipeline over the full area of the source and returns its result code, 0 for success.
// The caller keeps the pipeline and reads globalStatistics and workingImage from it afterwards.
// Without a cache argument nothing can be reused.
int runStatistics(std::shared_ptr<ComputeBasicStatisticsPipeline> const& statistics, const BufferPtr& source,
                  const MediaParams& params, int taskCount, ActiveItemRenderCacheInterface* cache = nullptr)
{
    IntRect const area = source->area;
    PixelOrganization organization(source->organization);
    organization.SetColorSpace(1003);
    auto destination = std::make_shared<BFImageBuffer>(organization, area, 2, false);
    PipelineRunRequest request(nullptr, 1, 0, nullptr, taskCount, params, false, false, true, area, area, area, area,
                               1, 0, source, nullptr, destination, cache);
    std::shared_ptr<RenderPipeline> pipeline = statistics;
    return RunPipelineInBlocks(request, pipeline);
}

// Builds the record of one strip as it looks before merging, with sums instead of means. Values
// that are not listed keep the defaults of GlobalStatistics.
GlobalStatistics recordWith(std::initializer_list<std::pair<int, float>> values, int64_t pixels)
{
    GlobalStatistics record;
    for (auto const& [k, v] : values)
        record.values[k] = v;
    record.pixelCount = pixels;
    return record;
}

class StatisticsTest : public FullEditTest
{
};
}  // namespace

TEST(StatisticsSamplingStepTest, StepShrinksWithTheSource)
{
    // These square sizes give the side divided by 100 and rounded down, but at least 1: 50 / 100
    // would be 0, a step that never advances, and an empty source gets 1 too.
    EXPECT_EQ(statisticsSamplingStep(1000, 1000), 10);
    EXPECT_EQ(statisticsSamplingStep(500, 500), 5);
    EXPECT_EQ(statisticsSamplingStep(200, 200), 2);
    EXPECT_EQ(statisticsSamplingStep(50, 50), 1);
    EXPECT_EQ(statisticsSamplingStep(0, 0), 1);
}

TEST(StatisticsStripCountTest, OneStripATaskButNoneLowerThanTheSmallestNoiseBlock)
{
    struct Case
    {
        int tasks, height, strips;
    };
    // The expected counts are the smaller of the task count and height / 64 rounded down, and at
    // least 1: 512 rows allow 8 strips, 4000 rows would allow 62 but there are 16 tasks, and 127
    // rows allow 1.
    for (Case const c : {Case{16, 512, 8}, Case{16, 1024, 16}, Case{16, 4000, 16}, Case{4, 512, 4}, Case{16, 127, 1},
                         Case{16, 40, 1}, Case{0, 512, 1}, Case{16, 0, 1}})
        EXPECT_EQ(statisticsStripCount(c.tasks, c.height), c.strips) << c.tasks << " tasks, " << c.height << " rows";
}

TEST(MergeGlobalStatisticsTest, SumsBecomeMeansSpreadsAndMaxima)
{
    // Two strips of 2 pixels each with channel 0 values (0.2, 0.4) and (0.6, 0.8).
    QVector<GlobalStatistics> statistics{
        recordWith({{0, 0.6f}, {3, 0.2f}, {14, 0.1f}, {9, 0.0f}, {13, 2.0f}, {10, 0.6f}, {33, 0.5f}, {34, 0.1f},
                    {31, 1.0f}},
                   2),
        recordWith({{0, 1.4f}, {3, 1.0f}, {14, 0.3f}, {9, 0.0f}, {13, 2.0f}, {10, 1.4f}, {33, 0.2f}, {34, 0.9f},
                    {31, 3.0f}},
                   2),
        recordWith({{33, 0.7f}}, 0)};
    // The merged record replaces the first one; the others keep their sums, as the last check
    // shows.
    mergeGlobalStatistics(statistics);
    GlobalStatistics const& merged = statistics[0];
    EXPECT_EQ(merged.pixelCount, 4);
    // (0.6 + 1.4) / 4 pixels.
    EXPECT_NEAR(merged.values[0], 0.5, 1e-6);
    // Value 3 comes in as a sum of squares: (0.2 + 1.0) / 4 = 0.3, less the squared mean 0.25, and
    // the root of 0.05 is 0.2236.
    EXPECT_NEAR(merged.values[3], std::sqrt(0.3 - 0.25), 1e-6);
    EXPECT_NEAR(merged.values[14], 0.4 / 3, 1e-6);
    EXPECT_FLOAT_EQ(merged.values[6], 0.75f);  // no bright pixels
    EXPECT_NEAR(merged.values[10], 0.5, 1e-6);
    EXPECT_NEAR(merged.values[31], 4.0 / 3, 1e-6);  // a group mean
    // The largest of 0.5, 0.2 and 0.7. It comes from the strip with no pixels, so such a strip
    // still counts for the maxima.
    EXPECT_FLOAT_EQ(merged.values[33], 0.7f);       // group maxima over every strip
    EXPECT_FLOAT_EQ(merged.values[34], 0.9f);
    EXPECT_EQ(statistics[1].values[0], 1.4f);
}

TEST(MergeGlobalStatisticsTest, NoPixelsGiveNeutralStatistics)
{
    QVector<GlobalStatistics> statistics(3);
    // With a pixel count of 0 the means would be 0 / 0, so fixed neutral values take their place.
    mergeGlobalStatistics(statistics);
    float const* v = statistics[0].values;
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 1.0f / 6);
    EXPECT_FLOAT_EQ(v[8], 0.75f);
    EXPECT_FLOAT_EQ(v[11], 0.25f);
    EXPECT_FLOAT_EQ(v[15], 0.01f);
    EXPECT_FLOAT_EQ(v[18], 0.87f);
    EXPECT_FLOAT_EQ(v[20], 0.55f);
    EXPECT_EQ(statistics[0].pixelCount, 0);
}

TEST(GlobalStatisticsVariantTest, RoundTripsAndRejectsOtherValues)
{
    QVector<GlobalStatistics> statistics(2);
    statistics[1].values[5] = 0.25f;
    statistics[1].histogram[7] = 3;
    QVector<GlobalStatistics> const back = statisticsFromVariant(statisticsToVariant(statistics));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].values[5], 0.25f);
    EXPECT_EQ(back[1].histogram[7], 3);
    // A variant of another type and an empty one both give an empty list, which callers can test
    // for.
    EXPECT_TRUE(statisticsFromVariant(QVariant(QStringLiteral("x"))).isEmpty());
    EXPECT_TRUE(statisticsFromVariant(QVariant()).isEmpty());
}

TEST(ComputeGlobalStatisticsTest, FlatImageGivesItsValue)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    BFImageBuffer image(organization, IntRect(0, 0, 10, 4), 4, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(image, x, y, c) = 0.25f * float(c + 1);
    GlobalStatistics record;
    // Steps of 2 visit columns 0, 2, 4, 6 and 8 in rows 0 and 2, which makes 10 samples.
    computeGlobalStatistics(image, record, 2, 2);
    EXPECT_EQ(record.values[17], 10.0f);  // 5 columns x 2 rows
    // All 10 x 4 pixels count here, not only the sampled ones.
    EXPECT_EQ(record.values[22], 40.0f);
    // Still a sum over the ten samples of the green 0.5; mergeGlobalStatistics does the division
    // later.
    EXPECT_FLOAT_EQ(record.values[1], 10 * 0.5f);
    EXPECT_FLOAT_EQ(record.maxOfMinChannel, 0.25f);  // the smallest channel of every pixel
    EXPECT_EQ(record.groupCount, 2);
}

TEST_F(StatisticsTest, StatisticsAreTheSameAtEveryStripCount)
{
    // High enough for eight strips that the noise measures take.
    BufferPtr const source = makeTestImage(IntRect(0, 0, 60, 521), 1, 1000);
    MediaParams const params;
    std::vector<QVector<GlobalStatistics>> results;
    // 521 rows / 64 gives 8, so all three task counts really lead to that many strips.
    for (int strips : {1, 3, 8})
    {
        auto pipeline = std::make_shared<ComputeBasicStatisticsPipeline>();
        ASSERT_EQ(runStatistics(pipeline, source, params, strips), 0) << strips;
        ASSERT_FALSE(pipeline->globalStatistics.isEmpty());
        results.push_back(pipeline->globalStatistics);
    }
    for (auto const& r : results)
    {
        EXPECT_EQ(r[0].pixelCount, 60 * 521);
        EXPECT_EQ(r[0].histogram, results[0][0].histogram);
        for (int k : {0, 1, 2, 6, 10})
            EXPECT_NEAR(r[0].values[k], results[0][0].values[k], 1e-4) << k;
        // Value 3 is the root of a small difference, which magnifies float rounding when the sums
        // are split differently, hence the wider tolerance for this group.
        for (int k : {3, 4, 5})
            EXPECT_NEAR(r[0].values[k], results[0][0].values[k], 1e-3) << k;
    }
    EXPECT_GT(results[0][0].values[0], 0.0f);
    EXPECT_LT(results[0][0].values[0], 1.0f);
}

TEST_F(StatisticsTest, AllSwitchesOffStillGivesStatistics)
{
    MediaParams params;
    // Packs the four letters into an int with the first one in the highest byte: "BScn" becomes
    // 0x4253636E. The cast to uchar keeps a negative char from spreading its sign over the other
    // bytes.
    for (const char* key : {"BScn", "CFsh", "CFnr"})
        params.setValue(0, int((unsigned(uchar(key[0])) << 24) | (unsigned(uchar(key[1])) << 16) |
                               (unsigned(uchar(key[2])) << 8) | unsigned(uchar(key[3]))),
                        false);
    auto pipeline = std::make_shared<ComputeBasicStatisticsPipeline>();
    ASSERT_EQ(runStatistics(pipeline, makeTestImage(IntRect(0, 0, 8, 8), 1, 1000), params, 2), 0);
    ASSERT_EQ(pipeline->globalStatistics.size(), 1);
    // 0.5 is the neutral mean that merging gives when no pixel was counted.
    EXPECT_FLOAT_EQ(pipeline->globalStatistics[0].values[0], 0.5f);
}

TEST_F(StatisticsTest, CachedStatisticsAreReusedWithoutRendering)
{
    MemoryRenderCache cache;
    BufferPtr const source = makeTestImage(IntRect(0, 0, 16, 16), 1, 1000);
    auto first = std::make_shared<ComputeBasicStatisticsPipeline>();
    ASSERT_EQ(runStatistics(first, source, MediaParams(), 2, &cache), 0);
    ASSERT_EQ(cache.entries.size(), 1);

    // Puts a marked record into the one cache entry. If the second run returns 0.125, it has read
    // the cache and not measured the source again.
    QVector<GlobalStatistics> marked(1);
    marked[0].values[0] = 0.125f;
    cache.entries.begin().value()->parameterValues = statisticsToVariant(marked);
    auto second = std::make_shared<ComputeBasicStatisticsPipeline>();
    // The statistics are reused although this flag is false.
    EXPECT_FALSE(second->cachedStartAllowed);
    ASSERT_EQ(runStatistics(second, source, MediaParams(), 2, &cache), 0);
    ASSERT_EQ(second->globalStatistics.size(), 1);
    EXPECT_EQ(second->globalStatistics[0].values[0], 0.125f);
    // No working image exists, so the run ended before it rendered anything.
    EXPECT_FALSE(second->workingImage);
}

TEST_F(StatisticsTest, CameraDataWithoutItsColourModelFails)
{
    auto pipeline = std::make_shared<ComputeBasicStatisticsPipeline>();
    // The failure arrives as the result code of the run.
    EXPECT_EQ(runStatistics(pipeline, makeTestImage(IntRect(0, 0, 8, 8), 2, 1006), MediaParams(), 2),
              BFResult::kFailure);
}

// Only the sampled pixels are converted and balanced, and the statistics are
// those of the whole image converted first: ProPhoto, then linear ProPhoto,
// sampled every step-th pixel of each strip. Colour temperature makes the
// white-balance matrix take part.
TEST_F(StatisticsTest, SampledPixelsGiveTheStatisticsOfTheWholeImage)
{
    // Neither side is a multiple of the step: 403 = 134 x 3 + 1 and 301 = 100 x 3 + 1, so the last
    // sample lies on the edge.
    IntRect const area(0, 0, 403, 301);
    int const tasks = 5;
    // Guards the premise of the test: at a step of 1 every pixel would be converted and the
    // comparison would show nothing about sampling.
    ASSERT_EQ(statisticsSamplingStep(area.Width(), area.Height()), 3);
    BufferPtr const source = makeTestImage(area, 1, 1000);
    MediaParams params;
    params.setValue(fourCharCode("CFte"), 30.0);
    auto statistics = std::make_shared<ComputeBasicStatisticsPipeline>();
    ASSERT_EQ(runStatistics(statistics, source, params, tasks), 0);
    ASSERT_FALSE(statistics->globalStatistics.isEmpty());

    // Reference: the whole image converted, then the statistics sampled.
    ColorManager& manager = ColorManager::instance();
    PixelOrganization proPhoto(source->organization);
    proPhoto.SetColorSpace(1003);
    auto working = std::make_shared<BFImageBuffer>(proPhoto, area, 4, false);
    ASSERT_TRUE(ColorManager::transformImage(
        manager.getColorTransform(manager.profileFor(source->organization), 1, 255, false,
                                  manager.standardProfile(1003), 4, 1, false, 0, false),
        *source, *working));
    detailtest::TestRun run(area, tasks);
    run.params = params;
    run.parameters.currentInput = working;
    // The stage gets this pipeline as its owner and leaves the statistics in it, so it has to live
    // until they are compared.
    LumivaneRenderPipeline owner(0);
    TempTintDetailStage balance(&owner, 0, true);
    ASSERT_EQ(balance.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache).code, 0);

    GlobalStatistics const& sampled = statistics->globalStatistics[0];
    GlobalStatistics const& whole = owner.globalStatistics[0];
    EXPECT_EQ(statistics->globalStatistics.size(), owner.globalStatistics.size());
    // Compared without tolerance, as both runs are meant to do the same arithmetic on the same
    // samples in the same strips.
    EXPECT_EQ(sampled.pixelCount, whole.pixelCount);
    for (int k = 0; k < whole.valueCount; ++k)
        EXPECT_EQ(sampled.values[k], whole.values[k]) << k;
    EXPECT_EQ(sampled.histogram, whole.histogram);
    EXPECT_EQ(sampled.maxOfMinChannel, whole.maxOfMinChannel);
}

// The noise and gradient measures need neighbouring pixels: with only the
// sampled pixels converted, each strip's top-left block is still measured at
// full resolution, as a whole-image run measures it.
TEST_F(StatisticsTest, SampledStatisticsKeepTheNoiseMeasuresOfEachStripsBlock)
{
    IntRect const area(0, 0, 403, 303);
    // 303 rows / 64 gives 4, so each task gets a strip of its own, about 76 rows high.
    int const tasks = 4;
    ASSERT_EQ(statisticsSamplingStep(area.Width(), area.Height()), 3);
    BufferPtr const source = makeTestImage(area, 1, 1000);
    // Noise of a few codes over the ramps of the test image.
    uint32_t seed = 7;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // Unsigned overflow wraps by definition, so the fixed seed gives the same noise on
                // every run.
                seed = seed * 1664525u + 1013904223u;
                unsigned char& v = *TypedSample<unsigned char>(*source, x, y, c);
                // The top three bits are 0 to 7, so the noise is -4 to 3. Without the clamp a
                // value of 2 with noise -4 would wrap to 254 in the cast.
                v = static_cast<unsigned char>(std::clamp(int(v) + int(seed >> 29) - 4, 0, 255));
            }
    auto statistics = std::make_shared<ComputeBasicStatisticsPipeline>();
    ASSERT_EQ(runStatistics(statistics, source, MediaParams(), tasks), 0);

    ColorManager& manager = ColorManager::instance();
    PixelOrganization proPhoto(source->organization);
    proPhoto.SetColorSpace(1003);
    auto working = std::make_shared<BFImageBuffer>(proPhoto, area, 4, false);
    ASSERT_TRUE(ColorManager::transformImage(
        manager.getColorTransform(manager.profileFor(source->organization), 1, 255, false,
                                  manager.standardProfile(1003), 4, 1, false, 0, false),
        *source, *working));
    detailtest::TestRun run(area, tasks);
    run.parameters.currentInput = working;
    LumivaneRenderPipeline owner(0);
    TempTintDetailStage balance(&owner, 0, true);
    ASSERT_EQ(balance.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache).code, 0);

    GlobalStatistics const& sampled = statistics->globalStatistics[0];
    GlobalStatistics const& whole = owner.globalStatistics[0];
    // Each strip's block of 128 x (its rows) pixels counts in the luminance noise.
    float blocks = 0.0f;
    // Six columns and six rows of each block do not count. A strip of 76 rows adds 122 x 70 =
    // 8540; the minimum with 128 applies to higher strips.
    for (IntRect const& strip : area.DivideIntoHorizontalStrips(tasks))
        blocks += float((128 - 6) * (std::min(strip.Height(), 128) - 6));
    // Index of the table entry that holds how many pixels went into the luminance noise.
    int const noiseCount = GlobalStatistics::kTableSize / 2 + GlobalStatistics::kGradientBins - 1;
    EXPECT_EQ(whole.table[size_t(noiseCount)], blocks);
    EXPECT_EQ(sampled.table, whole.table);
    EXPECT_EQ(sampled.groupCount, whole.groupCount);
    for (int k = 30; k < whole.valueCount; ++k)
        EXPECT_EQ(sampled.values[k], whole.values[k]) << k;
    std::vector<float> levels;
    histogramPercentiles(sampled.table, levels);
    EXPECT_GT(levels[17], 0.0f);  // the luminance noise median the denoise reads
}

// A noisy picture of 512 rows on a machine of many cores: its luminance
// noise is measured, as on one of few cores, instead of reading as none
// because every strip was too low for the noise measure.
TEST_F(StatisticsTest, ASmallPicturesNoiseIsMeasuredWhateverTheTaskCount)
{
    // 512 rows allow 8 strips of 64 rows, so 16 and 64 tasks both end up with 8, while 1 and 4
    // tasks keep their own count.
    IntRect const area(0, 0, 768, 512);
    BufferPtr const source = makeTestImage(area, 1, 1000);
    uint32_t seed = 11;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits are 0 to 15, so n is -8 to 7 and 128 + n stays within 120 to 135
            // without a clamp. All three channels get the same n, which makes it noise in
            // brightness and not in colour.
            int const n = int(seed >> 28) - 8;
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned char>(*source, x, y, c) = static_cast<unsigned char>(128 + n);
        }
    std::vector<float> medians;
    for (int tasks : {1, 4, 16, 64})
    {
        auto statistics = std::make_shared<ComputeBasicStatisticsPipeline>();
        ASSERT_EQ(runStatistics(statistics, source, MediaParams(), tasks), 0) << tasks;
        std::vector<float> levels;
        histogramPercentiles(statistics->globalStatistics[0].table, levels);
        medians.push_back(levels[17]);
    }
    // Must be above 0, or the tolerance below would be 0 and medians that are all 0 would pass.
    EXPECT_GT(medians[0], 0.0f);
    // Other strip counts measure other blocks of the picture, so the medians agree only roughly;
    // 10 percent is allowed.
    for (float median : medians)
        EXPECT_NEAR(median, medians[0], 0.1f * medians[0]);
}
