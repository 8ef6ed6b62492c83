/*
 * Runs the stage that hands a layer's image and mask to the render cache, and reads back what
 * arrived. Capture holds the pipeline, parameters and cache shared by one Process call. A test
 * sets the pipeline's mask or its outside flag first, then calls run, which sets the layer's
 * intensity and returns the cached mask.
 */
#include "SetLayerImageMaskStage.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterKeys.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"
#include "StrokeList.h"

#include <gtest/gtest.h>

namespace {

IntRect const kImage(0, 0, 8, 6);

struct Capture
{
    LumivaneRenderPipeline pipeline{0};
    MediaParams params;
    RenderParameters p;
    MemoryRenderCache cache;

    Capture()
    {
        p.params = &params;
        p.kind = ActiveItemRenderCacheInterface::kRenderAllLayers;
        p.orientedArea = p.fullSourceArea = p.stageOutputArea = kImage;
        p.currentInput = makeTestImage(kImage, 4, ColorManager::kProPhotoRGB);
        // The request and the render carry the same kind here; the last test changes only p.kind
        // and then expects an empty cache.
        cache.requestKind = ActiveItemRenderCacheInterface::kRenderAllLayers;
    }

    std::shared_ptr<BFImageBuffer> run(int intensity)
    {
        params.setValue(0, EditKey::LayerIntensity, intensity);
        SetLayerImageMaskStage stage(&pipeline, 0);
        EXPECT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);
        auto const entry = cache.layerMasks.value(0);
        // Null means that the stage stored no mask.
        return entry ? entry->image : nullptr;
    }

    void generated(const IntRect& area, unsigned short inside)
    {
        // One corner sample differs from the rest, so this mask is never uniform unless inside is
        // 3 too.
        auto mask = std::make_shared<SingleChannelImage<unsigned short>>(area);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                *mask->SampleAt(x, y) = inside;
        *mask->SampleAt(area.left, area.top) = 3;
        pipeline.layerMask = mask;
        pipeline.layerMaskArea = area;
    }
};

unsigned short at(const std::shared_ptr<BFImageBuffer>& mask, int x, int y)
{
    return *TypedSample<unsigned short>(*mask, x, y, 0);
}

class SetLayerImageMaskStageTest : public FullEditTest
{
};

}  // namespace

TEST_F(SetLayerImageMaskStageTest, HandsOverTheImageAndTheMaskAtTheLayersIntensity)
{
    // Without a generated mask the flag alone decides: 32768 or 0, scaled by the intensity, so 50
    // gives 16384. Intensities are limited to 0 to 100, hence 150 counts as 100 and -20 as 0.
    struct Case
    {
        bool inverted;
        int intensity;
        unsigned short expected;
    } const uniform[] = {{true, 100, 32768}, {true, 50, 16384}, {false, 100, 0}, {true, 150, 32768}, {true, -20, 0}};
    for (auto const& c : uniform)
    {
        Capture capture;
        capture.pipeline.layerMaskOutsideCovered = c.inverted;
        auto const mask = capture.run(c.intensity);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->area, kImage);
        EXPECT_TRUE(SingleChannelImage<unsigned short>(*mask).IsUniform(c.expected)) << c.intensity;
        ASSERT_TRUE(capture.cache.layerImages.value(0));
        // The layer's image before blending, shared.
        EXPECT_EQ(capture.cache.layerImages.value(0)->image, capture.p.currentInput);
    }

    Capture full;
    full.generated(kImage, 32768);
    // Pointers are compared: a mask that covers the image at full intensity is shared, not copied.
    EXPECT_EQ(full.run(100), full.pipeline.layerMask);
    auto const quarter = full.run(25);
    EXPECT_EQ(at(quarter, 4, 4), 8192);
    // The corner's 3 * 25 / 100 is 0.75, which is cut to 0 and not rounded up.
    EXPECT_EQ(at(quarter, 0, 0), 0);

    // Beyond the generated mask's area the coverage of the inverted flag.
    Capture part;
    // Right and bottom are exclusive: x runs from 2 to 4, y from 2 to 3.
    part.generated(IntRect(2, 2, 5, 4), 20000);
    part.pipeline.layerMaskOutsideCovered = true;
    auto const mask = part.run(100);
    EXPECT_NE(mask, part.pipeline.layerMask);
    EXPECT_EQ(at(mask, 3, 3), 20000);
    EXPECT_EQ(at(mask, 0, 0), 32768);
    EXPECT_EQ(at(mask, 7, 5), 32768);
}

TEST_F(SetLayerImageMaskStageTest, OtherRendersHandOverNothing)
{
    Capture capture;
    capture.p.kind = 1;
    EXPECT_FALSE(capture.run(100));
    EXPECT_TRUE(capture.cache.layerImages.isEmpty());
}
