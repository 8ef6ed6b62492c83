/*
 * Pins the table of default sharpening radii per media type, 3.25, 2.25 and 1.75 for types 0 to 2,
 * and checks that an unknown type or amount number gives an empty name.
 */
#include "OutputSharpen.h"

#include <gtest/gtest.h>

TEST(OutputSharpen, DefaultRadiiByPaperType)
{
    const QMap<int, float> radii = OutputSharpen::defaultRadiusByMediaType();
    EXPECT_EQ(radii.keys(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(radii.value(0), 3.25f);
    EXPECT_EQ(radii.value(1), 2.25f);
    EXPECT_EQ(radii.value(2), 1.75f);
    EXPECT_EQ(OutputSharpen::defaultMediaType(), 2);
    EXPECT_EQ(OutputSharpen::mediaTypeName(3), "Custom");
    EXPECT_EQ(OutputSharpen::mediaTypeName(4), QString());
    EXPECT_EQ(OutputSharpen::amountName(2), "Medium");
    EXPECT_EQ(OutputSharpen::amountName(-1), QString());
}
