/*
 * Checks how colour pixels become grey: the grey starts at a pixel's largest channel and moves by
 * coefficients times its hue parts. Tests of the whole conversion fill a small float image, store
 * values in the edit of a RenderSetup where needed, convert and compare the one-channel result
 * with known numbers. Others call the helpers for hue parts and infrared factors directly, or hand
 * in a colour transform. A value set in the edit stays there until it is set again, so the order
 * of steps inside a test matters.
 */
#include "FilmSimulatorBlackAndWhite.h"

#include "ColorManager.h"
#include "CreativeTestImages.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <array>

using namespace creativetest;
using namespace FilmSimulatorUtils;

namespace {

struct GreyCase
{
    std::array<float, 3> rgb;
    float grey;
};

// One row of pixels, converted with the edit of setup.
std::vector<float> convertRow(RenderSetup& setup, std::vector<std::array<float, 3>> const& pixels,
                              bool alpha = false)
{
    const IntRect area(0, 0, int(pixels.size()), 1);
    auto source = makeImage(area, 3, alpha);
    for (int x = 0; x < int(pixels.size()); ++x) {
        setPixel(*source, x, 0, pixels[x][0], pixels[x][1], pixels[x][2]);
        if (alpha)
            at(*source, x, 0, 3) = 0.25f;
    }
    // The result has a single colour channel, so its alpha sits at index 1, while the source keeps
    // alpha at index 3 behind red, green and blue.
    auto destination = makeImage(area, 1, alpha);
    setup.setArea(area);
    convertToBlackAndWhite(setup.parameters, nullptr, nullptr, nullptr, *source, *destination);
    std::vector<float> grey;
    for (int x = 0; x < int(pixels.size()); ++x) {
        grey.push_back(at(*destination, x, 0, 0));
        if (alpha) {
            // Alpha must pass through untouched, hence the exact comparison. EXPECT works in a
            // function that returns a value; ASSERT would need one returning void.
            EXPECT_EQ(at(*destination, x, 0, 1), 0.25f);
        }
    }
    return grey;
}

// Pure hues pin down the default coefficients. Red has 1 as its largest channel and ends at 0.5,
// so its coefficient is -0.5; in the same way yellow has -0.1, green -0.6 and blue -0.9. White and
// black have no hue part and keep 1 and 0.
TEST(FilmSimulatorBlackAndWhite, DefaultConverter)
{
    const GreyCase cases[] = {
        {{1, 0, 0}, 0.5f}, {{1, 1, 0}, 0.9f}, {{0, 1, 0}, 0.4f},
        {{0, 0, 1}, 0.1f}, {{1, 1, 1}, 1.0f}, {{0, 0, 0}, 0.0f},
    };
    RenderSetup setup;
    std::vector<std::array<float, 3>> pixels;
    for (const GreyCase& c : cases)
        pixels.push_back(c.rgb);
    const std::vector<float> grey = convertRow(setup, pixels, true);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_NEAR(grey[i], cases[i].grey, 1e-6) << "case " << i;
}

TEST(FilmSimulatorBlackAndWhite, ConverterValues)
{
    RenderSetup setup;
    // Red at 50 has no effect, at 100 adds half of the red part.
    setup.edit.setValue(fourCharCode("BWcc"), QStringLiteral("50 40 -10 0 -40 10 0 0"));
    EXPECT_NEAR(convertRow(setup, {{0.6f, 0.0f, 0.0f}})[0], 0.6f, 1e-6);
    setup.edit.setValue(fourCharCode("BWcc"), QStringLiteral("100 40 -10 0 -40 10 0 0"));
    // A stored 50 acts as coefficient 0 and a stored 100 as 0.5, so the pure red becomes 0.6 + 0.5
    // * 0.6 = 0.9.
    EXPECT_NEAR(convertRow(setup, {{0.6f, 0.0f, 0.0f}})[0], 0.9f, 1e-6);
    // With the colour filter off the registered converter applies.
    setup.edit.setValue(fourCharCode("CFen"), QVariant(false));
    // The text with 100 for red is still stored but no longer read. The default red coefficient
    // gives 0.6 - 0.5 * 0.6 = 0.3.
    EXPECT_NEAR(convertRow(setup, {{0.6f, 0.0f, 0.0f}})[0], 0.3f, 1e-6);
    // Too few numbers: every coefficient is -0.5.
    setup.edit.setValue(fourCharCode("CFen"), QVariant(true));
    setup.edit.setValue(fourCharCode("BWcc"), QStringLiteral("1 2"));
    // Green tells the two cases apart: with -0.5 it gives 0.5, while the default converter would
    // give 0.4.
    EXPECT_NEAR(convertRow(setup, {{0.0f, 1.0f, 0.0f}})[0], 0.5f, 1e-6);
}

TEST(FilmSimulatorBlackAndWhite, InfraredContrast)
{
    // Sky blue (hue 0.6), leaf green (hue 0.32), grey.
    const std::vector<std::array<float, 3>> pixels = {
        {0.2f, 0.44f, 0.8f}, {0.3f, 0.8f, 0.2f}, {0.5f, 0.5f, 0.5f}};
    RenderSetup setup;
    const std::vector<float> plain = convertRow(setup, pixels);
    setup.edit.setValue(fourCharCode("IRco"), QVariant(100));
    const std::vector<float> infrared = convertRow(setup, pixels);
    EXPECT_LT(infrared[0], plain[0]);
    EXPECT_GT(infrared[1], plain[1]);
    EXPECT_LE(infrared[1], 1.0f);
    // Grey has no saturation, so its infrared factors are 1 and the value must match bit for bit.
    EXPECT_EQ(infrared[2], plain[2]);
    // IR switched off takes the registered contrast 0.
    setup.edit.setValue(fourCharCode("IRen"), QVariant(false));
    // IRco still holds 100 here, so equality with the plain row shows that the switch alone turns
    // the effect off.
    EXPECT_EQ(convertRow(setup, pixels), plain);
}

TEST(FilmSimulatorBlackAndWhite, InfraredFactorsAreNeutralWithoutContrastOrSaturation)
{
    for (float hue : {0.0f, 0.32f, 0.6f, 0.9f}) {
        const InfraredFactors none = infraredFactors(hue, 1.0f, 0.0f);
        EXPECT_EQ(none.blue, 1.0f);
        EXPECT_EQ(none.green, 1.0f);
        const InfraredFactors grey = infraredFactors(hue, 0.0f, 1.0f);
        EXPECT_EQ(grey.blue, 1.0f);
        EXPECT_EQ(grey.green, 1.0f);
    }
    // Middle of the blue band, full saturation and contrast: blue goes to 0.
    EXPECT_NEAR(infraredFactors(0.4583f + 0.2917f / 2, 1.0f, 1.0f).blue, 0.0f, 1e-5);
    EXPECT_NEAR(infraredFactors(0.325f, 1.0f, 1.0f).green, 3.0f, 1e-5);
}

// A pixel's colour splits into at most two neighbouring parts: largest minus middle channel goes
// to the primary hue, middle minus smallest to the secondary hue beside it. For (0.9, 0.5, 0.1)
// that is red 0.9 - 0.5 = 0.4 and yellow 0.5 - 0.1 = 0.4. Equal channels leave nothing in any
// part.
TEST(FilmSimulatorBlackAndWhite, HueSectorParts)
{
    struct Case
    {
        std::array<float, 3> rgb;
        std::array<float, 6> parts; // red, yellow, green, cyan, blue, magenta
    };
    const Case cases[] = {
        {{0.9f, 0.5f, 0.1f}, {0.4f, 0.4f, 0, 0, 0, 0}},
        {{0.5f, 0.9f, 0.1f}, {0, 0.4f, 0.4f, 0, 0, 0}},
        {{0.1f, 0.9f, 0.5f}, {0, 0, 0.4f, 0.4f, 0, 0}},
        {{0.1f, 0.5f, 0.9f}, {0, 0, 0, 0.4f, 0.4f, 0}},
        {{0.5f, 0.1f, 0.9f}, {0, 0, 0, 0, 0.4f, 0.4f}},
        {{0.9f, 0.1f, 0.5f}, {0.4f, 0, 0, 0, 0, 0.4f}},
        {{0.3f, 0.3f, 0.3f}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        float max, p[6];
        hueSectorParts(c.rgb.data(), max, p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_FLOAT_EQ(max, std::max(c.rgb[0], std::max(c.rgb[1], c.rgb[2])));
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(p[i], c.parts[i], 1e-6) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2] << " part " << i;
    }
}

TEST(FilmSimulatorBlackAndWhite, IdentityTransformsWork)
{
    RenderSetup setup;
    ColorManager& manager = ColorManager::instance();
    const auto srgb = manager.standardProfile(ColorManager::kSRGB);
    const auto identity = manager.getColorTransform(srgb, 4, -1, false, srgb, 4, -1, false, 0, true);
    // Without this stop a null transform would make both conversions below the same call, and the
    // comparison would prove nothing.
    ASSERT_TRUE(identity);
    const IntRect area(0, 0, 4, 1);
    auto source = makeImage(area);
    setPixel(*source, 0, 0, 1, 0, 0);
    setPixel(*source, 1, 0, 0, 1, 0);
    setPixel(*source, 2, 0, 0.5f, 0.5f, 0.5f);
    setPixel(*source, 3, 0, 0, 0, 1);
    auto plain = makeImage(area, 1);
    auto transformed = makeImage(area, 1);
    setup.setArea(area);
    convertToBlackAndWhite(setup.parameters, nullptr, nullptr, nullptr, *source, *plain);
    convertToBlackAndWhite(setup.parameters, nullptr, identity, nullptr, *source, *transformed);
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(at(*transformed, x, 0, 0), at(*plain, x, 0, 0), 1e-3) << x;
}

// ProPhoto's deep greens lie outside sRGB, where the converter works: (0.3,
// 0.55, 0.3) arrives as about (-0.648, 0.660, 0.313). Read at the gamut's
// edge, (0, 0.660, 0.313), its grey by the default converter is
// 0.660 - 0.6 (0.660 - 0.313) - 0.5 (0.313 - 0) = 0.2954, not black.
TEST(FilmSimulatorBlackAndWhite, ColoursOutsideSrgbKeepTheirGrey)
{
    RenderSetup setup;
    ColorManager& manager = ColorManager::instance();
    const auto proPhoto = manager.standardProfile(ColorManager::kProPhotoRGB);
    const auto srgb = manager.standardProfile(ColorManager::kSRGB);
    const auto toSrgb = manager.getColorTransformSameFormat(proPhoto, srgb, 4, -1, false, ColorModelRGB, true);
    ASSERT_TRUE(toSrgb);
    const IntRect area(0, 0, 1, 1);
    auto source = makeImage(area);
    setPixel(*source, 0, 0, 0.3f, 0.55f, 0.3f);
    auto grey = makeImage(area, 1);
    setup.setArea(area);
    convertToBlackAndWhite(setup.parameters, nullptr, toSrgb, nullptr, *source, *grey);
    // With the negative red left in, the cyan part would be 0.313 + 0.648 = 0.961 and the sum
    // 0.660 - 0.208 - 0.481, just below 0. The expected value therefore shows that the channel was
    // raised to 0 first.
    EXPECT_NEAR(at(*grey, 0, 0, 0), 0.2954f, 2e-3);
}

TEST(FilmSimulatorBlackAndWhite, InfraredMix)
{
    RenderSetup setup;
    // The area starts away from the origin, so pixel lookups that ignore the image's offset would
    // show up.
    const IntRect area(2, 3, 5, 4);
    auto source = makeImage(area);
    setPixel(*source, 2, 3, 0.5f, 0.5f, 0.5f);
    setPixel(*source, 3, 3, 0.3f, 0.8f, 0.2f);
    setPixel(*source, 4, 3, 1.0f, 1.0f, 1.0f);
    auto destination = makeImage(area, 1);
    setup.setArea(area);
    mixInfraredLuminance(setup.parameters, nullptr, nullptr, *source, *destination, 0.8f, 0.1f, 0.1f, 0.0f);
    EXPECT_NEAR(at(*destination, 2, 3, 0), 0.5f, 1e-6);
    // The weights 0.8, 0.1 and 0.1 apply to red, green and blue: 0.24 + 0.08 + 0.02 = 0.34. They
    // add up to 1, which is why grey and white keep their values.
    EXPECT_NEAR(at(*destination, 3, 3, 0), 0.8f * 0.3f + 0.1f * 0.8f + 0.1f * 0.2f, 1e-6);
    EXPECT_NEAR(at(*destination, 4, 3, 0), 1.0f, 1e-6);
    // Kept as a number because the next call writes over the destination.
    const float plainGreen = at(*destination, 3, 3, 0);
    mixInfraredLuminance(setup.parameters, nullptr, nullptr, *source, *destination, 0.8f, 0.1f, 0.1f, 100.0f);
    EXPECT_GT(at(*destination, 3, 3, 0), plainGreen);
    EXPECT_NEAR(at(*destination, 2, 3, 0), 0.5f, 1e-6);
}

}  // namespace
