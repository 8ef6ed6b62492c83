/*
 * Tests the stage that shows which pixels a colour edit selects, and the grey-image check. Sources
 * are small float images filled by a function, and the edits are stored as text in the media
 * parameters. The display parameters say which edit to show and in which overlay mode. A stage
 * remembers the edit it last found, so repeated runs of one stage are not independent, and
 * settings have to be made before the tasks are divided.
 */
#include "ColorOverlayStage.h"
#include "IsGrayscaleImage.h"

#include "BFImageBuffer.h"
#include "ColorEdit.h"
#include "ColorEditList.h"
#include "ColorManager.h"
#include "DisplayParams.h"
#include "DummyAbortTester.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "RenderStageTask.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Rgba = std::array<float, 4>;

// Builds an RGB image with alpha and fills it from value(x, y). The parameter is a plain function
// pointer, so only lambdas without captures can be passed.
std::shared_ptr<BFImageBuffer> MakeSource(IntRect const& area, Rgba (*value)(int x, int y), int colorSpace = 1003,
                                          int bytes = 4)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(org, area, bytes);
    // Samples of other sizes are left unfilled, since writing floats into two-byte samples would
    // run past the buffer.
    if (bytes == 4)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int c = 0; c < 4; ++c)
                    *static_cast<float*>((*image)(Vector2<int>(x, y), c)) = value(x, y)[size_t(c)];
    return image;
}

// Reads four float channels without checking, so the image must have alpha, four-byte samples and
// the point inside its area.
Rgba At(BFImageBuffer const& image, int x, int y)
{
    Rgba v{};
    for (int c = 0; c < 4; ++c)
        v[size_t(c)] = *static_cast<float*>(image(Vector2<int>(x, y), c));
    return v;
}

// The "CHel" text of a list of colour edits whose from-ranges are given.
QString EditListText(std::initializer_list<LCHpod> ranges)
{
    ColorEditList list;
    for (LCHpod const& range : ranges)
    {
        ColorEdit edit;
        edit.from = range;
        list.append(edit);
    }
    return list.toJson();
}

// Limits lightness alone and leaves the rest of the range at its defaults. Callers place the outer
// points beyond the scale, such as 1.1 or -0.1, so that pure white or black lies on the fully
// selected part and not on the slope.
LCHpod LightnessRange(float min, float low, float high, float max)
{
    LCHpod range;
    range.lum.setPoints(min, low, high, max);
    return range;
}

// Holds a stage together with everything it needs for a run. The parameters point at the abort
// tester and media parameters of the same object, so those are declared first and destroyed last,
// and a copy of this object would still point into the original.
struct OverlayRun
{
    DummyAbortTester abort;
    MediaParams params;
    RenderParameters p;
    ColorOverlayStage stage{nullptr, 0};

    // Without an output area the stage renders exactly the area of the input.
    explicit OverlayRun(std::shared_ptr<BFImageBuffer> const& input, IntRect const* outputArea = nullptr)
    {
        p.abortTester = &abort;
        p.params = &params;
        p.currentInput = input;
        p.stageOutputArea = outputArea ? *outputArea : input->area;
    }

    // Replaces the whole overlay setting, so colour and opacity go back to their defaults with
    // each call.
    void SetOverlay(int mode, bool greySwitch = false)
    {
        DisplayParams::ColorRangeOverlay overlay;
        overlay.mode = mode;
        overlay.greySwitch = greySwitch;
        params.displayParams().setColorRangeOverlay(overlay);
    }

    // Chooses the entry of the edit list by its index, counted from 0. No check is made here,
    // which lets tests pass an index outside the list.
    void ShowItem(int item) { params.displayParams().setValues({{fourCharCode("PDli"), item}}); }

    // Divides and runs the work, and returns the number of tasks so a test can tell when there was
    // nothing to do. It may be called again on the same stage after the settings change.
    size_t Go(int taskCount = 3)
    {
        auto tasks = stage.DivideIntoTasks(taskCount, &p);
        for (auto const& task : tasks)
            task->Run();
        return tasks.size();
    }
};

void ExpectPixel(Rgba const& got, Rgba const& want, char const* what)
{
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], 1e-5f) << what << " channel " << c;
}

}  // namespace

TEST(ColorOverlayStage, FullRangeEditSelectsEverything)
{
    auto source = MakeSource(IntRect(0, 0, 12, 9), [](int x, int y) {
        return Rgba{x / 12.0f, y / 9.0f, 0.5f, 1.0f};
    });
    {
        OverlayRun run(source);
        run.SetOverlay(1);
        // No edit list has been stored, so the default edit applies and selects every pixel. Mode
        // 1 shows the selection itself: red where selected, black elsewhere.
        EXPECT_EQ(run.Go(), 3u);
        ExpectPixel(At(*run.p.currentOutput, 7, 4), Rgba{1, 0, 0, 1}, "mask alone");
    }
    {
        OverlayRun run(source);  // defaults: mode 0, hue 0, opacity 0.3
        run.Go();
        Rgba const in = At(*source, 6, 3);
        // The tint moves each channel 30 % of the way to red. The pixel (0.5, 0.333, 0.5) becomes
        // (0.65, 0.233, 0.35).
        ExpectPixel(At(*run.p.currentOutput, 6, 3),
                    Rgba{in[0] + (1 - in[0]) * 0.3f, in[1] * 0.7f, in[2] * 0.7f, 1.0f}, "tint");
        // The tint goes into an image of its own, so the input stays usable for others.
        EXPECT_NE(run.p.currentOutput, source);
    }
}

TEST(ColorOverlayStage, ColourAndOpacityBySwitchAndMode)
{
    auto source = MakeSource(IntRect(0, 0, 4, 4), [](int, int) { return Rgba{0.2f, 0.4f, 0.6f, 1.0f}; });
    struct Case
    {
        bool greySwitch;
        int mode;
        QColor colour;
        float opacity;
    };
    // The grey switch gives white at full opacity in modes 0 and 1. Mode 2 ignores the switch and
    // keeps the default red at 0.3, as does mode 0 without it.
    for (Case const& c : {Case{true, 1, Qt::white, 1.0f}, Case{true, 0, Qt::white, 1.0f},
                         Case{true, 2, QColor::fromHsvF(0.0, 1, 1, 1), 0.3f}, Case{false, 0, QColor(255, 0, 0), 0.3f}})
    {
        OverlayRun run(source);
        run.SetOverlay(c.mode, c.greySwitch);
        run.Go();
        // Comparing rgb() values ignores how a colour was specified; two QColor objects made from
        // HSV and from RGB would differ even for the same red.
        EXPECT_EQ(run.stage.overlayColor.rgb(), c.colour.rgb()) << c.greySwitch << " " << c.mode;
        EXPECT_FLOAT_EQ(run.stage.opacity, c.opacity) << c.greySwitch << " " << c.mode;
    }
}

TEST(ColorOverlayStage, TheItemToShowPicksTheEditOfTheLayer)
{
    auto source = MakeSource(IntRect(0, 0, 2, 1), [](int x, int) {
        float const v = x == 0 ? 0.0f : 1.0f;
        return Rgba{v, v, v, 1.0f};
    });
    Rgba const red{1, 0, 0, 1}, none{0, 0, 0, 1};
    struct Case
    {
        int item;
        Rgba dark, bright;
    };
    // Entry 0 keeps everything, entry 1 only the light colours, entry 2 only
    // the dark ones.
    for (Case const& c : {Case{0, red, red}, Case{1, none, red}, Case{2, red, none}})
    {
        OverlayRun run(source);
        run.SetOverlay(1);
        // The list is stored once per run and holds three entries, so the item index alone decides
        // which pixels turn red.
        run.params.setValue(fourCharCode("CHel"),
                            EditListText({LCHpod(), LightnessRange(0.4f, 0.5f, 1.0f, 1.1f),
                                          LightnessRange(-0.1f, 0.0f, 0.1f, 0.2f)}));
        run.ShowItem(c.item);
        run.Go(1);
        ExpectPixel(At(*run.p.currentOutput, 0, 0), c.dark, "black");
        ExpectPixel(At(*run.p.currentOutput, 1, 0), c.bright, "white");
    }
}

TEST(ColorOverlayStage, ReadsTheListOfItsOwnLayer)
{
    auto source = MakeSource(IntRect(0, 0, 2, 1), [](int x, int) {
        float const v = x == 0 ? 0.0f : 1.0f;
        return Rgba{v, v, v, 1.0f};
    });
    OverlayRun run(source);
    // The stage inside OverlayRun belongs to layer 0, so a second one is made for layer 1 and its
    // tasks are run by hand.
    ColorOverlayStage stage{nullptr, 1};
    run.SetOverlay(1);
    run.params.appendLayer();
    run.params.setValue(1, fourCharCode("CHel"), EditListText({LightnessRange(0.4f, 0.5f, 1.0f, 1.1f)}));
    // Makes layer 0 current again, so the stage finds the list through its own layer number and
    // not through the current layer. Layer 0 gets no list in this test; falling back to it would
    // select black as well.
    run.params.setCurrentLayer(0);
    run.ShowItem(0);
    auto tasks = stage.DivideIntoTasks(1, &run.p);
    ASSERT_EQ(tasks.size(), 1u);
    tasks[0]->Run();
    ExpectPixel(At(*run.p.currentOutput, 0, 0), Rgba{0, 0, 0, 1}, "black is outside the range");
    ExpectPixel(At(*run.p.currentOutput, 1, 0), Rgba{1, 0, 0, 1}, "white is inside");
}

TEST(ColorOverlayStage, AnItemOutsideTheListKeepsThePreviousEdit)
{
    auto source = MakeSource(IntRect(0, 0, 2, 1), [](int x, int) {
        float const v = x == 0 ? 0.0f : 1.0f;
        return Rgba{v, v, v, 1.0f};
    });
    OverlayRun run(source);
    run.SetOverlay(1);
    // The list has a single entry, so 0 is the one valid index.
    run.params.setValue(fourCharCode("CHel"), EditListText({LightnessRange(0.4f, 0.5f, 1.0f, 1.1f)}));
    // Nothing found yet: the default edit selects everything.
    run.ShowItem(1);
    run.Go(1);
    ExpectPixel(At(*run.p.currentOutput, 0, 0), Rgba{1, 0, 0, 1}, "default edit");
    // A valid index now replaces the default edit, and the stage keeps it for the runs that
    // follow.
    run.ShowItem(0);
    run.Go(1);
    LCHpod const shown = run.stage.colorEdit.from;
    // Covers an index below the list, one just past its end and one far beyond. Black staying
    // unselected shows that the stage did not return to the default edit.
    for (int item : {-1, 1, 5})
    {
        run.ShowItem(item);
        run.Go(1);
        EXPECT_EQ(run.stage.colorEdit.from, shown) << item;
        ExpectPixel(At(*run.p.currentOutput, 0, 0), Rgba{0, 0, 0, 1}, "kept edit");
        ExpectPixel(At(*run.p.currentOutput, 1, 0), Rgba{1, 0, 0, 1}, "kept edit");
    }
}

TEST(ColorOverlayStage, ModeOneOutsideTheSourceIsUnselected)
{
    auto source = MakeSource(IntRect(0, 0, 4, 4), [](int, int) { return Rgba{0.5f, 0.5f, 0.5f, 1.0f}; });
    // The output is two columns wider than the source, so columns 4 and 5 have no source pixels.
    IntRect const larger(0, 0, 6, 4);
    OverlayRun run(source, &larger);
    run.SetOverlay(1);
    run.Go(2);
    ExpectPixel(At(*run.p.currentOutput, 5, 2), Rgba{0, 0, 0, 1}, "outside");
    ExpectPixel(At(*run.p.currentOutput, 2, 2), Rgba{1, 0, 0, 1}, "inside");
}

TEST(ColorOverlayStage, NoWorkingImageMeansNoTasks)
{
    // The first input has another colour space number than the 1003 used elsewhere, the second has
    // two-byte samples; either is enough for the stage to do nothing.
    for (auto const& input : {MakeSource(IntRect(0, 0, 4, 4), [](int, int) { return Rgba{}; }, 1000),
                              MakeSource(IntRect(0, 0, 4, 4), [](int, int) { return Rgba{}; }, 1003, 2)})
    {
        OverlayRun run(input);
        // Put in place beforehand to show that a stage without tasks leaves the current output
        // alone. The comparison is by pointer.
        auto const previous = std::make_shared<BFImageBuffer>(input->organization, input->area, input->bytesPerSample);
        run.p.currentOutput = previous;
        EXPECT_EQ(run.Go(), 0u);
        EXPECT_EQ(run.p.currentOutput, previous);
    }
}

TEST(IsGrayscaleImage, EverySampleMustMatch)
{
    EXPECT_TRUE(IsGrayscaleImage(*MakeSource(IntRect(0, 0, 3, 3), [](int x, int) {
        float const v = x / 3.0f;
        return Rgba{v, v, v, v};
    })));
    // Alpha differs from the colour samples.
    EXPECT_FALSE(IsGrayscaleImage(*MakeSource(IntRect(0, 0, 3, 3), [](int, int) { return Rgba{0.5f, 0.5f, 0.5f, 1}; })));
    // An image without samples holds none that differ, so it counts as grey.
    EXPECT_TRUE(IsGrayscaleImage(BFImageBuffer(PixelOrganization(), IntRect(), 4)));
}

TEST(ColorOverlayStage, AGreySourceIsSelectedByLightnessOnly)
{
    auto source = MakeSource(IntRect(0, 0, 5, 2), [](int x, int) {
        float const v = x / 4.0f;
        return Rgba{v, v, v, v};
    });
    OverlayRun run(source);
    run.SetOverlay(1);
    // Restricts the hue and nothing else. Grey pixels have no meaningful hue, so the restriction
    // must not exclude them.
    LCHpod hueOnly;
    hueOnly.hue.setPoints(1.0f, 1.5f, 2.0f, 2.5f);
    run.params.setValue(fourCharCode("CHel"), EditListText({hueOnly}));
    run.ShowItem(0);
    run.Go(2);
    for (int x = 0; x < 5; ++x)
        EXPECT_NEAR(At(*run.p.currentOutput, x, 1)[0], 1.0f, 1e-5f) << x;
}

TEST(ColorOverlayStage, ModeTwoTintsAGreyImageOfTheLightness)
{
    auto source = MakeSource(IntRect(0, 0, 3, 2), [](int, int) { return Rgba{1.0f, 1.0f, 1.0f, 1.0f}; });
    OverlayRun run(source);
    run.SetOverlay(2);
    run.Go(2);
    // White has lightness 100: the grey image is 1, tinted 30 % towards red.
    ExpectPixel(At(*run.p.currentOutput, 2, 1), Rgba{1.0f, 0.7f, 0.7f, 1.0f}, "mode 2");
}

TEST(ColorOverlayStage, ModeTwoGreyIsTheLightnessOfTheSamplesAsLinear)
{
    // L* of a linear 0.5 grey: 116 * 0.5^(1/3) - 16 = 76.07.
    auto source = MakeSource(IntRect(0, 0, 3, 2), [](int, int) { return Rgba{0.5f, 0.5f, 0.5f, 1.0f}; });
    OverlayRun run(source);
    run.SetOverlay(2);
    run.Go(2);
    // The exact value is 0.76069. Rounding it to four digits shifts the expected green by about
    // 5e-6, still within the 1e-5 that ExpectPixel allows; three digits would not be enough. The
    // expected pixel is about (0.832, 0.532, 0.532).
    float const n = 0.7607f;
    ExpectPixel(At(*run.p.currentOutput, 1, 1), Rgba{n + (1.0f - n) * 0.3f, n * 0.7f, n * 0.7f, 1.0f}, "grey 0.5");
}
