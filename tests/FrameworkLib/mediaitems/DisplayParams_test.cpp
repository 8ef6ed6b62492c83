#include "DisplayParams.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

namespace {
const int BKpm = fourCharCode("BKpm");

TEST(DisplayParams, ModesAndPurposes)
{
    const struct
    {
        int mode;
        int purpose;
    } cases[] = {{1, fourCharCode("BKpd")},     {32, fourCharCode("BKpv")}, {64, fourCharCode("LyMk")},
                 {384, fourCharCode("PVob")},   {32768, fourCharCode("PVce")}, {0, fourCharCode("BKpp")},
                 {3, fourCharCode("BKpp")}};
    for (const auto &c : cases) {
        DisplayParams display;
        display.setDisplayMode(c.mode);
        EXPECT_EQ(display.value(BKpm), QVariant(c.purpose)) << c.mode;
    }
    DisplayParams display;
    display.setValues({{BKpm, fourCharCode("PVsb")}, {fourCharCode("PDls"), 2}, {fourCharCode("zzzz"), 1}});
    EXPECT_EQ(display.displayMode(), 512);
    EXPECT_EQ(display.layerToShow(), 2);
    // The thumbnail purpose is answered but not taken back.
    display.setValues({{BKpm, fourCharCode("PVti")}});
    EXPECT_EQ(display.displayMode(), 0);
}

TEST(DisplayParams, CopiesShareUntilChanged)
{
    DisplayParams a;
    DisplayParams b = a;
    b.setDisplayMode(32);
    EXPECT_EQ(a.displayMode(), 0);
    EXPECT_NE(a.hashBytes(), b.hashBytes());
    b.setDisplayMode(0);
    EXPECT_EQ(a.hashBytes(), b.hashBytes());
}
} // namespace
