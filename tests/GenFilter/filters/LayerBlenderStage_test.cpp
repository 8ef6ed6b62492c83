/*
 * Drives one blend stage directly over images of a single value, so that the expected pixels are
 * plain arithmetic. The image under the layer and the mask reach the stage through the pipeline
 * object, the layer's own image through the current input of the render parameters, and the
 * intensities through the edit. After the run the tests look at the returned code and at the
 * current output, which stays empty when the input goes on as it is.
 */
#include "LayerBlenderStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterKeys.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Alpha gets the same value as the colours, so one expected result holds for all channels. The 4
// is the sample size in bytes and must agree with the float written through TypedSample; right and
// bottom of the area are exclusive.
std::shared_ptr<BFImageBuffer> uniformImage(const IntRect& area, float value, bool alpha)
{
    PixelOrganization organization(ColorModelRGB, 3, alpha);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto image = std::make_shared<BFImageBuffer>(organization, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < organization.totalChannels; ++c)
                *TypedSample<float>(*image, x, y, c) = value;
    return image;
}

struct BlendCase
{
    const char* what;
    bool mask;            // a mask of 16384 over the left half
    // Coverage of pixels beyond the mask area, or of the whole image when there is no mask: full
    // if true, none if false.
    bool outsideCovered;
    int overall;          // "OvIn"
    int layer;            // "LyIn"
    bool visible;         // "LyVi"
    float insideMask;     // expected at a pixel inside the mask area
    float outsideMask;    // expected at a pixel outside it
};

class LayerBlenderStageTest : public FullEditTest
{
};

}  // namespace

// L = 0.8, B = 0.2 everywhere; the expected values are worked from
// O = B + (L - B) x k with k = coverage x intensity, intensity clamped to 0..1.
TEST_F(LayerBlenderStageTest, CoverageAndIntensityTable)
{
    // L - B is 0.6. Half mask at 99 %: k = 0.5 x 0.99 = 0.495, so 0.2 + 0.6 x 0.495 = 0.497
    // inside; outside, k = 0.99 gives 0.794. Intensities of 150 and 150 multiply to 2.25, which
    // counts as 1, so that row expects the values of 100 %.
    BlendCase const cases[] = {
        {"half mask at 100 %", true, false, 100, 100, true, 0.5f, 0.2f},
        {"half mask at 50 %", true, false, 100, 50, true, 0.35f, 0.2f},
        {"half mask, outside covered, 100 %", true, true, 100, 100, true, 0.5f, 0.8f},
        {"half mask, outside covered, 99 %", true, true, 100, 99, true, 0.497f, 0.794f},
        {"half mask, outside covered, 0 %", true, true, 100, 0, true, 0.2f, 0.2f},
        {"intensity over 100 is clamped", true, true, 150, 150, true, 0.5f, 0.8f},
        {"invisible layer", true, true, 100, 100, false, 0.2f, 0.2f},
        {"no mask, covered, 99 %", false, true, 100, 99, true, 0.794f, 0.794f},
        {"no mask, covered, 100 %: the layer image", false, true, 100, 100, true, 0.8f, 0.8f},
        {"no mask, not covered, 100 %: the base", false, false, 100, 100, true, 0.2f, 0.2f},
        {"no mask, not covered, 99 %", false, false, 100, 99, true, 0.2f, 0.2f},
    };
    IntRect const area(0, 0, 40, 30);
    for (BlendCase const& c : cases)
    {
        for (bool alpha : {false, true})
        {
            // Made anew for each round, because a run takes the mask out of the pipeline.
            LumivaneRenderPipeline pipeline(0);
            MediaParams params;
            params.setValue(EditKey::OverallIntensity, c.overall);
            params.setValue(EditKey::LayerIntensity, c.layer);
            params.setValue(EditKey::LayerVisible, c.visible);
            pipeline.baseImage = uniformImage(area, 0.2f, alpha);
            pipeline.layerMaskOutsideCovered = c.outsideCovered;
            if (c.mask)
            {
                // A sample of 16384 out of 32768 is a coverage of 0.5. The mask ends before column
                // 20, so x = 5 reads it and x = 35 falls under outsideCovered.
                auto mask = std::make_shared<SingleChannelImage<unsigned short>>(IntRect(0, 0, 20, 30));
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 20; ++x)
                        *mask->SampleAt(x, y) = 16384;
                pipeline.layerMask = mask;
                pipeline.layerMaskArea = mask->area;
            }
            DummyAbortTester abort;
            RenderParameters p;
            p.params = &params;
            p.abortTester = &abort;
            p.taskCount = 3;
            p.stageOutputArea = area;
            p.currentInput = uniformImage(area, 0.8f, alpha);
            ActiveItemRenderCacheInterface cache;
            LayerBlenderStage stage(&pipeline, 0);
            ASSERT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0) << c.what;
            // An empty output means that the input image itself is the result, so the pixels are
            // then read from there.
            BFImageBuffer const& out = p.currentOutput ? *p.currentOutput : *p.currentInput;
            int const channels = out.organization.totalChannels;
            for (int ch = 0; ch < channels; ++ch)
            {
                EXPECT_NEAR(*TypedSample<float>(out, 5, 7, ch), c.insideMask, 1e-5) << c.what << " alpha " << alpha;
                // Row 29 is the last of the area: the work of the three tasks has to reach the
                // bottom edge.
                EXPECT_NEAR(*TypedSample<float>(out, 35, 29, ch), c.outsideMask, 1e-5) << c.what;
            }
            // This must hold for the invisible layer and for 0 % too, where the mask has no effect
            // on the pixels.
            EXPECT_FALSE(pipeline.layerMask) << "the mask is released: " << c.what;
        }
    }
}

TEST_F(LayerBlenderStageTest, WithoutBaseTheLayerImageGoesOn)
{
    LumivaneRenderPipeline pipeline(0);
    MediaParams params;
    // An intensity of 40 would call for a mix, but with no base image set there is nothing to mix
    // with: the stage succeeds and leaves the output empty.
    params.setValue(EditKey::LayerIntensity, 40);
    RenderParameters p;
    p.params = &params;
    p.currentInput = uniformImage(IntRect(0, 0, 4, 4), 0.8f, false);
    ActiveItemRenderCacheInterface cache;
    LayerBlenderStage stage(&pipeline, 0);
    EXPECT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);
    EXPECT_FALSE(p.currentOutput);
}

TEST_F(LayerBlenderStageTest, ABaseThatDoesNotCoverTheOutputFailsTheStage)
{
    LumivaneRenderPipeline pipeline(0);
    MediaParams params;
    params.setValue(EditKey::LayerIntensity, 50);
    // The base has rows 0 to 4 while the output asks for 0 to 9, so the lower half has nothing to
    // blend over. The stage must report that in its code.
    pipeline.baseImage = uniformImage(IntRect(0, 0, 10, 5), 0.2f, false);
    DummyAbortTester abort;
    RenderParameters p;
    p.params = &params;
    p.abortTester = &abort;
    p.taskCount = 2;
    p.stageOutputArea = IntRect(0, 0, 10, 10);
    p.currentInput = uniformImage(p.stageOutputArea, 0.8f, false);
    ActiveItemRenderCacheInterface cache;
    LayerBlenderStage stage(&pipeline, 0);
    EXPECT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, BFResult::kFailure);
}
