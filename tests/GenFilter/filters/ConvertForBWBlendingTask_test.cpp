/*
 * Checks how GenerateBaseLayerStage chooses the base image for a black-and-white blending edit: a
 * grey copy converted strip by strip, or the colour input itself, shared. The stage reads the
 * edit's settings, prepares its two colour transforms, stores the base in the pipeline and lets
 * one task per strip fill it. Tests therefore look at pipeline.baseImage and at the transforms
 * left in the stage after a run. The last test sends the same settings through the full creative
 * pipeline and measures how much colour is left.
 */
#include "ConvertForBWBlendingTask.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "GenerateBaseLayerStage.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "RunCreativePipeline.h"
#include "RenderParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

IntRect const kArea(0, 0, 30, 21);

// Gives a writable reference even through a const buffer, as the samples are reached by pointer.
// Valid only for 4-byte samples.
float& At(BFImageBuffer const& image, int x, int y, int c)
{
    return *TypedSample<float>(image, x, y, c);
}

// A black-and-white blending edit over a ProPhoto float image with alpha:
// colours on the left, greys on the right.
struct BlendRun
{
    // The stage holds this pipeline's address and the parameters point at params and abort, so a
    // BlendRun must stay where it was built. The pipeline is declared before the stage that is
    // constructed from it.
    LumivaneRenderPipeline pipeline{0};
    MediaParams params;
    DummyAbortTester abort;
    RenderParameters p;
    GenerateBaseLayerStage stage{&pipeline, 0};

    // The strip count becomes taskCount, the number of tasks the stage may split the image into.
    explicit BlendRun(int strips = 2)
    {
        p.params = &params;
        p.abortTester = &abort;
        p.taskCount = strips;
        p.inputArea = p.stageOutputArea = kArea;
        PixelOrganization org(ColorModelRGB, 3, true);
        org.SetColorSpace(ColorManager::kProPhotoRGB);
        auto image = std::make_shared<BFImageBuffer>(org, kArea, 4);
        for (int y = kArea.top; y < kArea.bottom; ++y)
            for (int x = kArea.left; x < kArea.right; ++x)
            {
                float const grey = float(x) / 29.0f;
                // On the left one channel is 0.55 and the others 0.3, with the raised channel
                // changing by row: red in row 0, green in row 1, blue in row 2. On the right grey
                // runs from 15 / 29 to 1.
                At(*image, x, y, 0) = x < 15 ? 0.3f + 0.25f * float(y % 3 == 0) : grey;
                At(*image, x, y, 1) = x < 15 ? 0.3f + 0.25f * float(y % 3 == 1) : grey;
                At(*image, x, y, 2) = x < 15 ? 0.3f + 0.25f * float(y % 3 == 2) : grey;
                // Alpha cycles through seven steps from 0 to 1 along both axes, so a shifted,
                // constant or converted alpha would not match.
                At(*image, x, y, 3) = float((x + 2 * y) % 7) / 6.0f;
            }
        p.currentInput = image;
        // These settings ask for the grey base. Tests that want the colour base change one of them
        // afterwards.
        params.setValue(EditKey::FilterMode, fourCharCode("e4bw"));
        params.setValue(fourCharCode("BnBW"), true);
        params.setValue(EditKey::LayerIntensity, 50);
    }

    // Can be called again on the same stage, which then carries its state from the earlier run.
    BFResult process()
    {
        ActiveItemRenderCacheInterface none;
        return stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), none);
    }
};

class ConvertForBWBlendingTest : public FullEditTest
{
};

}  // namespace

TEST_F(ConvertForBWBlendingTest, OneTaskPerStripInOrder)
{
    BlendRun run;
    PixelOrganization org(ColorModelRGB, 3, false);
    BFImageBuffer empty(org, IntRect(), 4);
    // An empty area must give no tasks at all, even when four are asked for.
    EXPECT_TRUE(MakeConvertForBWBlendingTasks(4, &run.p, empty, &run.stage).empty());
    BFImageBuffer base(org, IntRect(0, 0, 8, 12), 4);
    auto one = MakeConvertForBWBlendingTasks(1, &run.p, base, &run.stage);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(static_cast<ConvertForBWBlendingTask&>(*one[0]).tile->area, IntRect(0, 0, 8, 12));
    // Twelve rows do not divide evenly by five. The loop checks that each strip starts where the
    // one before ended and that the last ends at row 12, so no row is skipped or written twice.
    auto five = MakeConvertForBWBlendingTasks(5, &run.p, base, &run.stage);
    ASSERT_EQ(five.size(), 5u);
    int top = 0;
    for (size_t i = 0; i < five.size(); ++i)
    {
        auto const& task = static_cast<ConvertForBWBlendingTask&>(*five[i]);
        EXPECT_EQ(task.tileIndex, int(i));
        EXPECT_EQ(task.tile->area.top, top);
        top = task.tile->area.bottom;
    }
    EXPECT_EQ(top, 12);
}

TEST_F(ConvertForBWBlendingTest, BlendingEditsGetAGreyBaseWithTheirAlpha)
{
    BlendRun run;
    ASSERT_EQ(run.process().code, 0);
    // The output set for the tasks must be cleared again; the result is handed on through the
    // pipeline's baseImage alone.
    EXPECT_FALSE(run.p.currentOutput);
    ASSERT_TRUE(run.pipeline.baseImage);
    BFImageBuffer const& base = *run.pipeline.baseImage;
    BFImageBuffer const& colour = *run.p.currentInput;
    // The grey base needs a buffer of its own, since writing into the input would destroy the
    // colours that the edit still uses.
    EXPECT_NE(&base, &colour);
    EXPECT_EQ(base.area, kArea);
    EXPECT_TRUE(run.stage.toSRGBTransform && run.stage.fromSRGBTransform);
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
        {
            // Exact equality, as the three channels should receive the same number. Only the
            // comparison with the original grey needs a tolerance, for the trip through sRGB and
            // back.
            EXPECT_EQ(At(base, x, y, 0), At(base, x, y, 1));
            EXPECT_EQ(At(base, x, y, 0), At(base, x, y, 2));
            EXPECT_GE(At(base, x, y, 0), 0.0f);
            EXPECT_LE(At(base, x, y, 0), 1.0f);
            EXPECT_EQ(At(base, x, y, 3), At(colour, x, y, 3));
            // A grey stays the grey it was: sRGB and back keeps neutral values.
            if (x >= 15)
            {
                EXPECT_NEAR(At(base, x, y, 0), At(colour, x, y, 0), 2e-3f) << x;
            }
        }
    // Reddish and bluish pixels do not come out equally bright.
    EXPECT_NE(At(base, 0, 0, 0), At(base, 0, 2, 0));
}

TEST_F(ConvertForBWBlendingTest, TheBaseIgnoresTheEditsOwnBlackAndWhiteSettingsAndTheStripLayout)
{
    BlendRun reference(1);
    ASSERT_EQ(reference.process().code, 0);
    // The 21 rows do not divide evenly by 4 or 9, so the strips differ in height. The samples must
    // still equal those of the single strip.
    for (int strips : {4, 9})
    {
        BlendRun run(strips);
        // The edit's own mix and IR settings belong to the look, not to the base. If the
        // conversion read them, the samples would differ from the reference, which leaves them
        // unset.
        run.params.setValue(fourCharCode("BWcc"), QStringLiteral("90 10 90 10 90 10 90 10"));
        run.params.setValue(fourCharCode("IRen"), true);
        run.params.setValue(fourCharCode("IRco"), 80);
        ASSERT_EQ(run.process().code, 0);
        ASSERT_TRUE(run.pipeline.baseImage);
        EXPECT_TRUE(sameSamples(*reference.pipeline.baseImage, *run.pipeline.baseImage)) << strips;
    }
}

TEST_F(ConvertForBWBlendingTest, OtherEditsKeepTheColourBase)
{
    struct Case
    {
        const char* what;
        int mode;
        bool blend;
        // Each case breaks exactly one condition for the grey base and keeps the other two.
        bool visible;
    } const cases[] = {
        {"colour mode", fourCharCode("e4cf"), true, true},
        {"blend off", fourCharCode("e4bw"), false, true},
        {"hidden layer", fourCharCode("e4bw"), true, false},
    };
    for (auto const& c : cases)
    {
        BlendRun run;
        // The first run uses the blending settings so that the stage holds transforms. The second
        // must clear them, which a fresh stage could not show.
        ASSERT_EQ(run.process().code, 0) << c.what;
        ASSERT_TRUE(run.stage.toSRGBTransform) << c.what;
        run.params.setValue(EditKey::FilterMode, c.mode);
        run.params.setValue(fourCharCode("BnBW"), c.blend);
        run.params.setValue(EditKey::LayerVisible, c.visible);
        ASSERT_EQ(run.process().code, 0) << c.what;
        // Compares pointers: the base has to be the input buffer itself, not an equal copy.
        EXPECT_EQ(run.pipeline.baseImage, run.p.currentInput) << c.what;
        EXPECT_FALSE(run.stage.toSRGBTransform) << c.what;
    }
}

TEST_F(ConvertForBWBlendingTest, ImagesTheConversionCannotTakeKeepTheColourBase)
{
    // 16-bit samples: the colour base, shared, never an unwritten buffer.
    BlendRun run;
    // Replaces the float image while the settings still ask for blending, so the sample size alone
    // decides.
    run.p.currentInput = makeTestImage(kArea, 2, ColorManager::kProPhotoRGB);
    ASSERT_EQ(run.process().code, 0);
    EXPECT_EQ(run.pipeline.baseImage, run.p.currentInput);
}

TEST_F(ConvertForBWBlendingTest, ATaskWithoutItsTransformsFails)
{
    BlendRun run;
    PixelOrganization org(ColorModelRGB, 3, true);
    // The tasks are set up by hand and Process is not called, so the stage has no transforms. The
    // tasks must then report an error code through ProcessTasks instead of leaving the base
    // unwritten with a result of 0.
    run.pipeline.baseImage = std::make_shared<BFImageBuffer>(org, kArea, 4);
    run.p.currentOutput = run.p.currentInput;
    auto tasks = MakeConvertForBWBlendingTasks(2, &run.p, *run.pipeline.baseImage, &run.stage);
    ActiveItemRenderCacheInterface none;
    EXPECT_NE(RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), none, tasks).code, 0);
}

TEST_F(ConvertForBWBlendingTest, AHalfStrengthBlackAndWhiteLayerStaysGreyThroughTheFullEdit)
{
    IntRect const area(0, 0, 48, 32);
    auto const source = makeTestImage(area, 1, ColorManager::kSRGB);
    auto render = [&](bool blend, int tasks) {
        MediaParams edit;
        edit.setValue(0, EditKey::FilterMode, fourCharCode("e4bw"));
        edit.setValue(0, EditKey::LayerIntensity, 50);
        edit.setValue(0, fourCharCode("BnBW"), blend);
        // Each render gets its own cache, so a result for one task count cannot come from an
        // earlier render.
        MemoryRenderCache cache;
        return RunCreativePipeline(nullptr, tasks, edit, area, area, 3, 1, source, nullptr, area, &cache, nullptr);
    };
    // The largest distance of red or blue from green over the picture, in 16-bit units. Samples
    // are widened to int first because the differences can be negative. Zero means a pure grey.
    auto spread = [&](BFImageBuffer const& image) {
        int largest = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                int const r = *TypedSample<unsigned short>(image, x, y, 0);
                int const g = *TypedSample<unsigned short>(image, x, y, 1);
                int const b = *TypedSample<unsigned short>(image, x, y, 2);
                largest = std::max({largest, std::abs(r - g), std::abs(b - g)});
            }
        return largest;
    };
    auto const grey = render(true, 1);
    auto const mixed = render(false, 1);
    ASSERT_TRUE(grey && mixed);
    // Over the grey base the half-strength look stays grey; over the colour
    // base half the colour shows through.
    EXPECT_LE(spread(*grey), 64);
    // The lower bound guards the test itself: if the source had little colour, the small spread
    // over the grey base would prove nothing.
    EXPECT_GT(spread(*mixed), 2000);
    for (int tasks : {4, 9})
    {
        auto const again = render(true, tasks);
        ASSERT_TRUE(again);
        // Compared sample by sample with the single-task render, since strip borders must leave no
        // trace in the finished picture either.
        EXPECT_TRUE(sameSamples(*grey, *again)) << tasks;
    }
}
