/*
 * Drives the unpack and pack stages at the two ends of the edit, both directly through Process and
 * in whole runs through RunPipelineInBlocks. Unpacking turns the input into a float working image,
 * and packing turns a float image into the destination's sample size and colour space. The direct
 * tests fill RenderParameters by hand to reach refusals, cache lookups and the giving back of
 * input rows. The whole runs compare complete images across strip counts, block sizes and repeated
 * renders with a cache. Two-byte samples run from 0 to 32768, not to 65535, and the expected
 * numbers depend on that scale.
 */
#include "PackStage.h"
#include "UnpackStage.h"

#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "LumivaneRenderStage.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "PackFloatImage.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"
#include "UnpackPackPipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
using BufferPtr = std::shared_ptr<BFImageBuffer>;

BufferPtr floatImage(const IntRect& area, int colorSpace, float value)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(organization, area, 4, false);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = value;
    return image;
}

BufferPtr integerImage(const IntRect& area, int colorSpace, int bytesPerSample)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(organization, area, bytesPerSample, false);
    // The white level has to go with the sample size: 255 for one byte, 32768 for two.
    image->maxValue = bytesPerSample == 1 ? 255 : 32768;
    return image;
}

// Runs the full edit of params over source into a new destination.
int renderFullEdit(const BufferPtr& source, const BufferPtr& destination, const MediaParams& params,
                   int taskCount, ActiveItemRenderCacheInterface* cache = nullptr)
{
    IntRect const area = source->area;
    // All areas are the source's own, so the run neither crops nor moves anything. With the
    // default null cache no result is kept for a later call.
    PipelineRunRequest request(nullptr, 1, 0, nullptr, taskCount, params, false, false, true, area, area, area,
                               area, 1, 0, source, nullptr, destination, cache);
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
    return RunPipelineInBlocks(request, pipeline);
}

int unpackAndPack(const BufferPtr& source, const BufferPtr& destination, int taskCount)
{
    IntRect const area = source->area;
    PipelineRunRequest request(nullptr, 1, 0, nullptr, taskCount, MediaParams(), false, false, true, area, area,
                               area, area, 1, 0, source, nullptr, destination, nullptr);
    // This pipeline takes the place of the full edit, so the result shows the two conversions
    // alone.
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<UnpackPackPipeline>();
    return RunPipelineInBlocks(request, pipeline);
}

class PackAndUnpackTest : public FullEditTest
{
};
}  // namespace

TEST(PackFloatImageTest, ClampsRoundsAndLeavesTheSourceAlone)
{
    IntRect const area(0, 0, 2, 2);
    BufferPtr const bright = floatImage(area, 1003, 1.2f);
    BufferPtr const out = integerImage(area, 1003, 1);
    // Source and output share a colour space, so only scaling, clamping and rounding act: 1.2 is
    // above white and ends at 255.
    ASSERT_TRUE(packFloatImage(*bright, *out));
    EXPECT_EQ(*TypedSample<unsigned char>(*out, 1, 1, 2), 255);
    // The source may be a cached stage result: it keeps its value.
    EXPECT_FLOAT_EQ(*TypedSample<float>(*bright, 1, 1, 2), 1.2f);

    BufferPtr const half = floatImage(area, 1003, 0.5f);
    ASSERT_TRUE(packFloatImage(*half, *out));
    // 0.5 * 255 is 127.5, which rounds up to 128. On the two-byte scale below, 0.5 * 32768 is
    // exactly 16384.
    EXPECT_EQ(*TypedSample<unsigned char>(*out, 0, 0, 0), 128);
    BufferPtr const deep = integerImage(area, 1003, 2);
    ASSERT_TRUE(packFloatImage(*half, *deep));
    EXPECT_EQ(*TypedSample<unsigned short>(*deep, 0, 1, 1), 16384);
}

TEST(PackFloatImageTest, GammaChangesBetweenColourSpaces)
{
    IntRect const area(0, 0, 1, 1);
    BufferPtr const half = floatImage(area, 1003, 0.5f);
    BufferPtr const out = integerImage(area, 1000, 1);
    ASSERT_TRUE(packFloatImage(*half, *out));
    // The value is decoded with gamma 1.8 and encoded with 2.2: 0.5 to the power 0.818 is about
    // 0.567, times 255 about 144.6, which rounds to 145.
    EXPECT_EQ(*TypedSample<unsigned char>(*out, 0, 0, 0),
              int(std::floor(std::pow(0.5f, float(1.8 / 2.2)) * 255.0 + 0.5)));
}

TEST(PackFloatImageTest, RefusesOtherSampleSizes)
{
    IntRect const area(0, 0, 1, 1);
    BufferPtr const out = integerImage(area, 1003, 1);
    *TypedSample<unsigned char>(*out, 0, 0, 0) = 7;
    // The source must be float and the output must not be. The 7 written above has to survive,
    // which shows that the refusal comes before any write.
    EXPECT_FALSE(packFloatImage(*integerImage(area, 1003, 2), *out));
    EXPECT_FALSE(packFloatImage(*floatImage(area, 1003, 0.5f), *floatImage(area, 1003, 0.0f)));
    EXPECT_EQ(*TypedSample<unsigned char>(*out, 0, 0, 0), 7);
}

TEST_F(PackAndUnpackTest, PackStageFailsOverAnInputItCannotPack)
{
    IntRect const area(0, 0, 4, 4);
    PackStage stage(nullptr);
    EXPECT_EQ(stage.cacheName(), QStringLiteral("Pack99"));
    EXPECT_FALSE(stage.cacheable);
    RenderParameters p;
    DummyAbortTester abort;
    p.abortTester = &abort;
    p.taskCount = 2;
    ActiveItemRenderCacheInterface cache;
    // An integer input, a float output, or an input that leaves part of the
    // output uncovered: the output would keep pixels nobody wrote.
    struct Case
    {
        BufferPtr input;
        BufferPtr output;
    } const cases[] = {
        {integerImage(area, 1003, 2), integerImage(area, 1003, 1)},
        {integerImage(area, 1003, 1), integerImage(area, 1003, 1)},
        {floatImage(area, 1003, 0.5f), floatImage(area, 1003, 0.0f)},
        {floatImage(IntRect(0, 0, 4, 2), 1003, 0.5f), integerImage(area, 1003, 1)},
    };
    for (Case const& c : cases)
    {
        p.currentInput = c.input;
        p.currentOutput = c.output;
        // The checks sit in Process itself, so the caller learns of them through the result code.
        // The progress sink may be null here.
        EXPECT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kFailure)
            << c.input->bytesPerSample << " to " << c.output->bytesPerSample;
    }
    // An empty output has nothing to write.
    p.currentOutput = integerImage(IntRect(), 1003, 1);
    // The input is still the half-height one of the last case. It is accepted now because an empty
    // output has no pixel left uncovered.
    EXPECT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
}

namespace {
// Rows of the image whose every sample of channel 1 reads zero.
int zeroRows(const BFImageBuffer& image)
{
    // Reads a sample as double whatever its size, so one loop serves the float, two-byte and
    // one-byte images of the test below.
    auto const sample = [&image](int x, int y) {
        switch (image.bytesPerSample)
        {
        case 4:
            return double(*TypedSample<float>(image, x, y, 1));
        case 2:
            return double(*TypedSample<unsigned short>(image, x, y, 1));
        default:
            return double(*TypedSample<unsigned char>(image, x, y, 1));
        }
    };
    int rows = 0;
    for (int y = image.area.top; y < image.area.bottom; ++y)
    {
        bool zero = true;
        // Stops at the first sample that is not zero, so a row that still has its content costs
        // little.
        for (int x = image.area.left; x < image.area.right && zero; ++x)
            zero = sample(x, y) == 0.0;
        rows += zero ? 1 : 0;
    }
    return rows;
}

bool sameBytes(const BFImageBuffer& a, const BFImageBuffer& b)
{
    // Stride and area are compared first because the length given to memcmp comes from a alone.
    // Whole strides are compared, not just the samples.
    return a.rowStride == b.rowStride && a.area == b.area &&
           std::memcmp(a.data, b.data, size_t(a.rowStride) * size_t(a.Height())) == 0;
}
}  // namespace

// An input the run says is the stage's to give back (written over for the
// pack stage, read once for the unpack stage) is given back row by row as
// it is converted: the output is the same, and the input's rows are gone
// (they read as zero). Any other input is left as it was.
TEST_F(PackAndUnpackTest, AnInputTheRunLetsGoIsGivenBackAsItIsConverted)
{
    IntRect const area(0, 0, 700, 300);
    struct Case
    {
        bool pack;
        int outputSpace;
        int tasks;
    };
    // Both directions run once with a single task in space 1003 and once with several tasks into
    // another space, so rows are given back both by one strip and by several.
    for (Case const c : {Case{true, 1003, 1}, Case{true, int(ColorManager::kSRGB), 3}, Case{false, 1003, 1},
                         Case{false, int(ColorManager::kLinearProPhotoRGB), 4}})
    {
        SCOPED_TRACE(testing::Message() << (c.pack ? "pack" : "unpack") << ", space " << c.outputSpace << ", tasks "
                                        << c.tasks);
        BufferPtr outputs[2];
        // The first pass keeps the input and the second hands it over. The flag also serves as the
        // index into outputs.
        for (bool handedOver : {false, true})
        {
            BufferPtr const input = c.pack ? floatImage(area, 1003, 0.0f) : integerImage(area, 1000, 1);
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                    {
                        // The value runs from 1 to 101 and is never 0, so a zero row can only be
                        // one that was given back. It becomes 1/102 to 101/102 as float, or 2 to
                        // 202 as a byte, below white in both cases.
                        int const value = (x * 7 + y * 13 + ch * 5) % 101 + 1;
                        if (c.pack)
                            *TypedSample<float>(*input, x, y, ch) = float(value) / 102.0f;
                        else
                            *TypedSample<unsigned char>(*input, x, y, ch) = static_cast<unsigned char>(value * 2);
                    }
            // Copied before the stage runs, as the record of what an input that is not handed over
            // must still contain.
            auto const kept = std::make_shared<BFImageBuffer>(input->organization, area, input->bytesPerSample);
            kept->CopyFrom(area, *input);

            RenderParameters p;
            DummyAbortTester abort;
            p.abortTester = &abort;
            p.taskCount = c.tasks;
            ActiveItemRenderCacheInterface cache;
            // The local pointer keeps the buffer alive after Process, so the rows can still be
            // read; handing over concerns their content only.
            p.currentInput = input;
            p.inputImage = input;
            if (c.pack)
            {
                PackStage stage(nullptr);
                // Packing writes into an image that the caller supplies.
                p.currentOutput = integerImage(area, c.outputSpace, 2);
                p.currentInputWritable = handedOver;
                ASSERT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
            }
            else
            {
                // No output is supplied here: the stage puts its own image into p.currentOutput,
                // which is picked up below for both directions.
                UnpackStage stage(nullptr);
                stage.workingColorSpace = c.outputSpace;
                p.currentInputReadOnce = handedOver;
                ASSERT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
            }
            outputs[handedOver] = p.currentOutput;
            if (handedOver)
                EXPECT_GT(zeroRows(*input), area.Height() * 3 / 4);
            else
                EXPECT_TRUE(sameBytes(*input, *kept));
        }
        ASSERT_TRUE(outputs[0] && outputs[1]);
        // Together with the comparison below this also covers the second output: a row given back
        // before it was read would come out as zero there.
        EXPECT_EQ(zeroRows(*outputs[0]), 0);
        EXPECT_TRUE(sameBytes(*outputs[0], *outputs[1]));
    }
}

TEST_F(PackAndUnpackTest, ProPhotoRoundTripsAreExact)
{
    // With 17 rows and three tasks the strips cannot all have the same height.
    IntRect const area(0, 0, 23, 17);
    for (int bytes : {1, 2})
    {
        BufferPtr const source = makeTestImage(area, bytes, 1003);
        BufferPtr const destination = integerImage(area, 1003, bytes);
        ASSERT_EQ(unpackAndPack(source, destination, 3), 0) << bytes;
        // The detour through float must not move any integer value, so rounding on the way back
        // has to land on the value it started from.
        EXPECT_TRUE(sameSamples(*source, *destination)) << bytes;
    }
    // Float in, 16 bits out: each value rounded to the 32768 scale.
    BufferPtr const source = makeTestImage(area, 4, 1003);
    BufferPtr const destination = integerImage(area, 1003, 2);
    // The float source cannot return exactly, so the expected value is worked out per sample: 0.25
    // becomes 8192.
    ASSERT_EQ(unpackAndPack(source, destination, 3), 0);
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(*TypedSample<unsigned short>(*destination, x, y, c),
                          int(std::floor(double(*TypedSample<float>(*source, x, y, c)) * 32768.0 + 0.5)));
}

TEST_F(PackAndUnpackTest, EightBitEditRendersToSixteenBitsAlikeAtEveryStripCount)
{
    // 45 rows split evenly into 3 strips but not into 8, so strips of unequal height are covered
    // too. The single strip is the reference for both.
    IntRect const area(0, 0, 64, 45);
    BufferPtr const source = makeTestImage(area, 1, 1000);
    MediaParams params;
    std::vector<BufferPtr> results;
    for (int strips : {1, 3, 8})
    {
        BufferPtr const destination = integerImage(area, 1003, 2);
        ASSERT_EQ(renderFullEdit(source, destination, params, strips), 0) << strips;
        results.push_back(destination);
    }
    EXPECT_TRUE(sameSamples(*results[0], *results[1]));
    EXPECT_TRUE(sameSamples(*results[0], *results[2]));
    // sRGB white stays white, black stays black.
    BufferPtr const extremes = makeTestImage(IntRect(0, 0, 2, 1), 1, 1000);
    for (int c = 0; c < 3; ++c)
    {
        *TypedSample<unsigned char>(*extremes, 0, 0, c) = 255;
        *TypedSample<unsigned char>(*extremes, 1, 0, c) = 0;
    }
    BufferPtr const out = integerImage(extremes->area, 1003, 2);
    ASSERT_EQ(renderFullEdit(extremes, out, params, 1), 0);
    for (int c = 0; c < 3; ++c)
    {
        // The tolerance of 40 is well under one step of the eight-bit input, which is about 128 on
        // this scale.
        EXPECT_NEAR(*TypedSample<unsigned short>(*out, 0, 0, c), 32768, 40) << c;
        EXPECT_NEAR(*TypedSample<unsigned short>(*out, 1, 0, c), 0, 2) << c;
    }
}

TEST_F(PackAndUnpackTest, FilmLookWithAnUnreadableOverlayRendersWithoutIt)
{
    IntRect const area(0, 0, 8, 8);
    MediaParams params;
    // No reader of texture files here: the enabled border layer stays off.
    params.setValue(0, fourCharCode("TBLy"),
                    QStringLiteral("GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0"));
    params.setValue(0, fourCharCode("CFbo"), 30);
    BufferPtr const destination = integerImage(area, 1003, 2);
    // A texture that cannot be read does not make the run fail.
    ASSERT_EQ(renderFullEdit(makeTestImage(area, 1, 1000), destination, params, 2), BFResult::kSuccess);
    // The other values stay in params, so the two renders differ in this switch alone and equal
    // results show that the overlay added nothing.
    params.setValue(0, fourCharCode("TXen"), false);
    BufferPtr const without = integerImage(area, 1003, 2);
    ASSERT_EQ(renderFullEdit(makeTestImage(area, 1, 1000), without, params, 2), BFResult::kSuccess);
    EXPECT_TRUE(sameSamples(*destination, *without));
}

TEST_F(PackAndUnpackTest, UnpackedImageIsReusedWhileColourSpaceAndDisplayModeHold)
{
    MediaParams params;
    UnpackStage stage(nullptr);
    EXPECT_TRUE(stage.cacheable);
    EXPECT_EQ(stage.cacheName(), QStringLiteral("Unpack0"));
    RenderParameters p;
    p.params = &params;
    p.inputImage = makeTestImage(IntRect(0, 0, 4, 4), 1, 1000);
    MemoryRenderCache cache;
    // The image is put into the cache directly, without running Process, so the loads below depend
    // only on what the stage compares.
    stage.StoreInCache(cache, p, makeTestImage(IntRect(0, 0, 4, 4), 4, 1003));
    std::shared_ptr<ActiveImageCacheEntry> entry;
    IntRect const area(0, 0, 4, 4);
    EXPECT_TRUE(stage.LoadFromCache(cache, p, area, entry));
    ASSERT_TRUE(entry);

    params.setValue(0, fourCharCode("CFex"), 1.5);
    // An edit value has changed, yet the entry is still good: the unpacked image comes before the
    // edits.
    EXPECT_TRUE(stage.LoadFromCache(cache, p, area, entry));
    QHash<int, QVariant> display;
    display.insert(EditKey::DisplayMode, fourCharCode("PVow"));
    params.displayParams().setValues(display);
    EXPECT_FALSE(stage.LoadFromCache(cache, p, area, entry));
    // A miss also clears the entry left from the earlier hit, so the caller cannot go on with an
    // outdated image.
    EXPECT_FALSE(entry);
    params.displayParams().setValues({{EditKey::DisplayMode, fourCharCode("BKpp")}});
    // The new input has the same size and sample size as the first; its colour space is what
    // differs.
    p.inputImage = makeTestImage(IntRect(0, 0, 4, 4), 1, 1002);
    EXPECT_FALSE(stage.LoadFromCache(cache, p, area, entry));
}

TEST_F(PackAndUnpackTest, CameraDataPassesThroughUnpack)
{
    MediaParams params;
    UnpackStage stage(nullptr);
    RenderParameters p;
    p.params = &params;
    p.taskCount = 2;
    DummyAbortTester abort;
    p.abortTester = &abort;
    p.currentInput = makeTestImage(IntRect(0, 0, 4, 4), 2, 1006);
    ActiveItemRenderCacheInterface cache;
    EXPECT_EQ(stage.Process(p, nullptr, cache).code, BFResult::kSuccess);
    // Success without an output image is how the stage reports that it left the data alone, so
    // success does not prove that currentOutput is set.
    EXPECT_FALSE(p.currentOutput);
}

TEST_F(PackAndUnpackTest, EffectTestsOfTheFilmStage)
{
    MediaParams params;
    // The same params object is changed step by step through this test, so each check depends on
    // the values set before it.
    EXPECT_FALSE(LumivaneRenderStage::IsToneCurveActive(params));
    params.setValue(0, fourCharCode("BWpu"), 0.6);
    EXPECT_TRUE(LumivaneRenderStage::IsToneCurveActive(params));
    // The switch wins over the value: BWpu is still 0.6, but the curve counts as inactive.
    params.setValue(0, fourCharCode("TCen"), false);
    EXPECT_FALSE(LumivaneRenderStage::IsToneCurveActive(params));

    EXPECT_FALSE(LumivaneRenderStage::IsSplitToningActive(params));
    // The switch was turned off above and has to go back on, since params keeps it.
    params.setValue(0, fourCharCode("TCen"), true);
    params.setValue(0, fourCharCode("BW2s"), 10);
    EXPECT_TRUE(LumivaneRenderStage::IsSplitToningActive(params));

    EXPECT_FALSE(LumivaneRenderStage::IsLutActive(params));  // the default file "None"
    params.setValue(0, fourCharCode("LutF"), QStringLiteral("look.cube"));
    // A file name is enough at the default LutI. Setting LutI to 0 turns the effect off although
    // the name stays.
    EXPECT_TRUE(LumivaneRenderStage::IsLutActive(params));
    params.setValue(0, fourCharCode("LutI"), 0);
    EXPECT_FALSE(LumivaneRenderStage::IsLutActive(params));

    EXPECT_TRUE(LumivaneRenderStage::IsFilmLookNeutral(MediaParams()));
    MediaParams blackAndWhite;
    blackAndWhite.setValue(0, fourCharCode("FiMO"), fourCharCode("e4bw"));
    EXPECT_FALSE(LumivaneRenderStage::IsFilmLookNeutral(blackAndWhite));
    MediaParams preset;
    preset.setValue(0, fourCharCode("PRfo"), QStringLiteral("Factory: Soft"));
    // A preset's name without any of its values changes nothing in the picture, so the look still
    // counts as neutral.
    EXPECT_TRUE(LumivaneRenderStage::IsFilmLookNeutral(preset));
}

TEST(MakeRampImageTest, RampRunsFromZeroToOneWithoutAlpha)
{
    PixelOrganization organization(ColorModelRGB, 3, true);
    // The organization asks for alpha, but the ramp comes without it. Sample i holds i / (count -
    // 1), so with five samples the second is 1 / 4 = 0.25.
    BufferPtr const ramp = LumivaneRenderStage::MakeRampImage(organization, 5);
    ASSERT_EQ(ramp->area, IntRect(0, 0, 5, 1));
    EXPECT_FALSE(ramp->organization.hasAlpha);
    EXPECT_FLOAT_EQ(*TypedSample<float>(*ramp, 0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(*TypedSample<float>(*ramp, 1, 0, 2), 0.25f);
    EXPECT_FLOAT_EQ(*TypedSample<float>(*ramp, 4, 0, 1), 1.0f);
    // A single sample holds 0 rather than dividing by zero.
    EXPECT_FLOAT_EQ(*TypedSample<float>(*LumivaneRenderStage::MakeRampImage(organization, 1), 0, 0, 0), 0.0f);
}

TEST_F(PackAndUnpackTest, CachedResultsStayUntouchedAndGiveTheSameRender)
{
    IntRect const area(0, 0, 32, 24);
    BufferPtr const source = makeTestImage(area, 4, 1003);
    *TypedSample<float>(*source, 3, 3, 1) = 1.25f;  // above white: packing must not clamp the cached copy
    MemoryRenderCache cache;
    MediaParams const params;
    BufferPtr const first = integerImage(area, 1003, 2);
    ASSERT_EQ(renderFullEdit(source, first, params, 3, &cache), 0);
    // The key is the stage's cacheName, "Unpack0", with a 0 in front.
    std::shared_ptr<ActiveImageCacheEntry> const unpacked = cache.entries.value(QStringLiteral("0Unpack0"));
    ASSERT_TRUE(unpacked && unpacked->image);
    // A deep copy is needed, because a second pointer to the cached buffer would change along with
    // it and the comparison would always succeed.
    BufferPtr const snapshot = std::make_shared<BFImageBuffer>(unpacked->image->organization, unpacked->image->area,
                                                               4, false);
    snapshot->CopyFrom(snapshot->area, *unpacked->image);

    BufferPtr const second = integerImage(area, 1003, 2);
    // Runs again with the now filled cache; the entry must survive this use as well.
    ASSERT_EQ(renderFullEdit(source, second, params, 3, &cache), 0);
    EXPECT_TRUE(sameSamples(*first, *second));
    EXPECT_TRUE(sameSamples(*snapshot, *unpacked->image));
    // Unpacked into linear ProPhoto, where 1.25 is 1.25^1.8.
    EXPECT_NEAR(*TypedSample<float>(*unpacked->image, 3, 3, 1), std::pow(1.25f, 1.8f), 1e-5f);
}

TEST_F(PackAndUnpackTest, ExposureEditBrightensTheSixteenBitResult)
{
    IntRect const area(0, 0, 40, 30);
    BufferPtr const source = makeTestImage(area, 1, 1000);
    // Reads channel 1 as two-byte samples, so it suits sixteen-bit images only, and an empty image
    // would divide by zero.
    auto meanOf = [](const BFImageBuffer& image) {
        double sum = 0.0;
        for (int y = image.area.top; y < image.area.bottom; ++y)
            for (int x = image.area.left; x < image.area.right; ++x)
                sum += *TypedSample<unsigned short>(image, x, y, 1);
        return sum / (double(image.Width()) * image.Height());
    };
    BufferPtr const plain = integerImage(area, 1003, 2);
    ASSERT_EQ(renderFullEdit(source, plain, MediaParams(), 4), 0);
    MediaParams brighter;
    brighter.setValue(0, fourCharCode("CFex"), 1.0);
    BufferPtr const exposed = integerImage(area, 1003, 2);
    ASSERT_EQ(renderFullEdit(source, exposed, brighter, 4), 0);
    // Asks for a clear rise of at least ten percent in the mean, so rounding differences cannot
    // satisfy it.
    EXPECT_GT(meanOf(*exposed), meanOf(*plain) * 1.1);
}

namespace {
// The full edit in small blocks, as a large image is rendered.
class SmallBlockPipeline : public LumivaneRenderPipeline
{
public:
    SmallBlockPipeline() : LumivaneRenderPipeline(0) {}
    std::vector<IntRect> DivideIntoBlocks(const IntRect& area, const MediaParams&) override
    {
        // Only the division into blocks is replaced and the parameters play no part in it; the
        // stages are those of the ordinary pipeline for layer 0.
        return DivideIntoBlocksOfSide(area, 16);
    }
};
}  // namespace

TEST_F(PackAndUnpackTest, BlocksGiveTheSameRenderAsOneBlock)
{
    // Neither 53 nor 37 is a multiple of 16, so the blocks cannot all be full squares.
    IntRect const area(0, 0, 53, 37);
    BufferPtr const source = makeTestImage(area, 1, 1000);
    MediaParams params;
    params.setValue(0, fourCharCode("CFex"), 0.5);
    BufferPtr const whole = integerImage(area, 1003, 2);
    ASSERT_EQ(renderFullEdit(source, whole, params, 3), 0);

    BufferPtr const blocks = integerImage(area, 1003, 2);
    // The same request as in renderFullEdit, written out because that helper creates its own
    // pipeline.
    PipelineRunRequest request(nullptr, 1, 0, nullptr, 3, params, false, false, true, area, area, area, area, 1, 0,
                               source, nullptr, blocks, nullptr);
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<SmallBlockPipeline>();
    ASSERT_EQ(RunPipelineInBlocks(request, pipeline), 0);
    // A step that reads neighbouring pixels has to get them across block borders too, otherwise
    // seams would show up here.
    EXPECT_TRUE(sameSamples(*whole, *blocks));
}

TEST_F(PackAndUnpackTest, PositionsAndShapesAloneKeepTheLookNeutral)
{
    MediaParams params;
    params.setValue(0, fourCharCode("TLcp"), QStringLiteral("0.3 0.6"));
    params.setValue(0, fourCharCode("EXvs"), 55);
    params.setValue(0, fourCharCode("CGsr"), 2.0);
    params.setValue(0, fourCharCode("CFen"), false);
    EXPECT_TRUE(LumivaneRenderStage::IsFilmLookNeutral(params));
    // The four values above stay set, so this single amount is what ends the neutral look.
    params.setValue(0, fourCharCode("EXva"), -20);
    EXPECT_FALSE(LumivaneRenderStage::IsFilmLookNeutral(params));
}
