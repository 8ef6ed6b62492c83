/*
 * Checks the display settings that travel with an edit: preview mode, layer and item to show,
 * clipping thresholds, overlay colours, output sharpening and watermark items. DisplayParams keeps
 * them in separately shared parts, which copies hold in common. The ordinary setters copy a part
 * before changing it, while the InPlace writers change the shared global part for every display
 * that still holds it. Tests that write in place must therefore restore the defaults before they
 * end, since the global part lives as long as the process. Other tests compare hashBytes() to see
 * which settings make a render distinct.
 */
#include "DisplayParams.h"
#include "FourCharCode.h"

#include <QDebug>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// Key under which the display mode is read and set as a parameter; its value is itself a
// four-character code.
const int BKpm = fourCharCode("BKpm");

TEST(DisplayParams, DisplayModesAndTheirParameterCodes)
{
    // 128 and 256 are the shadow and highlight clipping displays, 384 both.
    const struct
    {
        // modeBack differs from mode where the way back is not one to one: 0x4000 writes "PVit",
        // which reads as 0, and 3 has no code of its own, so it writes "BKpp" just as 0 does.
        int mode;
        const char *code;
        int modeBack;
    } cases[] = {{1, "BKpd", 1},         {32, "BKpv", 32},       {64, "LyMk", 64},     {128, "PVob", 128},
                 {256, "PVow", 256},     {384, "PVbo", 384},     {512, "PVsb", 512},   {1024, "PVsw", 1024},
                 {2048, "PVsm", 2048},   {4096, "PVsr", 4096},   {8192, "PVsa", 8192}, {0x4000, "PVit", 0},
                 {0x8000, "PVce", 0x8000}, {0, "BKpp", 0},       {3, "BKpp", 0}};
    for (const auto &c : cases) {
        DisplayParams display;
        display.setDisplayMode(c.mode);
        // fourCharCode is given the five-character array type that a four-letter literal has, so
        // the pointer is cast to it. Each code in the table must be exactly four characters and
        // the closing zero.
        const int code = fourCharCode(*reinterpret_cast<const char(*)[5]>(c.code));
        EXPECT_EQ(display.value(BKpm), QVariant(code)) << c.mode;
        EXPECT_EQ(display.preview().displayModeParameter(), code) << c.mode;
        // Set back through the parameter values.
        DisplayParams back;
        // Starts from a mode that no row uses, so that a 0 read back was set by the code and is
        // not just the default left untouched.
        back.setDisplayMode(77);
        back.setValues({{BKpm, code}});
        EXPECT_EQ(back.displayMode(), c.modeBack) << c.code;
    }
    EXPECT_EQ(PreviewDisplayParams::displayModeFromParameter(fourCharCode("zzzz")), 0);

    DisplayParams display;
    // An unknown key among known ones is passed over: the mode and the layer still arrive, and
    // asking for "zzzz" gives an invalid QVariant. "PDli", known but not set here, gives a valid
    // 0.
    display.setValues({{BKpm, fourCharCode("PVsb")}, {fourCharCode("PDls"), 2}, {fourCharCode("zzzz"), 1}});
    EXPECT_EQ(display.displayMode(), 512);
    EXPECT_EQ(display.layerToShow(), 2);
    EXPECT_EQ(display.value(fourCharCode("PDls")), QVariant(2));
    EXPECT_EQ(display.value(fourCharCode("PDli")), QVariant(0));
    EXPECT_FALSE(display.value(fourCharCode("zzzz")).isValid());
    EXPECT_FALSE(display.value(fourCharCode("PDlx")).isValid());

    EXPECT_EQ(PreviewDisplayParams::keyName(BKpm), QStringLiteral("keyPreviewDisplayMode"));
    EXPECT_EQ(PreviewDisplayParams::keyName(fourCharCode("PDli")), QStringLiteral("keyPreviewDisplayItemToShow"));
    EXPECT_EQ(PreviewDisplayParams::keyName(fourCharCode("PDls")), QStringLiteral("keyPreviewDisplayLayerToShow"));
    // "BKpd" is a value of the display mode, not a key, so it has no key name.
    EXPECT_EQ(PreviewDisplayParams::keyName(fourCharCode("BKpd")), QStringLiteral("Unknown"));
}

TEST(DisplayParams, ValuesAlreadyHeldLeaveASharedPartShared)
{
    DisplayParams a;
    a.setValues({{BKpm, fourCharCode("LyMk")}, {fourCharCode("PDli"), 4}});
    DisplayParams b = a;
    // Every value equals what b holds already, the 0 for "PDls" being the default, so nothing may
    // be copied. Comparing the addresses of the preview parts shows this; comparing values could
    // not.
    b.setValues({{BKpm, fourCharCode("LyMk")}, {fourCharCode("PDli"), 4}, {fourCharCode("PDls"), 0}});
    EXPECT_EQ(&a.preview(), &b.preview());
    // One value that differs is enough to give b its own part. The copy starts from the old
    // contents, which is why mode 64 and item 4 survive.
    b.setValues({{fourCharCode("PDls"), 1}});
    EXPECT_NE(&a.preview(), &b.preview());
    EXPECT_EQ(a.layerToShow(), 0);
    EXPECT_EQ(b.layerToShow(), 1);
    EXPECT_EQ(b.displayMode(), 64);
    EXPECT_EQ(b.itemToShow(), 4);
}

TEST(DisplayParams, DebugTextLabelsTheGlobalAndPreviewParts)
{
    DisplayParams display;
    display.setDisplayMode(384);
    display.setValues({{fourCharCode("PDls"), 2}, {fourCharCode("PDli"), 5}});
    QString text;
    QDebug(&text) << display;
    // The number after "_d: 0x" varies from run to run, so the text is compared in pieces around
    // it. The thresholds print with six significant digits: 0.5 / 255 = 0.00196078 and 254.5 / 255
    // = 0.998039. Mode 384 prints as its two flags, 0x80 and 0x100.
    EXPECT_TRUE(text.startsWith(QStringLiteral("global  display params: _d: 0x"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("grain: true output layer: false clip black threshold 0.00196078 "
                                             "clip white threshold 0.998039")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("preview display params: _d: 0x"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("display mode: QFlags(0x80|0x100) layer to show: 2 item to show: 5 "
                                             "watermark display params: Count: 0 [ ] ")))
        << text.toStdString();
}

TEST(DisplayParams, WatermarkItemsAreSharedEmptyUntilSetAndWrittenOneByOne)
{
    DisplayParams a;
    DisplayParams b;
    EXPECT_TRUE(a.watermarkItems().isEmpty());
    // New edits share one empty part.
    EXPECT_EQ(&a.watermarkItems(), &b.watermarkItems());

    // Three items of different types, of which the text item alone has its shared fields filled
    // in. The other two show the defaults in the debug text: opaque black, opacity 100, no offset
    // and no angle.
    WatermarkItemSettings text;
    text.textStyle.font = QStringLiteral("Sans");
    text.textStyle.bold = true;
    text.textStyle.color = QColor(255, 0, 0);
    text.anchor = 1 | 32;
    text.offsetX = 4;
    text.offsetY = -2;
    text.angle = 12.5f;
    WatermarkItemSettings image;
    image.type = WatermarkImage;
    image.image = QStringLiteral("/marks/logo.png");
    WatermarkItemSettings metadata;
    metadata.type = WatermarkMetadata;
    b.setWatermarkItems({text, image, metadata});
    EXPECT_TRUE(a.watermarkItems().isEmpty());
    ASSERT_EQ(b.watermarkItems().size(), 3);

    QString written;
    QDebug(&written) << b;
    // Cuts off the global and preview parts before the label, whose varying "_d:" numbers would
    // rule out an exact comparison of the whole text.
    const QString part = written.mid(written.indexOf(QStringLiteral("watermark display params:")));
    EXPECT_EQ(part.toStdString(),
              "watermark display params: Count: 3 [ "
              "Type: Text Shared: {color: QColor(ARGB 1, 1, 0, 0) sizeMode: 0 size: 0 opacity: 100 anchor: "
              "QFlags(0x1|0x20) anchorOffset: 4 -2 angle: 12.5 } Text: {family: \"Sans\" style: \"Bold\" } "
              "Type: Image Shared: {color: QColor(ARGB 1, 0, 0, 0) sizeMode: 0 size: 0 opacity: 100 anchor: "
              "QFlags(0x1|0x20) anchorOffset: 0 0 angle: 0 } Image: {filepath: \"/marks/logo.png\" } "
              "Type: Metadata Shared: {color: QColor(ARGB 1, 0, 0, 0) sizeMode: 0 size: 0 opacity: 100 anchor: "
              "QFlags(0x1|0x20) anchorOffset: 0 0 angle: 0 } Metadata: { } ] ");
}

TEST(DisplayParams, CopiesShareUntilChanged)
{
    DisplayParams a;
    DisplayParams b = a;
    b.setDisplayMode(32);
    EXPECT_EQ(a.displayMode(), 0);
    EXPECT_NE(a.hashBytes(), b.hashBytes());
    // Going back to mode 0 restores the hash although b now has a part of its own: the hash
    // depends on the values, not on which part holds them.
    b.setDisplayMode(0);
    EXPECT_EQ(a.hashBytes(), b.hashBytes());
}

TEST(DisplayParams, DisplaySettingDefaults)
{
    const DisplayParams display;
    // The defaults lie half a step inside the ends of an 8-bit scale: 0.5 / 255 falls between
    // levels 0 and 1, and 254.5 / 255 between 254 and 255.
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
    // The first setter finds the global part shared with a and must copy it; a is checked below
    // for still having its defaults.
    b.setColorRangeOverlay(overlay);
    b.setClipThresholds(0.1f, 0.9f);
    b.setOutputSharpening({3, 2.25f});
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
    // A level outside 1 to 3, such as 7, is worded like 0, as "none".
    const struct
    {
        int level;
        const char *text;
    } cases[] = {{0, "sharpen amount: none sharpen radius 1.75"},
                 {7, "sharpen amount: none sharpen radius 1.75"},
                 {1, "sharpen amount: low sharpen radius 1.75"},
                 {2, "sharpen amount: medium sharpen radius 1.75"},
                 {3, "sharpen amount: high sharpen radius 1.75"}};
    for (const auto &c : cases) {
        DisplayParams display;
        display.setOutputSharpening({c.level, 1.75f});
        const QString text = display.outputSharpeningText();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^_d: 0x[0-9a-f]+ ")).match(text).hasMatch()) << text.toStdString();
        // Split at spaces, field 0 is "_d:" and field 1 the varying number, so the fixed wording
        // starts at field 2.
        EXPECT_EQ(text.section(QLatin1Char(' '), 2), QString::fromLatin1(c.text)) << c.level;
    }
}
} // namespace

// The global part is one for the process: what a window writes into its
// own in place, every edit's display parameters read, copies and new ones
// alike; one that changed its own copy keeps it.
TEST(DisplayParams, TheGlobalPartWrittenInPlaceReachesEveryDisplayThatSharesIt)
{
    DisplayParams window;
    DisplayParams edit;
    edit.setDisplayMode(384);  // its own preview part; the global part still shared
    DisplayParams own;
    // Changing the thresholds here gives this display its own global part. It has to happen before
    // the in-place writes, or it would start from a part that already carries them.
    own.setClipThresholds(0.2f, 0.8f);

    window.writeClipThresholdsInPlace(60.0f / 255.0f, 200.0f / 255.0f);
    window.writeOutputOnNewLayerInPlace(true);
    // Made after the writes, to show that a new display takes up the shared part as it stands and
    // not the built-in defaults.
    const DisplayParams later;
    for (const DisplayParams *shared : std::initializer_list<const DisplayParams *>{&window, &edit, &later}) {
        EXPECT_FLOAT_EQ(shared->clipBlackThreshold(), 60.0f / 255.0f);
        EXPECT_FLOAT_EQ(shared->clipWhiteThreshold(), 200.0f / 255.0f);
        EXPECT_TRUE(shared->outputOnNewLayer());
    }
    EXPECT_FLOAT_EQ(own.clipBlackThreshold(), 0.2f);
    EXPECT_FLOAT_EQ(own.clipWhiteThreshold(), 0.8f);
    // The output flag was never set on this display; it stays false because the whole global part
    // was copied, not just the thresholds.
    EXPECT_FALSE(own.outputOnNewLayer());

    // Back to the defaults, for the tests after.
    window.writeClipThresholdsInPlace(0.5f / 255.0f, 254.5f / 255.0f);
    window.writeOutputOnNewLayerInPlace(false);
    // Read through another display than the one that wrote, which confirms that the shared part
    // itself is back at its defaults.
    EXPECT_FLOAT_EQ(later.clipBlackThreshold(), 0.5f / 255.0f);
    EXPECT_FALSE(later.outputOnNewLayer());
}

// A new threshold changes the hash of a display that paints clipping, so no
// render made with the old one is found for it; other displays keep theirs.
TEST(DisplayParams, TheThresholdsCountInTheHashOnlyWhileClippingShows)
{
    // Modes 512 and 1024 count as clipping displays too, besides 128, 256 and their sum 384.
    const struct
    {
        int mode;
        bool counts;
    } cases[] = {{0, false},   {1, false},    {64, false},  {128, true},  {256, true},
                 {384, true},  {512, true},   {1024, true}, {2048, false}, {0x8000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        DisplayParams display;
        display.setDisplayMode(c.mode);
        EXPECT_EQ(display.showsClipping(), c.counts);
        const QByteArray before = display.hashBytes();
        // Black and white are moved one at a time, each with the other at its default, so that a
        // hash covering just one of them would fail. The last write returns both to their
        // defaults, which must bring back the first hash and also clears the shared part for the
        // next row.
        display.writeClipThresholdsInPlace(10.0f / 255.0f, 254.5f / 255.0f);
        EXPECT_EQ(display.hashBytes() != before, c.counts);
        display.writeClipThresholdsInPlace(0.5f / 255.0f, 250.0f / 255.0f);
        EXPECT_EQ(display.hashBytes() != before, c.counts);
        display.writeClipThresholdsInPlace(0.5f / 255.0f, 254.5f / 255.0f);
        EXPECT_EQ(display.hashBytes(), before);
    }
}

// The colours of a colour-range or mask display count in its hash (a render
// in the old colours is not found for the new ones); other displays keep
// theirs whatever the colours.
TEST(DisplayParams, TheOverlayColoursCountInTheHashOnlyWhileAMaskOrRangeShows)
{
    // The first entry passes the code "PVce" itself as the mode, the second the flag 0x8000 that
    // this code is paired with in the mode table. The colours must count for both.
    for (const int mode : { fourCharCode("PVce"), 0x8000, 0 }) {
        SCOPED_TRACE(mode);
        DisplayParams display;
        display.setDisplayMode(mode);
        const QByteArray before = display.hashBytes();
        DisplayParams::ColorRangeOverlay blue;
        // The hue is a fraction of the colour circle: 2/3 of 360 degrees is 240, blue.
        blue.hue = 2.0f / 3.0f;
        // This setter copies the global part first, so no defaults need restoring here, unlike
        // after an in-place write.
        display.setColorRangeOverlay(blue);
        EXPECT_EQ(display.hashBytes() != before, mode != 0);
    }
}

// The mask and overlay options sit in the shared global part beside the
// thresholds: written in place, read by every display that shares it,
// each side on its own.
TEST(DisplayParams, TheMaskAndOverlayOptionsAreWrittenInPlaceSideBySide)
{
    DisplayParams window;
    // Made before the write, while later is made after it; both have to see the new mask.
    const DisplayParams edit;
    DisplayParams::ColorRangeOverlay mask;
    mask.hue = 0.25f;
    mask.mode = 2;
    window.writeMaskDisplayInPlace(mask);
    const DisplayParams later;
    for (const DisplayParams *shared : std::initializer_list<const DisplayParams *>{&window, &edit, &later}) {
        EXPECT_EQ(shared->maskDisplay(), mask);
        // The mask and the overlay have the same type, so this makes sure that writing one does
        // not land in the other.
        EXPECT_EQ(shared->overlayDisplay(), DisplayParams::ColorRangeOverlay());
    }
    // A copy made later carries them too.
    const DisplayParams copy = later;
    EXPECT_EQ(copy.maskDisplay(), mask);
    // Puts the default mask back into the shared part, which would otherwise carry this one into
    // later tests.
    window.writeMaskDisplayInPlace(DisplayParams::ColorRangeOverlay());
    EXPECT_EQ(later.maskDisplay(), DisplayParams::ColorRangeOverlay());
}
