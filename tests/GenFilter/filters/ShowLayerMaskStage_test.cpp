/*
 * Checks the picture a mask preview stage draws for each display mode, and the overlay colour and
 * opacity it derives from the settings. Display ties a pipeline, parameters and a 12x8 input
 * together; its show method stores the settings, builds a stage from them, runs it and hands back
 * the output. Mode 1 draws mask coverage, 2 lightness and 3 chroma, while the other tested modes
 * pass the image through. Tests change the pipeline or the input before calling show, which uses
 * whatever is set at that moment.
 */
#include "ShowLayerMaskStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "DisplayParams.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

namespace {

IntRect const kArea(0, 0, 12, 8);

// The parameters hold the addresses of params and abort, so a copied Display would still point
// into the one it came from. Both members are declared before p and therefore outlive it.
struct Display
{
    LumivaneRenderPipeline pipeline{0};
    MediaParams params;
    DummyAbortTester abort;
    RenderParameters p;

    Display()
    {
        p.params = &params;
        p.abortTester = &abort;
        p.taskCount = 3;
        p.stageOutputArea = kArea;
        p.currentInput = makeTestImage(kArea, 4, ColorManager::kProPhotoRGB, true);
    }

    // The settings must be stored before the stage is built, because its constructor already works
    // out colour, opacity and mode. The output is not cleared here, so a test for no output needs
    // a Display that has not drawn yet.
    std::shared_ptr<BFImageBuffer> show(int mode, bool grey, float hue = 0.0f)
    {
        DisplayParams::ColorRangeOverlay settings;
        settings.mode = mode;
        settings.greySwitch = grey;
        settings.hue = hue;
        settings.greyLevel = 0.25f;
        params.displayParams().setColorRangeOverlay(settings);
        ShowLayerMaskStage stage(&pipeline, params.displayParams());
        ActiveItemRenderCacheInterface cache;
        // EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);
        return p.currentOutput;
    }
};

float at(const std::shared_ptr<BFImageBuffer>& image, int x, int y, int c)
{
    return *TypedSample<float>(*image, x, y, c);
}

class ShowLayerMaskStageTest : public FullEditTest
{
};

}  // namespace

TEST_F(ShowLayerMaskStageTest, MaskOnlyDrawsTheCoverageInTheOverlayColour)
{
    for (bool covered : {true, false})
    {
        Display display;
        // No mask is set, so this flag alone decides the coverage of the whole picture: true gives
        // 1 and false gives 0, with alpha 1 either way.
        display.pipeline.layerMaskOutsideCovered = covered;
        auto const white = display.show(1, true);
        ASSERT_TRUE(white);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(at(white, 5, 5, c), covered ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(at(white, 5, 5, 3), 1.0f);
    }

    // A half-covering mask over part of the image, in red (hue 0).
    Display display;
    auto mask = std::make_shared<SingleChannelImage<unsigned short>>(IntRect(0, 0, 6, 8));
    // Full coverage corresponds to 32768, not 65535: 16384 / 32768 gives the 0.5 expected in the
    // red channel. The mask spans columns 0 to 5, which puts x = 2 inside and x = 10 outside.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            *mask->SampleAt(x, y) = 16384;
    display.pipeline.layerMask = mask;
    display.pipeline.layerMaskArea = mask->area;
    auto const red = display.show(1, false, 0.0f);
    EXPECT_FLOAT_EQ(at(red, 2, 3, 0), 0.5f);
    EXPECT_FLOAT_EQ(at(red, 2, 3, 1), 0.0f);
    EXPECT_FLOAT_EQ(at(red, 2, 3, 2), 0.0f);
    // Beyond the mask's area: no coverage, but every sample written.
    EXPECT_FLOAT_EQ(at(red, 10, 3, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(red, 10, 3, 3), 1.0f);
}

TEST_F(ShowLayerMaskStageTest, OtherModesShowTheImageOrItsLightnessOrChroma)
{
    // Mode 9 has no drawing of its own and shows the image just as 0 and 4 do.
    for (int mode : {0, 4, 9})
    {
        Display display;
        auto const shown = display.show(mode, false);
        EXPECT_TRUE(sameSamples(*shown, *display.p.currentInput)) << mode;
    }
    for (int mode : {2, 3})
    {
        Display display;
        auto const shown = display.show(mode, false);
        BFImageBuffer const& in = *display.p.currentInput;
        float lch[3];
        ColorSpaceConversion::instance().linearRGBToLCH(TypedSample<float>(in, 7, 2, 0), lch, 1, 4, 3);
        // Lightness is shown as it is and chroma at half its value, so a chroma of 0.6 would
        // appear as 0.3 in all three colour channels. Alpha is taken from the input.
        float const expected = mode == 2 ? lch[0] : lch[1] * 0.5f;
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(at(shown, 7, 2, c), expected) << mode;
        EXPECT_FLOAT_EQ(at(shown, 7, 2, 3), *TypedSample<float>(in, 7, 2, 3));
    }
}

TEST_F(ShowLayerMaskStageTest, WithoutAFloatProPhotoImageThePreviewStaysAsItIs)
{
    Display display;
    // Samples of 2 bytes are not floats. The stage draws nothing for them but still reports 0,
    // which show checks.
    display.p.currentInput = makeTestImage(kArea, 2, ColorManager::kProPhotoRGB);
    EXPECT_FALSE(display.show(1, true));
    // The 2-byte input stays in place; with a float base image in the pipeline, mode 0 yields an
    // output.
    display.pipeline.baseImage = makeTestImage(kArea, 4, ColorManager::kProPhotoRGB);
    EXPECT_TRUE(display.show(0, true));
}

TEST_F(ShowLayerMaskStageTest, OverlayColourAndOpacityFollowTheSwitchAndMode)
{
    struct Case
    {
        bool greySwitch;
        int mode;
        QColor colour;
        float opacity;
    };
    // QColor equality also compares the colour model, so the expected hue is built as HSV and the
    // grey as RGB.
    QColor const hue = QColor::fromHsvF(0.5, 1.0, 1.0, 1.0);
    QColor const grey = QColor::fromRgbF(0.25, 0.25, 0.25, 1.0);
    // With the switch off the hue is used whatever the mode. With it on, mode 1 gives opaque
    // white, modes 2 and 3 keep the hue, and modes 0 and 4 take the grey level and its opacity.
    Case const cases[] = {
        {false, 0, hue, 0.3f}, {false, 1, hue, 0.3f}, {true, 1, Qt::white, 1.0f}, {true, 2, hue, 0.3f},
        {true, 3, hue, 0.3f},  {true, 0, grey, 0.6f},  {true, 4, grey, 0.6f},
    };
    for (Case const& c : cases)
    {
        DisplayParams::ColorRangeOverlay settings;
        settings.greySwitch = c.greySwitch;
        settings.mode = c.mode;
        settings.hue = 0.5f;
        settings.greyLevel = 0.25f;
        settings.colorOpacity = 0.3f;
        settings.greyOpacity = 0.6f;
        MediaParams params;
        params.displayParams().setColorRangeOverlay(settings);
        LumivaneRenderPipeline pipeline(0);
        ShowLayerMaskStage const stage(&pipeline, params.displayParams());
        // Process is not called: these values are ready once the constructor returns.
        EXPECT_EQ(stage.overlayColor, c.colour) << c.greySwitch << " " << c.mode;
        EXPECT_FLOAT_EQ(stage.overlayOpacity, c.opacity) << c.greySwitch << " " << c.mode;
        EXPECT_EQ(stage.maskDisplayMode, c.mode);
    }
}
