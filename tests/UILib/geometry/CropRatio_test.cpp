/*
 * Checks the aspect ratios a user can pick for a crop: reading names such as "16x9", turning the
 * ratio to suit the present box, and keeping a short list of custom ones. Names that cannot be
 * read are refused by parse(), give -1 from ratioFor() and do not enter the custom list.
 */
#include "CropRatio.h"

#include <gtest/gtest.h>

TEST(CropRatio, NamesReadDefensively)
{
    // Both sides must be positive and finite, and so must their quotient: 1e308 / 1e-308 overflows
    // although each number is valid. Forty digits would still fit a double, yet the name is
    // refused.
    const struct {
        QString name;
        bool ok;
        double a, b;
    } cases[] = {
        {QStringLiteral("16x9"), true, 16, 9},   {QStringLiteral(" 3x2"), true, 3, 2},
        {QStringLiteral("1.5 X 1"), true, 1.5, 1}, {QStringLiteral("0x9"), false, 0, 0},
        {QStringLiteral("-4x3"), false, 0, 0},   {QStringLiteral("4x"), false, 0, 0},
        {QStringLiteral("4x3x2"), false, 0, 0},  {QStringLiteral("nanx1"), false, 0, 0},
        {QStringLiteral("infx1"), false, 0, 0},  {QStringLiteral("1e308x1e-308"), false, 0, 0},  {QStringLiteral("Free"), false, 0, 0},
        {QString(40, QLatin1Char('1')) + QStringLiteral("x1"), false, 0, 0},
    };
    for (const auto& c : cases) {
        double a = 0, b = 0;
        EXPECT_EQ(CropRatio::parse(c.name, a, b), c.ok) << c.name.toStdString();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(a, c.a);
            EXPECT_DOUBLE_EQ(b, c.b);
        }
    }
}

TEST(CropRatio, RatiosFollowTheBox)
{
    const QSizeF image(3000, 2000);
    // The result is width / height. The box is landscape, so 5x7 is turned to 7 / 5 = 1.4; the
    // portrait box below keeps 5 / 7.
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("5x7"), QSizeF(1500, 1000), image), 1.4);
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("5x7"), QSizeF(1000, 1500), image), 5.0 / 7);
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("Original"), QSizeF(1000, 1500), image), 2000.0 / 3000);
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("Original"), QSizeF(1500, 1000), image), 1.5);
    // -1 means that no ratio is to be held.
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("Free"), QSizeF(1500, 1000), image), -1);
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("16x0"), QSizeF(1500, 1000), image), -1);
    // A square box counts as portrait: a landscape ratio turns.
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("16x9"), QSizeF(1000, 1000), image), 9.0 / 16);
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("9x16"), QSizeF(1000, 1000), image), 9.0 / 16);
    EXPECT_DOUBLE_EQ(CropRatio::ratioFor(QStringLiteral("1x1"), QSizeF(1000, 1000), image), 1.0);
}

TEST(CropRatio, CustomRatiosNewestFirstAtMostSix)
{
    QStringList list;
    for (const char* name : {"4x1", "5x1", "6x1", "7x1", "8x1", "9x1"})
        list = CropRatio::addCustom(list, QString::fromLatin1(name));
    // Custom names carry one leading blank, which tells them from the list's own.
    EXPECT_EQ(list, QStringList({" 9x1", " 8x1", " 7x1", " 6x1", " 5x1", " 4x1"}));
    // The blank already there is not doubled, and the oldest entry, 4x1, drops out of the full
    // list.
    list = CropRatio::addCustom(list, QStringLiteral(" 3x2"));
    EXPECT_EQ(list, QStringList({" 3x2", " 9x1", " 8x1", " 7x1", " 6x1", " 5x1"}));
    // A ratio already listed moves to the front instead of appearing twice.
    list = CropRatio::addCustom(list, QStringLiteral("7x1"));
    EXPECT_EQ(list.first(), QStringLiteral(" 7x1"));
    EXPECT_EQ(list.count(QStringLiteral(" 7x1")), 1);
    // A broken entry of the settings file is dropped, the rest kept.
    EXPECT_EQ(CropRatio::addCustom({QStringLiteral("0x1"), QStringLiteral("2x1")}, QStringLiteral("junk")),
              QStringList({" 2x1"}));
}
