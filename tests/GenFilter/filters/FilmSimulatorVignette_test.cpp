/*
 * Checks how slider values and image geometry become the settings of the vignette, without
 * rendering a pixel. Each test stores values in the edit, calls vignetteSetup and inspects the
 * returned struct, which has to be fetched again after a change. The three areas set by the
 * fixture have different sizes, so a result shows which one it was derived from. The text parser
 * for the centre point is tested at the end.
 */
#include "FilmSimulatorVignette.h"

#include "CreativeTestImages.h"
#include "FourCharCode.h"
#include "ParsePointText.h"

#include <gtest/gtest.h>

using namespace creativetest;
using namespace FilmSimulatorUtils;

namespace {

class FilmSimulatorVignetteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The full area drives the noise lump size, the requested area the noise field size, and
        // the oriented area the centre and scale.
        setup.parameters.fullSourceArea = IntRect(0, 0, 6000, 4000);
        setup.parameters.requestedSourceArea = IntRect(0, 0, 1500, 1000);
        setup.parameters.orientedArea = IntRect(0, 0, 600, 400);
        setup.parameters.inverseScale = 2.0;
    }
    // The array reference of length 5 accepts only literals of four characters plus the
    // terminator; other lengths do not compile.
    void set(const char (&code)[5], const QVariant& value) { setup.edit.setValue(fourCharCode(code), value); }

    RenderSetup setup;
};

TEST_F(FilmSimulatorVignetteTest, Predicate)
{
    EXPECT_FALSE(isVignetteActive(setup.edit));
    set("EXva", 30);
    EXPECT_TRUE(isVignetteActive(setup.edit));
    set("VGen", false);
    // The switch wins over the amount, which is still 30.
    EXPECT_FALSE(isVignetteActive(setup.edit));
}

TEST_F(FilmSimulatorVignetteTest, CentreOnTheImageRectangle)
{
    VignetteSettings s = vignetteSetup(setup.parameters, false).settings;
    // The default centre is the middle of the 600 by 400 oriented area. The text below gives 0.25
    // * 600 = 150 and 0.75 * 400 = 300.
    EXPECT_EQ(s.centerX, 300);
    EXPECT_EQ(s.centerY, 200);
    set("EXce", QStringLiteral("0.25 0.75"));
    s = vignetteSetup(setup.parameters, false).settings;
    EXPECT_EQ(s.centerX, 150);
    EXPECT_EQ(s.centerY, 300);
    EXPECT_EQ(s.low, 0.0f);
    EXPECT_EQ(s.high, 1.0f);
}

TEST_F(FilmSimulatorVignetteTest, SizeScalesAndSliders)
{
    struct Case
    {
        int size;
        double factor;
    };
    // The base scale maps half the image side to 1, as in 2 / 600. Positive sizes divide it by 1 +
    // size * 0.008, so 100 gives 1.8; the negative end doubles it.
    for (const Case c : {Case{0, 1.0}, Case{100, 1.0 / 1.8}, Case{-100, 2.0}}) {
        set("EXvs", c.size);
        const VignetteSettings s = vignetteSetup(setup.parameters, false).settings;
        EXPECT_NEAR(s.scaleX, 2.0 / 600 * c.factor, 1e-9) << c.size;
        EXPECT_NEAR(s.scaleY, 2.0 / 400 * c.factor, 1e-9) << c.size;
    }
    set("EXvf", 100);
    set("EXva", -40);
    set("EXrn", 25);
    const VignetteSettings s = vignetteSetup(setup.parameters, false).settings;
    // 100 * 0.01 * 0.99 + 0.01 = 1; the added 0.01 keeps softness above zero at slider 0.
    EXPECT_FLOAT_EQ(s.softness, 1.0f);
    EXPECT_FLOAT_EQ(s.amount, -0.4f);
    EXPECT_FLOAT_EQ(s.roundness, 0.25f);
}

TEST_F(FilmSimulatorVignetteTest, NoiseFields)
{
    set("EXds", 100);
    set("EXda", 0);
    set("RndS", 9);
    VignetteSetup v = vignetteSetup(setup.parameters, false);
    // The lump size is (6000 + 4000) * (100 * 0.01 * 0.49 + 0.01) = 5000. It is worked out even
    // when the amount is 0 and nothing is distorted.
    EXPECT_FLOAT_EQ(v.fields[0].lumpScale, 5000.0f);
    EXPECT_EQ(v.fields[0].amplitude, 0.0f);
    EXPECT_FALSE(v.distorted);
    EXPECT_EQ(v.fields[0].seed, 9);
    // The second field uses the next seed, so the two fields do not repeat the same noise.
    EXPECT_EQ(v.fields[1].seed, 10);
    EXPECT_EQ(v.fields[1].width, 1500);
    EXPECT_EQ(v.fields[1].height, 1000);

    set("EXda", 50);
    v = vignetteSetup(setup.parameters, false);
    EXPECT_TRUE(v.distorted);
    // 50 * 5000 * 0.003 / 2 = 375.
    EXPECT_FLOAT_EQ(v.fields[1].amplitude, 50 * 5000 * 0.003f / 2);
    // The smallest lump is one pixel.
    setup.parameters.fullSourceArea = IntRect(0, 0, 10, 10);
    set("EXds", 1);
    // 20 * (0.01 * 0.49 + 0.01) = 0.298 is raised to 1.
    EXPECT_FLOAT_EQ(vignetteSetup(setup.parameters, false).fields[0].lumpScale, 1.0f);
}

TEST_F(FilmSimulatorVignetteTest, KernelByAlphaAndAmount)
{
    set("EXvb", 30);
    set("EXva", -10);
    // With both sliders set, a nonzero EXva selects the white kernel; only at 0 does EXvb lead to
    // the black one. The flag picks the alpha variant of either.
    EXPECT_EQ(vignetteSetup(setup.parameters, true).kernel, VignetteKernel::WhiteAlpha);
    EXPECT_EQ(vignetteSetup(setup.parameters, false).kernel, VignetteKernel::White);
    set("EXva", 0);
    EXPECT_EQ(vignetteSetup(setup.parameters, true).kernel, VignetteKernel::BlackAlpha);
    const VignetteSetup black = vignetteSetup(setup.parameters, false);
    EXPECT_EQ(black.kernel, VignetteKernel::Black);
    // Burn is 1 - 30 * 0.01.
    EXPECT_FLOAT_EQ(black.burn, 0.7f);
}

// A stored value beyond its slider's range is used as it stands.
TEST_F(FilmSimulatorVignetteTest, StoredValuesOutsideTheSlidersAreUsedAsTheyStand)
{
    set("EXvb", 150);
    set("EXva", 150);
    set("EXrn", -200);
    set("EXvf", 200);
    set("EXvs", 300);
    set("EXds", 200);
    set("EXda", 120);
    const VignetteSetup v = vignetteSetup(setup.parameters, false);
    // 1 - 150 * 0.01 = -0.5, so burn can go below zero.
    EXPECT_FLOAT_EQ(v.burn, -0.5f);
    EXPECT_FLOAT_EQ(v.settings.amount, 1.5f);
    EXPECT_FLOAT_EQ(v.settings.roundness, -2.0f);
    EXPECT_FLOAT_EQ(v.settings.softness, float(200 * 0.01 * 0.99 + 0.01));
    EXPECT_NEAR(v.settings.scaleX, 2.0 / 600 / (1 + 300 * 0.008), 1e-9);
    // 10000 * 0.99 = 9900, which makes the amplitude below 1782.
    const float lump = float(10000 * (200 * 0.01 * 0.49 + 0.01));
    EXPECT_FLOAT_EQ(v.fields[0].lumpScale, lump);
    EXPECT_FLOAT_EQ(v.fields[0].amplitude, 120 * lump * 0.003f / 2);
}

TEST(ParsePointText, TwoPartsWithNonNumbersAsZeroOrTheCentre)
{
    const struct
    {
        const char* text;
        // Anything but two parts gives the centre (0.5, 0.5). With two parts, one that is not a
        // finite number becomes 0 by itself, and extra spaces do not count.
        QPointF point;
    } cases[] = { { "0.3 0.7", QPointF(0.3, 0.7) }, { "  1  0 ", QPointF(1, 0) }, { "", QPointF(0.5, 0.5) },
                  { "0.3", QPointF(0.5, 0.5) },    { "1 2 3", QPointF(0.5, 0.5) }, { "a b", QPointF(0, 0) },
                  { "0.3 x", QPointF(0.3, 0) },    { "inf 0.4", QPointF(0, 0.4) } };
    for (const auto& c : cases)
        EXPECT_EQ(parsePointText(QLatin1String(c.text)), c.point) << c.text;
}

}  // namespace
