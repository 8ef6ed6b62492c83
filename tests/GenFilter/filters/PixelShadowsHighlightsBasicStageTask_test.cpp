/*
 * Checks that the shadows and highlights stage gives the same pixels however it is run: with
 * either schedule, whole or in blocks, from a compact buffer or a view, with amounts as numbers or
 * text. Picture makes a synthetic float image, StageRun feeds it to a fresh stage with fixed
 * settings and returns the output, and SameSamples compares two such outputs. The last test
 * instead sends a 16-bit edit through LumivaneRenderPipeline and compares mean brightness. Without
 * ShadowHighlightFilter.h in the build the tests skip themselves.
 */
#include "PixelShadowsHighlightsBasicStageTask.h"

#include "DetailTestImages.h"
#include "DetailTestStage.h"
#include "DummyProgressUpdateSink.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"
#include "ShadowsHighlightsBasicPanelStage.h"

#if __has_include("ShadowHighlightFilter.h")
#include "ShadowHighlightFilter.h"
// Defined as 1 or 0 and not left undefined, because ordinary if statements read it as well as the
// preprocessor.
#define LV_TEST_PIPELINE 1
#else
#define LV_TEST_PIPELINE 0
#endif

#include <gtest/gtest.h>

#include <cmath>

using namespace detailtest;

namespace {

IntRect const kWhole(0, 0, 420, 350);

// A picture with large dark and bright regions, so that the pyramid's
// reach shows at block edges.
BFImageBufferPtr Picture(IntRect const& area)
{
    BFImageBufferPtr image = MakeFloat(area, 3, true);
    image->organization.SetColorSpace(1103);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // Patches are 97 by 83 pixels and follow the absolute coordinates, not the area's
            // corner, so two pictures of different areas agree wherever they overlap. The stride
            // test depends on this.
            float const dark = (x / 97 + y / 83) % 2 ? 0.02f : 0.6f;
            for (int c = 0; c < 3; ++c)
                At(*image, x, y, c) = dark * (1.0f + 0.3f * std::sin(0.05f * float(x * (c + 1)) + 0.07f * float(y)));
            At(*image, x, y, 3) = float((x + y) % 5) / 4.0f;
        }
    return image;
}

// A copy of image over area (what an earlier stage would hand on for it).
BFImageBufferPtr Crop(BFImageBuffer const& image, IntRect const& area)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, area, 4);
    copy->CopyFrom(area, image);
    return copy;
}

// Settings and cache for one or more renders. Blocks rendered through the same StageRun share
// run.cache, while the stage object is new for each call.
struct StageRun
{
    explicit StageRun(int kind = 0)
    {
        run.set("BScn", true);
        run.set("DPbv", 2);
        run.set("DPsb", 70);
        run.set("DPhb", -50);
        // The kind decides the schedule: 0 and 1 take the parallel filter, 2 and above in these
        // tests the serial one.
        run.parameters.kind = kind;
    }
    // The stage over output with the given input.
    BFImageBufferPtr Render(BFImageBufferPtr input, IntRect const& output)
    {
        run.parameters.stageOutputArea = output;
        run.parameters.currentInput = std::move(input);
        // Drops the previous block's result, so that a stage which produces nothing returns null
        // here and is caught by the caller's ASSERT_TRUE.
        run.parameters.currentOutput.reset();
        ShadowsHighlightsBasicPanelStage stage(nullptr, 0);
        EXPECT_EQ(stage.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache).code, 0);
        return run.parameters.currentOutput;
    }
    TestRun run{kWhole};
};

// Tests that need the generated pipeline in the build.
class PixelShadowsHighlightsBasicStageTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but the body still has to compile in
        // both builds.
        if (!LV_TEST_PIPELINE)
            GTEST_SKIP() << "built without the generated shadow and highlight pipeline";
    }
};

}  // namespace

// The preprocessor removes this body, since it names the two filter objects and a run-time skip
// would still leave those names to compile.
TEST(PixelShadowsHighlightsBasicStageTask, RequestKindPicksTheSchedule)
{
#if LV_TEST_PIPELINE
    for (int kind : {0, 1})
        EXPECT_EQ(PixelShadowsHighlightsBasicStageTask::FilterFor(kind), &shadowHighlightFilterParallel) << kind;
    for (int kind : {2, 3, 11})
        EXPECT_EQ(PixelShadowsHighlightsBasicStageTask::FilterFor(kind), &shadowHighlightFilterSerial) << kind;
    // Both schedules give the same pixels.
    BFImageBufferPtr const input = Picture(kWhole);
    BFImageBufferPtr const parallel = StageRun(0).Render(input, kWhole);
    BFImageBufferPtr const serial = StageRun(3).Render(input, kWhole);
    ASSERT_TRUE(parallel && serial);
    EXPECT_TRUE(SameSamples(*parallel, *serial, 4));
#else
    GTEST_SKIP() << "built without the generated shadow and highlight pipeline";
#endif
}

TEST_F(PixelShadowsHighlightsBasicStageTaskTest, BlocksRenderWhatTheWholeImageRenders)
{
    BFImageBufferPtr const input = Picture(kWhole);
    BFImageBufferPtr const whole = StageRun().Render(input, kWhole);
    ASSERT_TRUE(whole);
    ShadowsHighlightsBasicPanelStage stage(nullptr, 0);
    for (int side : {2, 3})
    {
        SCOPED_TRACE(side);
        StageRun r;
        auto blocks = MakeFloat(kWhole, 3, true);
        for (int by = 0; by < side; ++by)
            for (int bx = 0; bx < side; ++bx)
            {
                // Edges are computed as width * index / side, so neighbours share an edge and
                // rounding leaves no gap: for side 3 the rows split at 0, 116, 233 and 350.
                IntRect const block(kWhole.Width() * bx / side, kWhole.Height() * by / side,
                                    kWhole.Width() * (bx + 1) / side, kWhole.Height() * (by + 1) / side);
                Vector2<int> size(kWhole.Width(), kWhole.Height());
                IntRect needed;
                stage.RequiredInputArea(block, kWhole, r.run.parameters, size, needed);
                // The requested area can reach past the picture, where there are no samples to
                // crop.
                needed.Intersect(kWhole);
                // The stage gets just the samples it asked for. If RequiredInputArea reported too
                // small a reach, pixels near block edges would differ from the whole render.
                BFImageBufferPtr const out = r.Render(Crop(*input, needed), block);
                ASSERT_TRUE(out);
                blocks->CopyFrom(block, *out);
            }
        EXPECT_TRUE(SameSamples(*whole, *blocks, 4));
    }
    // A thin last row of blocks and a tiny corner.
    for (IntRect const block : {IntRect(0, 345, 420, 350), IntRect(413, 0, 420, 6), IntRect(200, 170, 203, 172)})
    {
        StageRun r;
        // Here the input comes from kMargin directly, which checks that the constant alone covers
        // the stage's reach. The 3 by 2 block sits just past the patch corner at (194, 166), close
        // to strong edges on two sides.
        IntRect const needed = block.Expanded(ShadowsHighlightsBasicPanelStage::kMargin).Intersection(kWhole);
        BFImageBufferPtr const out = r.Render(Crop(*input, needed), block);
        ASSERT_TRUE(out);
        EXPECT_TRUE(SameSamples(*out, *Crop(*whole, block), 4)) << block.left << "," << block.top;
    }
}

TEST_F(PixelShadowsHighlightsBasicStageTaskTest, InputViewsOfWiderImagesUseTheirOwnRowStride)
{
    IntRect const area(0, 0, 64, 48);
    BFImageBufferPtr const compact = Picture(area);
    BFImageBufferPtr const wide = Picture(IntRect(0, 0, 200, 48));
    auto view = std::make_shared<BFImageBuffer>(*wide, area);
    // With equal strides the test would prove nothing, as code that assumed a packed row would
    // also pass.
    ASSERT_NE(view->rowStep, compact->rowStep);
    StageRun r;
    // StageRun was built for the 420 by 350 picture; both renders here work on a 64 by 48 one.
    r.run.parameters.fullSourceArea = area;
    BFImageBufferPtr const a = r.Render(compact, area);
    BFImageBufferPtr const b = r.Render(view, area);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SameSamples(*a, *b, 4));
}

TEST_F(PixelShadowsHighlightsBasicStageTaskTest, AmountsStoredAsTextAreReadAsNumbers)
{
    IntRect const area(0, 0, 200, 170);
    BFImageBufferPtr const input = Picture(area);
    auto render = [&](QVariant shadows) {
        StageRun r;
        r.run.set("DPsb", shadows);
        r.run.set("DPsd", 10);  // keeps the stage active when the amount reads 0
        return r.Render(input, area);
    };
    BFImageBufferPtr const number = render(60);
    BFImageBufferPtr const text = render(QStringLiteral("60"));
    BFImageBufferPtr const zero = render(0);
    // Text that is no number must act as amount 0, not fail the render.
    BFImageBufferPtr const junk = render(QStringLiteral("sixty"));
    ASSERT_TRUE(number && text && zero && junk);
    EXPECT_TRUE(SameSamples(*number, *text, 4));
    EXPECT_TRUE(SameSamples(*zero, *junk, 4));
    // Guards the two equalities above: if the amount had no effect, they would hold for any way of
    // reading it.
    EXPECT_FALSE(SameSamples(*number, *zero, 3));
}

class ShadowsHighlightsFullEdit : public FullEditTest
{
};

TEST_F(ShadowsHighlightsFullEdit, EngineTwoShadowsRenderThroughTheFullEdit)
{
    // This fixture derives from FullEditTest, so it does not inherit the skip above and repeats
    // it.
    if (!LV_TEST_PIPELINE)
        GTEST_SKIP() << "built without the generated shadow and highlight pipeline";
    IntRect const area(0, 0, 96, 64);
    // Dark on the left, bright on the right, 16-bit sRGB.
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1000);
    auto source = std::make_shared<BFImageBuffer>(org, area, 2);
    // Samples run to 32768 here, not 65535. The brightest one written below is 22000 + 40 * 8 =
    // 22320, so none exceeds the limit.
    source->maxValue = 32768;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned short>(*source, x, y, c) =
                    static_cast<unsigned short>((x < 48 ? 2500 : 22000) + 40 * ((x + 3 * y + c) % 9));
    // Renders the same source with a given DPsb and everything else equal. Source and destination
    // have different colour spaces, so output is compared with the render at 0 and not with the
    // source.
    auto render = [&](int shadows) {
        PixelOrganization out(ColorModelRGB, 3, false);
        out.SetColorSpace(1003);
        auto destination = std::make_shared<BFImageBuffer>(out, area, 2);
        destination->maxValue = 32768;
        MediaParams edit;
        edit.setValue(0, fourCharCode("DPbv"), 2);
        edit.setValue(0, fourCharCode("DPsb"), shadows);
        PipelineRunRequest request(nullptr, 1, 0, nullptr, 3, edit, false, false, true, area, area, area, area, 1, 0,
                                   source, nullptr, destination, nullptr);
        std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
        EXPECT_EQ(RunPipelineInBlocks(request, pipeline), 0);
        return destination;
    };
    // Mean of channel 1 over columns from up to, but not including, to, across all rows.
    auto mean = [&](BFImageBuffer const& image, int from, int to) {
        double sum = 0.0;
        for (int y = 0; y < area.bottom; ++y)
            for (int x = from; x < to; ++x)
                sum += *TypedSample<unsigned short>(image, x, y, 1);
        return sum / double((to - from) * area.Height());
    };
    auto const plain = render(0);
    auto const lifted = render(80);
    // Lifted shadows: the dark half comes out clearly brighter.
    EXPECT_GT(mean(*lifted, 8, 40), mean(*plain, 8, 40) * 1.1);
}
