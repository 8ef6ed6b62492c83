/*
 * Runs a shadow and highlight stage on small textured images and checks when it acts, what it
 * returns and what it leaves behind. LinearInput builds a picture, Render places it in the run's
 * parameters and calls the stage, and the tests then read currentOutput from those same
 * parameters. A result code of 0 with no output means that the stage had nothing to do, so code
 * and output are checked together. Tests that need rendered pixels skip themselves when the
 * pipeline header was not found at build time.
 */
#include "ShadowsHighlightsBasicPanelStage.h"

#include "DetailTestImages.h"
#include "DetailTestStage.h"
#include "DummyProgressUpdateSink.h"
#include "PixelShadowsHighlightsBasicStageTask.h"

#include <gtest/gtest.h>

#include <new>

using namespace detailtest;

namespace {

// Settled by the preprocessor but tested with an ordinary if, so the skipped test bodies still
// have to compile in both builds.
constexpr bool kPipelineLinked =
#if __has_include("ShadowHighlightFilter.h")
    true;
#else
    false;
#endif

IntRect const kFull(0, 0, 72, 56);

// The alpha ramp repeats every seven columns and runs from 0 to 6/7. It never reaches 1, so an
// output with alpha reset to opaque would differ from the input.
BFImageBufferPtr LinearInput(IntRect const& area, bool alpha = false)
{
    BFImageBufferPtr image = MakeTextured(area, 3, alpha);
    image->organization.SetColorSpace(1103);
    if (alpha)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                At(*image, x, y, 3) = float(x % 7) / 7.0f;
    return image;
}

// Clears the previous output first, because several tests reuse one run and a pointer left by an
// earlier call would look like a new result.
BFResult Render(TestRun& run, ShadowsHighlightsBasicPanelStage& stage, BFImageBufferPtr input)
{
    run.parameters.currentInput = std::move(input);
    run.parameters.currentOutput.reset();
    return stage.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache);
}

}  // namespace

TEST(ShadowsHighlightsBasicPanelStage, RunsOnlyForEngineTwoEditsThatAskForIt)
{
    struct Case
    {
        bool basic;
        int engine;
        int shadows;
        int highlights;
        int shadowDetail;
        int colorSpace;
        bool active;
    };
    Case const cases[] = {
        {true, 2, 50, 0, 0, 1103, true},    // shadows lifted
        {true, 2, 0, -30, 0, 1103, true},   // highlights lowered
        {true, 2, 0, 0, 10, 1103, true},    // a detail alone
        {true, 2, -50, 30, 0, 1103, false}, // the opposite signs do nothing
        {true, 2, 0, 0, 0, 1103, false},
        {true, 3, 50, 0, 0, 1103, false},   // later engines
        {false, 2, 50, 0, 0, 1103, false},  // basic adjustments off
        {true, 2, 50, 0, 0, 1003, false},   // not linear ProPhoto
    };
    for (Case const& c : cases)
    {
        TestRun run(kFull);
        run.set("BScn", c.basic);
        run.set("DPbv", c.engine);
        run.set("DPsb", c.shadows);
        run.set("DPhb", c.highlights);
        run.set("DPsd", c.shadowDetail);
        ShadowsHighlightsBasicPanelStage stage(nullptr, 0);
        // IsActive looks at the settings and not at the image: the last row, with colour space
        // 1003, expects true here and yet no output from Process.
        EXPECT_EQ(ShadowsHighlightsBasicPanelStage::IsActive(run.parameters),
                  c.basic && c.engine == 2 && (c.shadows > 0 || c.highlights < 0 || c.shadowDetail != 0));
        BFImageBufferPtr input = LinearInput(kFull);
        input->organization.SetColorSpace(c.colorSpace);
        // Active rows are not rendered, which lets this test run without the pipeline.
        if (!c.active)
        {
            EXPECT_EQ(Render(run, stage, input).code, 0);
            EXPECT_FALSE(run.parameters.currentOutput) << c.engine << " " << c.shadows << " " << c.highlights;
        }
    }
    EXPECT_EQ(ShadowsHighlightsBasicPanelStage(nullptr, 3).cacheName(), QStringLiteral("ShadowsHighlightsBasicPanel3"));
}

TEST(ShadowsHighlightsBasicPanelStage, PipelineArgumentsAndFailureCodes)
{
    EXPECT_FLOAT_EQ(PixelShadowsHighlightsBasicStageTask::ShadowsArgument(50), 4.5f);
    EXPECT_FLOAT_EQ(PixelShadowsHighlightsBasicStageTask::HighlightsArgument(50), 1.225f);
    // Both highlight points fit 1 + 0.0045 * value: 50 gives 1.225 and -100 gives 0.55.
    EXPECT_FLOAT_EQ(PixelShadowsHighlightsBasicStageTask::HighlightsArgument(-100), 0.55f);
    if (!kPipelineLinked)
        GTEST_SKIP() << "waiting for the generated shadow and highlight pipeline";
    // Zero passes, -11 becomes the standard out-of-memory exception and -3 a RenderException, so
    // callers can tell memory failures from the rest.
    EXPECT_NO_THROW(PixelShadowsHighlightsBasicStageTask::ThrowIfFailed(0));
    EXPECT_THROW(PixelShadowsHighlightsBasicStageTask::ThrowIfFailed(-11), std::bad_alloc);
    EXPECT_THROW(PixelShadowsHighlightsBasicStageTask::ThrowIfFailed(-3), RenderException);
}

TEST(ShadowsHighlightsBasicPanelStage, RendersTheSameAtEveryStripCountAndKeepsAlpha)
{
    if (!kPipelineLinked)
        GTEST_SKIP() << "waiting for the generated shadow and highlight pipeline";
    BFImageBufferPtr reference;
    for (int strips : {1, 3, 8})
    {
        // A new run for each strip count keeps cached results of one pass out of the next. The 56
        // rows do not divide evenly by 3, so that count cannot give equal strips.
        TestRun run(kFull, strips);
        run.set("BScn", true);
        run.set("DPbv", 2);
        run.set("DPsb", 60);
        run.set("DPhb", -40);
        ShadowsHighlightsBasicPanelStage stage(nullptr, 0);
        BFImageBufferPtr input = LinearInput(kFull, true);
        ASSERT_EQ(Render(run, stage, input).code, 0);
        BFImageBufferPtr out = run.parameters.currentOutput;
        ASSERT_TRUE(out);
        EXPECT_EQ(out->organization.colorSpace, 1103);
        // Compared exactly, since alpha must pass through untouched. Column 13 holds 6/7, as 13 %
        // 7 is 6.
        EXPECT_EQ(At(*out, 13, 9, 3), At(*input, 13, 9, 3));
        if (!reference)
        {
            reference = out;
            // Adds absolute differences so that brighter and darker pixels cannot cancel out.
            // Without this check a stage that merely copied its input would pass at every strip
            // count.
            double change = 0.0;
            for (int y = 0; y < kFull.bottom; ++y)
                for (int x = 0; x < kFull.right; ++x)
                    change += std::fabs(At(*out, x, y, 1) - At(*input, x, y, 1));
            EXPECT_GT(change, 0.0) << "the edit changes the image";
        }
        else
            EXPECT_TRUE(SameSamples(*reference, *out, 4)) << strips;
    }
}

TEST(ShadowsHighlightsBasicPanelStage, FailuresLeaveNoOutput)
{
    if (!kPipelineLinked)
        GTEST_SKIP() << "waiting for the generated shadow and highlight pipeline";
    TestRun run(kFull);
    run.set("BScn", true);
    run.set("DPbv", 2);
    run.set("DPsb", 60);
    ShadowsHighlightsBasicPanelStage stage(nullptr, 0);

    AbortAfter abort(1);
    run.parameters.abortTester = &abort;
    EXPECT_EQ(Render(run, stage, LinearInput(kFull)).code, 1);
    EXPECT_FALSE(run.parameters.currentOutput);
    // Running out of memory comes back as a result code, not as an exception, and has its own
    // value apart from the 1 for an abort.
    OutOfMemoryAfter oom(1);
    run.parameters.abortTester = &oom;
    EXPECT_EQ(Render(run, stage, LinearInput(kFull)).code, -108);
    EXPECT_FALSE(run.parameters.currentOutput);

    // A layout the pipeline cannot take fails the stage.
    run.parameters.abortTester = &run.never;
    BFImageBufferPtr two = MakeFloat(kFull, 2);
    // The accepted colour space is set so that the two-channel layout is what gets refused. With
    // another space the stage would return 0 without trying.
    two->organization.SetColorSpace(1103);
    EXPECT_EQ(Render(run, stage, two).code, -1);
    EXPECT_FALSE(run.parameters.currentOutput);
}

TEST(ShadowsHighlightsBasicPanelStage, TilesBelowThePipelinesBlockSizeStillRender)
{
    if (!kPipelineLinked)
        GTEST_SKIP() << "waiting for the generated shadow and highlight pipeline";
    TestRun run(kFull);
    run.set("BScn", true);
    run.set("DPbv", 2);
    run.set("DPsb", 60);
    ShadowsHighlightsBasicPanelStage stage(nullptr, 0);
    // The tiles measure 4x4, 30x3, 1x25 and 30x12, so width and height are each small on their own
    // as well as together.
    for (IntRect const area : {IntRect(0, 0, 4, 4), IntRect(10, 20, 40, 23), IntRect(5, 5, 6, 30), IntRect(0, 0, 30, 12)})
    {
        // The run was made for the full 72x56 area, so the output area has to follow each smaller
        // input.
        run.parameters.stageOutputArea = area;
        BFImageBufferPtr input = LinearInput(area);
        ASSERT_EQ(Render(run, stage, input).code, 0);
        ASSERT_TRUE(run.parameters.currentOutput);
        // Coordinates are absolute, hence the loops start at the tile's own corner. The check asks
        // for finite values in the first channel, not for particular ones.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                EXPECT_TRUE(std::isfinite(At(*run.parameters.currentOutput, x, y, 0)));
    }
}
