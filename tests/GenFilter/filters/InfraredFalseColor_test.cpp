#include "InfraredFalseColor.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

using namespace creativetest;

namespace {

class InfraredFalseColorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup.setArea(IntRect(0, 0, 40, 30));
        setup.edit.setValue(fourCharCode("IRen"), true);
        setup.edit.setValue(fourCharCode("IRco"), 100);
    }
    RenderSetup setup;
};

TEST_F(InfraredFalseColorTest, StripsTwoAndThreeAndTheLiftedLuminance)
{
    IntRect const area(0, 0, 3, 1);
    auto infrared = makeImage(area, 3, true);
    auto input = makeImage(area, 3, true);
    // Pure green and pure blue inputs; a mid grey infrared source.
    setPixel(*input, 0, 0, 0, 1, 0);
    setPixel(*input, 1, 0, 0, 0, 1);
    setPixel(*input, 2, 0, 0.5f, 0.5f, 0.5f);
    for (int x = 0; x < 3; ++x)
    {
        setPixel(*infrared, x, 0, 0.5f, 0.5f, 0.5f);
        at(*infrared, x, 0, 3) = 1.0f;
        at(*input, x, 0, 3) = 0.5f;
    }
    auto out = makeImage(area, 3, true);
    applyInfraredFalseColor(setup.parameters, nullptr, nullptr, nullptr, *infrared, *input, *out);
    EXPECT_FLOAT_EQ(at(*out, 0, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(at(*out, 0, 0, 2), 0.0f);
    EXPECT_FLOAT_EQ(at(*out, 1, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(at(*out, 1, 0, 2), 1.0f);
    // Grey 0.5 has luminance 0.5; at colour contrast 100 the lift gives 0.7.
    EXPECT_NEAR(at(*out, 2, 0, 0), 0.7f, 1e-5f);
    EXPECT_EQ(at(*out, 2, 0, 3), 0.5f);
}

TEST_F(InfraredFalseColorTest, FoliageBrightSkyDark)
{
    IntRect const area(0, 0, 2, 1);
    auto infrared = makeImage(area);
    setPixel(*infrared, 0, 0, 0.2f, 0.8f, 0.2f);   // saturated green, hue 1/3
    setPixel(*infrared, 1, 0, 0.2f, 0.5f, 0.9f);   // sky blue, hue about 0.6
    auto out = makeImage(area);
    applyInfraredFalseColor(setup.parameters, nullptr, nullptr, nullptr, *infrared, *infrared, *out);
    // Plain luminances 0.26 (foliage) and 0.30 (sky): infrared turns the order.
    EXPECT_GT(at(*out, 0, 0, 0), at(*out, 1, 0, 0));
}

}  // namespace
