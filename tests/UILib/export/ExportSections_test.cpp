// The record-showing sections of the export dialog: resolution, file type
// and image sizing, driven by typing and picks.
#include "FileTypeWidget.h"
#include "ImageSaveOptions.h"
#include "ImageSizingWidget.h"
#include "KeywordManager.h"
#include "CustomSlider.h"
#include "IntSliderControl.h"
#include "SliderEditBox.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "LvMessageBox.h"
#include "MetadataExportPreset.h"
#include "MetadataExportPresetManager.h"
#include "MetadataExportWidget.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "ResolutionWidget.h"
#include "Preset.h"
#include "VirtualPathsPoolPrivate.h"
#include "WatermarkPresetManager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces the text as a user would: everything is selected, erased with one Backspace, then typed
// key by key. The widget therefore sees the empty text and every prefix as separate edits, which
// matters wherever signals are counted. Empty text only clears the field.
void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Warnings are answered with OK and kept.
class Warnings
{
public:
    // The answerer captures this, so the object must stay where it was built until it is
    // destroyed. It has to exist before the call that warns, as only boxes shown during its
    // lifetime are recorded.
    Warnings()
    {
        previous_ = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            texts << box.windowTitle() + ": " + box.text();
            // Ending the box here lets the code that showed it carry on without a user.
            box.done(QMessageBox::Ok);
        });
    }
    // Puts back the answerer that was in force before, so nested objects must end in reverse order
    // of creation, as locals do.
    ~Warnings() { LvMessageBox::setAnswerer(previous_); }
    QStringList texts;

private:
    LvMessageBox::Answerer previous_;
};

// Only the resolution and its unit are set; the other options keep their defaults, so a test that
// needs resizing must enable it itself.
ImageSaveOptions record(int resolution, int unit)
{
    ImageSaveOptions options;
    options.resolution = resolution;
    options.resolutionUnit = unit;
    return options;
}

} // namespace

TEST(ResolutionWidget, UnitPicksConvertOnlyOnARealChangeAndNeverReachZero)
{
    struct Case {
        int start;
        QList<int> picks;   // units picked one after another
        QList<int> shown;   // the number after each pick
    };
    const Case cases[] = {
        {300, {1, 0}, {118, 300}},
        {72, {1, 0}, {28, 71}},
        // The unit already shown: no second conversion (300 stays 300).
        {300, {0, 0, 1, 1}, {300, 300, 118, 118}},
        // 1 ppi is 0.39 ppcm: kept at 1, never 0.
        {1, {1}, {1}},
    };
    for (const Case& c : cases) {
        ResolutionWidget widget;
        widget.setSettings(record(c.start, 0));
        // The spy is attached after the record is loaded, so it counts the picks alone.
        QSignalSpy changed(&widget, &ResolutionWidget::dataChanged);
        int expectedSignals = 0;
        int unit = 0;
        for (int i = 0; i < c.picks.size(); ++i) {
            widget.unitPicklist()->editCurrentIndex(c.picks.at(i));
            // A signal is due when the unit differs from the one before, even if the number stays
            // the same: 1 ppi picked over to unit 1 still shows 1 but counts as a change.
            if (c.picks.at(i) != unit)
                ++expectedSignals;
            unit = c.picks.at(i);
            EXPECT_EQ(widget.resolution(), c.shown.at(i)) << c.start << " pick " << i;
            EXPECT_EQ(widget.resolutionUnit(), unit);
        }
        EXPECT_EQ(changed.count(), expectedSignals) << c.start;
    }
}

TEST(ResolutionWidget, TypingEmitsOnlyForUsableNumbersAndLoadingEmitsNothing)
{
    ResolutionWidget widget;
    QSignalSpy changed(&widget, &ResolutionWidget::dataChanged);
    ImageSaveOptions options = record(240, 5);  // a unit no entry holds
    // The unknown unit 5 falls back to unit 0, while the number is taken over unchanged rather
    // than converted.
    widget.setSettings(options);
    EXPECT_EQ(widget.resolution(), 240);
    EXPECT_EQ(widget.resolutionUnit(), 0);
    EXPECT_EQ(changed.count(), 0);
    retype(widget.lineEdit(), "7");
    // Typing "7" over "240" passes through an empty field. The count of one shows that the empty
    // state raised no signal and the digit did.
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(widget.lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(widget.lineEdit(), "0");
    EXPECT_EQ(changed.count(), 1);
    // The getter follows the text even when no signal was sent, so a listener that relies on
    // dataChanged alone still holds 7 here while the widget reports 0.
    EXPECT_EQ(widget.resolution(), 0);
}

// Under a comma locale a resolution typed with a decimal comma is rounded,
// not read as 725 without its comma.
TEST(ResolutionWidget, AResolutionTypedWithADecimalCommaIsRounded)
{
    const QLocale before;
    // The default locale is shared by the whole process, so it is set before the widget is built
    // and put back at the end of the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ResolutionWidget widget;
    widget.setSettings(record(300, 0));
    QSignalSpy changed(&widget, &ResolutionWidget::dataChanged);
    retype(widget.lineEdit(), "72,5");
    // The typed comma appears as a point in the field, and 72.5 is then rounded up to 73.
    EXPECT_EQ(widget.lineEdit()->text(), QStringLiteral("72.5"));
    EXPECT_EQ(widget.resolution(), 73);
    // Only a lower bound is checked, because the prefixes "7" and "72" are usable numbers too and
    // may each raise a signal on the way to the final text.
    EXPECT_GE(changed.count(), 1);
    // The checks above are EXPECTs, which do not return on failure, so this line is reached and
    // later tests get their locale back. An ASSERT in between could skip it.
    QLocale::setDefault(before);
}

TEST(ImageSizingWidget, SizesConvertBetweenPixelsAndLengths)
{
    struct Case {
        int resolution;
        int resolutionUnit;
        int sizeUnit;
        int pixels;
        QString text;
        QString typed;
        int typedPixels;
    };
    // Size unit 0 is pixels, 1 inches and 2 centimetres. At 300 per inch 3000 pixels are 10 inches
    // or 25.4 cm; at 100 per centimetre 254 pixels are 2.54 cm, thus 1 inch. Lengths are shown
    // with up to three decimals: 2000 / 300 becomes "6.667", and typing that back gives 2000.1,
    // rounded to 2000 again.
    const Case cases[] = {
        {300, 0, 1, 3000, "10", "2", 600},
        {300, 0, 2, 3000, "25.4", "2.54", 300},
        {100, 1, 1, 254, "1", "1", 254},
        {300, 0, 1, 2000, "6.667", "6.667", 2000},
        {300, 0, 0, 640, "640", "640", 640},
    };
    for (const Case& c : cases) {
        ImageSizingWidget widget;
        widget.setSizeUnit(c.sizeUnit);
        ImageSaveOptions options = record(c.resolution, c.resolutionUnit);
        options.enableResize = true;
        options.resizeWidth = c.pixels;
        widget.setSettings(options);
        EXPECT_EQ(widget.formatSize(c.pixels), c.text) << c.pixels;
        // The field has to show the same text that formatSize gives, so the two ways of reaching
        // the text cannot drift apart.
        EXPECT_EQ(widget.widthLineEdit()->text(), c.text);
        retype(widget.widthLineEdit(), c.typed);
        EXPECT_EQ(widget.resizeWidth(), c.typedPixels) << c.typed.toStdString();
    }
}

// Under a comma locale (de_DE) a size typed as the desktop writes it is
// the size: 2,54 cm at 300 ppi are 300 pixels, not 254 cm; a decimal typed
// into the pixels is rounded, not read as 6406 without its comma.
TEST(ImageSizingWidget, ASizeTypedWithADecimalCommaIsTakenUnderACommaLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The pixel rows pin the rounding to the nearest number: 640.6 gives 641 and 640.4 gives 640.
    // For the length, 2.54 cm are one inch and so 300 pixels; with the comma lost, 254 cm would
    // come out as 30000.
    const struct
    {
        int sizeUnit;
        const char* typed;
        const char* shown;
        int pixels;
    } cases[] = {
        { 2, "2,54", "2.54", 300 },
        { 0, "640,6", "640.6", 641 },
        { 0, "640,4", "640.4", 640 },
        { 0, "640", "640", 640 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ImageSizingWidget widget;
        widget.setSizeUnit(c.sizeUnit);
        ImageSaveOptions options = record(300, 0);
        options.enableResize = true;
        // The starting width differs from every expected result, so typing that was ignored could
        // not pass as correct.
        options.resizeWidth = 3000;
        widget.setSettings(options);
        retype(widget.widthLineEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(widget.widthLineEdit()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(widget.resizeWidth(), c.pixels);
    }
    // Reached even after a failed check, since the loop uses EXPECTs only; the German default must
    // not leak into other tests.
    QLocale::setDefault(before);
}

TEST(ImageSizingWidget, TheLinkKeepsTheAspectInWideArithmetic)
{
    ImageSizingWidget widget;
    ImageSaveOptions options;
    options.enableResize = true;
    options.resizeWidth = 640;
    options.resizeHeight = 480;
    widget.setSettings(options);
    auto* link = widget.findChild<QToolButton*>("linkButton");
    ASSERT_TRUE(link);
    // The link is switched on after the 640 x 480 record is loaded, so 4:3 is the ratio it has to
    // keep.
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(widget.isLinked());
    retype(widget.widthLineEdit(), "800");
    // 800 * 480 / 640 = 600; the height field must be rewritten along with the value.
    EXPECT_EQ(widget.resizeHeight(), 600);
    EXPECT_EQ(widget.heightLineEdit()->text(), "600");
    retype(widget.heightLineEdit(), "1000");
    // The link works from either field: 1000 * 640 / 480 = 1333.3, rounded to 1333.
    EXPECT_EQ(widget.resizeWidth(), 1333);
    // Far beyond int when multiplied in 32 bits.
    retype(widget.widthLineEdit(), "2000000000");
    // Exactly three quarters of the width, so the ratio is still the one taken at linking. Worked
    // out from the rounded pair 1333 x 1000 the height would be about 1500375094, and errors would
    // pile up with every edit.
    EXPECT_EQ(widget.resizeHeight(), 1500000000);
    // And refused before any export.
    Warnings warnings;
    EXPECT_FALSE(widget.validate());
    // The height is far over the limit as well, yet one message is expected: validation stops at
    // the first bad side, and the width comes first.
    EXPECT_EQ(warnings.texts, QStringList{"Bad Width: The size must not be more than 65535 pixels"});
}

TEST(ImageSizingWidget, ALinkFromStoredSettingsTakesTheCurrentRatio)
{
    ImageSizingWidget widget;
    // Linked before any size is known, so there is no ratio to take yet. Loading the record has to
    // supply it, here 400:300, and typing 800 then gives 800 * 300 / 400 = 600.
    widget.setLinked(true);
    ImageSaveOptions options;
    options.enableResize = true;
    options.resizeWidth = 400;
    options.resizeHeight = 300;
    widget.setSettings(options);
    EXPECT_EQ(widget.linkedWidth(), 400);
    EXPECT_EQ(widget.linkedHeight(), 300);
    retype(widget.widthLineEdit(), "800");
    EXPECT_EQ(widget.resizeHeight(), 600);
}

TEST(ImageSizingWidget, PercentagesAndZeroLengthsStayUsable)
{
    ImageSizingWidget widget;
    ImageSaveOptions options;
    options.enableResize = true;
    // Type 4 sizes by percentage. The stored 150 lies above the upper limit and is read back as
    // 100.
    options.resizeType = 4;
    options.resizePercentage = 150;
    widget.setSettings(options);
    EXPECT_EQ(widget.percentage(), 100);
    auto* percentage = widget.findChild<QLineEdit*>("percentageLineEdit");
    ASSERT_TRUE(percentage);
    retype(percentage, "");
    // An emptied field reads as 1, the lower limit, so the percentage never comes out as zero.
    EXPECT_EQ(widget.percentage(), 1);

    // 0 inches passes the box's check but gives no pixel.
    ImageSizingWidget inches;
    inches.setSizeUnit(1);
    ImageSaveOptions zero;
    zero.enableResize = true;
    inches.setSettings(zero);
    retype(inches.widthLineEdit(), "0");
    // Typing is accepted and the zero is kept as the value; it is validate() that refuses it, with
    // a warning naming the width.
    EXPECT_EQ(inches.resizeWidth(), 0);
    Warnings warnings;
    EXPECT_FALSE(inches.validate());
    EXPECT_EQ(warnings.texts, QStringList{"Bad Width: Width must be more than 0"});
}

// "Resize to Fit" greys the size entries together with their unit labels.
TEST(ImageSizingWidget, TheUnitLabelsFollowResizeToFit)
{
    ImageSizingWidget widget;
    ImageSaveOptions options;
    options.enableResize = true;
    // Type 3 sizes by megapixels. The percentage field and its label are checked below all the
    // same, because they must follow the check box whichever type the record holds.
    options.resizeType = 3;
    options.resizeMegapixels = 2;
    widget.setSettings(options);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* resize = widget.findChild<QCheckBox*>("resizeEnableCheckBox");
    ASSERT_TRUE(resize && resize->isChecked());
    const QStringList names{ "megapixelsLineEdit", "megapixelsLabel", "percentageLineEdit", "percentageLabel" };
    // The box starts checked, so the first click switches it off and the second on; the order of
    // the two values has to match that.
    for (bool on : { false, true }) {
        // QTest clicks the middle of a widget by default, and a check box can be wider than its
        // box and text, where a click has no effect. The point near the left edge hits the box
        // itself.
        QTest::mouseClick(resize, Qt::LeftButton, {}, QPoint(6, resize->height() / 2));
        ASSERT_EQ(resize->isChecked(), on);
        for (const QString& name : names) {
            QWidget* control = widget.findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            EXPECT_EQ(control->isEnabled(), on) << name.toStdString();
        }
    }
}

TEST(FileTypeWidget, TheMediaTypeIsAViewOfTheRadius)
{
    FileTypeWidget widget;
    auto* media = widget.findChild<PicklistWidget*>("printSharpeningMediaTypePicklist");
    ASSERT_TRUE(media);
    ImageSaveOptions options;
    // The amount is zero on purpose: the radius must survive loading and reading back even when no
    // sharpening is applied.
    options.sharpenAmount = 0;
    options.sharpenRadius = 2.25f;
    // Attached before loading, because this widget does announce a loaded record, unlike
    // ResolutionWidget, which stays silent.
    QSignalSpy changed(&widget, &FileTypeWidget::dataChanged);
    widget.setSettings(options);
    // One signal for the whole record, after it was shown.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget.mediaType(), 1);  // Luster
    ImageSaveOptions back;
    widget.getSettings(back);
    EXPECT_EQ(back.sharpenAmount, 0);
    EXPECT_FLOAT_EQ(back.sharpenRadius, 2.25f);
    options.sharpenRadius = 2.0f;
    widget.setSettings(options);
    EXPECT_EQ(widget.mediaType(), 3);  // Custom
    // editCurrentIndex takes a row, while the media type is the row's data, so findData translates
    // one into the other.
    media->editCurrentIndex(media->findData(0));
    EXPECT_FLOAT_EQ(widget.outputSharpeningRadius(), 3.25f);
    // Custom has no radius of its own, so picking it leaves the 3.25 that Matte has just set.
    media->editCurrentIndex(media->findData(3));
    EXPECT_FLOAT_EQ(widget.outputSharpeningRadius(), 3.25f);

    // The amount gives the first word (1 Low, 2 Medium, 3 High) and the radius the second. A
    // radius without a media type is printed with two decimals, and an amount of 0 gives an empty
    // summary whatever the radius is.
    EXPECT_EQ(FileTypeWidget::outputSharpeningSummary(2, 1.75f), "Medium Glossy");
    EXPECT_EQ(FileTypeWidget::outputSharpeningSummary(3, 2.0f), "High 2.00");
    EXPECT_EQ(FileTypeWidget::outputSharpeningSummary(1, 3.25f), "Low Matte");
    EXPECT_TRUE(FileTypeWidget::outputSharpeningSummary(0, 1.75f).isEmpty());
}

TEST(FileTypeWidget, EachTypeShowsItsOwnRows)
{
    struct Case {
        int type;
        bool jpeg, compression, depth;
    };
    const Case cases[] = {{3, true, false, false}, {4, false, true, true}, {9, false, false, true},
                          {0, false, false, false}};
    // One widget serves all the cases in turn, so each record must also hide the rows the previous
    // one showed; the last case, type 0, leaves none of them.
    FileTypeWidget widget;
    for (const Case& c : cases) {
        ImageSaveOptions options;
        options.fileType = c.type;
        widget.setSettings(options);
        // The widget is never shown, so isVisible() would be false throughout. isVisibleTo() tells
        // whether the row would appear once its parent does.
        EXPECT_EQ(widget.findChild<QWidget*>("jpegWidget")->isVisibleTo(&widget), c.jpeg) << c.type;
        EXPECT_EQ(widget.findChild<QWidget*>("tiffCompressWidget")->isVisibleTo(&widget), c.compression) << c.type;
        EXPECT_EQ(widget.findChild<QWidget*>("tiffBitDepthWidget")->isVisibleTo(&widget), c.depth) << c.type;
        ImageSaveOptions back;
        // A marker value: if getSettings wrote a resolution of its own, the 77 would be gone
        // afterwards.
        back.resolution = 77;
        widget.getSettings(back);
        EXPECT_EQ(back.fileType, c.type);
        // The resolution row is hidden: the record's resolution is not touched.
        EXPECT_EQ(back.resolution, 77);
    }
}

TEST(FileTypeWidget, TheQualitySliderRunsFromLowToHigh)
{
    FileTypeWidget widget;
    ImageSaveOptions options;
    options.fileType = 3;
    widget.setSettings(options);
    // Positions are only meaningful once the layout has run at a real size, hence the resize, show
    // and wait before anything is measured.
    widget.resize(500, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* low = widget.findChild<QLabel*>("lowLabel");
    auto* high = widget.findChild<QLabel*>("highLabel");
    auto* quality = widget.findChild<IntSliderControl*>("jpegQuality");
    ASSERT_TRUE(low && high && quality);
    EXPECT_EQ(low->text(), "Low");
    EXPECT_EQ(high->text(), "High");
    // Low, the slider, High, then the slider's value box, left to right.
    const auto left = [&widget](QWidget* w) { return w->mapTo(&widget, QPoint(0, 0)).x(); };
    EXPECT_LT(left(low) + low->width(), left(quality->slider()));
    // At least 8 pixels must remain between the slider's end and the "High" label.
    EXPECT_LE(left(quality->slider()) + quality->slider()->width() + 8, left(high));
    EXPECT_LT(left(high) + high->width(), left(quality->editBox()));
    UiGrab::of(widget, QStringLiteral("file-type-widget"));
}

TEST(MetadataExportWidget, AClickAnywhereOnTheSetsFieldOpensTheSetsMenu)
{
    MetadataExportWidget widget;
    ImageSaveOptions options;
    // Stripping keywords with at least one set named is what makes the sets field appear; the test
    // needs it visible to click on.
    options.keywordStrip = true;
    options.keywordStripSets = QStringList{ QStringLiteral("Travel") };
    widget.setSaveOptions(options);
    widget.resize(500, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* field = widget.findChild<QLineEdit*>("setsLineEdit");
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_EQ(field->text(), "Travel");
    QStringList shown;
    // The menu opens and closes while the click is being handled, so its answer is registered
    // beforehand, and shown is complete when mouseClick returns.
    UiTestApplication::answerNextPopup<QMenu>([&shown](QMenu* menu) {
        for (QAction* action : menu->actions())
            shown << action->text();
        menu->close();
    });
    // A real click on the text part of the field, through the window.
    const QPoint at = field->mapTo(&widget, QPoint(10, field->height() / 2));
    // Sent to the window rather than to the field, so Qt itself decides which widget lies under
    // the point. A click delivered straight to the field would not notice something else catching
    // it.
    QTest::mouseClick(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // The widget has no preset manager and thus no keyword sets to offer, so the menu holds only
    // this entry even though the record names "Travel".
    EXPECT_EQ(shown, QStringList{ "No Sets Defined" });
}

// Choosing "All Keywords" hides the sets field; the row keeps at least the
// width it had with the field, so the section does not narrow.
TEST(MetadataExportWidget, TheKeywordsRowKeepsItsWidthWhenTheSetsFieldHides)
{
    MetadataExportWidget widget;
    ImageSaveOptions options;
    options.keywordStrip = true;
    options.keywordStripSets = QStringList{ QStringLiteral("Travel") };
    widget.setSaveOptions(options);
    widget.resize(500, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* sets = widget.findChild<QWidget*>("selectSetsWidget");
    auto* picklist = widget.findChild<PicklistWidget*>("removeKeywordsPicklist");
    ASSERT_TRUE(sets && picklist && sets->isVisible());
    QLayout* row = nullptr;
    // Looks for the layout holding the picklist among the direct children of the widget's layout;
    // indexOf gives -1 for a layout without it. A row nested one level deeper would not be found.
    for (int i = 0; i < widget.layout()->count() && !row; ++i) {
        QLayout* candidate = widget.layout()->itemAt(i)->layout();
        if (candidate && candidate->indexOf(picklist) >= 0)
            row = candidate;
    }
    ASSERT_NE(row, nullptr);
    // Taken while the field is still visible. A hidden widget no longer counts towards its
    // layout's minimum, so without a measure against it the row would shrink once the field goes.
    const int withField = row->minimumSize().width();
    UiTestApplication::answerNextPopup<QMenu>([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("All Keywords"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    QTest::mouseClick(picklist, Qt::LeftButton);
    EXPECT_EQ(picklist->currentIndex(), 0);
    EXPECT_FALSE(sets->isVisible());
    // Hiding the field also drops "Travel" from the value, so no set from the earlier choice
    // lingers behind "All Keywords".
    EXPECT_TRUE(widget.removeKeywordSets().isEmpty());
    EXPECT_GE(row->minimumSize().width(), withField);
    // Back to "Keywords in Sets": the field returns, empty.
    UiTestApplication::answerNextPopup<QMenu>([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Keywords in Sets"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    QTest::mouseClick(picklist, Qt::LeftButton);
    EXPECT_TRUE(sets->isVisible());
    EXPECT_TRUE(widget.findChild<QLineEdit*>("setsLineEdit")->text().isEmpty());
}

// The watermark menu's entries as the user sees them: separators as "-",
// a category as "name >" followed by its entries indented.
QStringList menuEntries(QMenu* menu, const QString& indent = QString())
{
    // Walks the menu depth first, each level two spaces further in, so one flat list can check
    // order, grouping and the checked entry: "Personal >" is followed by "  Signature".
    QStringList shown;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            shown << indent + "-";
        } else if (QMenu* sub = action->menu()) {
            shown << indent + action->text() + " >";
            shown << menuEntries(sub, indent + "  ");
        } else {
            // iconText drops a mnemonic and the trailing dots.
            shown << indent + action->iconText() + (action->isChecked() ? " *" : "");
        }
    }
    return shown;
}

// Watermark presets kept in a temporary folder of their own.
struct WatermarkPresets
{
    // Declared before the manager and therefore destroyed after it, so the folder exists for as
    // long as the manager does.
    QTemporaryDir folder;
    WatermarkPresetManager manager;
    WatermarkPresets() { manager.updateImageFolder(folder.filePath("WatermarkPreset")); }
    Preset* add(const QString& name, const QString& category = QString())
    {
        Preset* preset = manager.createPreset(true);
        preset->setPresetName(name);
        // An empty category leaves the preset uncategorised, and it is then listed directly in the
        // main menu.
        preset->setPresetCategory(category);
        return preset;
    }
};

// The section over the presets, no watermark chosen, on screen.
bool showsWithNoWatermark(MetadataExportWidget& widget, WatermarkPresets& watermarks)
{
    widget.setWatermarkPresetManager(&watermarks.manager);
    // A null id stands for "No Watermark", so that entry is the checked one when the menu opens.
    widget.setWatermarkPreset(QUuid());
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// Gives a snapshot of the menu and closes it without choosing, so the current watermark stays as
// it was. The list is empty if no menu opened.
QStringList openedWatermarkMenu(MetadataExportWidget& widget)
{
    QStringList shown;
    UiTestApplication::answerNextPopup<QMenu>([&shown](QMenu* menu) {
        shown = menuEntries(menu);
        menu->close();
    });
    QTest::mouseClick(widget.findChild<Picklist*>("watermarkPicklist"), Qt::LeftButton);
    return shown;
}

// Compares with the raw action text, so callers write a doubled ampersand and the trailing dots,
// unlike the lists from menuEntries. Only entries of the main menu are searched, not those in a
// category's sub-menu.
void clickEntry(Picklist* picklist, const QString& text)
{
    UiTestApplication::answerNextPopup<QMenu>([&text](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    QTest::mouseClick(picklist, Qt::LeftButton);
}

// A keyword set's own name in the sets menu: "Black & White" shows its
// ampersand rather than taking "W" for an accelerator, and choosing it
// strips that set, by its name.
TEST(MetadataExportWidget, TheSetsMenuShowsASetsAmpersandAndStripsThatSet)
{
    VirtualPathsPoolPrivate::reset();
    // The locals are declared from the store up to the widget and destroyed the other way round,
    // so the widget goes before the managers it was given, and the keyword manager before its
    // folder.
    QTemporaryDir store;
    KeywordManager keywords(store.path(), nullptr);
    for (const char* name : { "Black & White", "Travel" })
        keywords.addKeywordSet(QString::fromUtf8(name));
    WatermarkPresets watermarks;
    MetadataExportPresetManager presets(&watermarks.manager);
    // The widget receives no keyword manager directly; it reaches the sets through the preset
    // manager.
    presets.setKeywordManager(&keywords);
    MetadataExportWidget widget;
    widget.setPresetManager(&presets);
    ImageSaveOptions options;
    options.keywordStrip = true;
    // "Travel" is chosen from the start, so the pick below has to add to the choice instead of
    // replacing it.
    options.keywordStripSets = QStringList{ QStringLiteral("Travel") };
    widget.setSaveOptions(options);
    widget.resize(500, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* field = widget.findChild<QLineEdit*>("setsLineEdit");
    ASSERT_TRUE(field && field->isVisible());
    QStringList shown;
    UiTestApplication::answerNextPopup<QMenu>([&shown](QMenu* menu) {
        QAction* mono = nullptr;
        for (QAction* action : menu->actions()) {
            shown << action->text() + " / " + action->iconText();
            if (action->iconText() == QStringLiteral("Black & White"))
                mono = action;
        }
        // The click comes after the loop so that every entry is recorded first. If the entry is
        // absent the menu is closed, and the checks below report the difference.
        if (mono)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(mono).center());
        else
            menu->close();
    });
    QTest::mouseClick(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      field->mapTo(&widget, QPoint(10, field->height() / 2)));
    // In an action's text a doubled ampersand stands for a literal one, and iconText gives the
    // name as the user reads it. A single ampersand would have been dropped there as a mnemonic.
    EXPECT_EQ(shown, (QStringList{ "Black && White / Black & White", "Travel / Travel" }));
    // The value holds the plain name, not the doubled form used for the menu, since the name is
    // what identifies the set.
    EXPECT_EQ(widget.removeKeywordSets(), (QSet<QString>{ QStringLiteral("Travel"), QStringLiteral("Black & White") }));
}

// Watermark names are shown as typed: an ampersand is no mnemonic, in the
// menu and on the button.
TEST(MetadataExportWidget, WatermarkNamesShowTheirAmpersands)
{
    WatermarkPresets watermarks;
    for (const char* name : {"A&B", "Plain"})
        watermarks.add(QString::fromUtf8(name));
    MetadataExportWidget widget;
    ASSERT_TRUE(showsWithNoWatermark(widget, watermarks));
    EXPECT_EQ(openedWatermarkMenu(widget),
              (QStringList{"No Watermark *", "-", "A&B", "Plain", "-", "Edit Watermarks"}));
    auto* picklist = widget.findChild<Picklist*>("watermarkPicklist");
    clickEntry(picklist, "A&&B");
    UiGrab::of(widget, QStringLiteral("metadata-export-ampersand"));
    // The button's text follows the same mnemonic rule as a menu, so it too must carry the doubled
    // ampersand to draw one.
    EXPECT_EQ(picklist->text(), "A&&B");
}

// The presets come as the other preset menus list them: uncategorised ones
// first, then one sub-menu per category; a choice made in a sub-menu names
// the picklist and becomes the value.
TEST(MetadataExportWidget, WatermarkPresetsAreGroupedByCategory)
{
    WatermarkPresets watermarks;
    const struct {
        const char* name;
        const char* category;
    } presets[] = {{"Studio", "Work"}, {"Plain", ""}, {"Signature", "Personal"}, {"Client", "Work"}};
    for (const auto& p : presets)
        watermarks.add(p.name, p.category);
    MetadataExportWidget widget;
    ASSERT_TRUE(showsWithNoWatermark(widget, watermarks));
    // Both the categories and the entries inside them come out alphabetically, not as created:
    // "Work" was made first but follows "Personal", and "Client" stands before "Studio".
    EXPECT_EQ(openedWatermarkMenu(widget),
              (QStringList{"No Watermark *", "-", "Plain", "Personal >", "  Signature", "Work >", "  Client",
                           "  Studio", "-", "Edit Watermarks"}));

    QSignalSpy changed(&widget, &MetadataExportWidget::dataChanged);
    auto* picklist = widget.findChild<Picklist*>("watermarkPicklist");
    QMenu* work = nullptr;
    // The sub-menu is looked up before the main menu opens again and used while it is open, so
    // opening must not replace the sub-menus.
    for (QAction* action : widget.findChild<QMenu*>("watermarkMenu")->actions())
        if (action->menu() && action->text() == "Work")
            work = action->menu();
    ASSERT_TRUE(work);
    UiTestApplication::answerNextPopup<QMenu>([work](QMenu* menu) {
        for (QAction* action : work->actions())
            if (action->text() == "Studio")
                action->trigger();
        menu->close();
    });
    QTest::mouseClick(picklist, Qt::LeftButton);
    // The manager keeps presets in the order they were added, so position 0 is "Studio" although
    // the menu lists it last.
    EXPECT_EQ(widget.watermarkPreset(), watermarks.manager.presets().at(0)->uuid());
    EXPECT_EQ(picklist->text(), "Studio");
    EXPECT_EQ(changed.count(), 1);
    UiGrab::of(widget, QStringLiteral("metadata-export-watermark-categories"));

    // "Edit Watermarks..." asks for the editor and is never the choice.
    QSignalSpy edit(&widget, &MetadataExportWidget::editWatermarksRequested);
    clickEntry(picklist, "Edit Watermarks...");
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(picklist->text(), "Studio");
    EXPECT_EQ(widget.watermarkPreset(), watermarks.manager.presets().at(0)->uuid());
}

// An id no preset carries (the preset was deleted) changes nothing: the value
// and the checked entry stay what they were.
TEST(MetadataExportWidget, AnUnknownWatermarkIdKeepsTheChoice)
{
    WatermarkPresets watermarks;
    Preset* logo = watermarks.add("Logo");
    // Covers both starting points: an unknown id must neither select something when nothing was
    // chosen nor fall back to "No Watermark" when "Logo" was.
    const struct {
        QUuid before;
        QString caption;
    } cases[] = {{QUuid(), "No Watermark"}, {logo->uuid(), "Logo"}};
    for (const auto& c : cases) {
        MetadataExportWidget widget;
        widget.setWatermarkPresetManager(&watermarks.manager);
        widget.setWatermarkPreset(c.before);
        // A freshly made id, which none of the presets carries.
        widget.setWatermarkPreset(QUuid::createUuid());
        EXPECT_EQ(widget.watermarkPreset(), c.before) << c.caption.toStdString();
        EXPECT_EQ(widget.watermarkPicklist()->text(), c.caption);
    }
}

// The include choice follows the record's known values; an unknown one
// leaves the choice as it was.
TEST(MetadataExportWidget, AnUnknownIncludeValueKeepsTheChoice)
{
    MetadataExportWidget widget;
    auto* include = widget.findChild<PicklistWidget*>("metadataPicklist");
    ASSERT_TRUE(include);
    const struct
    {
        int stored;
        QString shown;
    } cases[] = {{2, "Copyright Only"}, {7, "Copyright Only"}, {3, "None"}, {-1, "None"}, {0, "All Metadata"}};
    // The order of the cases matters, because one widget takes them all: 7 must keep what 2 chose
    // and -1 what 3 chose. The final 0 shows that a known value still changes the choice
    // afterwards.
    for (const auto& c : cases) {
        ImageSaveOptions options;
        options.metadataStripping = c.stored;
        widget.setSaveOptions(options);
        EXPECT_EQ(include->text(), c.shown) << c.stored;
    }
}

// A host that shows the section before it loads any options (the export
// preferences page) still offers the presets.
TEST(MetadataExportWidget, ThePresetsAreListedOnceAManagerIsGiven)
{
    WatermarkPresets watermarks;
    watermarks.add("Logo");
    MetadataExportWidget widget;
    widget.setWatermarkPresetManager(&watermarks.manager);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // No watermark was set and no options were loaded, yet "No Watermark" is already the checked
    // entry.
    EXPECT_EQ(openedWatermarkMenu(widget), (QStringList{"No Watermark *", "-", "Logo", "-", "Edit Watermarks"}));
}

// Keeping collections is a box of its own: a click changes the options the
// section gives, loading options sets it without a change signal, and a
// metadata preset, which does not hold it, leaves it as it is.
TEST(MetadataExportWidget, KeepingCollectionsIsAChoiceOfItsOwn)
{
    MetadataExportWidget widget;
    widget.show();
    auto* keep = widget.findChild<QCheckBox*>("keepCollectionsCheckBox");
    ASSERT_TRUE(keep);
    QSignalSpy changed(&widget, &MetadataExportWidget::dataChanged);
    // Aimed at the box near the left edge, for the check box may be wider than its text. It starts
    // unchecked, so one click turns it on.
    QTest::mouseClick(keep, Qt::LeftButton, Qt::NoModifier, QPoint(8, keep->height() / 2));
    EXPECT_EQ(changed.count(), 1);
    ImageSaveOptions options;
    widget.getSaveOptions(options);
    EXPECT_TRUE(options.keepCollections);

    options.keepCollections = false;
    widget.setSaveOptions(options);
    EXPECT_FALSE(keep->isChecked());
    // Left switched on before the preset is loaded: a default preset that reset the box would then
    // be noticed.
    options.keepCollections = true;
    widget.setSaveOptions(options);
    EXPECT_TRUE(keep->isChecked());
    MetadataExportPreset preset;
    widget.loadFromPreset(&preset);
    EXPECT_TRUE(keep->isChecked());
}
