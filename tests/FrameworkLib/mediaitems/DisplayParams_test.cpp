/*
 * Checks how DisplayParams turns display modes into four-letter purposes and back, that a change
 * to one copy does not reach another, and which defaults a new object has. The hash serves as a
 * probe for the display mode; it takes no notice of overlay, clip or sharpening settings, so equal
 * hashes do not prove equal objects.
 */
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
    // Mode 3 has no purpose of its own and answers with the same one as mode 0.
    for (const auto &c : cases) {
        DisplayParams display;
        display.setDisplayMode(c.mode);
        EXPECT_EQ(display.value(BKpm), QVariant(c.purpose)) << c.mode;
    }
    DisplayParams display;
    // Here the purpose is turned back into a mode, PVsb into 512. The key zzzz is not known and
    // must not disturb the other two values.
    display.setValues({{BKpm, fourCharCode("PVsb")}, {fourCharCode("PDls"), 2}, {fourCharCode("zzzz"), 1}});
    EXPECT_EQ(display.displayMode(), 512);
    EXPECT_EQ(display.layerToShow(), 2);
    // The thumbnail purpose is answered but not taken back.
    display.setValues({{BKpm, fourCharCode("PVti")}});
    // The mode falls from 512 to 0; a purpose that is not taken back does not keep the earlier
    // mode.
    EXPECT_EQ(display.displayMode(), 0);
}

TEST(DisplayParams, CopiesShareUntilChanged)
{
    DisplayParams a;
    DisplayParams b = a;
    b.setDisplayMode(32);
    EXPECT_EQ(a.displayMode(), 0);
    EXPECT_NE(a.hashBytes(), b.hashBytes());
    // Back at mode 0, b hashes like a again, so the hash follows the values and not whether the
    // two still share data.
    b.setDisplayMode(0);
    EXPECT_EQ(a.hashBytes(), b.hashBytes());
}

TEST(DisplayParams, DisplaySettingDefaults)
{
    const DisplayParams display;
    // The limits lie half an 8-bit step inside the range, so level 0 is below the lower one and
    // level 255 above the upper one.
    EXPECT_FLOAT_EQ(display.clipBlackThreshold(), 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(display.clipWhiteThreshold(), 254.5f / 255.0f);
    const DisplayParams::ColorRangeOverlay &overlay = display.colorRangeOverlay();
    EXPECT_FLOAT_EQ(overlay.hue, 0.0f);
    EXPECT_FLOAT_EQ(overlay.greyLevel, 1.0f);
    EXPECT_FALSE(overlay.greySwitch);
    EXPECT_EQ(overlay.mode, 0);
    EXPECT_FLOAT_EQ(overlay.colorOpacity, 0.3f);
    EXPECT_FLOAT_EQ(overlay.greyOpacity, 1.0f);
    EXPECT_EQ(display.outputSharpening().level, 0);
    EXPECT_FLOAT_EQ(display.outputSharpening().radius, 1.75f);
}

TEST(DisplayParams, DisplaySettingsAreCopiedBeforeTheyChange)
{
    DisplayParams a;
    DisplayParams b = a;
    DisplayParams::ColorRangeOverlay overlay;
    overlay.mode = 2;
    overlay.hue = 0.25f;
    b.setColorRangeOverlay(overlay);
    b.setClipThresholds(0.1f, 0.9f);
    b.setOutputSharpening({3, 2.25f});
    // Each setter on b had to copy the shared settings before writing, or a would have lost its
    // defaults.
    EXPECT_EQ(a.colorRangeOverlay(), DisplayParams::ColorRangeOverlay());
    EXPECT_FLOAT_EQ(a.clipBlackThreshold(), 0.5f / 255.0f);
    EXPECT_EQ(a.outputSharpening(), DisplayParams::OutputSharpening());
    EXPECT_EQ(b.colorRangeOverlay(), overlay);
    EXPECT_FLOAT_EQ(b.clipBlackThreshold(), 0.1f);
    EXPECT_FLOAT_EQ(b.clipWhiteThreshold(), 0.9f);
    EXPECT_EQ(b.outputSharpening().level, 3);

    // A detached copy no longer follows its origin.
    DisplayParams c = b;
    c.detach();
    b.setOutputSharpening({1, 3.25f});
    EXPECT_EQ(c.outputSharpening().level, 3);
    // The render hash covers the display mode and the grain flag only.
    EXPECT_EQ(a.hashBytes(), b.hashBytes());
}

TEST(DisplayParams, OutputSharpeningText)
{
    const struct
    {
        int level;
        const char *text;
    } cases[] = {{0, "sharpen amount: none sharpen radius 1.75"},
                 {1, "sharpen amount: low sharpen radius 1.75"},
                 {2, "sharpen amount: medium sharpen radius 1.75"},
                 {3, "sharpen amount: high sharpen radius 1.75"}};
    // The level picks the word and the radius is printed as a number. A float holds 1.75 exactly,
    // so no stray digits appear.
    for (const auto &c : cases) {
        DisplayParams display;
        display.setOutputSharpening({c.level, 1.75f});
        EXPECT_EQ(display.outputSharpeningText(), QString::fromLatin1(c.text)) << c.level;
    }
}
} // namespace
