/*
 * Runs the mask stage through a small fixture that tries the cache first, processes on a miss and
 * stores the result, then reads coverage back from the pipeline. The pipeline's layerMask,
 * layerMaskArea and layerMaskOutsideCovered describe a mask together: pixels inside the area come
 * from the buffer, the others share one constant. The tests compare that view with a reference
 * rendering, with a mask built from nothing, or with a buffer kept from an earlier run. Stage and
 * pipeline keep their state between runs of one fixture, so the order of runs within a test
 * matters.
 */
#include "MaskGenerationStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BrushStroke.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterKeys.h"
#include "FillMaskSolid.h"
#include "FullEditTestSupport.h"
#include "LayerMaskGenerator.h"
#include "LayerMaskMap.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "RadialRegion.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

IntRect const kArea(0, 0, 240, 160);

// One mask stage of layer 0 over a float ProPhoto image of kArea.
struct MaskRun
{
    // The pipeline is declared before the stage because the stage is built with its address and
    // members are constructed in declaration order. p points at params and abort of the same
    // object, so a copied MaskRun would still refer to the old one.
    LumivaneRenderPipeline pipeline{0};
    MaskGenerationStage stage{&pipeline, 0};
    MediaParams params;
    DummyAbortTester abort;
    RenderParameters p;

    explicit MaskRun(int tasks = 3)
    {
        p.params = &params;
        p.abortTester = &abort;
        p.taskCount = tasks;
        // All four areas are equal, so no crop or offset enters the expected coordinates.
        p.inputArea = p.stageOutputArea = p.orientedArea = p.fullSourceArea = kArea;
        p.currentInput = makeTestImage(kArea, 4, ColorManager::kProPhotoRGB);
        pipeline.baseImage = p.currentInput;
    }

    void setStrokes(const StrokeList& list) { params.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(list)); }

    // What the framework does: load, and process unless the load was enough.
    BFResult run(ActiveItemRenderCacheInterface& cache)
    {
        std::shared_ptr<ActiveImageCacheEntry> entry;
        bool const loaded = stage.LoadFromCache(cache, p, p.stageOutputArea, entry);
        // A hit does not end the run while the cache has requested values: Process still has to
        // run to deliver them.
        if (loaded && cache.requestValues.isEmpty())
            return BFResult(BFResult::kSuccess);
        BFResult const r = stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache);
        // Reached only after success, so a failed run stores nothing here.
        if (r.code == BFResult::kSuccess)
            stage.StoreInCache(cache, p, nullptr);
        return r;
    }

    BFResult run()
    {
        // Each call gets a new cache object, so no mask can reach the next call through it.
        ActiveItemRenderCacheInterface none;
        return run(none);
    }

    // The coverage at a pixel by the layer chain's convention.
    int coverage(int x, int y) const
    {
        // Right and bottom are exclusive. Without a buffer every pixel takes the outside value,
        // 32768 for full coverage or 0 for none.
        IntRect const& a = pipeline.layerMaskArea;
        if (pipeline.layerMask && x >= a.left && x < a.right && y >= a.top && y < a.bottom)
            return *TypedSample<unsigned short>(*pipeline.layerMask, x, y, 0);
        return pipeline.layerMaskOutsideCovered ? 32768 : 0;
    }
};

BrushStroke brush(const QPolygonF& points, double width = 0.08, int feathering = 50, int pressure = 70)
{
    BrushStroke stroke(points);
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    stroke.setPressure(pressure);
    return stroke;
}

class MaskGenerationStageTest : public FullEditTest
{
};

}  // namespace

TEST_F(MaskGenerationStageTest, EmptyListsAndTheMaskCopies)
{
    for (bool inverted : {true, false})
    {
        MaskRun run;
        run.setStrokes(StrokeList(inverted));
        MemoryRenderCache cache;
        // Key 1 asks for a copy of the mask of layer 0; the answer appears in jobValues under the
        // same key, as a map by layer.
        cache.requestValues.insert(1, QVariant::fromValue(QSet<int>{0}));
        ASSERT_EQ(run.run(cache).code, 0);
        EXPECT_FALSE(run.pipeline.layerMask);
        EXPECT_EQ(run.pipeline.layerMaskOutsideCovered, inverted);
        // A uniform mask gets no buffer. For the inverted list the area is empty, so every pixel
        // counts as outside and reads 32768; for the other list the flag is false and every pixel
        // reads 0.
        EXPECT_EQ(run.pipeline.layerMaskArea, inverted ? IntRect() : kArea);
        LayerMaskMap const masks = cache.jobValues.value(1).value<LayerMaskMap>();
        ASSERT_TRUE(masks.value(0));
        SingleChannelImage<unsigned short> const copy(*masks.value(0));
        // The requested copy is a real image of the full area, even though the pipeline itself
        // holds no buffer.
        EXPECT_EQ(copy.area, kArea);
        EXPECT_TRUE(copy.IsUniform(inverted ? 32768 : 0));
    }
}

TEST_F(MaskGenerationStageTest, TheMaskIsTheListRenderedOverItsBoundingBox)
{
    MaskRun run;
    StrokeList list(false);
    list.addStroke(brush(QPolygonF(QVector<QPointF>{{0.3, 0.4}, {0.5, 0.45}})));
    run.setStrokes(list);
    ASSERT_EQ(run.run().code, 0);
    ASSERT_TRUE(run.pipeline.layerMask);
    // The box is rounded outwards, so pixels it only partly covers belong to the mask: a box from
    // 10.2 to 20.1 becomes 10 to 21.
    QRectF const box = list.boundingRect(kArea);
    EXPECT_EQ(run.pipeline.layerMaskArea, IntRect(int(std::floor(box.left())), int(std::floor(box.top())),
                                                  int(std::ceil(box.right())), int(std::ceil(box.bottom()))));

    // The reference covers the whole image, not just the box. As coverage() returns 0 outside
    // layerMaskArea, a box that is too small shows up as a difference.
    SingleChannelImage<unsigned short> reference(kArea);
    DummyAbortTester abort;
    LayerMaskGenerator::GenerateMask(list, reference, kArea, abort, true, nullptr, {}, false);
    for (int y = 0; y < kArea.bottom; ++y)
        for (int x = 0; x < kArea.right; ++x)
            ASSERT_EQ(run.coverage(x, y), *reference.SampleAt(x, y)) << x << "," << y;

    // Strokes that miss the image give no mask.
    StrokeList outside(false);
    outside.addStroke(brush(QPolygonF(QVector<QPointF>{{3.0, 3.0}})));
    run.setStrokes(outside);
    ASSERT_EQ(run.run().code, 0);
    EXPECT_FALSE(run.pipeline.layerMask);
    EXPECT_EQ(run.coverage(10, 10), 0);
}

// Painting stroke by stroke through the cache gives the mask of painting the
// whole list at once, for a random walk of new points, new strokes and edits.
TEST_F(MaskGenerationStageTest, IncrementalMasksEqualFreshOnes)
{
    // The fixed seed repeats the walk on every run with the same standard library; the
    // distribution's algorithm may differ between libraries.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    MaskRun cached;
    MemoryRenderCache cache;
    StrokeList list(false);
    int extensions = 0;
    for (int step = 0; step < 40; ++step)
    {
        double const choice = unit(random);
        // The first step has to add a stroke, as there is nothing yet to extend or remove.
        if (list.isEmpty() || choice < 0.25)
        {
            BrushStroke b = brush(QPolygonF(QVector<QPointF>{{unit(random), unit(random)}}), 0.02 + 0.1 * unit(random),
                                  int(100 * unit(random)), 20 + int(80 * unit(random)));
            b.setErasing(unit(random) < 0.3);
            list.addStroke(b);
        }
        else if (choice < 0.85 && list.strokes().last()->type() == Stroke::BrushKind)
        {
            list.appendPointToStroke(QPointF(unit(random), unit(random)), list.count() - 1);
        }
        else if (choice < 0.92)
        {
            // Also reached by choices from 0.25 to 0.85 when the last stroke is not a brush, since
            // points are appended to brushes only. A choice of 0.5 after a region therefore adds
            // another region.
            list.addStroke(RadialRegion());
        }
        else
        {
            list.removeStroke(0);  // an earlier change: the mask starts over
            // Skipping the run leaves the cache at the previous step's mask. The next step then
            // adds a stroke to the empty list.
            if (list.isEmpty())
                continue;
        }
        cached.setStrokes(list);
        ASSERT_EQ(cached.run(cache).code, 0);
        extensions += cached.stage.startOver ? 0 : 1;

        // A new fixture has its own stage, pipeline and cache, so nothing painted earlier can
        // reach this mask.
        MaskRun fresh;
        fresh.setStrokes(list);
        ASSERT_EQ(fresh.run().code, 0);
        // Every third pixel in both directions gives 80 by 54 samples, 4320 instead of 38400 per
        // step.
        for (int y = 0; y < kArea.bottom; y += 3)
            for (int x = 0; x < kArea.right; x += 3)
                ASSERT_EQ(cached.coverage(x, y), fresh.coverage(x, y)) << "step " << step << " at " << x << "," << y;
    }
    // Without this check the test would also pass if every step started over, as it would then
    // compare two fresh masks.
    EXPECT_GT(extensions, 10);
}

TEST_F(MaskGenerationStageTest, CacheHitsAndRebuilds)
{
    MaskRun run;
    MemoryRenderCache cache;
    StrokeList list(false);
    list.addStroke(brush(QPolygonF(QVector<QPointF>{{0.5, 0.5}})));
    run.setStrokes(list);
    ASSERT_EQ(run.run(cache).code, 0);
    // Holding the pointer keeps the buffer alive, so a later mask cannot get the same address by
    // chance and the pointer comparisons below stay meaningful.
    std::shared_ptr<BFImageBuffer> const stored = run.pipeline.layerMask;
    // The point (0.5, 0.5) of a 240 by 160 image is pixel (120, 80).
    unsigned short const before = *TypedSample<unsigned short>(*stored, 120, 80, 0);

    std::shared_ptr<ActiveImageCacheEntry> entry;
    EXPECT_TRUE(run.stage.LoadFromCache(cache, run.p, kArea, entry));
    // The hit hands back the very same buffer, not an equal copy.
    EXPECT_EQ(run.pipeline.layerMask, stored);
    EXPECT_TRUE(run.stage.diagnostics.value(QStringLiteral("CacheHit")).toBool());

    // More points: painted over a copy, the cached mask stays as it was.
    list.appendPointToStroke({0.52, 0.5}, 0);
    run.setStrokes(list);
    ASSERT_EQ(run.run(cache).code, 0);
    EXPECT_FALSE(run.stage.startOver);
    EXPECT_NE(run.pipeline.layerMask, stored);
    EXPECT_EQ(*TypedSample<unsigned short>(*stored, 120, 80, 0), before);

    // The inverted flag, the constraints' feathering or an earlier stroke: from nothing.
    StrokeList inverted = list;
    inverted.setInverted(true);
    run.setStrokes(inverted);
    std::shared_ptr<ActiveImageCacheEntry> none;
    // LoadFromCache alone decides that the mask starts over; Process is not called here.
    EXPECT_FALSE(run.stage.LoadFromCache(cache, run.p, kArea, none));
    EXPECT_TRUE(run.stage.startOver);
    StrokeList feathered = list;
    feathered.colorConstraints().setFeathering(3);
    // The stroke is added at the end, so the earlier stroke is unchanged and the feathering is
    // what differs for it.
    feathered.addStroke(brush(QPolygonF(QVector<QPointF>{{0.1, 0.1}})));
    run.setStrokes(feathered);
    EXPECT_FALSE(run.stage.LoadFromCache(cache, run.p, kArea, none));
    EXPECT_TRUE(run.stage.startOver);
}

TEST_F(MaskGenerationStageTest, FeatheringBlursAlikeForEveryStripCount)
{
    EXPECT_FLOAT_EQ(MaskGenerationStage::featherSigma(0), 0.0f);
    // At 1 and 10 sigma is a third of the feathering. The plain third would give 0.3 for 0.9, and
    // the result has to lie below that.
    EXPECT_LT(MaskGenerationStage::featherSigma(0.9), 0.3f);
    EXPECT_NEAR(MaskGenerationStage::featherSigma(1), 0.3333f, 1e-4);
    EXPECT_NEAR(MaskGenerationStage::featherSigma(10), 3.3333f, 1e-4);

    StrokeList list(false);
    FillMaskSolid fill;
    // Zero brush feathering and full pressure give a hard edge, so softening can only come from
    // the constraints' feathering.
    list.addStroke(brush(QPolygonF(QVector<QPointF>{{0.3, 0.3}, {0.6, 0.6}}), 0.05, 0, 100));
    list.colorConstraints().setFeathering(6);
    std::shared_ptr<BFImageBuffer> first;
    // One task gives the reference. With more strips the blur crosses strip borders, and a strip
    // that read rows its neighbour had already blurred would differ.
    for (int tasks : {1, 2, 7, 16})
    {
        MaskRun run(tasks);
        run.setStrokes(list);
        ASSERT_EQ(run.run().code, 0);
        ASSERT_TRUE(run.pipeline.layerMask);
        if (!first)
        {
            first = run.pipeline.layerMask;
            continue;
        }
        EXPECT_TRUE(sameSamples(*first, *run.pipeline.layerMask)) << tasks << " strips";
    }
    // The blur softened the hard brush edge.
    MaskRun sharp(1);
    StrokeList hard = list;
    hard.colorConstraints().setFeathering(0);
    sharp.setStrokes(hard);
    ASSERT_EQ(sharp.run().code, 0);
    EXPECT_FALSE(sameSamples(*first, *sharp.pipeline.layerMask));
}

TEST_F(MaskGenerationStageTest, InputAreaGrowsForSegmentationOnly)
{
    MaskRun run;
    Vector2<int> size(240, 160);
    IntRect input;
    IntRect const requested(100, 60, 140, 90);
    run.setStrokes(StrokeList(false));
    run.stage.RequiredInputArea(requested, kArea, run.p, size, input);
    EXPECT_EQ(input, requested.Expanded(10));

    StrokeList list(false);
    // The stroke lies near pixel (24, 16), outside the requested area. The input area is the same
    // as for the empty list.
    list.addStroke(brush(QPolygonF(QVector<QPointF>{{0.1, 0.1}})));
    run.setStrokes(list);
    run.stage.RequiredInputArea(requested, kArea, run.p, size, input);
    EXPECT_EQ(input, requested.Expanded(10));
}
