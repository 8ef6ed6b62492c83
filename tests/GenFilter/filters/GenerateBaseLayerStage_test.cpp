/*
 * Runs GenerateBaseLayerStage on its own and looks at what it leaves in the pipeline's baseImage,
 * the picture beneath a layer that does not cover everything. BaseRun owns the pipeline, edit and
 * render parameters; process() runs the stage, which passes currentInput on unchanged and leaves
 * currentOutput empty. The cache test stores one base and then tries to load it with altered
 * edits. The last test builds its own parameters because it needs two layers, a spot and a
 * perspective.
 */
#include "GenerateBaseLayerStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BrushStroke.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "RenderParameters.h"
#include "SpotFixInfoList.h"
#include "StrokeList.h"

#include <gtest/gtest.h>

namespace {

// An empty list can still carry the inverted flag, which decides whether it selects everything or
// nothing.
QVariant strokes(bool withStroke, bool inverted)
{
    StrokeList list(inverted);
    if (withStroke)
        list.addStroke(BrushStroke(false, 50, 100, QPointF(0.5, 0.5), 0, 0.1));
    return QVariant::fromValue(list);
}

struct BaseRun
{
    LumivaneRenderPipeline pipeline{0};
    MediaParams params;
    DummyAbortTester abort;
    RenderParameters p;
    // Declared after pipeline, whose address it takes: members are built in this order and
    // destroyed in reverse.
    GenerateBaseLayerStage stage{&pipeline, 0};

    explicit BaseRun(int colorSpace = ColorManager::kProPhotoRGB)
    {
        // p points at members of this object, so a copied BaseRun would still use the first one's
        // edit and abort tester.
        p.params = &params;
        p.abortTester = &abort;
        p.taskCount = 2;
        p.inputArea = p.stageOutputArea = IntRect(0, 0, 16, 12);
        p.currentInput = makeTestImage(p.stageOutputArea, 4, colorSpace);
    }

    BFResult process()
    {
        ActiveItemRenderCacheInterface none;
        return stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), none);
    }
};

class GenerateBaseLayerStageTest : public FullEditTest
{
};

}  // namespace

TEST_F(GenerateBaseLayerStageTest, ALayerCoveringEverythingNeedsNoBase)
{
    struct Case
    {
        const char* what;
        QVariant mask;  // invalid: no "BRst" in the layer
        int intensity;
        int purpose;
        bool base;
    } const cases[] = {
        {"no mask at full strength", QVariant(), 100, fourCharCode("BKpp"), false},
        {"empty inverted mask", strokes(false, true), 100, fourCharCode("BKpp"), false},
        {"empty mask that selects nothing", strokes(false, false), 100, fourCharCode("BKpp"), true},
        {"a stroke", strokes(true, true), 100, fourCharCode("BKpp"), true},
        {"intensity below full", QVariant(), 99, fourCharCode("BKpp"), true},
        {"the layer mask is shown", QVariant(), 100, fourCharCode("LyMk"), true},
    };
    for (auto const& c : cases)
    {
        BaseRun run;
        if (c.mask.isValid())
            run.params.setValue(EditKey::BrushStrokes, c.mask);
        run.params.setValue(EditKey::LayerIntensity, c.intensity);
        QHash<int, QVariant> display;
        display.insert(EditKey::DisplayMode, c.purpose);
        run.params.displayParams().setValues(display);
        // Kept to compare pointers: the stage must hand on the same buffer, not an equal copy.
        auto const incoming = run.p.currentInput;
        ASSERT_EQ(run.process().code, 0) << c.what;
        EXPECT_FALSE(run.p.currentOutput) << c.what;
        EXPECT_EQ(run.p.currentInput, incoming) << c.what;
        // A base of a rendered image is that image, shared.
        EXPECT_EQ(run.pipeline.baseImage, c.base ? incoming : nullptr) << c.what;
    }
}

TEST_F(GenerateBaseLayerStageTest, LinearInputGetsTheDefaultRenderingAsBase)
{
    BaseRun run(ColorManager::kLinearProPhotoRGB);
    run.params.setValue(EditKey::LayerIntensity, 50);
    run.params.setValue(fourCharCode("CFex"), 1.0);  // the layer's own exposure stays out of the base
    auto const incoming = run.p.currentInput;
    ASSERT_EQ(run.process().code, 0);
    EXPECT_EQ(run.p.currentInput, incoming);
    EXPECT_FALSE(run.p.currentOutput);
    ASSERT_TRUE(run.pipeline.baseImage);
    // Linear input cannot be shared as it is: the base is a new image, in the non-linear colour
    // space.
    EXPECT_NE(run.pipeline.baseImage, incoming);
    EXPECT_EQ(run.pipeline.baseImage->organization.colorSpace, ColorManager::kProPhotoRGB);
    // The stage has to leave the edit's own exposure as it was, although the base is made without
    // it.
    EXPECT_EQ(run.params.value(fourCharCode("CFex")).toDouble(), 1.0);

    // The same as the default edit's basic rendering of the image.
    BaseRun reference(ColorManager::kLinearProPhotoRGB);
    // This edit lacks the exposure and is otherwise the same, so equal samples show that CFex did
    // not reach the base.
    reference.params.setValue(EditKey::LayerIntensity, 50);
    ASSERT_EQ(reference.process().code, 0);
    EXPECT_TRUE(sameSamples(*reference.pipeline.baseImage, *run.pipeline.baseImage));
}

TEST_F(GenerateBaseLayerStageTest, CachedBaseFollowsStrokeStateAndKeys)
{
    BaseRun run;
    run.params.setValue(EditKey::BrushStrokes, strokes(true, false));
    ASSERT_EQ(run.process().code, 0);
    MemoryRenderCache cache;
    run.stage.StoreInCache(cache, run.p, nullptr);
    EXPECT_FALSE(run.pipeline.resultStored);
    auto const stored = run.pipeline.baseImage;

    auto loads = [&](MediaParams const& edit) {
        // p keeps pointing at this edit after the call, so the edit has to outlive the next use of
        // p.
        run.p.params = const_cast<MediaParams*>(&edit);
        std::shared_ptr<ActiveImageCacheEntry> entry;
        bool const ok = run.stage.LoadFromCache(cache, run.p, run.p.stageOutputArea, entry);
        // A cached base goes into the pipeline and is not handed back through entry.
        EXPECT_FALSE(entry);
        return ok;
    };
    MediaParams same = run.params;
    EXPECT_TRUE(loads(same));
    EXPECT_EQ(run.pipeline.baseImage, stored);
    EXPECT_EQ(run.stage.diagnostics.value(QStringLiteral("CacheHit")).toBool(), true);

    MediaParams more = run.params;  // still strokes: the same base
    more.setValue(EditKey::BrushStrokes, strokes(true, false));
    EXPECT_TRUE(loads(more));

    MediaParams none = run.params;
    none.setValue(EditKey::BrushStrokes, strokes(false, false));
    EXPECT_FALSE(loads(none));
    // The base from the load before is cleared, so a miss leaves no stale image behind.
    EXPECT_FALSE(run.pipeline.baseImage);

    MediaParams inverted = run.params;
    inverted.setValue(EditKey::BrushStrokes, strokes(true, true));
    EXPECT_FALSE(loads(inverted));

    // The perspective of layer 0 changes its base.
    MediaParams perspective = run.params;
    perspective.setValue(fourCharCode("Tfvp"), 20);
    EXPECT_FALSE(loads(perspective));

    MediaParams spots = run.params;
    // What changes here is the layer's intensity, and that too makes the stored base unusable.
    spots.setValue(EditKey::LayerIntensity, 30);
    EXPECT_FALSE(loads(spots));

    run.pipeline.resultStored = true;
    // The same edit was found above; once resultStored is set the load is refused.
    EXPECT_FALSE(loads(same));
}

TEST_F(GenerateBaseLayerStageTest, TheBaseOfLayerZeroCarriesItsSpotsAndPerspective)
{
    SpotFixInfoList::registerMetaTypes();
    IntRect const area(0, 0, 200, 150);
    BrushStroke spotStroke(QPolygonF({QPointF(0.5, 0.5)}));
    spotStroke.setWidth(0.08);
    spotStroke.setFeathering(0);
    spotStroke.setPressure(100);
    SpotFixInfo spot;
    spot.setBrushStroke(spotStroke);
    QRectF const box = spotStroke.boundingRect(area);
    // The box is in pixels and sources are fractions of the area. Its corner moved by 50 and 30
    // makes the clone at (100, 75) read from (150, 105).
    spot.setSources({QPointF((box.left() + 50) / 200.0, (box.top() + 30) / 150.0)});
    spot.setBlend(SpotFixInfo::Clone);

    for (int layer : {0, 1})
        for (int engine : {3, 5})
        {
            LumivaneRenderPipeline pipeline(0);
            MediaParams params;
            params.appendLayer();
            params.setValue(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList{spot}));
            params.setValue(0, fourCharCode("Tfvp"), 60);
            params.setValue(0, EditKey::ProcessEngineVersion, engine);
            // Below 100, so that the stage makes a base at all.
            params.setValue(layer, EditKey::LayerIntensity, 50);
            params.setCurrentLayer(layer);
            DummyAbortTester abort;
            RenderParameters p;
            p.params = &params;
            p.abortTester = &abort;
            p.taskCount = 2;
            p.inputArea = p.stageOutputArea = p.orientedArea = p.fullSourceArea = area;
            p.currentInput = makeTestImage(area, 4, ColorManager::kProPhotoRGB);
            GenerateBaseLayerStage stage(&pipeline, layer);
            ActiveItemRenderCacheInterface none;
            ASSERT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), none).code, 0);
            ASSERT_TRUE(pipeline.baseImage);
            const BFImageBuffer& base = *pipeline.baseImage;
            const BFImageBuffer& input = *p.currentInput;
            // Only the base of layer 0 is healed, and only early engines
            // warp it: the top corner falls outside the warped image.
            bool const healed = layer == 0 && engine == 5;
            bool const warped = layer == 0 && engine == 3;
            if (healed)
            {
                EXPECT_NEAR(*TypedSample<float>(base, 100, 75, 1), *TypedSample<float>(input, 150, 105, 1), 1e-4);
            }
            // For layer 1 the spot and perspective must have no effect. Engine 3 on layer 0 is
            // left out, as the warp moves the pixels.
            if (!warped && !healed)
            {
                EXPECT_EQ(*TypedSample<float>(base, 100, 75, 1), *TypedSample<float>(input, 100, 75, 1));
            }
            // Exactly 0 is what the warp leaves outside the image, so the corner is 0 for layer 0
            // with engine 3 and not for the other three pairs.
            EXPECT_EQ(*TypedSample<float>(base, 1, 1, 0) == 0.0f, warped) << layer << " " << engine;
        }
}
