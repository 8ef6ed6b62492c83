/*
 * Holds the halation, blur and sharpening radii, and the switches of the blur and the infrared
 * effect, to values worked out by hand. The radii grow with D, which for the 6000 x 4000 area
 * equals the mean of the sides, 5000. Edit values stay set within a test, so the order of its
 * checks matters.
 */
#include "FocusEffectParameters.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace creativetest;

namespace {

class FocusEffectParametersTest : public ::testing::Test
{
protected:
    void set(const char (&code)[5], QVariant const& value) { setup.edit.setValue(fourCharCode(code), value); }
    RenderSetup setup;
    IntRect const large{0, 0, 6000, 4000};
};

TEST_F(FocusEffectParametersTest, HalationRadius)
{
    EXPECT_EQ(infraredHalationRadius(setup.edit, large), 0.0f);
    set("IRho", 30);
    set("IRhg", 20.0);
    // D = 5000: 5000 x 20 x 0.01 x 0.02.
    EXPECT_FLOAT_EQ(infraredHalationRadius(setup.edit, large), 20.0f);
    // The same product gives 100 x 20 x 0.01 x 0.02 = 0.4, which is raised to the smallest radius,
    // 1.
    EXPECT_FLOAT_EQ(infraredHalationRadius(setup.edit, IntRect(0, 0, 100, 100)), 1.0f);
    set("IRhg", std::nan(""));
    // Not a number: the lowest spread, 1, gives 5000 x 0.0002.
    EXPECT_FLOAT_EQ(infraredHalationRadius(setup.edit, large), 1.0f);
    set("IRho", 0);
    // Strength 0 gives 0 and not the smallest radius.
    EXPECT_EQ(infraredHalationRadius(setup.edit, large), 0.0f);
}

TEST_F(FocusEffectParametersTest, InfraredNeedsColourContrast)
{
    set("IRen", true);
    set("IRco", 0);
    EXPECT_FALSE(infraredActive(setup.edit));
    set("IRco", 1);
    EXPECT_TRUE(infraredActive(setup.edit));
    set("IRen", false);
    EXPECT_FALSE(infraredActive(setup.edit));
}

TEST_F(FocusEffectParametersTest, BlurOpacityAndRadius)
{
    set("FOen", true);
    set("CFbo", 0);
    set("BWpu", 0.0);
    EXPECT_FALSE(focusBlurActive(setup.edit));
    EXPECT_EQ(focusBlurRadius(setup.edit, large), 0.0f);
    set("BWpu", 1.0);  // push 1/3
    // CFbo is still 0, so this opacity comes from the push alone.
    EXPECT_NEAR(focusBlurOpacity(setup.edit), 0.2f, 1e-6f);
    EXPECT_TRUE(focusBlurActive(setup.edit));
    set("BWpu", 0.0);

    // Full opacity: D x 0.05 x e with e = 0, 0.2, 1 at radius 0, 50, 100.
    set("CFbo", 100);
    struct Case
    {
        double radius;
        float expected;
    };
    for (Case c : {Case{0.0, 0.0f}, Case{50.0, 5000 * 0.2f * 0.05f}, Case{100.0, 5000 * 0.05f},
                   Case{1e6, 5000 * 0.05f}, Case{-50.0, 0.0f}})
    {
        set("CFbr", c.radius);
        EXPECT_NEAR(focusBlurRadius(setup.edit, large), c.expected, 1e-3f) << c.radius;
    }
    // Half opacity: half way between the grain-sized radius (0.4 x the grain
    // size of 4000 / 24 / 125 x 2.5 = 10/3) and the full radius.
    set("CFbo", 50);
    set("CFbr", 100.0);
    float const g = 0.4f * 10.0f / 3.0f;
    // (250 - 1.333) x 0.5 + 1.333 = 125.67.
    EXPECT_NEAR(focusBlurRadius(setup.edit, large), (250.0f - g) * 0.5f + g, 1e-3f);
}

TEST_F(FocusEffectParametersTest, SharpenRadius)
{
    set("CFsr", 40.0);
    EXPECT_EQ(focusSharpenRadius(setup.edit, large).first, 0.0f);
    set("CFsa", 10.0);
    auto const r = focusSharpenRadius(setup.edit, large);
    // The second value is the radius as a share of D: 0.001, so 5000 gives a radius of 5.
    EXPECT_DOUBLE_EQ(r.second, 40.0 * 0.01 * 0.0025);
    EXPECT_NEAR(r.first, 5000 * 0.001f, 1e-5f);
}

}  // namespace
