#include "ColorFilmStrips.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

using namespace creativetest;

namespace {

class ColorFilmStripsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* key : {"CFs1", "CFs2", "CFs3"})
            setup.edit.setValue(fourCharCode(*reinterpret_cast<const char(*)[5]>(key)), true);
    }
    // The strips of one pixel, without colour transforms (sRGB in and out).
    std::array<float, 4> strip(float r, float g, float b, float alpha = 1.0f)
    {
        auto image = makeImage(IntRect(0, 0, 1, 1), 3, true);
        setPixel(*image, 0, 0, r, g, b);
        at(*image, 0, 0, 3) = alpha;
        applyColorFilmStrips(setup.parameters, nullptr, nullptr, nullptr, *image, *image);
        return {at(*image, 0, 0, 0), at(*image, 0, 0, 1), at(*image, 0, 0, 2), at(*image, 0, 0, 3)};
    }
    RenderSetup setup;
};

TEST_F(ColorFilmStripsTest, DefaultFiltersKeepThePrimaries)
{
    EXPECT_EQ(strip(1, 0, 0), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(strip(0, 1, 0), (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(strip(0, 0, 1), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(strip(1, 1, 0, 0.3f), (std::array<float, 4>{1, 1, 0, 0.3f}));
    // A grey pixel: every strip responds v, the dyes add up to white x v.
    auto const grey = strip(0.4f, 0.4f, 0.4f);
    EXPECT_FLOAT_EQ(grey[0], 0.4f);
    EXPECT_FLOAT_EQ(grey[2], 0.4f);
}

TEST_F(ColorFilmStripsTest, SubtractiveDyeLayers)
{
    setup.edit.setValue(fourCharCode("CGcs"), fourCharCode("CGsu"));
    EXPECT_EQ(strip(1, 1, 1), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(strip(0, 0, 0), (std::array<float, 4>{0, 0, 0, 1}));
}

TEST_F(ColorFilmStripsTest, ClosedFiltersLeaveTheMinimum)
{
    for (const char* key : {"CFr1", "CFy1", "CFg1", "CFc1", "CFb1", "CFm1"})
        setup.edit.setValue(fourCharCode(*reinterpret_cast<const char(*)[5]>(key)), 0);
    // Strip 1 (red dye) now sees min(R, G, B) of an orange pixel.
    EXPECT_FLOAT_EQ(strip(0.9f, 0.5f, 0.2f)[0], 0.2f);
    // Filter values beyond the controls are taken at their ends.
    setup.edit.setValue(fourCharCode("CFr1"), 400);
    EXPECT_FLOAT_EQ(strip(1, 0, 0)[0], 1.0f);
}

}  // namespace
