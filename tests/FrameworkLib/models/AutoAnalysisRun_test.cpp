#include "AutoAnalysis.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "BrightnessBalance.h"
#include "CaptureInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kGrey = 0.18f;

// A checker of 8-pixel squares half a stop either side of a level, stops
// below (negative) or above grey, in linear ProPhoto.
BFImageBufferPtr checker(int width, int height, float stops)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float const v = kGrey * std::exp2(stops + (((x / 8) + (y / 8)) % 2 ? 0.5f : -0.5f));
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = v;
        }
    return image;
}

BFImageBufferPtr flat(int width, int height, float stops)
{
    auto image = checker(width, height, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) = kGrey * std::exp2(stops);
    return image;
}

AutoSettings only(bool wb, bool exposure, bool haze, bool tone, bool dynamic)
{
    AutoSettings s = AutoSettings::unchecked();
    s.whiteBalance.checked = wb, s.exposure.checked = exposure, s.hazeLevel.checked = haze;
    s.tone.checked = tone, s.dynamicContrast.checked = dynamic;
    s.exposure.strength = 100;
    return s;
}

std::vector<std::string> keys(AutoAnalysis const& a)
{
    std::vector<std::string> out;
    for (SliderResult const& r : a.results())
        out.push_back({char(r.key >> 24), char(r.key >> 16), char(r.key >> 8), char(r.key)});
    return out;
}

TEST(AutoAnalysisRun, RefusesSmallImagesAndDoesNothingUnasked)
{
    AutoAnalysis a;
    EXPECT_FALSE(a.analyze(checker(200, 95, 0), CaptureInfo(), only(true, true, true, true, true)));
    EXPECT_FALSE(a.analyze(nullptr, CaptureInfo(), only(false, true, false, false, false)));
    EXPECT_TRUE(a.analyze(checker(200, 96, 0), CaptureInfo(), AutoSettings::unchecked()));
    EXPECT_TRUE(a.results().empty());
}

TEST(AutoAnalysisRun, ExposureOfAnUnderexposedCheckerAndTheCallersImage)
{
    // Edges everywhere: the level is the mean of the edge pixels (2 stops
    // under grey) less 0.2 stop, so the correction is 2.2 stops.
    auto image = checker(320, 240, -2.0f);
    float const before = *TypedSample<float>(*image, 3, 3, 1);
    AutoAnalysis a;
    ASSERT_TRUE(a.analyze(image, CaptureInfo(), only(false, true, false, false, false)));
    ASSERT_EQ(keys(a), std::vector<std::string>{"CFex"});
    EXPECT_NEAR(a.results()[0].value, 2.2f, 0.05f);
    EXPECT_EQ(image->organization.colorSpace, 1103);
    EXPECT_EQ(*TypedSample<float>(*image, 3, 3, 1), before);
}

TEST(AutoAnalysisRun, ExposureLimitsWithoutEdges)
{
    // No edges: 0.8 x (mean + 0.75 stop) + 0.2 x (maximum - 1.5 stops), the
    // mean 0.3 stop under the level; held to +4.5 and -4 stops.
    struct Case { float stops, slider; } const cases[] = {{-6.0f, 4.5f}, {6.0f, -4.0f}, {-2.0f, 1.7f}};
    for (auto const& c : cases)
    {
        AutoAnalysis a;
        ASSERT_TRUE(a.analyze(flat(200, 150, c.stops), CaptureInfo(), only(false, true, false, false, false)));
        ASSERT_EQ(a.results().size(), 1u);
        EXPECT_NEAR(a.results()[0].value, c.slider, 0.01f) << c.stops;
    }
}

TEST(AutoAnalysisRun, EstimatesComeInTheirOrder)
{
    AutoAnalysis a;
    ASSERT_TRUE(a.analyze(checker(240, 160, -1.0f), CaptureInfo(), only(true, true, true, false, false)));
    EXPECT_EQ(keys(a), (std::vector<std::string>{"CFte", "CFti", "CFex", "Cdhz"}));
    // A grey checker: D50 light, no tint to speak of; some haze to take out.
    EXPECT_NEAR(a.results()[0].value, 5000.0f, 60.0f);
    EXPECT_LT(a.results()[3].value, 0.0f);
}

TEST(AutoAnalysisRun, ResultsForAnEditAreHeldToTheSliders)
{
    // A flat scene 6 stops over grey at full haze strength: the haze level is
    // 2 % of the linear mean 0.18 x 64, beyond the slider's reach.
    AutoSettings s = only(false, false, true, false, false);
    s.hazeLevel.strength = 100;
    AutoAnalysis a;
    ASSERT_TRUE(a.analyze(flat(200, 150, 6.0f), CaptureInfo(), s));
    ASSERT_EQ(keys(a), std::vector<std::string>{"Cdhz"});
    float const shift = -0.02f * 0.18f * 64.0f;
    EXPECT_NEAR(a.results()[0].value, -100.0f * std::pow(-shift / 0.2f, 0.5714286f), 0.1f);
    EXPECT_EQ(a.clampedResults()[0].value, -100.0f);

    BrightnessBalance b;
    b.setStrength(1.7f);
    EXPECT_EQ(b.strength, 1.0f);
    b.setOffset(-3.0f);
    EXPECT_EQ(b.offset, -2.0f);
    b.setOffset(1.0f);
    EXPECT_EQ(b.offset, 2.0f);
}

}  // namespace

namespace {

TEST(AutoAnalysisRun, EveryKindInItsOrder)
{
    AutoSettings s = only(true, true, true, true, true);
    AutoAnalysis a;
    ASSERT_TRUE(a.analyze(checker(240, 160, -2.0f), CaptureInfo(), s));
    EXPECT_EQ(keys(a), (std::vector<std::string>{"CFte", "CFti", "CFex", "Cdhz", "DynC", "20bl", "20sh", "20hi",
                                                 "20wh"}));
    EXPECT_GT(a.results()[2].value, 1.5f);  // two stops under: brighter
    EXPECT_FALSE(a.analysisPending);
    // Tone at strength 0: the zone offsets scale to nothing, neutral sliders.
    s.tone.strength = 0;
    AutoAnalysis none;
    ASSERT_TRUE(none.analyze(checker(240, 160, -2.0f), CaptureInfo(), s));
    for (size_t k = 5; k < 9; ++k)
        EXPECT_EQ(none.results()[k].value, 0.0f) << k;
}

}  // namespace
