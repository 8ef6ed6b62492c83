/*
 * Tests the histogram computation at three levels: the full pipeline with its conversion to the
 * working image, the counting stage alone, and the HistogramData container that joins partial
 * counts. Images with known or repeatable samples go in, and the bins and peaks under keys 1 to 3
 * are compared with counts worked out by hand or from another run. The pipeline reports 0 for
 * success, 1 for an abort and -1 for a failure.
 */
#include "ComputeHistogramPipeline.h"
#include "ComputeHistogramStage.h"
#include "RunComputeHistogramPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "HistogramData.h"
#include "ProgressAbortDelegate.h"
#include "RenderParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace
{
// The flag is handed to the image buffer unchanged; the pipeline tests see it again as
// fromThumbnail in the result.
BFImageBufferPtr makeImage(int width, int height, int bytesPerSample, int colorSpace, bool flag = false)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    return std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), bytesPerSample, flag);
}

// T must have the size given as bytesPerSample when the image was made, because the cast is not
// checked.
template <typename T>
T& sampleAt(BFImageBuffer const& image, int x, int y, int c)
{
    return *static_cast<T*>(image(Vector2<int>(x, y), c));
}

// Row r: first channel (r * 32768) / 255, second 32768, third 0.
BFImageBufferPtr rampImage(bool flag = false)
{
    BFImageBufferPtr image = makeImage(1000, 256, 2, ColorManager::kProPhotoRGB, flag);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 1000; ++x)
        {
            // Row 255 gives exactly 32768, the top of the 16-bit range used here. The division
            // loses less than one unit, or 0.008 of a bin, so rounding leads back to bin y: row
            // 128 holds 16448, which is 127.998 bins and lands in bin 128.
            sampleAt<uint16_t>(*image, x, y, 0) = uint16_t((y * 32768) / 255);
            sampleAt<uint16_t>(*image, x, y, 1) = 32768;
            sampleAt<uint16_t>(*image, x, y, 2) = 0;
        }
    return image;
}

// A deterministic, uneven 16-bit ProPhoto image.
BFImageBufferPtr noiseImage(int width, int height)
{
    BFImageBufferPtr image = makeImage(width, height, 2, ColorManager::kProPhotoRGB);
    // A fixed start value makes the image the same on each run.
    uint32_t state = 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The modulus of 32769 lets the full-scale value 32768 occur.
                state = state * 1664525u + 1013904223u;
                sampleAt<uint16_t>(*image, x, y, c) = uint16_t((state >> 8) % 32769u);
            }
    return image;
}

qint64 total(QVector<qint64> const& bins)
{
    qint64 sum = 0;
    for (qint64 v : bins)
        sum += v;
    return sum;
}

// Counts one image with the counting stage alone, as the pipeline's last
// stage sees it.
HistogramData countWithStage(BFImageBufferPtr const& image, int taskCount, int* code = nullptr)
{
    ComputeHistogramPipeline pipeline;
    // The stage writes its result into the pipeline it was given, so the pipeline has to outlive
    // it.
    ComputeHistogramStage stage(&pipeline);
    DummyAbortTester neverAborts;
    RenderParameters parameters;
    // Setting the input directly leaves out the conversion, so the samples are counted exactly as
    // they were stored.
    parameters.currentInput = image;
    parameters.taskCount = taskCount;
    parameters.abortTester = &neverAborts;
    ActiveItemRenderCacheInterface cache;
    BFResult const result = stage.Process(parameters, nullptr, cache);
    if (code)
        *code = result.code;
    // Counting produces numbers and no picture, whether it succeeds or refuses the image.
    EXPECT_FALSE(parameters.currentOutput);
    return pipeline.histogram;
}

// Allows a given number of abort queries and then asks for an abort, so a test can stop the
// pipeline at different depths.
class AbortAfter : public ProgressAbortDelegate
{
public:
    explicit AbortAfter(int queries) : left(queries) {}
    // fetch_sub returns the value before the subtraction. With 2 the answers are false, false,
    // true, and they stay true as the counter goes below zero.
    bool AbortRequested() override { return left.fetch_sub(1) <= 0; }
    // Atomic, so queries from several threads would each use up one of the allowed calls.
    std::atomic<int> left;
};
}  // namespace

TEST(RunComputeHistogramPipeline, RampGivesOneRowPerBin)
{
    HistogramData result;
    ASSERT_EQ(RunComputeHistogramPipeline(rampImage(), IntRect(0, 0, 1000, 256), 1, &result, nullptr, nullptr), 0);

    ASSERT_TRUE(result.hasData);
    // The keys are the channel numbers counted from 1, not from 0.
    ASSERT_EQ(result.histograms.keys().size(), 3);
    QVector<qint64> const& first = result.histograms[1];
    QVector<qint64> const& second = result.histograms[2];
    QVector<qint64> const& third = result.histograms[3];
    ASSERT_EQ(first.size(), 256);
    ASSERT_EQ(second.size(), 256);
    ASSERT_EQ(third.size(), 256);
    for (int bin = 0; bin < 256; ++bin)
    {
        // Each of the 256 rows fills its own bin with its 1000 pixels. The constant channels put
        // all 256000 pixels into one end bin.
        EXPECT_EQ(first[bin], 1000) << bin;
        EXPECT_EQ(second[bin], bin == 255 ? 256000 : 0) << bin;
        EXPECT_EQ(third[bin], bin == 0 ? 256000 : 0) << bin;
    }
    // A peak is the count of the fullest bin, not its position.
    EXPECT_EQ(result.peaks[1], 1000);
    EXPECT_EQ(result.peaks[2], 256000);
    EXPECT_EQ(result.peaks[3], 256000);
    EXPECT_FALSE(result.fromThumbnail);
}

TEST(RunComputeHistogramPipeline, ResultDoesNotDependOnTheStripCount)
{
    BFImageBufferPtr const image = noiseImage(97, 61);
    HistogramData single;
    ASSERT_EQ(RunComputeHistogramPipeline(image, image->area, 1, &single, nullptr, nullptr), 0);
    // The image has 61 rows, so the last case asks for one strip per row, and 2, 5 and 16 do not
    // divide the rows evenly.
    for (int tasks : {2, 5, 16, 61})
    {
        HistogramData split;
        ASSERT_EQ(RunComputeHistogramPipeline(image, image->area, tasks, &split, nullptr, nullptr), 0);
        for (int key : {1, 2, 3})
        {
            EXPECT_EQ(split.histograms[key], single.histograms[key]) << tasks << " strips, key " << key;
            EXPECT_EQ(split.peaks[key], single.peaks[key]);
        }
    }
    // Equal strips and single runs could still share an error; the total shows that each of the
    // 5917 pixels was counted once.
    EXPECT_EQ(total(single.histograms[1]), 97 * 61);
}

TEST(RunComputeHistogramPipeline, ThumbnailFlagComesFromTheSource)
{
    HistogramData result;
    BFImageBufferPtr const thumbnail = makeImage(8, 8, 2, ColorManager::kProPhotoRGB, true);
    // bufferSize is in bytes, hence the division by two for 16-bit samples. The pixels need
    // defined values, although the test looks only at the flag.
    std::fill_n(static_cast<uint16_t*>(thumbnail->data), thumbnail->bufferSize / 2, uint16_t(100));
    ASSERT_EQ(RunComputeHistogramPipeline(thumbnail, thumbnail->area, 2, &result, nullptr, nullptr), 0);
    EXPECT_TRUE(result.fromThumbnail);
}

TEST(RunComputeHistogramPipeline, EightBitSourceIsCountedAfterConversion)
{
    // White has to survive the conversion from 8-bit sRGB at full scale; losing even one bin would
    // move the 100 pixels out of bin 255.
    BFImageBufferPtr const image = makeImage(10, 10, 1, ColorManager::kSRGB);
    std::fill_n(static_cast<uint8_t*>(image->data), image->bufferSize, uint8_t(255));
    HistogramData result;
    ASSERT_EQ(RunComputeHistogramPipeline(image, image->area, 3, &result, nullptr, nullptr), 0);
    for (int key : {1, 2, 3})
        EXPECT_EQ(result.histograms[key][255], 100) << "white stays white, key " << key;
}

TEST(RunComputeHistogramPipeline, EmptyAreaGivesAnEmptyHistogram)
{
    HistogramData result;
    // Set to false first, so that the true expected below can only have come from the source
    // image.
    result.fromThumbnail = false;
    BFImageBufferPtr const image = makeImage(4, 4, 2, ColorManager::kProPhotoRGB, true);
    // An empty area is a success with no data. It stores no channels at all, yet still passes on
    // the thumbnail flag.
    ASSERT_EQ(RunComputeHistogramPipeline(image, IntRect(), 4, &result, nullptr, nullptr), 0);
    EXPECT_FALSE(result.hasData);
    EXPECT_TRUE(result.histograms.isEmpty());
    EXPECT_TRUE(result.fromThumbnail);
}

TEST(RunComputeHistogramPipeline, AbortLeavesTheResultUntouched)
{
    BFImageBufferPtr const image = rampImage();
    // Zero stops at the first query, and the larger numbers let the run get further before it is
    // stopped. Even seven permitted queries must not be enough to finish.
    for (int allowed : {0, 2, 4, 7})
    {
        HistogramData result;
        // Channel 9 is a marker the pipeline does not produce. If it survives alone, nothing was
        // cleared or partly written before the abort.
        result.setChannelHistogram(9, QVector<qint64>{1, 2, 3});
        // Each round needs a new object, because the old counter has been used up.
        auto abort = std::make_shared<AbortAfter>(allowed);
        EXPECT_EQ(RunComputeHistogramPipeline(image, image->area, 3, &result, nullptr, abort), 1) << allowed;
        EXPECT_EQ(result.histograms.keys(), QList<int>{9});
        EXPECT_EQ(result.peaks[9], 3);
    }
}

TEST(RunComputeHistogramPipeline, MissingSourceFails)
{
    HistogramData result;
    // A null source is reported by the return value and the result stays empty.
    EXPECT_EQ(RunComputeHistogramPipeline(nullptr, IntRect(0, 0, 4, 4), 1, &result, nullptr, nullptr), -1);
    EXPECT_FALSE(result.hasData);
}

// One sample value, the value that stands for full scale, and the bin expected for them.
struct BinCase
{
    unsigned value;
    unsigned max;
    int bin;
};

class HistogramBins : public ::testing::TestWithParam<BinCase>
{
};

TEST_P(HistogramBins, MapSamplesOntoTheBins)
{
    BinCase const& c = GetParam();
    EXPECT_EQ(ComputeHistogramStage::BinOf(c.value, c.max), c.bin);
}

// The bin is value * 255 / max, rounded to the nearest and held at 255. For max 32768, 16384 gives
// 127.5 and goes up to 128, 32703 gives 254.494 and stays in 254, and 32704 gives 254.502 and
// reaches 255. Values above max, such as 40000, would otherwise index past the last bin. For max
// 255 each value is its own bin.
INSTANTIATE_TEST_SUITE_P(Vectors,
                         HistogramBins,
                         ::testing::Values(BinCase{0, 32768, 0},
                                           BinCase{16384, 32768, 128},
                                           BinCase{32768, 32768, 255},
                                           BinCase{32703, 32768, 254},
                                           BinCase{32704, 32768, 255},
                                           BinCase{40000, 32768, 255},
                                           BinCase{65535, 32768, 255},
                                           BinCase{0, 255, 0},
                                           BinCase{1, 255, 1},
                                           BinCase{128, 255, 128},
                                           BinCase{254, 255, 254},
                                           BinCase{255, 255, 255}));

TEST(ComputeHistogramStage, SixteenBitTopOfRangeAndAboveLandInTheTopBin)
{
    BFImageBufferPtr const image = makeImage(4, 1, 2, ColorManager::kProPhotoRGB);
    // The last value is above full scale and has to join 32768 in the top bin, which therefore
    // counts 2.
    uint16_t const values[4] = {0, 16384, 32768, 65535};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            sampleAt<uint16_t>(*image, x, 0, c) = values[x];
    HistogramData const h = countWithStage(image, 2);
    for (int key : {1, 2, 3})
    {
        ASSERT_EQ(h.histograms[key].size(), 256);
        EXPECT_EQ(h.histograms[key][0], 1);
        EXPECT_EQ(h.histograms[key][128], 1);
        EXPECT_EQ(h.histograms[key][255], 2);
        EXPECT_EQ(total(h.histograms[key]), 4);
    }
}

TEST(ComputeHistogramStage, EightBitSampleLandsInItsOwnBin)
{
    BFImageBufferPtr const image = makeImage(256, 3, 1, ColorManager::kSRGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // The first channel rises and the second falls across the 256 columns, so each bin
            // gets one pixel from each of the 3 rows. The third channel is constant and collects
            // all 768 pixels in bin 7.
            sampleAt<uint8_t>(*image, x, y, 0) = uint8_t(x);
            sampleAt<uint8_t>(*image, x, y, 1) = uint8_t(255 - x);
            sampleAt<uint8_t>(*image, x, y, 2) = 7;
        }
    HistogramData const h = countWithStage(image, 3);
    for (int bin = 0; bin < 256; ++bin)
    {
        EXPECT_EQ(h.histograms[1][bin], 3);
        EXPECT_EQ(h.histograms[2][bin], 3);
        EXPECT_EQ(h.histograms[3][bin], bin == 7 ? 768 : 0);
    }
    EXPECT_EQ(h.peaks[3], 768);
}

TEST(ComputeHistogramStage, OtherSampleSizesStoreEmptyChannels)
{
    // Four-byte samples are not counted, but the three keys are still stored with empty bins, and
    // hasData becomes true. This differs from a refused image, which leaves no data.
    BFImageBufferPtr const image = makeImage(2, 2, 4, ColorManager::kProPhotoRGB);
    HistogramData const h = countWithStage(image, 1);
    EXPECT_TRUE(h.hasData);
    for (int key : {1, 2, 3})
        EXPECT_TRUE(h.histograms[key].isEmpty());
}

TEST(ComputeHistogramStage, GreyImageIsRefusedInsteadOfOverRead)
{
    // The image has one channel per pixel, so reading three would run beyond its samples.
    auto grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 3, 3), 2);
    // Starts at 0, so the -1 must come from the stage.
    int code = 0;
    HistogramData const h = countWithStage(grey, 1, &code);
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(h.hasData);
}

TEST(HistogramData, MergeAddsBinsAndCopiesNewChannels)
{
    // Channel 1 is added bin by bin to 3, 6, 9. Its peak has to be found again from the sums:
    // adding the old peaks 5 and 9 would give 14. Channel 2 exists only in b and is taken over as
    // it is.
    HistogramData a;
    a.setChannelHistogram(1, QVector<qint64>{1, 5, 0});
    HistogramData b;
    b.setChannelHistogram(1, QVector<qint64>{2, 1, 9});
    b.setChannelHistogram(2, QVector<qint64>{4, 4});
    a.merge(b);
    EXPECT_EQ(a.histograms[1], (QVector<qint64>{3, 6, 9}));
    EXPECT_EQ(a.peaks[1], 9);
    EXPECT_EQ(a.histograms[2], (QVector<qint64>{4, 4}));
    EXPECT_EQ(a.peaks[2], 4);
    EXPECT_TRUE(a.hasData);

    // Merging nothing into nothing must not make the result look filled.
    HistogramData empty;
    empty.merge(HistogramData());
    EXPECT_FALSE(empty.hasData);
    EXPECT_TRUE(empty.histograms.isEmpty());
}

TEST(HistogramData, ChannelsOfDifferentLengthsKeepEveryBin)
{
    // The receiver is the shorter one here, so it has to grow to keep the second bin: 1 + 1 = 2,
    // and 7 is carried over.
    HistogramData a;
    a.setChannelHistogram(1, QVector<qint64>{1});
    HistogramData b;
    b.setChannelHistogram(1, QVector<qint64>{1, 7});
    a.merge(b);
    EXPECT_EQ(a.histograms[1], (QVector<qint64>{2, 7}));
    b.merge(HistogramData());
    EXPECT_EQ(b.histograms[1], (QVector<qint64>{1, 7}));
}

TEST(HistogramData, IsAMetaType)
{
    HistogramData h;
    h.setChannelHistogram(3, QVector<qint64>{0, 2});
    // A QVariant can hold the type only if it is known to the meta-type system; the copy inside it
    // must bring its peaks along.
    QVariant const v = QVariant::fromValue(h);
    EXPECT_STREQ(v.typeName(), "HistogramData");
    EXPECT_EQ(v.value<HistogramData>().peaks[3], 2);
}

TEST(RunComputeHistogramPipeline, AreaAwayFromTheOriginIsCountedWhole)
{
    BFImageBufferPtr const image = noiseImage(80, 50);
    // Covers columns 10 to 59 and rows 5 to 39, so 50 by 35 pixels. A pipeline that mixed up image
    // and area coordinates would miss some of them or count others.
    IntRect const area(10, 5, 60, 40);
    HistogramData result;
    ASSERT_EQ(RunComputeHistogramPipeline(image, area, 4, &result, nullptr, nullptr), 0);
    for (int key : {1, 2, 3})
        EXPECT_EQ(total(result.histograms[key]), qint64(50 * 35)) << key;

    // The same pixels cut out to an image of their own count the same.
    BFImageBufferPtr const cut = makeImage(50, 35, 2, ColorManager::kProPhotoRGB);
    // Moves the area's corner (10, 5) to the origin of the cut image.
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 50; ++x)
            for (int c = 0; c < 3; ++c)
                sampleAt<uint16_t>(*cut, x, y, c) = sampleAt<uint16_t>(*image, x + 10, y + 5, c);
    HistogramData alone;
    ASSERT_EQ(RunComputeHistogramPipeline(cut, cut->area, 4, &alone, nullptr, nullptr), 0);
    // Only the area is converted, so the blur sees nothing around it.
    for (int key : {1, 2, 3})
        EXPECT_EQ(alone.histograms[key], result.histograms[key]) << key;
}
