/*
 * Checks how AutoAnalysis turns an edit's slider positions into factors, offsets and shifts, and
 * how it turns such values back into positions. Edits go in through loaded(), which only loads
 * them; a test then calls the update_ method whose result it reads. The tone tests go on to the
 * margin and to render_ToneStep on small float images, with both successful and refused runs. The
 * last test checks applyHuePreservingOffset by comparing lightness, chroma and hue before and
 * after.
 */
#include "AutoAnalysis.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "SHtonescale.h"
#include "SliderResponse.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <array>
#include <cmath>

namespace {

// Packs four characters with the first in the top byte: "CFex" becomes 0x43466578. The text needs
// at least four characters, all ASCII, because a negative char would set the bits of the higher
// bytes too. Shifting as unsigned keeps a large first character from overflowing int.
int key(char const* text)
{
    return int(unsigned(text[0]) << 24 | unsigned(text[1]) << 16 | unsigned(text[2]) << 8 | unsigned(text[3]));
}

// The edit is destroyed on return while the tests go on using the analysis, so load_Sliders must
// take what it needs from it during the call.
std::unique_ptr<AutoAnalysis> loaded(std::initializer_list<std::pair<char const*, QVariant>> values)
{
    MediaParams edit;
    for (auto const& v : values)
        edit.setValue(key(v.first), v.second);
    auto analysis = std::make_unique<AutoAnalysis>();
    analysis->load_Sliders(edit);
    return analysis;
}

TEST(AutoAnalysis, ForwardConversions)
{
    // The factor is 2^(slider / 100), so 50 gives 1.41421. The last case is the exception: 0.5
    // would give 1.00347, but a position that close to neutral has to give 1.
    struct Case { double slider; float factor; } const factors[] = {
        {-100, 0.5f}, {-50, 0.70711f}, {0, 1.0f}, {50, 1.41421f}, {100, 2.0f}, {0.5, 1.0f}};
    for (auto const& c : factors)
    {
        auto a = loaded({{"20bl", c.slider}, {"DynC", c.slider}});
        a->update_ToneFactors();
        EXPECT_NEAR(a->blacksFactor, c.factor, 1e-5f) << c.slider;
        EXPECT_NEAR(a->dynamicContrastFactor, c.factor, 1e-5f);
    }
    // Exposure counts 1000 per stop, so 1.5 becomes 1500. Haze 50 gives 0.2 x 0.5^1.75 = 0.05946.
    // Saturation comes as text here and must still be read as a number: 1 + 12 / 100.
    auto a = loaded({{"CFex", 1.5}, {"Cdhz", 50.0}, {"BAsa", QString("12")}});
    EXPECT_TRUE(a->update_Exposure());
    EXPECT_FLOAT_EQ(a->exposureOffset, 1500.0f);
    EXPECT_TRUE(a->update_HazeLevel());
    EXPECT_NEAR(a->hazeShift, 0.0594604f, 1e-6f);
    EXPECT_TRUE(a->update_Saturation());
    EXPECT_NEAR(a->saturationFactor, 1.12f, 1e-6f);
    struct Saturation { int slider; float factor; } const saturations[] = {{-100, 0.0f}, {0, 1.0f}, {100, 2.0f}};
    for (auto const& c : saturations)
    {
        auto s = loaded({{"BAsa", c.slider}});
        s->update_Saturation();
        EXPECT_FLOAT_EQ(s->saturationFactor, c.factor);
    }
    // Text that is no number and an invalid QVariant must both count as no adjustment, not as an
    // error.
    auto junk = loaded({{"BAsa", QString("many")}, {"20sh", QVariant()}});
    EXPECT_FALSE(junk->has_Adjustments());
}

TEST(AutoAnalysis, ReverseConversions)
{
    AutoAnalysis a;
    UISlider const& tone = a.toneSliders[1];
    // The slider is 100 x log2(factor), held to -100..100: factor 4 would give 200 and returns
    // 100. A result inside the dead zone becomes 0, so 2^0.004, which is 0.4 on the slider,
    // survives a dead zone of 0.01 but not one of 0.5.
    struct Case { float factor, deadZone, slider; } const cases[] = {
        {0.5f, 0.01f, -100}, {1.0f, 0.01f, 0}, {2.0f, 0.01f, 100}, {4.0f, 0.01f, 100}, {0.0005f, 0.01f, -100},
        {1.00005f, 0.01f, 0}, {std::exp2(0.004f), 0.01f, 0.4f}, {std::exp2(0.004f), 0.5f, 0}};
    for (auto const& c : cases)
        EXPECT_NEAR(AutoAnalysis::factorSlider(tone, c.factor, c.deadZone), c.slider, 1e-3f) << c.factor;
    // Neither exposureSlider nor hazeSlider holds its result to a slider range of 100: haze 0.4
    // gives 100 x 2^(1 / 1.75) = 148.6.
    EXPECT_NEAR(a.exposureSlider(6200.0f), 6.2f, 1e-5f);
    EXPECT_NEAR(a.exposureSlider(-1000.0f), -1.0f, 1e-5f);
    EXPECT_NEAR(a.hazeSlider(0.4f), 148.6f, 0.05f);
    // The plain formula would give about 0.35 here, so tiny shifts are returned as exactly 0.
    EXPECT_EQ(a.hazeSlider(0.00001f), 0.0f);
}

TEST(AutoAnalysis, SliderResponse)
{
    // The value is 0.2 x |position / 100|^1.75 with the position's sign: -25 gives -0.2 x 0.0884 =
    // -0.01768.
    struct Case { double position; float value; } const cases[] = {
        {100, 0.2f}, {50, 0.0594604f}, {-100, -0.2f}, {-25, -0.0176777f}, {0, 0.0f}};
    for (auto const& c : cases)
    {
        // Starting at 1 shows that position 0 really writes a 0.
        float v = 1.0f;
        EXPECT_TRUE(sliderToValue(v, 0.2, c.position));
        EXPECT_NEAR(v, c.value, 1e-6f) << c.position;
        if (c.position != 0)
        {
            EXPECT_NEAR(valueToSlider(0.2, c.value), c.position, 1e-3) << c.position;
        }
    }
}

TEST(AutoAnalysis, MarginAndNeutralRender)
{
    IntRect const full(0, 0, 6000, 4000);
    // Saturation alone counts as an adjustment, yet it leaves the tone factors neutral and so
    // needs no margin.
    auto neutral = loaded({{"BAsa", 30}});
    EXPECT_TRUE(neutral->has_Adjustments());
    EXPECT_EQ(neutral->calc_ToneMargin(full, false, 1.0f), 0);
    // Neutral factors succeed without looking at the image at all.
    EXPECT_TRUE(neutral->render_ToneStep(nullptr, full, nullptr, nullptr, true, 1.0f));

    // The render parameters' default scale is 0: it counts as 1.
    auto lifted = loaded({{"20sh", 40.0}});
    EXPECT_EQ(lifted->calc_ToneMargin(full, false, 0.0f), 130);
    // Doubling the scale does not quite halve 130, so part of the margin does not shrink with the
    // scale.
    EXPECT_EQ(lifted->calc_ToneMargin(full, false, 2.0f), 66);
    EXPECT_EQ(lifted->calc_ToneMargin(full, true, 1.0f), 0);
    // The same null image that passed with neutral factors must be refused once a tone slider is
    // set.
    EXPECT_FALSE(lifted->render_ToneStep(nullptr, full, nullptr, nullptr, true, 1.0f));
}

TEST(AutoAnalysis, RenderWithoutPedestalBrightensTheShadows)
{
    auto a = loaded({{"20sh", 80.0}});
    a->toneScale().turnOffPedestal = true;
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    IntRect const area(0, 0, 8, 2);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    image->maxValue = 1;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = 0.01f * float(x + 3);
    // The step works in place. The samples run from 0.03 to 0.10, all well under grey, and each
    // column must gain more than 10 %.
    ASSERT_TRUE(a->render_ToneStep(image, area, nullptr, nullptr, true, 1.0f));
    EXPECT_EQ(image->organization.colorSpace, 1103);
    for (int x = 0; x < 8; ++x)
        EXPECT_GT(*TypedSample<float>(*image, x, 1, 1), 0.01f * float(x + 3) * 1.1f) << x;
}

// A curve so slight that it is flat on both sides of grey (possible only
// without the curve's smoothing) has no stage to run with the pedestal: the
// tone step fails and the tile keeps its samples.
TEST(AutoAnalysis, AToneStepTheProcessorRefusesLeavesTheTile)
{
    auto a = loaded({{"20sh", 3.0}});
    a->toneScale().tscSmoothing = 0.0f;
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    IntRect const area(0, 0, 40, 30);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    image->maxValue = 1;
    // Used both to fill the image and to check it, so that untouched samples compare exactly
    // equal.
    auto sample = [](int x, int c) { return 0.01f * float(x + 1) * float(c + 1); };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = sample(x, c);
    EXPECT_FALSE(a->render_ToneStep(image, area, nullptr, nullptr, true, 1.0f));
    // These two show that the refusal came with the pedestal on, unlike the run in the test
    // before.
    EXPECT_TRUE(a->toneScale().usePedestal);
    EXPECT_EQ(a->toneScale().tscMode, 3);
    EXPECT_EQ(image->organization.colorSpace, 1103);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(*TypedSample<float>(*image, x, 7, 2), sample(x, 2)) << x;
}

}  // namespace

namespace {

TEST(AutoAnalysis, HuePreservingOffset)
{
    ColorSpaceConversion const& csc = ColorSpaceConversion::instance();
    // Results are indexed 0 for lightness, 1 for chroma and 2 for hue.
    auto lch = [&](float r, float g, float b) {
        float const in[3] = {r, g, b};
        std::array<float, 3> out{};
        csc.linearRGBToLCH(in, out.data(), 1, 3, 3);
        return out;
    };
    // A coloured pixel brightened keeps its hue and gains no more chroma than allowed.
    float r[3] = {0.4f, 0.1f, 0.5f}, g[3] = {0.2f, 0.1f, 0.5f}, b[3] = {0.1f, 0.05f, 0.5f};
    // The channels are separate arrays changed in place. Pixel 0 is coloured and pixel 2 is grey,
    // which should end at 0.5 + 0.1 = 0.6.
    applyHuePreservingOffset(r, g, b, 3, 1.0f, 0.1f, 1.5f);
    EXPECT_NEAR(lch(r[0], g[0], b[0])[2], lch(0.4f, 0.2f, 0.1f)[2], 0.01f);
    EXPECT_GT(lch(r[0], g[0], b[0])[0], lch(0.4f, 0.2f, 0.1f)[0]);
    // Grey stays grey.
    EXPECT_NEAR(r[2], g[2], 1e-3f);
    EXPECT_NEAR(g[2], b[2], 1e-3f);
    EXPECT_NEAR(g[2], 0.6f, 2e-3f);
    // A darkening that clamps a channel at 0 raises the chroma: held to at
    // most 1.5 times its own, the hue kept.
    float dr[1] = {0.3f}, dg[1] = {0.2f}, db[1] = {0.06f};
    float const before = lch(0.3f, 0.2f, 0.06f)[1];
    // Blue would become 0.06 - 0.08 = -0.02 and is the channel that clamps; red and green stay
    // positive at 0.22 and 0.12.
    applyHuePreservingOffset(dr, dg, db, 1, 1.0f, -0.08f, 1.5f);
    EXPECT_LE(lch(dr[0], dg[0], db[0])[1], 1.5f * before + 2e-3f);
    EXPECT_NEAR(lch(dr[0], dg[0], db[0])[2], lch(0.3f, 0.2f, 0.06f)[2], 0.01f);
    // Nothing to do for no pixels.
    float one = 0.5f;
    // All three channels point at one value, so a write through any of them would show.
    applyHuePreservingOffset(&one, &one, &one, 0, 1.0f, 0.3f, 1.5f);
    EXPECT_EQ(one, 0.5f);
}

}  // namespace
