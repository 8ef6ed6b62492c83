/*
 * Runs the basic panel stage end to end on small synthetic images and checks its result codes,
 * output samples, reported reach and cost, and log lines. The fixture holds one render set-up
 * whose edit and parameters persist through a test: a test sets sliders by key, then `run` points
 * the parameters at an input and passes them to a stage's `Process`. Tests that need an input
 * image different from the current input, such as a raw source, fill the parameters themselves.
 * Expected pixels come from the gamma formula, from a second render with another strip count,
 * slider value or device, or from the matrix computed separately.
 */
#include "BasicPanelStage.h"

#include "RawTempTintSetup.h"

#include "ActiveItemRenderCacheInterface.h"
#include "AutoAnalysis.h"
#include "AutoSettings.h"
#include "BFImageBuffer.h"
#include "CaptureInfo.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"
#include "DummyProgressUpdateSink.h"
#include "FourCharCode.h"
#include "GPEngine.h"
#include "OpenCLTestDevice.h"
#include "ParameterRegistry.h"

#include "CreativeTestImages.h"
#include "DetailTestImages.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// `MakeInput` tags its images with this space. The same image retagged 1003, the space the stage
// writes, gives no output.
constexpr int kLinearProPhoto = 1103;

// A linear ProPhoto float image with smooth gradients and some texture, every
// channel different, values in (0, 1) unless over is set.
BFImageBufferPtr MakeInput(IntRect const& area, int channels = 3, bool alpha = false, float over = 1.0f)
{
    // `totalChannels` counts alpha too, so an alpha plane gets the same kind of pattern as the
    // colours and a copying error shows up.
    PixelOrganization org(ColorModelRGB, channels, alpha);
    org.SetColorSpace(kLinearProPhoto);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < org.totalChannels; ++c)
            {
                // The wave lies in 0.05 to 0.95 and the ramp in 0 to just under 1, so with `over`
                // = 1 a sample lies between 0.6 x 0.05 + 0.005 = 0.035 and 0.6 x 0.95 + 0.39 +
                // 0.005 = 0.965. With 1.3 the top is about 1.25. The channel number scales only
                // the row term: the channels coincide in row 0 and nearly so again at row 90,
                // where 0.07 x 90 = 6.3 is about a full turn.
                float const wave = 0.5f + 0.45f * std::sin(0.11f * float(x) + 0.07f * float(y) * float(c + 1));
                // The ramp is measured from the area's left edge but the wave from absolute
                // coordinates, so an area with another origin gets another picture.
                float const ramp = float(x - area.left) / float(area.right - area.left);
                *TypedSample<float>(*image, x, y, c) = over * (0.6f * wave + 0.39f * ramp) + 0.005f;
            }
    return image;
}

// GoogleTest builds a new fixture for each test, so edits do not leak from one test to the next.
// Within a test they accumulate: a slider keeps its value until it is set again.
class BasicPanelStageTest : public ::testing::Test
{
protected:
    void SetUp() override { area = IntRect(0, 0, 64, 48); }

    // The array type takes exactly four characters and the terminator, so a key of the wrong
    // length does not compile.
    void set(char const (&key)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(key), value); }

    // One run of a fresh stage over input; the result and the output.
    BFResult run(BFImageBufferPtr const& input, int strips, BFImageBufferPtr* output = nullptr,
                 BasicPanelStage* reuse = nullptr)
    {
        // These fields are overwritten on each run. Others, such as `kind`, `abortTester` and
        // `currentInputWritable`, are left as the test set them and have to be put back by the
        // test.
        RenderParameters& p = setup.parameters;
        p.currentInput = input;
        p.inputImage = input;
        // Without the reset, a run that produces nothing would hand back the previous run's image.
        p.currentOutput.reset();
        p.stageOutputArea = input->area;
        p.taskCount = strips;
        setup.setArea(input->area);
        BasicPanelStage local(nullptr, 0);
        // Passing `reuse` lets a test look at the stage's state after the run, or check that a
        // second run clears what the first one set. Otherwise the stage is new and gone on return.
        BasicPanelStage& stage = reuse ? *reuse : local;
        ActiveItemRenderCacheInterface cache;
        BFResult const r = stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache);
        // The output is handed over even when the run fails, so the caller's pointer becomes null
        // if nothing was made.
        if (output)
            *output = p.currentOutput;
        return r;
    }

    // Strips may not show in the result: the samples at 3 and 8 strips must equal those at 1.
    // `channels` is how many samples per pixel are compared, 4 to include alpha. A failing ASSERT
    // leaves only this helper, not the calling test.
    void expectStripInvariant(BFImageBufferPtr const& input, int channels)
    {
        BFImageBufferPtr one, three, eight;
        ASSERT_EQ(run(input, 1, &one).code, 0);
        ASSERT_EQ(run(input, 3, &three).code, 0);
        ASSERT_EQ(run(input, 8, &eight).code, 0);
        ASSERT_TRUE(one && three && eight);
        EXPECT_TRUE(detailtest::SameSamples(*one, *three, channels));
        EXPECT_TRUE(detailtest::SameSamples(*one, *eight, channels));
    }

    // Moves many sliders off neutral at once so that several steps of the stage take part. Clarity
    // is not among them; tests that want it set CFcl themselves.
    void setBusyEdit()
    {
        set("CFex", 0.4);
        set("CFbc", 25);
        set("CFch", -30);
        set("CFcs", 40);
        set("CFbw", 15);
        set("CFbb", -10);
        set("CFvb", 30);
        set("BAsa", 15);
        set("CFte", 20.0);
        set("CFti", -10.0);
        set("Cdhz", 25.0);
    }

    // The default picture is small to keep the tests quick. A test may assign another area before
    // it makes its input.
    IntRect area;
    creativetest::RenderSetup setup;
};

TEST_F(BasicPanelStageTest, NameKeysAndCost)
{
    // The layer number goes into the cache name, which keeps the caches of two layers apart, but
    // not into the stage name.
    BasicPanelStage stage(nullptr, 2);
    EXPECT_EQ(stage.name, QStringLiteral("BasicPanel"));
    EXPECT_EQ(stage.cacheName(), QStringLiteral("BasicPanel2"));
    EXPECT_TRUE(stage.parameterKeys.contains(fourCharCode("TEng")));
    EXPECT_TRUE(stage.parameterKeys.contains(fourCharCode("CFcl")));
    EXPECT_EQ(stage.parameterKeys.last(), fourCharCode("20bl"));
    EXPECT_TRUE(stage.DivideIntoTasks(4, &setup.parameters).empty());

    // The cost and the reach are asked for without rendering, so a picture of this size needs no
    // pixels here.
    setup.setArea(IntRect(0, 0, 7000, 4000));
    EXPECT_EQ(stage.RelativeCost(setup.parameters), 1.0);
    IntRect in;
    Vector2<int> size;
    // Without clarity the defringe stage's widest reach (33) is the widest.
    stage.RequiredInputArea(IntRect(100, 100, 200, 200), IntRect(), setup.parameters, size, in);
    // The reach is added on each side: 100 - 33 = 67 and 200 + 33 = 233.
    EXPECT_EQ(in, IntRect(67, 67, 233, 233));
    set("CFcl", 100);
    // Clarity raises the cost from 1 to 11 at this picture size.
    EXPECT_EQ(stage.RelativeCost(setup.parameters), 11.0);
    stage.RequiredInputArea(IntRect(100, 100, 200, 200), IntRect(), setup.parameters, size, in);
    // Clarity's reach of 50 replaces the 33 and is not added to it: 100 - 50 = 50 and 200 + 50 =
    // 250.
    EXPECT_EQ(in, IntRect(50, 50, 250, 250));
}

TEST_F(BasicPanelStageTest, InputThatIsNotLinearProPhotoGivesNoOutput)
{
    auto input = MakeInput(area);
    input->organization.SetColorSpace(1003);
    // Starting from a non-null pointer proves that the run cleared it. The wrong colour space
    // counts as nothing to do, so the code is 0 and a caller has to test the output as well.
    BFImageBufferPtr output = input;
    EXPECT_EQ(run(input, 3, &output).code, 0);
    EXPECT_FALSE(output);
}

TEST_F(BasicPanelStageTest, UnreadableInputOrNoMemoryFailTheStage)
{
    // Linear ProPhoto but 16-bit: the float kernels cannot read it.
    PixelOrganization org;
    org.SetColorSpace(kLinearProPhoto);
    // The last argument is the bytes per sample. The colour space passes here, so the run gets as
    // far as the sample format and fails with -1, unlike the wrong colour space, which returns 0.
    auto shortInput = std::make_shared<BFImageBuffer>(org, area, 2);
    BFImageBufferPtr output = shortInput;
    EXPECT_EQ(run(shortInput, 2, &output).code, -1);
    EXPECT_FALSE(output);

    // An output that cannot be allocated.
    auto input = MakeInput(area);
    // `run` would set the output area to the input's, so the parameters are filled by hand. The
    // area has 4 x 10^10 pixels, which at three floats each is 480 GB.
    RenderParameters& p = setup.parameters;
    p.currentInput = input;
    p.inputImage = input;
    p.stageOutputArea = IntRect(0, 0, 200000, 200000);
    BasicPanelStage stage(nullptr, 0);
    ActiveItemRenderCacheInterface cache;
    EXPECT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, -108);
}

// A neutral edit keeps the picture: the linear input comes back in ProPhoto
// RGB, each colour sample v as v^(1/1.8), alpha as it was.
TEST_F(BasicPanelStageTest, NeutralEditKeepsTheImageAndCopiesAlpha)
{
    auto input = MakeInput(area, 3, true);
    BFImageBufferPtr output;
    ASSERT_EQ(run(input, 4, &output).code, 0);
    ASSERT_TRUE(output);
    // The output carries the gamma-encoded space 1003 in place of the input's linear 1103.
    EXPECT_EQ(output->organization.colorSpace, 1003);
    EXPECT_EQ(output->area, area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 4; ++c)
            {
                float const v = *TypedSample<float>(*input, x, y, c);
                // Alpha (channel 3) is compared without the gamma. An ASSERT stops at the first
                // bad sample, where an EXPECT could print thousands of lines.
                ASSERT_NEAR(*TypedSample<float>(*output, x, y, c), c < 3 ? std::pow(v, 1.0f / 1.8f) : v, 4e-6f)
                    << x << "," << y << "," << c;
            }
}

TEST_F(BasicPanelStageTest, GreyImagesAreWritten)
{
    // One channel under the RGB colour model: the single sample has to take the same gamma as a
    // colour sample.
    auto input = MakeInput(area, 1);
    BFImageBufferPtr output;
    ASSERT_EQ(run(input, 2, &output).code, 0);
    ASSERT_TRUE(output);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ASSERT_NEAR(*TypedSample<float>(*output, x, y, 0),
                        std::pow(*TypedSample<float>(*input, x, y, 0), 1.0f / 1.8f), 4e-6f);
}

// Runs the shared fixture once per process engine. Each test puts its parameter into DPbv before
// rendering.
class BasicPanelEngineTest : public BasicPanelStageTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BasicPanelEngineTest, SameOutputAtOneThreeAndEightStrips)
{
    set("DPbv", GetParam());
    setBusyEdit();
    // The first image goes above 1, so highlights beyond white are covered. The second adds alpha,
    // hence four compared channels.
    expectStripInvariant(MakeInput(area, 3, false, 1.3f), 3);
    expectStripInvariant(MakeInput(area, 3, true), 4);
}

TEST_P(BasicPanelEngineTest, ClarityIsTheSameAtEveryStripCount)
{
    // Several clarity squares whose neighbourhoods overlap.
    set("DPbv", GetParam());
    setBusyEdit();
    set("CFcl", 60);
    // At 600 x 300 the picture holds several clarity squares; the default 64 x 48 would not
    // exercise their overlaps.
    auto input = MakeInput(IntRect(0, 0, 600, 300));
    expectStripInvariant(input, 3);

    // Equal strips would prove nothing if clarity did no work, so the same edit with clarity at 0
    // must give another picture.
    BFImageBufferPtr with, without;
    ASSERT_EQ(run(input, 4, &with).code, 0);
    // After the clarity pass the run's input is the stage's output.
    EXPECT_EQ(setup.parameters.currentInput, setup.parameters.currentOutput);
    set("CFcl", 0);
    ASSERT_EQ(run(input, 4, &without).code, 0);
    EXPECT_FALSE(detailtest::SameSamples(*with, *without, 3));
}

TEST_P(BasicPanelEngineTest, AbortGivesOneAndOutOfMemoryMinus108)
{
    set("DPbv", GetParam());
    setBusyEdit();
    auto input = MakeInput(area);
    // The abort has to return 1 whether the tester allows nothing or lets some of the work go by
    // first.
    for (int allowed : {0, 5})
    {
        detailtest::AbortAfter abort(allowed);
        // The parameters keep only the address of this local, so it has to be replaced before the
        // next run, as the next pass or the memory tester below does.
        setup.parameters.abortTester = &abort;
        EXPECT_EQ(run(input, 8).code, 1) << allowed;
    }
    detailtest::OutOfMemoryAfter memory(5);
    setup.parameters.abortTester = &memory;
    EXPECT_EQ(run(input, 8).code, -108);
    // Back to the fixture's own tester, because `memory` ends with this test body while the
    // parameters live on in the fixture.
    setup.parameters.abortTester = &setup.abortTester;
}

TEST_P(BasicPanelEngineTest, SlidersChangeTheImage)
{
    set("DPbv", GetParam());
    auto input = MakeInput(area);
    BFImageBufferPtr neutral, edited;
    ASSERT_EQ(run(input, 1, &neutral).code, 0);
    set("CFex", 0.7);
    set("CFvb", 40);
    ASSERT_EQ(run(input, 1, &edited).code, 0);
    EXPECT_FALSE(detailtest::SameSamples(*neutral, *edited, 3));
    // Brighter on average.
    double sumNeutral = 0.0, sumEdited = 0.0;
    // The comparison above would also accept a darker picture, so the green channel is summed to
    // check the direction. The sums are of gamma-encoded samples, which rise with the linear ones.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            sumNeutral += *TypedSample<float>(*neutral, x, y, 1);
            sumEdited += *TypedSample<float>(*edited, x, y, 1);
        }
    EXPECT_GT(sumEdited, sumNeutral);
}

// An input that only the run holds takes the result: the same samples as a
// separate output, in the input's own memory. An input the run shares keeps
// its samples.
TEST_P(BasicPanelEngineTest, AWritableInputTakesTheResultInItsOwnMemory)
{
    set("DPbv", GetParam());
    setBusyEdit();
    BFImageBufferPtr const kept = MakeInput(area, 3, false, 1.3f);
    BFImageBufferPtr separate;
    // `run` does not touch this flag, so each part of the test sets it explicitly.
    setup.parameters.currentInputWritable = false;
    ASSERT_EQ(run(kept, 3, &separate).code, 0);
    ASSERT_TRUE(separate);
    EXPECT_NE(separate->data, kept->data);
    // `MakeInput` gives the same samples for the same arguments, so a second call stands for the
    // input as it was before the run.
    EXPECT_TRUE(detailtest::SameSamples(*kept, *MakeInput(area, 3, false, 1.3f), 3));

    BFImageBufferPtr const writable = MakeInput(area, 3, false, 1.3f);
    BFImageBufferPtr over;
    // The flag decides, not the number of owners: the test still holds `writable` and `inputImage`
    // refers to it too, yet its memory is reused. Whoever sets the flag must no longer need the
    // input's samples.
    setup.parameters.currentInputWritable = true;
    ASSERT_EQ(run(writable, 3, &over).code, 0);
    // Cleared straight after the run so that a later one does not write over its input.
    setup.parameters.currentInputWritable = false;
    ASSERT_TRUE(over);
    EXPECT_EQ(over->data, writable->data);
    EXPECT_TRUE(detailtest::SameSamples(*over, *separate, 3));

    // Rows with alpha are written against the input's alpha: they keep
    // their own output.
    BFImageBufferPtr const withAlpha = MakeInput(area, 3, true);
    setup.parameters.currentInputWritable = true;
    ASSERT_EQ(run(withAlpha, 3, &over).code, 0);
    setup.parameters.currentInputWritable = false;
    ASSERT_TRUE(over);
    EXPECT_NE(over->data, withAlpha->data);
}

// Five tests over three engines make fifteen cases. A new engine number has to be added here to be
// covered.
INSTANTIATE_TEST_SUITE_P(Engines, BasicPanelEngineTest, ::testing::Values(1, 2, 3));

TEST_F(BasicPanelStageTest, RenderedWhiteBalanceMatrix)
{
    // One stage is reused so that its matrix can be read after each run, and so that the last run
    // shows the active flag going off again. Layer 1 takes the rendered-image path, where a
    // neutral edit means no matrix.
    BasicPanelStage stage(nullptr, 1);
    auto input = MakeInput(area);
    EXPECT_EQ(run(input, 1, nullptr, &stage).code, 0);
    EXPECT_FALSE(stage.dng.whiteBalanceMatrixActive);
    EXPECT_EQ(stage.dng.colorMatrix(0, 0), 1.0);

    set("CFte", 100.0);
    EXPECT_EQ(run(input, 1, nullptr, &stage).code, 0);
    EXPECT_TRUE(stage.dng.whiteBalanceMatrixActive);
    EXPECT_NE(stage.dng.colorMatrix(0, 0), 1.0);

    // With the basic panel off the sliders are ignored.
    set("BScn", false);
    EXPECT_EQ(run(input, 1, nullptr, &stage).code, 0);
    EXPECT_FALSE(stage.dng.whiteBalanceMatrixActive);
}

TEST_F(BasicPanelStageTest, DehazeIsResetOnEveryRun)
{
    BasicPanelStage stage(nullptr, 0);
    auto input = MakeInput(area);
    set("Cdhz", 50.0);
    EXPECT_EQ(run(input, 1, nullptr, &stage).code, 0);
    EXPECT_TRUE(stage.dng.dehazeEnabled);
    // At slider 50 the strength is 0.2 x 0.5^1.75, about 0.0595. The last run then needs the same
    // stage, since a new one could not show a flag left over from before.
    EXPECT_NEAR(stage.dng.dehazeStrength, 0.2f * std::pow(0.5f, 1.75f), 1e-6f);
    set("Cdhz", 0.0);
    EXPECT_EQ(run(input, 1, nullptr, &stage).code, 0);
    EXPECT_FALSE(stage.dng.dehazeEnabled);
}

// The haze level is an offset in linear light, as the automatic analysis
// applies it: the analysis of a veiled picture asks for a negative level,
// and the stage rendering that level takes the veil away (the picture's
// darks go down and the picture as a whole darkens); the opposite level lays
// a veil on.
TEST_F(BasicPanelStageTest, TheHazeEstimateTakesTheVeilAway)
{
    // Set before `MakeInput`, because the loops here and in `render` all go over `area`.
    area = IntRect(0, 0, 200, 120);
    auto input = MakeInput(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float& v = *TypedSample<float>(*input, x, y, c);
                // The veil lowers contrast and lifts the darks: 0.035 becomes 0.101 and 0.965
                // becomes 0.659.
                v = 0.6f * v + 0.08f;
            }
    AutoSettings settings = AutoSettings::unchecked();
    // With only the haze level checked, the analysis returns exactly one result, which the size
    // and key checks below rely on.
    settings.hazeLevel.checked = true;
    settings.hazeLevel.strength = 100;
    AutoAnalysis analysis;
    ASSERT_TRUE(analysis.analyze(input, CaptureInfo(), settings));
    ASSERT_EQ(analysis.results().size(), 1u);
    ASSERT_EQ(analysis.results()[0].key, fourCharCode("Cdhz"));
    double const estimate = analysis.results()[0].value;
    // An estimate close to 0 would make the renders below too alike for their 1e-3 margins.
    ASSERT_LT(estimate, -1.0);

    struct Levels
    {
        // Starts above any sample so that the first one replaces it.
        double darkest = 1e9;
        double mean = 0.0;
    };
    // An ASSERT cannot be used in a lambda that returns a value, so a failed run is reported by
    // EXPECT and the start values are returned.
    auto render = [&](double hazeLevel) {
        set("Cdhz", hazeLevel);
        BFImageBufferPtr out;
        EXPECT_EQ(run(input, 2, &out).code, 0);
        Levels levels;
        if (!out)
            return levels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float const v = *TypedSample<float>(*out, x, y, c);
                    levels.darkest = std::min(levels.darkest, double(v));
                    levels.mean += v;
                }
        levels.mean /= 3.0 * area.Width() * area.Height();
        return levels;
    };
    // The estimate and its opposite are both measured against level 0, so the test fixes the sign
    // of the slider as well as its effect.
    Levels const untouched = render(0.0);
    Levels const dehazed = render(estimate);
    Levels const hazed = render(-estimate);
    EXPECT_LT(dehazed.darkest, untouched.darkest - 1e-3);
    EXPECT_LT(dehazed.mean, untouched.mean - 1e-3);
    EXPECT_GT(hazed.darkest, untouched.darkest + 1e-3);
    EXPECT_GT(hazed.mean, untouched.mean + 1e-3);
}

TEST_F(BasicPanelStageTest, ToneSlidersRenderUnderEngineThree)
{
    // Each slider against the neutral render of the same image: the mean
    // change of the pixels more than 1.5 stops under middle grey (0.065) and
    // more than 1.5 stops over it (0.5), with the direction the slider moves
    // its zone.
    struct Case { char const* key; double value; float over; int dark, bright; } const cases[] = {
        {"20bl", 60.0, 1.0f, +1, 0}, {"20sh", 60.0, 1.0f, +1, 0}, {"20hi", -60.0, 1.0f, 0, -1},
        {"20wh", 60.0, 3.0f, 0, +1}, {"DynC", 60.0, 1.0f, -1, +1}, {"DynC", -60.0, 1.0f, +1, -1}};
    set("DPbv", 3);
    for (auto const& c : cases)
    {
        // Greys from 6 stops under middle grey up to c.over, with a little texture.
        auto input = MakeInput(area, 3, false, c.over);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                // `t` runs from 0 to just under 1 in reading order. At 0 the grey is 0.0028, which
                // is 0.18 / 64; at 1 it is 0.0028 x 2^8.5, about 1.01, both times `over`. The
                // texture adds at most 0.2 stop.
                float const t = float(x + 64 * y) / float(64 * 48);
                float const v = c.over * 0.0028f * std::exp2(8.5f * t + 0.1f * float((x + y) % 3));
                for (int k = 0; k < 3; ++k)
                    *TypedSample<float>(*input, x, y, k) = v;
            }
        // Edits persist between cases, so without this the previous slider would still act in the
        // next neutral render. The cast views the pointer as the five-character array that
        // `fourCharCode` takes, which holds only for four-letter literals.
        for (char const* key : {"20bl", "20sh", "20hi", "20wh", "DynC"})
            setup.edit.setValue(fourCharCode(*reinterpret_cast<char const(*)[5]>(key)), 0.0);
        BFImageBufferPtr neutral, moved;
        ASSERT_EQ(run(input, 3, &neutral).code, 0);
        setup.edit.setValue(fourCharCode(*reinterpret_cast<char const(*)[5]>(c.key)), c.value);
        ASSERT_EQ(run(input, 3, &moved).code, 0) << c.key;
        double darkShift = 0.0, brightShift = 0.0;
        int darkCount = 0, brightCount = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                // Pixels are sorted by their linear input level, not by either output, so both
                // renders are compared over the same set. The shifts themselves are in
                // gamma-encoded values.
                float const level = *TypedSample<float>(*input, x, y, 1);
                float const before = *TypedSample<float>(*neutral, x, y, 1);
                float const after = *TypedSample<float>(*moved, x, y, 1);
                if (level < 0.065f)
                    darkShift += after - before, ++darkCount;
                else if (level > 0.5f)
                    brightShift += after - before, ++brightCount;
            }
        // Guards the divisions below and keeps a mean from resting on a handful of pixels.
        ASSERT_GT(darkCount, 20);
        ASSERT_GT(brightCount, 20);
        darkShift /= darkCount, brightShift /= brightCount;
        // A 0 in the table means that the zone is not checked, not that it must stay still.
        if (c.dark != 0)
        {
            // Multiplying by the expected sign lets one test serve both directions: a shift of
            // -0.02 with `dark` = -1 gives 0.02 and passes.
            EXPECT_GT(darkShift * c.dark, 0.005) << c.key << " " << c.value;
        }
        if (c.bright != 0)
        {
            EXPECT_GT(brightShift * c.bright, 0.005) << c.key << " " << c.value;
        }
    }
    // The same slider under engine 1 belongs to nothing and renders.
    set("DPbv", 1);
    // The last case's DynC of -60 is still in the edit. Only the result code is checked here.
    BFImageBufferPtr output;
    EXPECT_EQ(run(MakeInput(area), 3, &output).code, 0);
}

TEST_F(BasicPanelStageTest, EmptyOutputAreaGivesNoTasks)
{
    // The task builders are called directly, without `Process`, and each must return an empty list
    // for a picture of no rows or columns.
    BasicPanelStage stage(nullptr, 0);
    PixelOrganization org;
    auto empty = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 0, 0), 4);
    EXPECT_TRUE(stage.DivideIntoPixelTasks(4, &setup.parameters, empty.get()).empty());
    EXPECT_TRUE(stage.DivideIntoClarityTasks(4, &setup.parameters, empty.get()).empty());
    EXPECT_TRUE(stage.DivideIntoBeforeShadowHighlightTasks(4, &setup.parameters, empty.get()).empty());
    EXPECT_TRUE(stage.DivideIntoAfterShadowHighlightTasks(4, &setup.parameters, empty.get()).empty());
}

// A camera-native source with a stored colour-render state: one colour
// matrix, scene-referred, baseline exposure 0.5 and black level 0.01.
BFImageBufferPtr MakeRawSource(IntRect const& area)
{
    DngNegative negative;
    negative.colorChannels = 3;
    DngCameraProfile profile;
    // With a single matrix there is nothing to interpolate between two illuminants.
    profile.calibrationIlluminant1 = 21;
    profile.colorMatrix1 = DngMatrix(3, 3, {0.75, -0.15, -0.10, -0.50, 1.30, 0.25, -0.20, 0.35, 0.90});
    DngColorRender render;
    render.setNegative(negative);
    render.setCameraProfile(profile);
    render.setWhiteXY(0.3457, 0.3585);
    render.setDoubleValue(QStringLiteral("BExp"), 0.5);
    render.setDoubleValue(QStringLiteral("BBlk"), 0.01);
    std::vector<char> bytes;
    // The render state travels as bytes in the image's auxiliary data, and the stage picks it up
    // from there. The samples are not filled in, since the tests pass their pixels through
    // `currentInput`.
    render.serialize(bytes);
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1006);
    org.auxData.assign(bytes.begin(), bytes.end());
    return std::make_shared<BFImageBuffer>(org, area, 2);
}

// The raw base layer's matrix is the one the temperature and tint stage
// converted the camera's values with, so that the headroom it measures is
// that of the image it gets.
TEST_F(BasicPanelStageTest, RawBaseLayerMatrixIsTheCameraToProPhotoMatrixOfTheWhite)
{
    set("BScn", true);
    // The second temperature shows that the matrix follows the slider and is not just the one for
    // the stored white.
    for (double temperature : {0.0, 25.0})
    {
        set("CFte", temperature);
        BasicPanelStage stage(nullptr, 0);
        RenderParameters& p = setup.parameters;
        // The source supplies the colour state and `currentInput` the pixels. `run` would set both
        // to the same image, so it is not used.
        p.inputImage = MakeRawSource(area);
        p.currentInput = MakeInput(area);
        p.stageOutputArea = area;
        p.taskCount = 2;
        setup.setArea(area);
        ActiveItemRenderCacheInterface cache;
        ASSERT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);

        // The expected matrix comes from the same stored bytes but through the temperature and
        // tint set-up. The tint passed is 0 because this test leaves that slider alone.
        DngColorRender render;
        auto const& bytes = p.inputImage->organization.auxData;
        render.deserialize(std::vector<char>(bytes.begin(), bytes.end()));
        DngVector white;
        DngMatrix expected;
        ASSERT_TRUE(RawTempTintSetup::Compute(render, temperature, 0.0, white, expected));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_DOUBLE_EQ(stage.dng.colorMatrix(r, c), expected(r, c)) << temperature << " " << r << c;
    }
}

TEST_F(BasicPanelStageTest, RawBaseLayerUsesTheStoredColourRender)
{
    auto input = MakeInput(area);
    setup.parameters.taskCount = 1;
    // Engines 1 and 3 are both taken because they use different blacks for the exposure ramp.
    for (int engine : {1, 3})
    {
        set("DPbv", engine);
        set("CFex", 0.3);
        for (int strips : {1, 3, 8})
        {
            BasicPanelStage stage(nullptr, 0);
            RenderParameters& p = setup.parameters;
            p.inputImage = MakeRawSource(area);
            p.currentInput = input;
            p.stageOutputArea = area;
            p.taskCount = strips;
            setup.setArea(area);
            ActiveItemRenderCacheInterface cache;
            ASSERT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);
            EXPECT_TRUE(stage.useRawColor);
            // An identity matrix has 0 here, so another value shows that the camera's matrix was
            // used.
            EXPECT_NE(stage.dng.colorMatrix(0, 1), 0.0);
            EXPECT_EQ(stage.gpuArguments.raw, 1.0f);
            // Engine 3 renders the ramp from a black of 0.0001.
            EXPECT_NEAR(stage.gpuArguments.expRamp_fBlack, engine == 3 ? 0.0001f : 0.01f, 1e-7f);
            // Static so that it survives from one pass to the next. Each engine starts with one
            // strip, which replaces the reference before the 3 and 8 strip renders are compared
            // with it; the order of the strip counts matters.
            static BFImageBufferPtr first;
            if (strips == 1)
                first = p.currentOutput;
            else
                EXPECT_TRUE(detailtest::SameSamples(*first, *p.currentOutput, 3)) << engine << " " << strips;
        }
    }

    // Layer 1 of the same source takes the rendered-image set-up.
    BasicPanelStage upper(nullptr, 1);
    // The output area and the task count stay as the last pass left them.
    setup.parameters.inputImage = MakeRawSource(area);
    setup.parameters.currentInput = input;
    ActiveItemRenderCacheInterface cache;
    ASSERT_EQ(upper.Process(setup.parameters, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);
    EXPECT_FALSE(upper.useRawColor);
}

// A Qt message handler is a plain function and cannot carry state, so the lines go into a shared
// list. A test clears it before it captures.
QStringList capturedLines;
void CaptureMessage(QtMsgType, QMessageLogContext const&, QString const& message)
{
    capturedLines << message;
}

TEST_F(BasicPanelStageTest, TimingLineForFinalRendersAndFullPreviewsOnly)
{
    capturedLines.clear();
    QtMessageHandler const previous = qInstallMessageHandler(CaptureMessage);
    auto input = MakeInput(area);
    // Kinds 0 and 1 write a line each; 2 and 6 write none.
    for (int kind : {0, 1, 2, 6})
    {
        setup.parameters.kind = kind;
        run(input, 2);
    }
    auto notLinear = MakeInput(area);
    notLinear->organization.SetColorSpace(1003);
    // The third line comes from this run: a full preview is timed even when its input is in the
    // wrong space and gives no output.
    setup.parameters.kind = 1;
    run(notLinear, 2);
    // Restored before the assertions, since a failing ASSERT would return with the capturing
    // handler still installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(capturedLines.size(), 3);
    EXPECT_TRUE(capturedLines[0].startsWith(QStringLiteral("BasicPanelStage (64,48) - FinalRendering ran in CPU in ")))
        << capturedLines[0].toStdString();
    EXPECT_TRUE(capturedLines[1].contains(QStringLiteral("FullResPreview ran in CPU")));
    EXPECT_TRUE(capturedLines[2].contains(QStringLiteral("FullResPreview ran in CPU")));
    EXPECT_TRUE(capturedLines[0].endsWith(QStringLiteral(" ms")));
}

}  // namespace

namespace {

// The largest difference of the colour samples of two float images.
float WorstDifference(BFImageBuffer const& a, BFImageBuffer const& b)
{
    // Goes over the area of `a`, so `b` has to cover it. Alpha is left out.
    float worst = 0.0f;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(*TypedSample<float>(a, x, y, c) - *TypedSample<float>(b, x, y, c)));
    return worst;
}

TEST_F(BasicPanelStageTest, AnEnabledDeviceRendersWhatTheProcessorRenders)
{
    if (!hasOpenCLPlatform())
        GTEST_SKIP() << "no OpenCL platform on this machine";
    std::shared_ptr<GPDevice> device = firstOpenCLDevice();
    ASSERT_NE(device, nullptr);
    // Rendered layers. Clarity runs on a picture of several squares whose
    // windows overlap, the squares' borders shaping the result. With the tone
    // step on a wide picture the device's tone scale agrees to its last digits
    // in linear light; near grey the kept ratios of the tone tables and the
    // gamma enlarge that to a few thousandths, and from row 90, where the
    // picture's channels meet, into another colour, so that case stays above.
    struct
    {
        // The defaults let a row list only what differs. The last row, for instance, sets a height
        // of 80 and a tolerance of 5e-3.
        char const* what;
        int engine;
        double temperature;
        double shadows = 0.0;
        double highlights = 0.0;
        int clarity = 0;
        int height = 340;
        float tolerance = 1e-5f;
    } const cases[] = {
        {"engine 1", 1, 0.0},
        {"engine 2, white balance", 2, 20.0},
        {"engine 3", 3, 0.0},
        {"engine 3, white balance", 3, -15.0},
        {"engine 3, shadows and highlights", 3, 0.0, 50.0, -40.0},
        {"engine 2, clarity raised", 2, 0.0, 0.0, 0.0, 70},
        {"engine 3, white balance, clarity lowered", 3, 10.0, 0.0, 0.0, -45},
        {"engine 3, shadows, highlights and clarity", 3, 0.0, -30.0, 45.0, 35, 80, 5e-3f},
    };
    for (auto const& c : cases)
    {
        // Clarity needs a picture of several squares; the other cases make do with the small one.
        IntRect const picture = c.clarity != 0 ? IntRect(0, 0, 600, c.height) : area;
        auto input = MakeInput(picture, 3, false, 1.3f);
        set("DPbv", c.engine);
        set("CFex", 0.4);
        set("CFbc", 25);
        set("BAsa", 15);
        set("CFte", c.temperature);
        set("20sh", c.shadows);
        set("20hi", c.highlights);
        set("CFcl", c.clarity);
        // A reach of about 22 pixels at clarity 100 over this picture.
        set("CCf2", 250);
        // Index 0 is the processor and 1 the device, in both arrays.
        BFImageBufferPtr outputs[2];
        QStringList lines[2];
        for (int onDevice : {0, 1})
        {
            if (onDevice)
                GPEngine::instance()->enableDevice(device);
            capturedLines.clear();
            // Installed for the render alone, so that the captured lines tell where this pass ran.
            QtMessageHandler const previous = qInstallMessageHandler(CaptureMessage);
            BasicPanelStage stage(nullptr, 1);
            RenderParameters& p = setup.parameters;
            p.kind = 0;
            p.inputImage = input;
            p.currentInput = input;
            p.currentOutput.reset();
            p.stageOutputArea = picture;
            p.taskCount = 2;
            setup.setArea(picture);
            ActiveItemRenderCacheInterface cache;
            // An EXPECT, not an ASSERT: returning here would leave the handler installed and the
            // device enabled for later tests.
            EXPECT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0) << c.what;
            qInstallMessageHandler(previous);
            outputs[onDevice] = p.currentOutput;
            lines[onDevice] = capturedLines;
            // Out of the engine's list again, still able to run launches.
            GPEngine::instance()->disableDevice(device);
            device->enabled = true;
        }
        ASSERT_TRUE(outputs[0] && outputs[1]) << c.what;
        // Had the stage quietly used the processor, the comparison would be of two identical
        // renders and pass without testing the device.
        EXPECT_TRUE(lines[1].join(QString()).contains(QStringLiteral("ran in GPU"))) << c.what;
        EXPECT_TRUE(lines[0].join(QString()).contains(QStringLiteral("ran in CPU"))) << c.what;
        EXPECT_LE(WorstDifference(*outputs[0], *outputs[1]), c.tolerance) << c.what;
    }
}

}  // namespace
