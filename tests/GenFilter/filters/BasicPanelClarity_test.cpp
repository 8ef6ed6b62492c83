/*
 * Checks how the clarity slider becomes an effective amount, when that amount makes the step run,
 * and how it leads to a filter radius. The two parameterised suites put one table row at a time
 * into a fresh edit and compare a single number. The remaining test goes through the render
 * parameters, where the input image also counts.
 */
#include "BasicPanelClarity.h"

#include "CreativeTestImages.h"

#include "FourCharCode.h"

#include <gtest/gtest.h>

namespace {

constexpr int kClarity = fourCharCode("CFcl");
constexpr int kEngine = fourCharCode("DPbv");
constexpr int kEnableBasic = fourCharCode("BScn");

struct EffectiveCase
{
    int clarity;
    int engine;
    bool legacyRaw;
    float expected;
};

class EffectiveClarityTest : public ::testing::TestWithParam<EffectiveCase>
{
};

TEST_P(EffectiveClarityTest, SpreadsTheSliderAroundTheRawOffset)
{
    creativetest::RenderSetup setup;
    EffectiveCase const c = GetParam();
    setup.edit.setValue(kClarity, c.clarity);
    setup.edit.setValue(kEngine, c.engine);
    EXPECT_NEAR(EffectiveClarity(setup.edit, c.legacyRaw), c.expected, 1e-4f);
}

// Engines 1 and 2 give a legacy raw the offset 5, and the slider is spread so that both ends stay
// put: 5 + 0.95 * c above 0 and 5 + 1.05 * c below, so -50 gives -47.5. Going past the range, -150
// stops at -100, but 150 runs on to 147.5. The engine 4 row and the non-raw rows keep the slider's
// value.
INSTANTIATE_TEST_SUITE_P(Cases, EffectiveClarityTest,
                         ::testing::Values(EffectiveCase{0, 2, true, 5.0f}, EffectiveCase{0, 4, true, 0.0f},
                                           EffectiveCase{-50, 1, true, -47.5f}, EffectiveCase{100, 1, true, 100.0f},
                                           EffectiveCase{-100, 1, true, -100.0f}, EffectiveCase{-150, 1, true, -100.0f},
                                           EffectiveCase{150, 1, true, 147.5f}, EffectiveCase{30, 3, false, 30.0f},
                                           EffectiveCase{-30, 3, false, -30.0f}));

TEST(BasicPanelClarity, ActiveOnlyWithTheBasicPanelOnAndANonZeroAmount)
{
    creativetest::RenderSetup setup;
    setup.edit.setValue(kClarity, 40);
    EXPECT_TRUE(IsClarityActive(setup.parameters));
    setup.edit.setValue(kEnableBasic, false);
    EXPECT_FALSE(IsClarityActive(setup.parameters));

    // A raw source of engine 2 runs clarity at slider 0 (the offset 5).
    creativetest::RenderSetup raw;
    raw.edit.setValue(kEngine, 2);
    EXPECT_FALSE(IsClarityActive(raw.parameters));
    PixelOrganization org;
    org.SetColorSpace(1006);
    // The raw offset depends on the input image, so the same edit was inactive before this
    // assignment.
    raw.parameters.inputImage = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 2, 2), 2);
    EXPECT_TRUE(IsClarityActive(raw.parameters));
    raw.edit.setValue(kEngine, 4);
    EXPECT_FALSE(IsClarityActive(raw.parameters));
}

struct RadiusCase
{
    int width;
    int height;
    int clarity;
    float scale;
    int r0;
    int r1;
    float expected;
};

class ClarityRadiusTest : public ::testing::TestWithParam<RadiusCase>
{
};

TEST_P(ClarityRadiusTest, ScalesWithTheLongSideWithinTwoToOneHundred)
{
    creativetest::RenderSetup setup;
    RadiusCase const c = GetParam();
    setup.edit.setValue(kClarity, c.clarity);
    setup.edit.setValue(fourCharCode("CCf1"), c.r0);
    setup.edit.setValue(fourCharCode("CCf2"), c.r1);
    EXPECT_NEAR(ClarityRadius(setup.edit, false, IntRect(0, 0, c.width, c.height), c.scale), c.expected, 1e-4f);
}

// With r0 = 0 the radius is r1 * |clarity| / 100 * long side / 7000, divided by the scale and held
// within 2 to 100. For 14000 pixels at scale 2 that is 50 * 2 / 2 = 50. A scale below 1 acts as 1:
// clarity 30 at 0.5 gives 15, not 30. An empty image ends at the lower limit 2.
INSTANTIATE_TEST_SUITE_P(Cases, ClarityRadiusTest,
                         ::testing::Values(RadiusCase{7000, 4000, 100, 1.0f, 0, 50, 50.0f},
                                           RadiusCase{3500, 2000, 100, 1.0f, 0, 50, 25.0f},
                                           RadiusCase{14000, 9000, 100, 1.0f, 0, 50, 100.0f},
                                           RadiusCase{14000, 9000, 100, 2.0f, 0, 50, 50.0f},
                                           RadiusCase{7000, 4000, -100, 1.0f, 0, 50, 50.0f},
                                           RadiusCase{7000, 4000, 30, 0.5f, 0, 50, 15.0f},
                                           RadiusCase{7000, 4000, 100, 1.0f, 0, 0, 2.0f},
                                           RadiusCase{700, 400, 100, 1.0f, 0, 50, 5.0f},
                                           RadiusCase{70000, 400, 100, 1.0f, 0, 5000, 100.0f},
                                           RadiusCase{0, 0, 100, 1.0f, 0, 50, 2.0f}));

}  // namespace
