/*
 * Checks that the shared LensNameParser reads the focal range and the aperture out of product
 * names. parse returns whether the name matched and delivers its numbers through three output
 * arguments, so the tests preset those to values that reveal whether they were written.
 */
#include "LensNameParser.h"

#include <gtest/gtest.h>

namespace {

// A lens with one focal length has it as both minimum and maximum. For an aperture range such as
// 3.5-5.6 the first number is expected.
struct NameCase
{
    const char* name;
    double minFocal;
    double maxFocal;
    double aperture;
};

TEST(LensNameParser, ReadsFocalRangeAndApertureOfTheFourNameForms)
{
    // The numbers appear in either order, with "1:", "1/", "f/", "F" or "T" before the aperture.
    // The leading 1 must not be taken for the aperture, and a comma counts as a decimal point:
    // "2,8/21" gives 2.8 and 21.
    const NameCase cases[] = {
        {"Nikon AF-S DX Zoom-Nikkor 18-55mm f/3.5-5.6G ED", 18, 55, 3.5},
        {"D-Xenon 1:4-5.6 50-200mm AL", 50, 200, 4},
        {"MC Variozenitar-K 2.8-3.5/25-45", 25, 45, 2.8},
        {"Ricoh XR Rikenon 1:1.4 50mm", 50, 50, 1.4},
        {"Samyang 14mm f/2.8 AE ED AS IF UMC", 14, 14, 2.8},
        {"MC Soligor C/D Wide-Auto 1:2.8 f=24mm", 24, 24, 2.8},
        {"Canon EF 70-200mm f/4L IS USM", 70, 200, 4},
        {"Minolta MD 35mm 1/2.8", 35, 35, 2.8},
        {"Sigma 70-300mm f/4-5.6 DG Macro", 70, 300, 4},
        {"Tokina 500mm f/8 RMC Spiegelobjektiv", 500, 500, 8},
        {"Carl Zeiss Distagon T* 2,8/21 ZF.2", 21, 21, 2.8},
        {"Carl Zeiss Jena 1Q Biotar 1:2 f=58mm T", 58, 58, 2},
        {"35mm f/1.7", 35, 35, 1.7},
        {"Canon Lens FL 135mm F3.5", 135, 135, 3.5},
        {"XC16-50mmF3.5-5.6 OIS", 16, 50, 3.5},
        {"XF18mmF2 R", 18, 18, 2},
        {"XF35mmF1.4 R", 35, 35, 1.4},
        {"XF55-200mmF3.5-4.8 R LM OIS", 55, 200, 3.5},
        {"Samyang 35mm T1.5 Cine Lens", 35, 35, 1.5},
        {"Schneider 28mm Digitar f/2.8", 28, 28, 2.8},
        {"OLYMPUS M.12-50mm F3.5-6.3", 12, 50, 3.5},
    };
    for (const NameCase& c : cases) {
        double minFocal = -1, maxFocal = -1, aperture = -1;
        // Stops at a name that does not match, since the outputs would still hold -1.
        ASSERT_TRUE(LensNameParser::instance().parse(QString::fromUtf8(c.name), minFocal, maxFocal, aperture))
            << c.name;
        EXPECT_DOUBLE_EQ(minFocal, c.minFocal) << c.name;
        EXPECT_DOUBLE_EQ(maxFocal, c.maxFocal) << c.name;
        EXPECT_DOUBLE_EQ(aperture, c.aperture) << c.name;
    }
}

TEST(LensNameParser, NamesWithoutNumbersLeaveTheOutputsAlone)
{
    for (const char* name : {"", "Lensbaby", "Fisheye"}) {
        // Three different values, so an output that was written or swapped shows up.
        double minFocal = 7, maxFocal = 8, aperture = 9;
        EXPECT_FALSE(LensNameParser::instance().parse(QString::fromUtf8(name), minFocal, maxFocal, aperture));
        EXPECT_EQ(minFocal, 7);
        EXPECT_EQ(maxFocal, 8);
        EXPECT_EQ(aperture, 9);
    }
}

TEST(LensNameParser, AMalformedNumberGivesZeroButStillMatches)
{
    double minFocal = -1, maxFocal = -1, aperture = -1;
    // "3.5.1" is picked up as the focal length but does not convert, so both ends become 0, while
    // the aperture is still read as 2. A true result therefore does not promise a focal length
    // above zero.
    EXPECT_TRUE(LensNameParser::instance().parse(QStringLiteral("Odd 3.5.1mm f/2"), minFocal, maxFocal, aperture));
    EXPECT_EQ(minFocal, 0);
    EXPECT_EQ(maxFocal, 0);
    EXPECT_EQ(aperture, 2);
}

} // namespace
