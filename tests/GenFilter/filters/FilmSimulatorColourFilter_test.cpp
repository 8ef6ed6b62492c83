/*
 * Checks a colour filter that tints an image by a density (CFfd) and a warming value (CFwa), in a
 * black-and-white mode (e4bw) and a colour film mode (e4cf). Without preserve (CFpb) each channel
 * is multiplied by a factor derived from both values; with preserve, each mode makes up for the
 * lost brightness in its own way. The fixture holds the edit, a source image and its area, and the
 * tests change the edit and run the filter into a new image. Some tests call the factor or the
 * pixel function directly to check single steps.
 */
#include "FilmSimulatorColourFilter.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <array>

using namespace creativetest;
using namespace FilmSimulatorUtils;

namespace {

const std::vector<std::array<float, 3>> kPixels = {
    {0.9f, 0.5f, 0.4f}, {0.2f, 0.6f, 0.9f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.3f}};

class ColourFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two identical rows, set off from the origin, so that tests can look at either row.
        area = IntRect(1, 2, 1 + int(kPixels.size()), 4);
        source = makeImage(area);
        for (int y = area.top; y < area.bottom; ++y)
            for (int i = 0; i < int(kPixels.size()); ++i)
                setPixel(*source, area.left + i, y, kPixels[i][0], kPixels[i][1], kPixels[i][2]);
        setup.setArea(area);
    }
    // The array reference accepts just four-letter codes, since the closing zero is the fifth
    // character.
    void set(const char (&code)[5], const QVariant& value) { setup.edit.setValue(fourCharCode(code), value); }
    void setMode(const char (&code)[5]) { set("FiMO", fourCharCode(code)); }
    // Works on the fixture's current source and area, so a test that replaces one has to replace
    // the other as well. The edit is read at the time of the call.
    BFImageBufferPtr filtered()
    {
        auto destination = makeImage(area);
        applyColourFilter(setup.parameters, nullptr, nullptr, *source, *destination);
        return destination;
    }

    RenderSetup setup;
    IntRect area;
    BFImageBufferPtr source;
};

TEST_F(ColourFilterTest, Predicate)
{
    EXPECT_FALSE(isColourFilterActive(setup.edit));
    set("CFfd", 10);
    EXPECT_TRUE(isColourFilterActive(setup.edit));
    set("CFen", false);
    EXPECT_FALSE(isColourFilterActive(setup.edit));
    set("CFen", true);
    set("CFfd", 0);
    set("CFwa", -5);
    // Negative warming counts as active too, even with the density back at 0.
    EXPECT_TRUE(isColourFilterActive(setup.edit));
}

TEST_F(ColourFilterTest, NeutralFilterCopiesInBothModes)
{
    for (auto mode : {"e4bw", "e4cf"}) {
        set("FiMO", MediaParams::stringToKey(QLatin1String(mode)));
        auto destination = filtered();
        // A result of -1 means that no difference was found.
        EXPECT_EQ(firstDifference(*source, *destination, 3), -1) << mode;
    }
}

TEST_F(ColourFilterTest, FullDensityWithoutPreserveMultipliesByTheFilterColour)
{
    set("CFfd", 100);
    set("CFpb", false);
    // At full density the factor is the filter colour itself. The first pixel's green becomes 0.5
    // * 132 / 255, about 0.259, and its blue drops to 0.
    const float filter[3] = {1.0f, 132.0f / 255.0f, 0.0f};
    for (auto mode : {"e4bw", "e4cf"}) {
        set("FiMO", MediaParams::stringToKey(QLatin1String(mode)));
        auto destination = filtered();
        for (int i = 0; i < int(kPixels.size()); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(at(*destination, area.left + i, 3, c), kPixels[i][c] * filter[c]) << mode << i << c;
    }
}

TEST_F(ColourFilterTest, WarmingAloneGivesTheWarmingColour)
{
    set("CFwa", 100);
    float m[3];
    colourFilterFactor(setup.edit, nullptr, m);
    EXPECT_FLOAT_EQ(m[0], 234.0f / 255.0f);
    EXPECT_FLOAT_EQ(m[1], 224.0f / 255.0f);
    EXPECT_FLOAT_EQ(m[2], 184.0f / 255.0f);
    set("CFwa", -100);
    colourFilterFactor(setup.edit, nullptr, m);
    EXPECT_FLOAT_EQ(m[2], 253.0f / 255.0f);
    set("CFwa", -50);
    colourFilterFactor(setup.edit, nullptr, m);
    // Half strength lies halfway between no change and the full colour: red is 212 / 255 = 0.831
    // at -100 and 0.916 at -50.
    EXPECT_FLOAT_EQ(m[0], 212.0f / 255.0f * 0.5f + 0.5f);
}

TEST_F(ColourFilterTest, ColourFilmPreserveNeverOverbrightens)
{
    const float m[3] = {0.1f, 0.2f, 1.0f}; // a strongly darkening blue filter
    for (const auto& p : kPixels) {
        float x[3] = {p[0], p[1], p[2]};
        filterPixelColourFilm(x, true, m);
        // The gain never exceeds 1.5, or 1 / the filtered pixel's largest channel.
        const float q[3] = {p[0] * m[0], p[1] * m[1], p[2] * m[2]};
        const float largest = std::min(1.0f, std::max(q[0], std::max(q[1], q[2])));
        // A gain of 1.5 would push channels above 2/3 past 1, so from there on the limit is 1 /
        // largest. The pixel (0.2, 0.6, 0.9) keeps its blue of 0.9, which allows a gain of 1.11 at
        // most.
        const float limit = largest > 2.0f / 3.0f ? 1.0f / largest : 1.5f;
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(x[c], 1.0f);
            EXPECT_GE(x[c], 0.0f);
            EXPECT_LE(x[c], p[c] * limit + 1e-6f);
        }
    }
    // A mild filter keeps the luma exactly.
    const float mild[3] = {1.0f, 0.9f, 0.8f};
    float x[3] = {0.3f, 0.4f, 0.5f};
    const float before = 0.299f * x[0] + 0.587f * x[1] + 0.114f * x[2];
    filterPixelColourFilm(x, true, mild);
    EXPECT_NEAR(0.299f * x[0] + 0.587f * x[1] + 0.114f * x[2], before, 1e-6);
    // A strong filter is weakened so that gain 1.5 restores the luma.
    float y[3] = {0.4f, 0.4f, 0.4f};
    // This filter passes only 0.261 of a grey pixel's luma, which would call for a gain of 3.8.
    // The luma survives only because the filter itself is weakened.
    filterPixelColourFilm(y, true, m);
    EXPECT_NEAR(0.299f * y[0] + 0.587f * y[1] + 0.114f * y[2], 0.4f, 1e-5);
    EXPECT_LE(y[2], 0.4f * 1.5f + 1e-6);
}

TEST_F(ColourFilterTest, BlackAndWhitePreserveMovesHalfWay)
{
    setMode("e4bw");
    set("CFfd", 50);
    float m[3];
    colourFilterFactor(setup.edit, nullptr, m);
    // With preserve the density is not folded into the factor.
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    // The density of 50 acts later instead, as the final mix of 0.5 between the pixel and its
    // filtered value.
    EXPECT_FLOAT_EQ(m[1], 132.0f / 255.0f);
    auto destination = filtered();
    const auto& p = kPixels[0];
    const float mq = std::max(p[0] * m[0], std::max(p[1] * m[1], p[2] * m[2]));
    const float mr = std::max((1 - m[0]) * p[0], std::max((1 - m[1]) * p[1], (1 - m[2]) * p[2]));
    for (int c = 0; c < 3; ++c) {
        const float v = std::min(1.0f, std::max(0.0f, 1 - p[c] * mr * (1 - p[c])));
        // For red, mq is 0.9 and mr is 0.4, so v = 1 - 0.9 * 0.4 * 0.1 = 0.964. The target is
        // 0.964 * 0.9 = 0.868, and halfway from 0.9 lies 0.884.
        EXPECT_NEAR(at(*destination, area.left, 2, c), p[c] + (v * mq - p[c]) * 0.5f, 1e-6);
    }
}

TEST_F(ColourFilterTest, InPlaceOnAViewOfTheSource)
{
    set("CFfd", 60);
    set("CFpb", false);
    setMode("e4bw");
    // Computed before the filter runs in place, which overwrites the source through the view.
    auto expected = filtered();
    BFImageBuffer view(*source, area);
    applyColourFilter(setup.parameters, nullptr, nullptr, *source, view);
    EXPECT_EQ(firstDifference(*expected, *source, 3), -1);
}

}  // namespace

namespace {

TEST_F(ColourFilterTest, StripCountsGiveIdenticalResults)
{
    set("CFfd", 70);
    set("CFwa", 30);
    area = IntRect(0, 0, 9, 24);
    source = makeImage(area);
    // Red changes with the row and green with the column, so a strip that read from the wrong
    // place would differ.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 9; ++x)
            setPixel(*source, x, y, 0.04f * y, 0.1f * x, 0.5f);
    for (auto mode : {"e4bw", "e4cf"}) {
        set("FiMO", MediaParams::stringToKey(QLatin1String(mode)));
        auto whole = filtered();
        for (unsigned strips : {3u, 8u}) {
            auto tiled = makeImage(area);
            for (IntRect const& strip : area.DivideIntoHorizontalStrips(strips)) {
                BFImageBuffer tile(*tiled, strip);
                applyColourFilter(setup.parameters, nullptr, nullptr, *source, tile);
            }
            EXPECT_EQ(firstDifference(*whole, *tiled, 3), -1) << mode << " " << strips;
        }
    }
}

}  // namespace
