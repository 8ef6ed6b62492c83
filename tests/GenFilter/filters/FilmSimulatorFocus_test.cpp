/*
 * Checks a stage that applies blur with a lens warp, sharpening and halation to a picture. The
 * fixture keeps the edit, the picture's area and a synthetic scene; tests set values by
 * four-letter code and render through one helper, whole or in strips. Results are compared with
 * the source, with another setting or with a differently split run. Since values stay in the edit,
 * each rendering depends on what the test set before it. The last test covers how brightness is
 * read and scaled in the various colour models.
 */
#include "FilmSimulatorFocus.h"

#include "CreativeTestImages.h"
#include "FocusEffectParameters.h"
#include "FourCharCode.h"
#include "ProgressRange.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace creativetest;
using namespace FilmSimulatorUtils;

namespace {

// A 48 x 36 image with edges, gradients and a bright spot.
BFImageBufferPtr makeScene(IntRect const& area, bool alpha = false)
{
    auto image = makeImage(area, 3, alpha);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const float checker = ((x / 6 + y / 6) % 2) ? 0.25f : 0.0f;
            // The spot covers columns 28 to 32 and rows 10 to 14. Red can pass 1 there: at (30,
            // 12) it is 0.2 + 0.25 + 0.6 = 1.05.
            const float bright = (std::abs(x - 30) < 3 && std::abs(y - 12) < 3) ? 0.6f : 0.0f;
            setPixel(*image, x, y, 0.2f + checker + bright, 0.3f + 0.01f * x, 0.5f - 0.01f * y + checker);
            if (alpha)
                at(*image, x, y, 3) = 0.5f + 0.01f * x;
        }
    return image;
}

class FocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area = IntRect(0, 0, 48, 36);
        setup.setArea(area);
        // The whole picture is the reference area, also when only a strip of it is rendered.
        setup.parameters.orientedArea = area;
        source = makeScene(area);
    }
    void set(const char (&code)[5], const QVariant& value) { setup.edit.setValue(fourCharCode(code), value); }
    // The destination copies the source's channel layout, so a test can switch to a source with
    // alpha without further changes. Each strip is a view into the common destination, while the
    // source is handed over whole, which lets a filter look beyond the strip's edges.
    BFImageBufferPtr focused(bool colour = true, unsigned strips = 1)
    {
        auto destination = makeImage(area, source->organization.colorChannels, source->organization.hasAlpha);
        for (IntRect const& strip : area.DivideIntoHorizontalStrips(strips)) {
            BFImageBuffer tile(*destination, strip);
            applyFocus(setup.parameters, nullptr, *source, tile, colour);
        }
        return destination;
    }
    // Mean absolute change against the source over a rectangle.
    double change(BFImageBuffer const& result, IntRect const& r)
    {
        double sum = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::fabs(at(result, x, y, c) - at(*source, x, y, c));
        return sum / ((r.right - r.left) * (r.bottom - r.top) * 3);
    }

    RenderSetup setup;
    IntRect area;
    BFImageBufferPtr source;
};

TEST_F(FocusTest, Predicate)
{
    struct Case
    {
        bool focus;
        int opacity;
        double sharpen;
        int halation;
        bool active;
    };
    // The switch alone does nothing, and neither do the amounts without it. With the switch on,
    // one amount above 0 is enough.
    for (const Case c : {Case{false, 0, 0, 0, false}, Case{false, 50, 10, 10, false}, Case{true, 0, 0, 0, false},
                         Case{true, 50, 0, 0, true}, Case{true, 0, 5, 0, true}, Case{true, 0, 0, 10, true}}) {
        set("FOen", c.focus);
        set("CFbo", c.opacity);
        set("CFsa", c.sharpen);
        set("IRho", c.halation);
        EXPECT_EQ(isFocusActive(setup.edit), c.active) << c.focus << c.opacity << c.sharpen << c.halation;
    }
}

TEST_F(FocusTest, HalationMargin)
{
    EXPECT_EQ(halationMargin(setup.parameters), 0);
    set("IRho", 50);
    const float sigma = infraredHalationRadius(setup.edit, area);
    EXPECT_GE(sigma, 1.0f);
    // The margin is three sigma rounded to the nearest whole pixel: a sigma of 1.2 would give 3.6
    // and so a margin of 4.
    EXPECT_EQ(halationMargin(setup.parameters), int(std::floor(3 * sigma + 0.5f)));
}

TEST_F(FocusTest, NeutralParametersLeaveTheImage)
{
    set("FOen", true);
    EXPECT_EQ(firstDifference(*focused(), *source, 3), -1);
    // A sharpen amount at 0.001 does not sharpen.
    set("CFsa", 0.001);
    EXPECT_EQ(firstDifference(*focused(), *source, 3), -1);
}

TEST_F(FocusTest, HalationKeepsWhiteAndFarDarkPixels)
{
    set("FOen", true);
    set("IRho", 100);
    set("IRhg", 1.0);
    // Replaces the scene by a flat dark picture with one white patch in the corner, so any change
    // can only come from that patch.
    source = makeImage(area);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            setPixel(*source, x, y, 0.1f, 0.2f, 0.3f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            setPixel(*source, x, y, 1.0f, 1.0f, 1.0f);
    auto result = focused();
    for (int c = 0; c < 3; ++c) {
        // White is already at the maximum, so the glow must not push it higher or pull it down.
        EXPECT_FLOAT_EQ(at(*result, 0, 0, c), 1.0f);
        // This pixel is too far from the patch for the glow to reach it.
        EXPECT_FLOAT_EQ(at(*result, 40, 30, c), at(*source, 40, 30, c));
    }
    // Next to the bright patch the glow lifts the dark pixels.
    EXPECT_GT(at(*result, 5, 1, 0), 0.1f);
}

TEST_F(FocusTest, LensWarpKeepsTheCentreSharper)
{
    set("FOen", true);
    set("CFbo", 100);
    set("CFbr", 50.0);
    set("CFlb", 100);
    auto warped = focused();
    const double centre = change(*warped, IntRect(18, 12, 30, 24));
    const double corner = change(*warped, IntRect(0, 0, 8, 8));
    // The warp makes the blur depend on the position: the middle changes less than the corner.
    EXPECT_LT(centre, corner);

    // Without warp the blend is uniform: the same opacity everywhere.
    set("CFlb", 0);
    set("CFbo", 40);
    auto partial = focused();
    set("CFbo", 100);
    auto full = focused();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(at(*partial, 20, 20, c),
                    at(*source, 20, 20, c) + 0.4f * (at(*full, 20, 20, c) - at(*source, 20, 20, c)), 1e-5);
}

TEST_F(FocusTest, SharpeningBrightnessOnlyInColourMode)
{
    set("FOen", true);
    set("CFsa", 60.0);
    set("CFsr", 100.0);
    set("CFsl", true);
    auto colourBrightness = focused(true);
    // CFsl is still on here, and only the colour argument differs from the previous rendering.
    auto blackAndWhite = focused(false);
    set("CFsl", false);
    auto colourChannels = focused(true);
    // Without colour mode the brightness setting is ignored, so the result equals sharpening each
    // channel by itself.
    EXPECT_EQ(firstDifference(*blackAndWhite, *colourChannels, 3), -1);
    EXPECT_NE(firstDifference(*colourBrightness, *colourChannels, 3), -1);
    // Guards against a pass in which no sharpening took place at all.
    EXPECT_GT(change(*colourChannels, area), 0.001);
}

// Stored values beyond the sliders' ranges act as they stand: a sharpening
// amount or lens warp above 100 is stronger than at 100, a threshold below
// 0 lets every difference through.
TEST_F(FocusTest, StoredValuesBeyondTheSlidersAreNotHeldToThem)
{
    set("FOen", true);
    set("CFsr", 100.0);
    struct Case
    {
        char key[5];
        QVariant atLimit;
        QVariant beyond;
    };
    // Each round first puts back the base values, because the edit keeps what the previous round
    // stored. The blur opacity is raised to 60 only for the warp, which needs a blur to act on; in
    // the other rounds it is 0, so a difference must come from the sharpening.
    for (const Case& c : {Case{"CFsa", 100.0, 150.0}, Case{"CFst", 0.0, -30.0}, Case{"CFlb", 100, 160}}) {
        set("CFsa", 50.0);
        set("CFst", 0.0);
        set("CFlb", 0);
        set("CFbo", QString::fromLatin1(c.key) == QLatin1String("CFlb") ? 60 : 0);
        set("CFbr", 30.0);
        set(c.key, c.atLimit);
        // Rendered before the key gets its value beyond the limit, since both renderings read the
        // same edit.
        auto limit = focused(true);
        set(c.key, c.beyond);
        EXPECT_NE(firstDifference(*limit, *focused(true), 3), -1) << c.key;
    }
}

TEST_F(FocusTest, StripCountsGiveIdenticalResults)
{
    set("FOen", true);
    set("CFbo", 60);
    set("CFbr", 30.0);
    set("CFlb", 40);
    set("CFsa", 40.0);
    set("CFsr", 80.0);
    set("CFst", 10.0);
    set("IRho", 70);
    set("IRhg", 60.0);
    for (bool alpha : {false, true}) {
        source = makeScene(area, alpha);
        // With alpha the comparison takes in the fourth channel as well.
        const int channels = alpha ? 4 : 3;
        auto whole = focused(true, 1);
        // If the effects had no influence, any split would match, so this makes sure that there is
        // something to compare.
        EXPECT_GT(change(*whole, area), 0.001);
        EXPECT_EQ(firstDifference(*whole, *focused(true, 3), channels), -1) << alpha;
        EXPECT_EQ(firstDifference(*whole, *focused(true, 8), channels), -1) << alpha;
    }
    // A blur wide enough to be decimated.
    set("CFbr", 100.0);
    source = makeScene(area);
    auto whole = focused(true, 1);
    // A reduced picture must be sampled at the same positions for every split; a grid that started
    // anew at each strip would show here.
    EXPECT_EQ(firstDifference(*whole, *focused(true, 3), 3), -1);
    EXPECT_EQ(firstDifference(*whole, *focused(true, 8), 3), -1);
}

TEST(FocusPixels, BrightnessByColourModel)
{
    // One set of samples serves all models, and those with fewer channels use just the first ones.
    const float pixel[4] = {0.5f, 0.4f, 0.3f, 0.8f};
    struct Case
    {
        ColorModel model;
        int channels;
        float brightness;
        float scaled[4];
    };
    // The RGB luma is 0.1495 + 0.2348 + 0.0342 = 0.4185, and with four channels it is multiplied
    // by the last one, 0.8, to 0.3348. Where a single channel carries the brightness, as in Lab,
    // only that one is scaled and the rest is copied.
    const Case cases[] = {
        {ColorModelRGB, 3, 0.299f * 0.5f + 0.587f * 0.4f + 0.114f * 0.3f, {1.0f, 0.8f, 0.6f, 0}},
        {ColorModel(1), 3, 0.3f, {0.5f, 0.4f, 0.6f, 0}},
        {ColorModelCMYK, 4, (0.299f * 0.5f + 0.587f * 0.4f + 0.114f * 0.3f) * 0.8f, {1.0f, 0.8f, 0.6f, 1.6f}},
        {ColorModelLab, 3, 0.5f, {1.0f, 0.4f, 0.3f, 0}},
        {ColorModelGray, 1, 0.5f, {1.0f, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PixelOrganization org(c.model, c.channels, false);
        EXPECT_FLOAT_EQ(pixelBrightness(org, pixel), c.brightness) << int(c.model);
        float out[4] = {0, 0, 0, 0};
        // Doubling takes 0.8 to 1.6, which shows that the scaling does not clip at 1.
        scalePixelBrightness(org, pixel, out, 2.0f);
        for (int i = 0; i < c.channels; ++i)
            EXPECT_FLOAT_EQ(out[i], c.scaled[i]) << int(c.model) << " channel " << i;
    }
}

}  // namespace
