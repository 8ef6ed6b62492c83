/*
 * Runs the spot fix stage on random images, mostly in the framework's order: ask the cache, take a
 * handed-out image as the input, process, store. StageRun holds the parameters of one such run and
 * returns the output or, when the stage made none, the input. Expected pixels come from the clone
 * formula, the single-threaded heal or a fresh full render, and many comparisons are bit for bit.
 * The cache tests reuse one stage and one cache over several runs, because the stage keeps state
 * between looking up and storing. Another test sends a spot through the whole pipeline.
 */
#include "SpotFixStage.h"

#include "AbortAtPoll.h"
#include "ActiveImageCacheEntry.h"
#include "BrushStroke.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "FullEditTestSupport.h"
#include "LayerMaskGenerator.h"
#include "LumivaneRenderPipeline.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"
#include "ColorManager.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "SpotFixBlend.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The diagonal is exactly 500 pixels, and stroke widths are fractions of it: a width of 0.04 is a
// brush 20 pixels across. Positions are fractions of the width and height instead.
const IntRect kImage(0, 0, 400, 300);

BFImageBufferPtr randomImage(const IntRect& area, int bytes, unsigned seed, bool alpha = false)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, alpha), area, bytes);
    // Full scale of the 16-bit samples is 32768, not 65535. The largest value written below is 255
    // * 128 = 32640.
    if (bytes == 2)
        image->maxValue = 32768;
    std::mt19937 random(seed);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < image->organization.totalChannels; ++c)
            {
                int const k = int(random() % 256);
                if (bytes == 2)
                    *TypedSample<unsigned short>(*image, x, y, c) = static_cast<unsigned short>(k * 128);
                else
                    *TypedSample<float>(*image, x, y, c) = float(k) / 255.0f;
            }
    return image;
}

BFImageBufferPtr copyOf(const BFImageBuffer& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample);
    // The constructor call above does not take maxValue, so it has to be carried over separately.
    copy->maxValue = image.maxValue;
    copy->CopyFrom(image.area, image);
    return copy;
}

// Compares the bytes of all channels, alpha included. Each image is addressed through its own area
// and strides, so the two may cover different areas, but (x, y) must lie in both. The sample
// format must match, as the length is taken from a alone.
bool samePixel(const BFImageBuffer& a, const BFImageBuffer& b, int x, int y)
{
    int const bytes = a.bytesPerSample * a.organization.totalChannels;
    return std::memcmp(static_cast<unsigned char*>(a.data) + (y - a.area.top) * a.rowStride +
                           (x - a.area.left) * a.pixelStride,
                       static_cast<unsigned char*>(b.data) + (y - b.area.top) * b.rowStride +
                           (x - b.area.left) * b.pixelStride,
                       size_t(bytes)) == 0;
}

// A spot healed or cloned from a pixel offset (dx, dy).
SpotFixInfo spot(QPointF centre, double width, int dx, int dy, int blend = SpotFixInfo::Heal, int feathering = 50,
                 int pressure = 100)
{
    BrushStroke stroke(QPolygonF({centre}));
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    stroke.setPressure(pressure);
    SpotFixInfo s;
    s.setBrushStroke(stroke);
    // A source is stored as the place that the top left corner of the stroke's box reads from, not
    // its centre, and as a fraction of the image size. That is why (dx, dy) is added to the corner
    // before dividing.
    QRectF const box = stroke.boundingRect(kImage);
    s.setSources({QPointF((box.left() + dx) / kImage.Width(), (box.top() + dy) / kImage.Height())});
    s.setBlend(blend);
    return s;
}

class RecordingSink : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { reports.push_back(fraction); }
    std::vector<double> reports;
};

// Everything one run of the stage needs. p points at params and never inside the same object, so a
// StageRun must not be copied or moved: the copy would still point into the original.
struct StageRun
{
    MediaParams params;
    DummyAbortTester never;
    RenderParameters p;
    ActiveItemRenderCacheInterface noCache;
    bool handedOut = false;

    StageRun(const SpotFixInfoList& spots, BFImageBufferPtr input, int tasks = 3)
    {
        // The static initialiser runs once per process, however many runs are built, and does so
        // before the spots are wrapped in a QVariant.
        static bool const registered = [] {
            SpotFixInfoList::registerMetaTypes();
            return true;
        }();
        (void)registered;
        params.setValue(EditKey::SpotHeal, QVariant::fromValue(spots));
        p.params = &params;
        p.abortTester = &never;
        p.currentInput = std::move(input);
        p.orientedArea = kImage;
        p.fullSourceArea = kImage;
        p.inputArea = kImage;
        p.stageOutputArea = kImage;
        p.taskCount = tasks;
    }

    // One round of the stage. On a hit the current input is already the finished result, and
    // neither Process nor StoreInCache is called. An entry handed out without a hit becomes the
    // input that Process brings up to date; with no entry, Process starts from the original input.
    BFImageBufferPtr process(SpotFixStage& stage, ActiveItemRenderCacheInterface& cache,
                             std::shared_ptr<ProgressUpdateSink> sink = nullptr)
    {
        std::shared_ptr<ActiveImageCacheEntry> entry;
        bool const hit = stage.LoadFromCache(cache, p, p.stageOutputArea, entry);
        // The framework's rule: a handed-out entry's image becomes the input.
        handedOut = entry && entry->image;
        if (handedOut)
            p.currentInput = entry->image;
        // Cleared so that a null output after Process can only mean that the stage made none.
        p.currentOutput.reset();
        if (hit)
            return p.currentInput;
        EXPECT_EQ(stage.Process(p, std::move(sink), cache).code, BFResult::kSuccess);
        stage.StoreInCache(cache, p, p.currentOutput);
        return p.currentOutput ? p.currentOutput : p.currentInput;
    }

    BFImageBufferPtr process()
    {
        // A new stage has no earlier state to build on, so this is the full render that
        // incremental results are compared with.
        SpotFixStage stage(nullptr, 0);
        return process(stage, noCache);
    }
};

class SpotFixStageTest : public FullEditTest
{
};

}  // namespace

TEST_F(SpotFixStageTest, HealIsBitIdenticalToTheSingleThreadedHealForAnyTaskCount)
{
    IntRect const area(0, 0, 2000, 2000);
    BFImageBufferPtr const image = randomImage(area, 4, 21);
    SingleChannelImage<unsigned short> mask(IntRect(100, 100, 200, 250));
    for (int y = 100; y < 250; ++y)
        for (int x = 100; x < 200; ++x)
            *mask.SampleAt(x, y) = x >= 105 && x < 195 && y >= 105 && y < 245 ? 32768 : 0;
    // The source lies 900 pixels from the mask on both axes, so the heal does not read pixels that
    // it writes.
    Vector2<float> const source(1000, 1000);

    BFImageBufferPtr const expected = copyOf(*image);
    DummyAbortTester never;
    // destination is built on expected, so the heal below changes expected itself within the
    // mask's area.
    BFImageBuffer destination(*expected, mask.area);
    SpotFixBlend::BlendWithShepardsMethod(*image, source, mask, destination, never);

    for (int tasks : {1, 3, 7, QThread::idealThreadCount()})
    {
        StageRun run({}, image, tasks);
        // The function is called directly and not through Process, so the output it heals has to
        // be set up here with the unhealed pixels.
        run.p.currentOutput = copyOf(*image);
        SpotFixStage stage(nullptr, 0);
        ASSERT_EQ(stage.MultiThreadedBlendWithShepardsMethod(run.p, source, mask, run.noCache).code,
                  BFResult::kSuccess);
        // Five pixels around the mask are compared as well, which catches a task writing past its
        // edge.
        for (int y = 95; y < 255; ++y)
            for (int x = 95; x < 205; ++x)
                ASSERT_TRUE(samePixel(*run.p.currentOutput, *expected, x, y)) << tasks << ": " << x << "," << y;
    }
}

TEST_F(SpotFixStageTest, NothingToDoPassesTheInputOn)
{
    BFImageBufferPtr const image = randomImage(kImage, 4, 1);
    // The result may be the very image that was passed in, so only a copy taken beforehand can
    // reveal a change in place.
    BFImageBufferPtr const before = copyOf(*image);
    const struct { const char* what; SpotFixInfoList spots; } cases[] = {
        {"no spots", {}},
        {"stroke outside the image", {spot(QPointF(3.0, 2.5), 0.02, -600, -500)}},
        {"source outside the image", {spot(QPointF(0.5, 0.5), 0.02, 5000, 0)}},
        {"pressure 0", {spot(QPointF(0.5, 0.5), 0.02, 40, 0, SpotFixInfo::Heal, 50, 0)}},
        {"no points", {SpotFixInfo()}},
        {"source not a number", {spot(QPointF(0.5, 0.5), 0.02, 0, 0)}},
    };
    for (const auto& c : cases)
    {
        SpotFixInfoList spots = c.spots;
        // spot() takes whole pixel offsets and cannot produce a NaN, so the source is replaced
        // afterwards, on a copy because cases is const.
        if (QString(c.what) == "source not a number")
            spots[0].setSources({QPointF(std::nan(""), 0.2)});
        StageRun run(spots, image);
        BFImageBufferPtr const result = run.process();
        for (int y = 0; y < kImage.bottom; y += 2)
            for (int x = 0; x < kImage.right; x += 2)
                ASSERT_TRUE(samePixel(*result, *before, x, y)) << c.what;
    }

    StageRun run({}, image);
    SpotFixStage stage(nullptr, 0);
    // LoadFromCache takes the entry by reference. The unique_ptr provides an object to bind to,
    // which lives until the call is over.
    stage.LoadFromCache(run.noCache, run.p, kImage, *std::make_unique<std::shared_ptr<ActiveImageCacheEntry>>());
    auto sink = std::make_shared<RecordingSink>();
    EXPECT_EQ(stage.Process(run.p, sink, run.noCache).code, BFResult::kSuccess);
    // With nothing to do no output is made, yet the progress still has to run from 0 to 1.
    EXPECT_FALSE(run.p.currentOutput);
    EXPECT_EQ(sink->reports, (std::vector<double>{0.0, 1.0}));
}

TEST_F(SpotFixStageTest, CloneCopiesTheSourceAndALaterSpotCopiesAnEarlierFix)
{
    BFImageBufferPtr const image = randomImage(kImage, 4, 2);
    // Spot one takes (40, 30) further right and down; spot two, 100 pixels
    // left of spot one, takes its source from spot one's destination.
    SpotFixInfo const first = spot(QPointF(0.5, 0.5), 0.03, 40, 30, SpotFixInfo::Clone, 0);
    // Spot one sits at (200, 150) and spot two at (100, 150), so both must end up with the pixels
    // around (240, 180). Had spot two read the original image, it would show those around (200,
    // 150).
    SpotFixInfo const second = spot(QPointF(0.25, 0.5), 0.03, 100, 0, SpotFixInfo::Clone, 0);
    StageRun run({first, second}, image);
    BFImageBufferPtr const result = run.process();
    // Without feathering the brush of radius 0.03 * 500 / 2 = 7.5 px has
    // full coverage up to 7.46 px. Source positions carry float rounding.
    for (int y = 145; y <= 155; ++y)
        for (int x = 195; x <= 205; ++x)
        {
            for (int c = 0; c < 3; ++c)
            {
                float const source = *TypedSample<float>(*image, x + 40, y + 30, c);
                ASSERT_NEAR(*TypedSample<float>(*result, x, y, c), source, 1e-4) << x << "," << y;
                ASSERT_NEAR(*TypedSample<float>(*result, x - 100, y, c), source, 1e-4) << x << "," << y;
            }
        }
    EXPECT_TRUE(samePixel(*result, *image, 10, 10));
    EXPECT_TRUE(samePixel(*result, *image, 230, 150));
}

TEST_F(SpotFixStageTest, ACloneOverlappingItsSourceReadsTheImageBeforeTheClone)
{
    BFImageBufferPtr const image = randomImage(kImage, 4, 3);
    // The brush radius is 12.5 pixels, so an offset of (6, 4) makes source and destination
    // overlap. A clone reading its own writes would repeat pixels it had already copied.
    SpotFixInfo const s = spot(QPointF(0.5, 0.5), 0.05, 6, 4, SpotFixInfo::Clone);
    StageRun run({s}, image);
    BFImageBufferPtr const result = run.process();

    // The stage's mask, rendered independently over the spot's pixels.
    DummyAbortTester never;
    IntRect const t = s.stroke().boundingIntRect(kImage).Expanded(1);
    SingleChannelImage<unsigned short> mask(t);
    // Pixels that the stroke does not reach have to count as uncovered, so the mask starts at 0.
    for (int y = t.top; y < t.bottom; ++y)
        std::fill_n(mask.SampleAt(t.left, y), t.Width(), static_cast<unsigned short>(0));
    LayerMaskGenerator::GenerateStrokeMaskByDistance(s.stroke(), mask, kImage, never);
    for (int y = t.top; y < t.bottom; ++y)
        for (int x = t.left; x < t.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const source = *TypedSample<float>(*image, x + 6, y + 4, c);
                float const d = *TypedSample<float>(*image, x, y, c);
                unsigned short const m = *mask.SampleAt(x, y);
                // The feathering of 50 gives partial coverage towards the rim. The comparison is
                // exact, so the blend must round like the stage's, and full coverage takes the
                // source value without any arithmetic.
                float const expected = m == 32768 ? source : (source - d) * (float(m) / 32768.0f) + d;
                ASSERT_EQ(*TypedSample<float>(*result, x, y, c), expected) << x << "," << y;
            }
}

TEST_F(SpotFixStageTest, SixteenBitImagesKeepEveryPixelOutsideTheSpots)
{
    BFImageBufferPtr const image = randomImage(kImage, 2, 4, true);
    BFImageBufferPtr const before = copyOf(*image);
    SpotFixInfo const s = spot(QPointF(0.3, 0.6), 0.04, 60, -40);
    StageRun run({s}, image);
    BFImageBufferPtr const result = run.process();
    ASSERT_EQ(result->bytesPerSample, 2);
    IntRect const footprint = s.stroke().boundingIntRect(kImage).Expanded(1);
    int changed = 0;
    for (int y = 0; y < kImage.bottom; ++y)
        for (int x = 0; x < kImage.right; ++x)
        {
            bool const same = samePixel(*result, *before, x, y);
            bool const inside = x >= footprint.left && x < footprint.right && y >= footprint.top &&
                                y < footprint.bottom;
            // A pixel may differ only inside the footprint. samePixel looks at alpha too, so
            // outside it alpha must survive bit for bit.
            ASSERT_TRUE(same || inside) << x << "," << y;
            changed += same ? 0 : 1;
        }
    // Without this a stage that did nothing would pass. The brush is 20 pixels across and covers
    // about 314 pixels.
    EXPECT_GT(changed, 100);
}

TEST_F(SpotFixStageTest, IncrementalUpdatesEqualAFullRenderAfterAddingMovingAndRemovingSpots)
{
    BFImageBufferPtr const image = randomImage(kImage, 4, 5);
    std::mt19937 random(17);
    auto randomSpot = [&](int slot) {
        // Slots keep footprints and sources of different spots apart.
        double const cx = 0.1 + 0.2 * (slot % 5) + 0.01 * double(random() % 5);
        // Slots form a grid of 5 by 2, 80 pixels apart across and 90 down. Centres stray by at
        // most 16 and 12 pixels, brush radii reach 7, and sources lie 32 to 46 pixels below. The
        // sources of row 0 thus end near y = 72 + 46 + 7 = 125, above row 1, which starts near 150
        // - 7 = 143.
        double const cy = 0.2 + 0.3 * (slot / 5) + 0.01 * double(random() % 5);
        int const blend = random() % 2 == 0 ? SpotFixInfo::Heal : SpotFixInfo::Clone;
        return spot(QPointF(cx, cy), 0.02 + 0.002 * double(random() % 5), 0, int(random() % 3) * 7 + 32, blend);
    };
    SpotFixInfoList spots;
    for (int i = 0; i < 6; ++i)
        spots << randomSpot(i);

    // Stage and cache outlive the single runs, so that an edit can start from what an earlier one
    // stored.
    MemoryRenderCache cache;
    SpotFixStage stage(nullptr, 0);
    {
        StageRun run(spots, image);
        run.process(stage, cache);
    }
    const char* const edits[] = {"add", "move", "remove", "move", "add", "remove", "move"};
    // Slots 0 to 5 are taken at the start; the edits go on from 6, and the last move wraps round
    // to slot 0. The list holds 6 or 7 spots throughout, so taking a remainder by its size never
    // divides by 0.
    int nextSlot = 6;
    for (const char* edit : edits)
    {
        // The conversion to QString compares the text; two plain char pointers would compare
        // addresses.
        if (QString(edit) == "add")
            spots << randomSpot(nextSlot++ % 10);
        else if (QString(edit) == "move")
            spots[int(random() % unsigned(spots.size()))] = randomSpot(nextSlot++ % 10);
        else
            spots.removeAt(int(random() % unsigned(spots.size())));
        StageRun incremental(spots, image);
        BFImageBufferPtr const updated = incremental.process(stage, cache);
        // A removal shifts every later spot, which may call for a full render.
        if (QString(edit) != "remove")
        {
            // Shows that the update really started from a cached image. Equal pixels alone could
            // also come from a full render.
            EXPECT_TRUE(incremental.handedOut) << edit;
        }
        // This run uses its own stage and no shared cache, so the reference cannot inherit an
        // error from earlier edits.
        StageRun full(spots, image);
        BFImageBufferPtr const fresh = full.process();
        for (int y = 0; y < kImage.bottom; ++y)
            for (int x = 0; x < kImage.right; ++x)
                ASSERT_TRUE(samePixel(*updated, *fresh, x, y)) << edit << " at " << x << "," << y;
    }
}

TEST_F(SpotFixStageTest, ExactMatchesStoreNothing)
{
    BFImageBufferPtr const image = randomImage(kImage, 4, 6);
    MemoryRenderCache cache;
    SpotFixStage stage(nullptr, 0);
    SpotFixInfoList const spots{spot(QPointF(0.5, 0.5), 0.03, 50, 0)};
    StageRun first(spots, image);
    first.process(stage, cache);
    EXPECT_EQ(cache.stores, 1);
    StageRun again(spots, image);
    std::shared_ptr<ActiveImageCacheEntry> entry;
    // The stage has seen these spots before, so the lookup is a hit and leaves exactMatch set. The
    // StoreInCache that follows must then add nothing, and the count stays at 1.
    EXPECT_TRUE(stage.LoadFromCache(cache, again.p, kImage, entry));
    EXPECT_TRUE(stage.exactMatch);
    stage.StoreInCache(cache, again.p, again.p.currentInput);
    EXPECT_EQ(cache.stores, 1);
}

TEST_F(SpotFixStageTest, RestoreStrokeCoversRadiusAndFeather)
{
    BrushStroke stroke(QPolygonF({QPointF(0.5, 0.5)}));
    stroke.setWidth(0.02);
    stroke.setFeathering(50);
    stroke.setPressure(30);
    // 36.06 + 18.12 = 54.18 is rounded up to 55 whole pixels, and the diameter of 110 becomes a
    // fraction of the diagonal again, about 0.0305. The feathering of 50 and pressure of 30 are
    // not carried over: the result is a hard stroke at full pressure.
    BrushStroke const hard = SpotFixStage::restoreStroke(stroke, IntRect(0, 0, 3000, 2000));
    // r = 36.06, f = 18.12: 2 * 55 / 3605.55.
    EXPECT_NEAR(hard.width(), 2.0 * 55.0 / 3605.551275, 1e-6);
    EXPECT_EQ(hard.feathering(), 0);
    EXPECT_EQ(hard.pressure(), 100);
}

TEST_F(SpotFixStageTest, CostAndInputAreaFollowTheSpots)
{
    SpotFixInfoList const spots{spot(QPointF(0.5, 0.5), 0.02, 60, 20), spot(QPointF(0.2, 0.2), 0.02, -30, 0)};
    StageRun run(spots, randomImage(kImage, 4, 7));
    SpotFixStage stage(nullptr, 0);
    // The cost is one unit for each of the two spots and 0 without spots.
    EXPECT_EQ(stage.RelativeCost(run.p), 2.0);
    StageRun none({}, randomImage(kImage, 4, 7));
    EXPECT_EQ(stage.RelativeCost(none.p), 0.0);

    // The output surrounds the first spot only; the second is centred on (80, 60). Its source
    // belongs to the expected input area all the same.
    IntRect const output(190, 140, 210, 160);
    IntRect input;
    Vector2<int> size;
    stage.RequiredInputArea(output, kImage, run.p, size, input);
    // Each spot's box, grown by a pixel, moved onto its rounded source
    // pixel; all of it with the output grown by a pixel.
    IntRect expected = output;
    for (const SpotFixInfo& s : spots)
    {
        IntRect const box = s.stroke().boundingIntRect(kImage).Expanded(1);
        QPointF const source(s.sources().first().x() * 400.0, s.sources().first().y() * 300.0);
        // The shift is the rounded source position less the corner of the grown box, so that
        // corner lands exactly on the source pixel.
        expected = expected.Union(box.OffsetEx(Vector2<int>(int(std::lround(source.x())) - box.left,
                                                            int(std::lround(source.y())) - box.top)));
    }
    EXPECT_EQ(input, expected.Expanded(1));
}

TEST_F(SpotFixStageTest, AnAbortedRunReportsTheAbort)
{
    BFImageBufferPtr const image = randomImage(kImage, 4, 8);
    StageRun run({spot(QPointF(0.5, 0.5), 0.05, 80, 0)}, image);
    AbortAtPoll abort(3);
    // p keeps just a pointer, so this tester serves both calls below and has to outlive them.
    // Process is called directly because run.process() expects success.
    run.p.abortTester = &abort;
    SpotFixStage stage(nullptr, 0);
    std::shared_ptr<ActiveImageCacheEntry> entry;
    stage.LoadFromCache(run.noCache, run.p, kImage, entry);
    EXPECT_EQ(stage.Process(run.p, nullptr, run.noCache).code, BFResult::kAborted);
}

TEST_F(SpotFixStageTest, TheFullEditClonesASpotOfTheFirstLayer)
{
    BFImageBufferPtr const source = makeTestImage(kImage, 2, ColorManager::kSRGB);
    auto render = [&](const SpotFixInfoList& spots, int tasks) {
        // This test builds no StageRun, which does the registration elsewhere, so it is done here
        // before the spots go into a QVariant.
        SpotFixInfoList::registerMetaTypes();
        MediaParams edit;
        edit.setValue(EditKey::SpotHeal, QVariant::fromValue(spots));
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(ColorManager::kSRGB);
        auto destination = std::make_shared<BFImageBuffer>(organization, kImage, 2, false);
        destination->maxValue = 32768;
        PipelineRunRequest request(nullptr, 1, 0, nullptr, tasks, edit, false, false, true, kImage, kImage, kImage,
                                   kImage, 1, 0, source, nullptr, destination, nullptr);
        std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
        EXPECT_EQ(RunPipelineInBlocks(request, pipeline), 0);
        return destination;
    };
    SpotFixInfo const s = spot(QPointF(0.4, 0.5), 0.04, 70, -50, SpotFixInfo::Clone, 0);
    // The reference passes through the same pipeline without spots, so whatever else the pipeline
    // does to the pixels is in both images.
    BFImageBufferPtr const plain = render({}, 3);
    BFImageBufferPtr const spotted = render({s}, 3);
    BFImageBufferPtr const spottedOneTask = render({s}, 1);
    IntRect const footprint = s.stroke().boundingIntRect(kImage).Expanded(1);
    for (int y = 0; y < kImage.bottom; ++y)
        for (int x = 0; x < kImage.right; ++x)
        {
            // The number of tasks must not change a single bit of the result.
            ASSERT_TRUE(samePixel(*spotted, *spottedOneTask, x, y)) << x << "," << y;
            bool const inside = x >= footprint.left && x < footprint.right && y >= footprint.top &&
                                y < footprint.bottom;
            if (!inside)
            {
                ASSERT_TRUE(samePixel(*spotted, *plain, x, y)) << x << "," << y;
            }
        }
    // Full coverage within 9.9 px of the centre (160, 150).
    for (int y = 144; y <= 156; ++y)
        for (int x = 154; x <= 166; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(*TypedSample<unsigned short>(*spotted, x, y, c),
                            *TypedSample<unsigned short>(*plain, x + 70, y - 50, c), 2)
                    << x << "," << y;
}

TEST_F(SpotFixStageTest, AGreyImageIsNotCloned)
{
    auto grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), kImage, 4);
    // Over the clone's offset of (60, 10) this pattern moves on by (60 + 3 * 10) % 50 = 40 of its
    // 50 steps. A cloned pixel would therefore differ from the one it replaced, and a copy could
    // not go unnoticed.
    for (int y = 0; y < kImage.bottom; ++y)
        for (int x = 0; x < kImage.right; ++x)
            *TypedSample<float>(*grey, x, y, 0) = float((x + 3 * y) % 50) / 50.0f;
    BFImageBufferPtr const before = copyOf(*grey);
    StageRun run({spot(QPointF(0.5, 0.5), 0.05, 60, 10, SpotFixInfo::Clone)}, grey);
    // run.process() also expects kSuccess, so a grey image has to be passed on without an error.
    BFImageBufferPtr const result = run.process();
    for (int y = 0; y < kImage.bottom; ++y)
        for (int x = 0; x < kImage.right; ++x)
            ASSERT_EQ(*TypedSample<float>(*result, x, y, 0), *TypedSample<float>(*before, x, y, 0)) << x << "," << y;
}
