/*
 * Checks the two steps of the colour tone table: fillColorToneTable turns a ramp into a table and
 * tells whether one is needed, then applyColorToneTable sends the pixels through it. The table is
 * an image one row high with 10000 entries.
 */
#include "ColorToneTable.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"
#include "LumivaneRenderStage.h"

#include <gtest/gtest.h>

using namespace creativetest;

namespace {

class ColorToneTableTest : public ::testing::Test
{
protected:
    BFImageBufferPtr ramp()
    {
        return LumivaneRenderStage::MakeRampImage(PixelOrganization(ColorModelRGB, 3, true), 10000);
    }
    RenderSetup setup;
};

TEST_F(ColorToneTableTest, IdentityCurvesBuildNoTable)
{
    auto table = ramp();
    EXPECT_FALSE(fillColorToneTable(setup.parameters, nullptr, *table));
    // A refused fill leaves the ramp as it was: entry x holds x / 9999.
    EXPECT_EQ(at(*table, 5000, 0, 1), 5000.0f / 9999.0f);
    setup.edit.setValue(fourCharCode("BWpu"), 1.5);
    EXPECT_TRUE(fillColorToneTable(setup.parameters, nullptr, *table));
}

TEST_F(ColorToneTableTest, InvertingMasterCurve)
{
    setup.edit.setValue(fourCharCode("CErg"), QStringLiteral("RGBCurve: 2 0 0 0 0 0 1 1 0"));
    auto table = ramp();
    ASSERT_TRUE(fillColorToneTable(setup.parameters, nullptr, *table));
    auto image = makeImage(IntRect(0, 0, 4, 1), 3, true);
    // The last two inputs lie outside 0 to 1 and have to read the end entries of the table.
    float const inputs[4] = {0.25f, 1.0f, 1.5f, -0.5f};
    for (int x = 0; x < 4; ++x)
    {
        setPixel(*image, x, 0, inputs[x], inputs[x], inputs[x]);
        at(*image, x, 0, 3) = 0.5f;
    }
    auto out = makeImage(IntRect(0, 0, 4, 1), 3, true);
    applyColorToneTable(*table, *image, *out, nullptr);
    for (int c = 0; c < 3; ++c)
    {
        // 0.25 x 9999 = 2499.75 falls between two entries, hence the tolerance; the other inputs
        // hit an end entry exactly.
        EXPECT_NEAR(at(*out, 0, 0, c), 0.75f, 1e-4f);
        EXPECT_EQ(at(*out, 1, 0, c), at(*table, 9999, 0, c));
        EXPECT_EQ(at(*out, 2, 0, c), at(*table, 9999, 0, c));
        EXPECT_EQ(at(*out, 3, 0, c), at(*table, 0, 0, c));
    }
    EXPECT_EQ(at(*out, 0, 0, 3), 0.5f);
    // In place the alpha is left as it is.
    at(*image, 0, 0, 3) = 0.125f;
    applyColorToneTable(*table, *image, *image, nullptr);
    EXPECT_EQ(at(*image, 0, 0, 3), 0.125f);
}

}  // namespace
