/*
 * Runs the balance and detail stage, and the row conversion under it, on synthetic images. A
 * TestRun carries the parameters, the cache and the number of strips or tiles; set() writes
 * four-character keys, Render puts the input in place and calls Process, and the result is read
 * back from currentOutput. Many cases render the same input twice with one condition changed and
 * demand equal samples, so they hold without stored reference pixels. Others pin which buffer the
 * result lives in, since the stage may hand on, overwrite or empty an image.
 */
#include "TempTintDetailStage.h"

#include "ApplyTempTintTask.h"
#include "DetailPanel.h"
#include "CameraTestImages.h"
#include "DetailTestImages.h"
#include "DetailTestStage.h"
#include "DummyProgressUpdateSink.h"
#include "FastGaussianBlur.h"
#include "LumivaneRenderPipeline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace detailtest;

namespace {

// Right and bottom are exclusive, so this is 80 by 64 pixels. Tests that ask for a smaller output
// inset it, which leaves real pixels around it for the filters to read.
IntRect const kFull(0, 0, 80, 64);

// Gamma-1.8 ProPhoto float input.
BFImageBufferPtr RenderedInput(IntRect const& area)
{
    BFImageBufferPtr image = MakeTextured(area);
    // The id decides whether the stage has to linearise: 1003 is the gamma-encoded form, while
    // tests that want to skip that step set 1103.
    image->organization.SetColorSpace(1003);
    return image;
}

BFResult Render(TestRun& run, TempTintDetailStage& stage, BFImageBufferPtr input)
{
    run.parameters.currentInput = std::move(input);
    // Tests render several times with one TestRun. Without the reset, the output of an earlier
    // call would still be there and hide a stage that produced none.
    run.parameters.currentOutput.reset();
    return stage.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache);
}

}  // namespace

TEST(TempTintDetailStage, TemperatureSliderFollowsTheIsotemperatureRows)
{
    struct Case
    {
        double amount;
        double kelvin;
    };
    // The scale is even in neither kelvin nor slider steps; it follows 1e6 / kelvin. Zero is 200,
    // and the negative side adds 3 per step, so -25 gives 275 and -100 gives 500, which is 2000 K.
    // On the positive side 50 gives 80 and 100 gives 20, which is 50000 K. Amounts beyond 100
    // either way stay at the end value.
    Case const cases[] = {{100.0, 50000.0}, {250.0, 50000.0}, {0.0, 5000.0}, {-100.0, 2000.0}, {-300.0, 2000.0},
                          {-50.0, 1.0e6 / 350.0}, {50.0, 1.0e6 / 80.0}, {-25.0, 1.0e6 / 275.0}};
    for (Case const& c : cases)
        EXPECT_NEAR(TempTintDetailStage::TemperatureForSlider(c.amount), c.kelvin, 1e-6 * c.kelvin) << c.amount;
}

TEST(TempTintDetailStage, NothingToDoLeavesNoOutput)
{
    // With balance, sharpening and noise reduction all switched off, the stage reports success and
    // leaves the output null, so code 0 alone does not promise an image.
    TestRun run(kFull);
    run.set("BScn", false);
    run.set("CFsh", false);
    run.set("CFnr", false);
    TempTintDetailStage stage(nullptr, 0, false);
    EXPECT_EQ(Render(run, stage, RenderedInput(kFull)).code, 0);
    EXPECT_FALSE(run.parameters.currentOutput);

    // Camera data hands on the statistics run's image.
    LumivaneRenderPipeline pipeline(0);
    pipeline.workingImage = MakeFloat(kFull);
    TempTintDetailStage owned(&pipeline, 0, false);
    EXPECT_EQ(Render(run, owned, CameraInput(kFull)).code, 0);
    // Compares pointers, not samples: the pipeline's own image is handed on without a copy, so
    // whoever receives it shares it with the pipeline.
    EXPECT_EQ(run.parameters.currentOutput, pipeline.workingImage);
}

TEST(TempTintDetailStage, NeutralBalanceOnlyLinearises)
{
    TestRun run(kFull, 3);
    // The balance is switched on but no temperature or tint is set, so the only change left to see
    // is the 1.8 power that takes 1003 to 1103.
    run.set("BScn", true);
    run.set("CFsh", false);
    run.set("CFnr", false);
    TempTintDetailStage stage(nullptr, 0, false);
    BFImageBufferPtr input = RenderedInput(kFull);
    ASSERT_EQ(Render(run, stage, input).code, 0);
    BFImageBufferPtr out = run.parameters.currentOutput;
    ASSERT_TRUE(out);
    EXPECT_EQ(out->organization.colorSpace, 1103);
    EXPECT_EQ(out->area, kFull);
    for (int y = 0; y < kFull.bottom; y += 7)
        for (int x = 0; x < kFull.right; x += 5)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(At(*out, x, y, c), std::pow(At(*input, x, y, c), 1.8f), 2e-3f) << x << "," << y;
}

TEST(TempTintDetailStage, CameraDataThroughItsOwnColourModel)
{
    TestRun run(kFull, 3);
    // Camera samples are 16-bit integers with 32768 standing for 1.0, which is why the expected
    // values below divide by that and not by 65535.
    run.set("BScn", true);
    run.set("CFsh", false);
    run.set("CFnr", false);
    TempTintDetailStage stage(nullptr, 0, false);
    BFImageBufferPtr input = CameraInput(kFull);
    ASSERT_EQ(Render(run, stage, input).code, 0);
    BFImageBufferPtr out = run.parameters.currentOutput;
    ASSERT_TRUE(out);
    // A camera that sees in linear ProPhoto, shot under D50: the values pass
    // through up to the rounding of the model.
    for (int y = 0; y < kFull.bottom; y += 9)
        for (int x = 0; x < kFull.right; x += 7)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(At(*out, x, y, c), float(*TypedSample<uint16_t>(*input, x, y, c)) / 32768.0f, 2e-3f);

    // A warmer temperature changes the balance.
    run.set("CFte", 40.0);
    ASSERT_EQ(Render(run, stage, input).code, 0);
    // Blue is compared because a temperature change moves it. The first image is still alive in
    // out, as Render resets only the run's pointer to it.
    EXPECT_GT(std::fabs(At(*run.parameters.currentOutput, 3, 3, 2) - At(*out, 3, 3, 2)), 1e-3f);

    // One-channel camera data: grey, sample / 32768.
    BFImageBufferPtr grey = CameraInput(kFull, 1);
    // CFte is still 40 from the step above, yet the expected grey is the plain scaled sample in
    // all three channels: one-channel data takes no colour balance.
    ASSERT_EQ(Render(run, stage, grey).code, 0);
    float const g = float(*TypedSample<uint16_t>(*grey, 4, 5, 0)) / 32768.0f;
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(At(*run.parameters.currentOutput, 4, 5, c), g);
}

TEST(TempTintDetailStage, OutputIsIdenticalAtEveryStripCount)
{
    for (bool camera : {false, true})
    {
        // Declared inside the camera loop so that each kind of input gets its own reference, taken
        // from the single-strip run that comes first.
        BFImageBufferPtr reference;
        for (int strips : {1, 3, 8})
        {
            TestRun run(kFull, strips);
            run.set("BScn", true);
            run.set("CFte", 25.0);
            run.set("CFti", -10.0);
            run.set("CFnr", true);
            run.set("CFtp", 2);
            run.set("CFds", 40);
            run.set("CFsh", true);
            run.set("CFdg", 40);
            // Inset by 8 on every side, so strips have to read input beyond the rows they write. A
            // strip that took its neighbour's edge wrongly would show up as a difference between
            // the strip counts.
            IntRect const out(8, 8, 72, 56);
            run.parameters.stageOutputArea = out;
            TempTintDetailStage stage(nullptr, 0, false);
            ASSERT_EQ(Render(run, stage, camera ? CameraInput(kFull) : RenderedInput(kFull)).code, 0);
            ASSERT_TRUE(run.parameters.currentOutput);
            ASSERT_EQ(run.parameters.currentOutput->area, out);
            if (!reference)
                reference = run.parameters.currentOutput;
            else
                EXPECT_LT(LargestDifference(*reference, *run.parameters.currentOutput, 3), kStripTolerance) << camera << " " << strips;
        }
    }
}

// A source that the run says no one reads again gives its rows back while
// the balance converts them: the balanced image is the same to the bit, and
// whole rows of the source read as zero afterwards; a source read again
// keeps every sample. Camera data and rendered input, with the detail step
// after the balance and without.
TEST(TempTintDetailStage, ASourceReadOnceGivesItsRowsBackAsTheyAreBalanced)
{
    // Large enough for whole huge pages inside each strip's rows.
    IntRect const area(0, 0, 2000, 1500);
    struct Case
    {
        char const* name;
        bool camera;
        bool detail;
    };
    Case const cases[] = {
        {"camera data", true, false},
        {"camera data with noise reduction", true, true},
        {"rendered input", false, false},
    };
    // Counts rows in which every probed pixel is zero in three channels. Probing one column in 97
    // gives 21 probes over 2000 columns, enough to tell an emptied row from a textured one without
    // reading 3 million pixels. The sample size selects between 16-bit camera data and float
    // input.
    auto zeroRows = [&](BFImageBuffer const& image) {
        int rows = 0;
        for (int y = area.top; y < area.bottom; ++y)
        {
            bool zero = true;
            for (int x = area.left; x < area.right && zero; x += 97)
                for (int c = 0; c < 3 && zero; ++c)
                    zero = image.bytesPerSample == 2 ? *TypedSample<uint16_t>(image, x, y, c) == 0
                                                     : *TypedSample<float>(image, x, y, c) == 0.0f;
            rows += zero;
        }
        return rows;
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Builds a fresh run and stage per call, so currentInputReadOnce is the only thing that
        // differs between the two renders of a case.
        auto render = [&](bool readOnce, BFImageBufferPtr const& input) {
            TestRun run(area, 3);
            run.set("BScn", true);
            run.set("CFte", 20.0);
            run.set("CFsh", false);
            run.set("CFnr", c.detail);
            run.set("CFtp", 2);
            run.set("CFds", c.detail ? 40 : 0);
            run.parameters.currentInputReadOnce = readOnce;
            TempTintDetailStage stage(nullptr, 0, false);
            EXPECT_EQ(Render(run, stage, input).code, 0);
            return run.parameters.currentOutput;
        };
        BFImageBufferPtr const kept = c.camera ? CameraInput(area) : RenderedInput(area);
        BFImageBufferPtr const reference = render(false, kept);
        ASSERT_TRUE(reference);
        // Also shows that the test image has no zero rows of its own; the rows counted at the end
        // can then only come from the release.
        EXPECT_EQ(zeroRows(*kept), 0);
        // A second, equal input is needed because this render destroys samples of the one it gets,
        // and the kept one has served as proof that nothing was lost.
        BFImageBufferPtr const given = c.camera ? CameraInput(area) : RenderedInput(area);
        BFImageBufferPtr const balanced = render(true, given);
        ASSERT_TRUE(balanced);
        EXPECT_EQ(LargestDifference(*balanced, *reference, 3), 0.0f);
        // Asks for more than 375 of the 1500 rows, not for all of them: rows that share a page
        // with a strip's edge cannot be given back.
        EXPECT_GT(zeroRows(*given), area.Height() / 4);
    }
}

// An input already in linear ProPhoto with nothing to balance is sharpened
// where it is: the output is the detail step's on a copy of the input, to
// the bit, and the input keeps its samples.
TEST(TempTintDetailStage, UnbalancedLinearInputIsSharpenedInPlace)
{
    for (bool alpha : {false, true})
    {
        SCOPED_TRACE(alpha);
        TestRun run(kFull, 3);
        run.set("BScn", true);
        run.set("CFsh", true);
        run.set("CFdg", 60);
        IntRect const out(6, 5, 70, 60);
        run.parameters.stageOutputArea = out;
        BFImageBufferPtr const input = MakeTextured(kFull, alpha ? 4 : 3, alpha);
        input->organization.SetColorSpace(1103);
        // A separate buffer with the same samples, filled before the stage runs. Comparing the
        // input with itself afterwards would prove nothing.
        BFImageBufferPtr const untouched = MakeFloat(kFull, alpha ? 4 : 3, alpha);
        untouched->CopyFrom(kFull, *input);
        TempTintDetailStage stage(nullptr, 0, false);
        ASSERT_EQ(Render(run, stage, input).code, 0);
        BFImageBufferPtr const result = run.parameters.currentOutput;
        ASSERT_TRUE(result);
        ASSERT_EQ(result->area, out);
        EXPECT_EQ(result->organization.colorSpace, 1103);
        EXPECT_EQ(LargestDifference(*input, *untouched, alpha ? 4 : 3), 0.0f);

        TestRun direct(kFull, 3);
        direct.set("CFsh", true);
        direct.set("CFdg", 60);
        // The detail step reads beyond the output by its filter reach. The intersection keeps that
        // area inside the image, so the copy below never asks for pixels the input lacks.
        IntRect const read = DetailPanelRequiredArea(out, direct.parameters, false).Intersection(kFull);
        BFImageBufferPtr const copy = MakeFloat(read, alpha ? 4 : 3, alpha);
        copy->CopyFrom(read, *input);
        direct.parameters.currentInput = copy;
        direct.parameters.currentOutput = MakeFloat(out);
        ASSERT_EQ(RunDetailPanel(&direct.stage, direct.parameters, false, nullptr,
                                 std::make_shared<DummyProgressUpdateSink>(), direct.cache)
                      .code,
                  0);
        EXPECT_EQ(LargestDifference(*result, *direct.parameters.currentOutput, 3), 0.0f);
        // Guards the comparison above, which would also hold if neither path sharpened anything.
        EXPECT_GT(LargestDifference(*result, *untouched, 3), 1e-3f);
    }
}

// The sharpening of a whole image that only the run holds is written over
// it, tile by tile and band by band (with noise reduction once the denoised
// copy is whole): the same samples as the detail step writes into a separate
// output, at every tile count. An input the run
// shares, or a block that is not the whole input, gets its own output.
TEST(TempTintDetailStage, AWholeWritableImageIsSharpenedOverItself)
{
    // Tall enough for several bands in a tile at two and at six tiles.
    IntRect const whole(0, 0, 230, 700);
    struct Case
    {
        char const* name;
        double temperature;
        bool alpha;
        int tiles;
        bool overInput;  // else over the stage's own balanced copy
        bool denoise = false;
        int colour = 40;  // the colour noise reduction with denoise
        bool sharpen = true;
    };
    // The result lands in the input buffer only for linear three-channel input without a
    // temperature. With alpha it goes elsewhere although the input is writable, and at temperature
    // 25 the balance has already made a copy, so the sharpening overwrites that one instead. The
    // tile counts vary because neighbouring tiles must not read samples that another has already
    // overwritten.
    Case const cases[] = {
        {"linear input", 0.0, false, 2, true},
        {"linear input, six tiles", 0.0, false, 6, true},
        {"linear input with alpha", 0.0, true, 6, false},
        {"balanced copy", 25.0, false, 6, false},
        {"denoised linear input", 0.0, false, 6, true, true},
        {"denoised balanced copy", 25.0, false, 2, false, true},
        {"luma denoised linear input", 0.0, false, 6, true, true, 0},
        {"luma denoised balanced copy", 25.0, false, 2, false, true, 0},
        {"denoised, unsharpened linear input", 0.0, false, 6, true, true, 40, false},
        {"denoised, unsharpened balanced copy", 25.0, false, 2, false, true, 40, false},
        {"denoised, unsharpened linear input, one tile", 0.0, false, 1, true, true, 40, false},
        {"denoised, unsharpened balanced copy, fifteen tiles", 25.0, false, 15, false, true, 40, false},
        {"luma denoised, unsharpened linear input, eight tiles", 0.0, false, 8, true, true, 0, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        int const channels = c.alpha ? 4 : 3;
        // Builds a new image with the same samples on each call, so a later call doubles as the
        // untouched original when checking whether a render wrote into its input.
        auto input = [&] {
            BFImageBufferPtr image = MakeTextured(whole, channels, c.alpha);
            image->organization.SetColorSpace(1103);
            return image;
        };
        auto render = [&](BFImageBufferPtr const& image, bool writable, IntRect const& out) {
            TestRun run(whole, c.tiles);
            run.set("BScn", true);
            run.set("CFte", c.temperature);
            run.set("CFnr", c.denoise);
            run.set("CFtp", 2);
            run.set("CFds", c.denoise ? 60 : 0);
            run.set("CFdc", c.denoise ? c.colour : 0);
            run.set("CFsh", c.sharpen);
            run.set("CFdg", 60);
            run.set("CFdr", 3.0);
            run.set("CFdh", 30);
            run.parameters.stageOutputArea = out;
            // Permission, not an order: the stage may overwrite the input only when this is set,
            // and the run that leaves it false supplies the expected samples.
            run.parameters.currentInputWritable = writable;
            TempTintDetailStage stage(nullptr, 0, false);
            EXPECT_EQ(Render(run, stage, image).code, 0);
            return run.parameters.currentOutput;
        };
        BFImageBufferPtr const shared = input();
        BFImageBufferPtr const separate = render(shared, false, whole);
        ASSERT_TRUE(separate);
        EXPECT_NE(separate->data, shared->data);
        EXPECT_EQ(LargestDifference(*shared, *input(), channels), 0.0f);

        BFImageBufferPtr const writable = input();
        BFImageBufferPtr const over = render(writable, true, whole);
        ASSERT_TRUE(over);
        // Equal data pointers mean the result was written over the input. The expected flag is
        // compared both ways, so a case that wrongly overwrites fails as much as one that
        // needlessly allocates.
        EXPECT_EQ(over->data == writable->data, c.overInput);
        EXPECT_EQ(LargestDifference(*over, *separate, channels), 0.0f);

        // Full width but only 400 of the 700 rows. The input is marked writable here too, yet it
        // must survive, since the rows outside the block are not part of the output.
        IntRect const block(0, 0, 230, 400);
        BFImageBufferPtr const part = input();
        BFImageBufferPtr const partOut = render(part, true, block);
        ASSERT_TRUE(partOut);
        EXPECT_NE(partOut->data, part->data);
        EXPECT_EQ(LargestDifference(*part, *input(), channels), 0.0f);
        // The noise reduction of a block smooths over other tiles than the whole's.
        if (!c.denoise)
        {
            // Cuts the whole-image result down to the block, so both sides cover the same rows.
            // Near row 400 this also shows that the block was sharpened with the real rows below
            // it and not with an edge.
            EXPECT_EQ(
                LargestDifference(*partOut, *BFImageBufferPtr(std::make_shared<BFImageBuffer>(*separate, block)), 3),
                0.0f);
        }
    }
}

TEST(TempTintDetailStage, AbortAndOutOfMemory)
{
    TestRun run(kFull, 8);
    run.set("BScn", true);
    run.set("CFte", 25.0);
    run.set("CFnr", true);
    run.set("CFtp", 2);
    run.set("CFds", 40);
    TempTintDetailStage stage(nullptr, 0, false);
    // The run holds only a raw pointer to the tester, so the tester has to outlive the render.
    AbortAfter abort(1);
    run.parameters.abortTester = &abort;
    EXPECT_EQ(Render(run, stage, RenderedInput(kFull)).code, 1);
    OutOfMemoryAfter oom(1);
    // The same run and stage are used again after the abort, so an interrupted render must leave
    // both usable. A cancelled run returns 1 and a memory failure -108; callers can tell the two
    // apart.
    run.parameters.abortTester = &oom;
    EXPECT_EQ(Render(run, stage, RenderedInput(kFull)).code, -108);
}

TEST(TempTintDetailStage, KeysAreaAndCost)
{
    TestRun run(kFull);
    TempTintDetailStage stage(nullptr, 2, false);
    // The constructor's number ends up in the cache name, which keeps the cached results of
    // differently numbered stages apart.
    EXPECT_EQ(stage.cacheName(), QStringLiteral("TempTintDetail2"));
    for (int key : TempTintDetailStage::NoiseKeys())
        EXPECT_TRUE(stage.parameterKeys.contains(key));
    EXPECT_TRUE(stage.parameterKeys.contains(fourCharCode("CFte")));
    run.set("CFsh", true);
    run.set("CFdg", 40);
    run.set("CFdr", 1.0);
    // Sharpening adds 100 to a base cost of 1.
    EXPECT_EQ(stage.RelativeCost(run.parameters), 101.0);
    IntRect in;
    Vector2<int> size;
    stage.RequiredInputArea(IntRect(10, 10, 20, 20), IntRect(), run.parameters, size, in);
    // The margin is the blur's tap count for radius 1 plus 20 pixels, on each side. The input area
    // is asked for before rendering, so a margin that is too small would starve the filters at
    // block edges.
    EXPECT_EQ(in, IntRect(10, 10, 20, 20).Expanded(FastGaussianBlur::tapCount(1.0f) + 20));
    run.set("CFdg", 0);
    run.set("CFnr", false);
    // CFsh is still on here; an amount of zero in CFdg is enough to make the detail step cost
    // nothing.
    EXPECT_EQ(stage.RelativeCost(run.parameters), 1.0);
}

TEST(ApplyTempTintTask, CameraRowsRecoverClippedHighlights)
{
    // (0.5, 1.2, 0.4) against the white (0.5, 0.8, 0.5) through the identity:
    // green is clipped at 0.8; the result keeps the colour of the clipped
    // values and the 0.3/0.6/0.1 brightness of the unclipped ones.
    PixelOrganization org(ColorModelRGB, 3, false);
    BFImageBuffer input(org, IntRect(0, 0, 2, 1), 4);
    float const pixel[2][3] = {{0.5f, 1.2f, 0.4f}, {0.2f, 0.3f, 0.1f}};
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            *TypedSample<float>(input, x, 0, c) = pixel[x][c];
    auto output = MakeFloat(input.area);
    DummyAbortTester never;
    ASSERT_TRUE(ConvertRowsWithWhiteAndMatrix(input, DngVector{0.5, 0.8, 0.5}, DngMatrix::identity(3), *output, never));
    float const bright = 0.3f * 0.5f + 0.6f * 1.2f + 0.1f * 0.4f;
    float const clippedBright = 0.3f * 0.5f + 0.6f * 0.8f + 0.1f * 0.4f;
    // 0.91 / 0.67 = 1.3582, so the pixel becomes about (0.679, 1.087, 0.543). Green ends above the
    // white's 0.8 because the lost brightness is spread over all three channels in proportion.
    float const k = bright / clippedBright;
    EXPECT_NEAR(At(*output, 0, 0, 0), 0.5f * k, 1e-5f);
    EXPECT_NEAR(At(*output, 0, 0, 1), 0.8f * k, 1e-5f);
    EXPECT_NEAR(At(*output, 0, 0, 2), 0.4f * k, 1e-5f);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(At(*output, 1, 0, c), pixel[1][c]);  // below the white: the matrix alone

    // A layout the conversion cannot take is refused, not half done.
    BFImageBuffer eightBit(org, input.area, 1);
    EXPECT_FALSE(ConvertRowsWithWhiteAndMatrix(eightBit, DngVector{1, 1, 1}, DngMatrix::identity(3), *output, never));
}

TEST(ApplyTempTintTask, MissingTransformFailsTheRun)
{
    TestRun run(kFull, 3);
    run.parameters.currentInput = RenderedInput(kFull);
    run.parameters.currentOutput = MakeFloat(kFull);
    DngVector white{1, 1, 1};
    DngMatrix m = DngMatrix::identity(3);
    // White and matrix are given, but the three pointers after the second flag are null. The tasks
    // run on several strips, and their failure has to reach the caller as the run's result.
    EXPECT_EQ(RunApplyTempTintTasks(&run.stage, run.parameters, false, &white, &m, false, nullptr, nullptr, nullptr,
                                    std::make_shared<DummyProgressUpdateSink>(), run.cache)
                  .code,
              -1);
    // An empty output makes no task and succeeds.
    run.parameters.currentOutput = MakeFloat(IntRect());
    // The same null pointers do no harm here, because no task exists that would need them.
    EXPECT_EQ(RunApplyTempTintTasks(&run.stage, run.parameters, false, &white, &m, false, nullptr, nullptr, nullptr,
                                    std::make_shared<DummyProgressUpdateSink>(), run.cache)
                  .code,
              0);
}

TEST(TempTintDetailStage, StatisticsModeAlwaysWorks)
{
    TestRun run(kFull, 3);
    run.set("BScn", false);
    run.set("CFsh", false);
    run.set("CFnr", false);
    LumivaneRenderPipeline pipeline(0);
    // The last argument selects statistics mode. The switches are all off as in the case where the
    // stage has nothing to do, but here it must still convert the image in order to count it.
    TempTintDetailStage stage(&pipeline, 0, true);
    ASSERT_EQ(Render(run, stage, CameraInput(kFull)).code, 0);
    // Checked with ASSERT because first() on an empty container is undefined.
    ASSERT_FALSE(pipeline.globalStatistics.isEmpty());
    EXPECT_GT(pipeline.globalStatistics.first().pixelCount, 0);
    // Without an owning pipeline there is nowhere to put them.
    TempTintDetailStage alone(nullptr, 0, true);
    EXPECT_EQ(Render(run, alone, CameraInput(kFull)).code, -1);
}

// Noise reduction leaves the colour of a flat saturated patch as it was, for
// luminance, colour or both, in every channel of the stage's RGB output.
TEST(TempTintDetailStage, NoiseReductionKeepsAFlatPatchsColour)
{
    // Blue is close to zero, so even a small leak from the other two channels would be a large
    // relative change there.
    float const yellow[3] = {0.85f, 0.75f, 0.01f};
    struct Amounts
    {
        int luminance, colour;
    };
    for (Amounts const amounts : {Amounts{60, 0}, Amounts{0, 50}, Amounts{60, 50}})
    {
        TestRun run(kFull, 2);
        run.set("BScn", true);
        run.set("CFnr", true);
        run.set("CFtp", 2);
        run.set("CFds", amounts.luminance);
        run.set("CFdc", amounts.colour);
        IntRect const out(8, 8, 72, 56);
        run.parameters.stageOutputArea = out;
        BFImageBufferPtr const input = MakeFloat(kFull);
        for (int y = kFull.top; y < kFull.bottom; ++y)
            for (int x = kFull.left; x < kFull.right; ++x)
                for (int c = 0; c < 3; ++c)
                    TypedSample<float>(*input, x, y, 0)[c * input->channelStep] = yellow[c];
        // Marked linear and given no temperature, so neither linearising nor balancing touches the
        // values and any shift comes from the noise reduction.
        input->organization.SetColorSpace(1103);
        TempTintDetailStage stage(nullptr, 0, false);
        ASSERT_EQ(Render(run, stage, input).code, 0);
        ASSERT_TRUE(run.parameters.currentOutput);
        BFImageBuffer const& result = *run.parameters.currentOutput;
        for (int y = out.top; y < out.bottom; y += 7)
            for (int x = out.left; x < out.right; x += 5)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(TypedSample<float>(result, x, y, 0)[c * result.channelStep], yellow[c], 3e-4f)
                        << "luminance " << amounts.luminance << " colour " << amounts.colour << " channel " << c
                        << " at " << x << "," << y;
    }
}
