// The editor of one watermark item: filling it never signals, the rows that
// show for each type, the image menu, the font preview while choosing, the
// colour choice and the size and shadow controls.
#include "WatermarkItem.h"

#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "UiGrab.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// Every signal the item declares, counted.
struct AllSignals
{
    explicit AllSignals(WatermarkItem& item)
    {
        const QMetaObject& meta = WatermarkItem::staticMetaObject;
        // Starting at methodOffset() leaves out the signals inherited from QWidget and QObject,
        // which may well fire while the item is filled.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(&item, meta.method(i)));
    }
    int total() const
    {
        int count = 0;
        for (const auto& spy : spies)
            count += spy->count();
        return count;
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

WatermarkItemSettings itemOfType(int type)
{
    WatermarkItemSettings item = WatermarkPreset::newItem();
    item.type = type;
    return item;
}

// Asks whether the widget would be visible if its window were, so the result does not depend on
// the window being on screen. A null widget counts as not shown.
bool shown(QWidget* widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// The image folder is a temporary directory, so the image menu lists only the files a test adds
// itself.
class WatermarkItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(images.isValid());
        manager.updateImageFolder(images.path());
    }

    // The content is no real picture, which is enough for a menu that lists names. A failed ASSERT
    // leaves only this helper, and the test that called it goes on.
    void addImage(const QString& name)
    {
        QFile file(images.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }

    // The menu's entries as their texts, "-" for a separator, "*" before a
    // checked one.
    static QStringList entries(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : (action->isChecked() ? QStringLiteral("*") : QString()) + action->text());
        return texts;
    }

    QTemporaryDir images;
    WatermarkPresetManager manager;
};

// The host fills the item from its own data. A signal sent back during that would look like an
// edit by the user and could change the record it came from.
TEST_F(WatermarkItemTest, FillingItFromAnyRecordSignalsNothing)
{
    WatermarkItem item(&manager);
    item.show();
    AllSignals all(item);
    // Guards the spy setup itself: with no spies the total would be 0 whatever happens. Adding or
    // removing a signal means changing this number.
    ASSERT_EQ(all.spies.size(), 25u);
    WatermarkItemSettings odd = itemOfType(2);
    odd.metadataType = 99;
    odd.sizeMode = 7;
    odd.size = 500;
    odd.shadowOffsetX = -400;
    odd.dateTimeFormat = "nothing";
    odd.metadataStyle.font = "No Such Family";
    WatermarkItemSettings image = itemOfType(1);
    image.image = images.filePath("logo.png");
    // The records include type 9 and values outside their ranges, so unknown input has to be
    // accepted quietly too. The odd one must come last, since the slider checks below read what it
    // left behind: 500 becomes 100 and -400 becomes -100.
    for (const WatermarkItemSettings& record : {itemOfType(0), image, itemOfType(2), itemOfType(9), odd})
        item.setSettings(record);
    // Gives queued calls a chance to run, so a signal sent late would be counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(all.total(), 0);
    // Out-of-range values are clamped on the sliders.
    EXPECT_EQ(item.findChild<IntSliderControl*>("size")->sliderValue(), 100);
    EXPECT_EQ(item.findChild<IntSliderControl*>("shadowOffsetX")->sliderValue(), -100);
}

TEST_F(WatermarkItemTest, TheFormatRowShowsForCaptureTimeOnlyAndItsCustomFieldForCustom)
{
    struct Case {
        int metadataType;
        QString format;
        bool formatRow;
        bool customField;
    };
    // The rows are ordered so that each one takes something away on the same widget: the second
    // hides the custom field, the third the whole format row. Filling the item must therefore also
    // undo what the previous record had shown.
    const Case cases[] = {{8, "%CUSTOM%", true, true}, {8, "yyyy", true, false}, {4, "yyyy", false, false}};
    WatermarkItem item(&manager);
    item.show();
    for (const Case& c : cases) {
        WatermarkItemSettings record = itemOfType(WatermarkMetadata);
        record.metadataType = c.metadataType;
        record.dateTimeFormat = c.format;
        item.setSettings(record);
        EXPECT_EQ(shown(item.findChild<QWidget*>("formatControls")), c.formatRow) << c.metadataType;
        EXPECT_EQ(shown(item.findChild<QLabel*>("formatLabel")), c.formatRow) << c.metadataType;
        EXPECT_EQ(shown(item.findChild<QLineEdit*>("customFormatTextEdit")), c.customField) << c.format.toStdString();
        EXPECT_EQ(shown(item.findChild<QToolButton*>("formatHelpButton")), c.customField);
        EXPECT_TRUE(shown(item.findChild<QWidget*>("metadataControls")));
        EXPECT_FALSE(shown(item.findChild<QWidget*>("textControls")));
    }
    // A new metadata item's "yyyyMMdd" is not in the list: the first entry shows.
    item.setSettings(itemOfType(WatermarkMetadata));
    EXPECT_EQ(item.findChild<PicklistWidget*>("formatPicklist")->currentText(), "Date (yyyy/MM/dd)");
}

// Until an image is chosen, the options and the move and rotate controls are disabled rather than
// hidden. Font, style and colour rows are hidden, as they do not apply to images.
TEST_F(WatermarkItemTest, AnImageItemWithoutAnImageOffersOnlyTheChoiceOfOne)
{
    WatermarkItem item(&manager);
    item.show();
    item.setSettings(itemOfType(WatermarkImage));
    EXPECT_TRUE(shown(item.findChild<QLineEdit*>("imageLineEditPlaceholder")));
    EXPECT_EQ(item.findChild<QLineEdit*>("imageLineEditPlaceholder")->text(), "Select Image...");
    EXPECT_FALSE(shown(item.findChild<QLineEdit*>("imageLineEdit")));
    EXPECT_FALSE(item.findChild<QWidget*>("optionsHolder")->isEnabled());
    EXPECT_FALSE(item.findChild<QWidget*>("moveRotateHolder")->isEnabled());
    for (const char* name : {"fontLabel", "fontPicklist", "styleControls", "colorControls"})
        EXPECT_FALSE(shown(item.findChild<QWidget*>(name))) << name;
    QTest::mouseClick(item.findChild<QToolButton*>("sectionButton"), Qt::LeftButton);
    // Folded up, the section gives a short summary in its label; unfolded, the label is empty
    // again because the controls themselves are visible.
    EXPECT_EQ(item.findChild<QLabel*>("sectionLabel")->text(), "Select Image");
    EXPECT_FALSE(shown(item.findChild<QWidget*>("controls")));
    QTest::mouseClick(item.findChild<QToolButton*>("sectionButton"), Qt::LeftButton);
    EXPECT_TRUE(item.findChild<QLabel*>("sectionLabel")->text().isEmpty());

    // Showing an image (a rename elsewhere, say) enables the options quietly.
    QSignalSpy changed(&item, &WatermarkItem::imageChanged);
    // setImage() is the host's way in and stays silent, just like setSettings(). Only a pick in
    // the menu reports imageChanged().
    item.setImage("logo.png");
    EXPECT_TRUE(item.findChild<QWidget*>("optionsHolder")->isEnabled());
    EXPECT_TRUE(shown(item.findChild<QLineEdit*>("imageLineEdit")));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(WatermarkItemTest, TheImageMenuListsTheImportedImagesAndActsOnTheCurrentOne)
{
    WatermarkItem item(&manager);
    item.setSettings(itemOfType(WatermarkImage));
    auto* menu = item.findChild<QMenu*>("imageMenu");
    // The menu is filled when it is about to show and emptied when it hides. Emitting the two
    // signals by hand runs both steps without opening a popup.
    emit menu->aboutToShow();
    EXPECT_EQ(entries(menu), QStringList({"*None Selected", "-", "Import Image..."}));
    emit menu->aboutToHide();

    // Added in reverse order, so the list below also proves that the entries are sorted by name.
    addImage("b.png");
    addImage("a.jpg");
    // An image that is not in the folder counts as none in the menu: "None Selected" has the check
    // mark, and there are no entries to rename or delete it.
    item.setImage("gone.png");
    emit menu->aboutToShow();
    EXPECT_EQ(entries(menu), QStringList({"*None Selected", "-", "a.jpg", "b.png", "-", "Import Image..."}));
    emit menu->aboutToHide();

    item.setImage("b.png");
    emit menu->aboutToShow();
    EXPECT_EQ(entries(menu), QStringList({"None Selected", "-", "a.jpg", "*b.png", "-", "Import Image...", "-",
                                          "Rename 'b.png'", "Delete 'b.png'"}));
    QSignalSpy changed(&item, &WatermarkItem::imageChanged);
    // Position 2 is "a.jpg", after "None Selected" and the separator. The entries are triggered
    // before aboutToHide, which removes them.
    menu->actions().at(2)->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "a.jpg");
    menu->actions().at(0)->trigger();
    // "None Selected" is reported as an empty name, and the options are locked again.
    EXPECT_EQ(changed.at(1).at(0).toString(), "");
    EXPECT_FALSE(item.findChild<QWidget*>("optionsHolder")->isEnabled());
    emit menu->aboutToHide();
    EXPECT_TRUE(menu->actions().isEmpty());
}

// While the list is open, each hovered font is sent out as if it had been chosen, so the host can
// preview it. The item must remember the font from before and send it again if the list closes
// without a pick.
TEST_F(WatermarkItemTest, HoveredFontsPreviewAndClosingWithoutAPickPutsTheFontBack)
{
    WatermarkItem item(&manager);
    item.setSettings(itemOfType(WatermarkText));
    auto* fonts = item.findChild<PicklistWidget*>("fontPicklist");
    // The loop below hovers indexes 0 to 2, so three fonts have to be available.
    ASSERT_GE(fonts->count(), 3);
    const QString before = fonts->currentText();
    QSignalSpy font(&item, &WatermarkItem::fontChanged);
    emit fonts->aboutToShow();
    for (int i = 0; i < 3; ++i)
        emit fonts->indexHovered(i);
    emit fonts->aboutToHide();
    // The old font may be put back only once the event loop runs, so the count is taken after
    // that.
    QCoreApplication::processEvents();
    // Three previews plus one signal that restores the font: indexes 0 to 2 are the hovered fonts,
    // index 3 is the old one.
    ASSERT_EQ(font.count(), 4);
    EXPECT_EQ(font.at(2).at(0).toString(), fonts->itemText(2));
    EXPECT_EQ(font.last().at(0).toString(), before);

    font.clear();
    emit fonts->aboutToShow();
    emit fonts->indexHovered(0);
    emit fonts->indexHovered(1);
    fonts->editCurrentIndex(1);
    emit fonts->aboutToHide();
    QCoreApplication::processEvents();
    // The picked font had already been sent as a preview, so the pick adds no third signal, and
    // closing restores nothing.
    EXPECT_EQ(font.count(), 2);
    EXPECT_EQ(font.last().at(0).toString(), fonts->itemText(1));
}

TEST_F(WatermarkItemTest, PureWhiteFromTheColourDialogIsWhiteAndACancelChangesNothing)
{
    WatermarkItem item(&manager);
    item.setSettings(itemOfType(WatermarkText));
    QColor answer = Qt::white;
    // The chooser is static and replaces the real colour dialog for all items. The lambda refers
    // to a local variable, so the previous chooser has to be put back at the end.
    WatermarkItem::ColorChooser previous =
        WatermarkItem::setColorChooser([&answer](const QColor&, QWidget*) { return answer; });
    QSignalSpy colour(&item, &WatermarkItem::colorChanged);
    auto* swatch = item.findChild<QLabel*>("colorClickableLabel");
    QTest::mouseClick(item.findChild<QLabel*>("changeClickableLabel"), Qt::LeftButton);
    // A colour equal to white selects the white button even though it came from the dialog;
    // "custom" is left for other colours.
    EXPECT_TRUE(item.findChild<QRadioButton*>("whiteRadioButton")->isChecked());
    EXPECT_FALSE(item.findChild<QRadioButton*>("customRadioButton")->isChecked());
    EXPECT_TRUE(swatch->styleSheet().contains("rgb( 255, 255, 255 )"));
    ASSERT_EQ(colour.count(), 1);
    EXPECT_EQ(colour.at(0).at(0).value<QColor>(), QColor(Qt::white));
    // An invalid QColor is what a cancelled colour dialog returns. It must cause no signal, so the
    // count stays at 1.
    answer = QColor();
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(colour.count(), 1);
    answer = QColor(10, 200, 30);
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_TRUE(item.findChild<QRadioButton*>("customRadioButton")->isChecked());
    // Black, then back to the custom colour the swatch keeps.
    QTest::mouseClick(item.findChild<QRadioButton*>("blackRadioButton"), Qt::LeftButton);
    QTest::mouseClick(item.findChild<QRadioButton*>("customRadioButton"), Qt::LeftButton);
    // The four signals in order are white, the custom colour, black and the custom colour again;
    // the cancel in between added none.
    ASSERT_EQ(colour.count(), 4);
    EXPECT_EQ(colour.at(2).at(0).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(colour.at(3).at(0).value<QColor>(), QColor(10, 200, 30));
    WatermarkItem::setColorChooser(previous);
}

TEST_F(WatermarkItemTest, FitAndFillHideTheSizeAndAShadowThatIsOffLocksItsSliders)
{
    WatermarkItem item(&manager);
    item.show();
    WatermarkItemSettings record = itemOfType(WatermarkText);
    record.shadowEnable = false;
    record.shadowBlur = 40;
    item.setSettings(record);
    auto* modes = item.findChild<PicklistWidget*>("sizeModePicklist");
    QSignalSpy mode(&item, &WatermarkItem::sizeModeChanged);
    modes->editCurrentIndex(modes->findData(int(WatermarkFit)));
    EXPECT_FALSE(shown(item.findChild<QWidget*>("size")));
    // A spacer takes the place of the hidden size control.
    EXPECT_TRUE(shown(item.findChild<QWidget*>("sizeSpacer")));
    // Picked again in the menu, as a user would.
    modes->menu()->actions().at(modes->findData(int(WatermarkFit)))->trigger();
    ASSERT_EQ(mode.count(), 2);
    EXPECT_EQ(mode.at(1).at(0).toInt(), int(WatermarkFit));
    modes->editCurrentIndex(modes->findData(int(WatermarkProportional)));
    EXPECT_TRUE(shown(item.findChild<QWidget*>("size")));

    // All four shadow sliders follow the check box: filling the item with the shadow off locks
    // them, and the click below frees them with a single signal.
    for (const char* name : {"shadowBlur", "shadowOpacity", "shadowOffsetX", "shadowOffsetY"})
        EXPECT_FALSE(item.findChild<QWidget*>(name)->isEnabled()) << name;
    QSignalSpy shadow(&item, &WatermarkItem::shadowEnableChanged);
    QTest::mouseClick(item.findChild<QCheckBox*>("shadowEnableCheckBox"), Qt::LeftButton);
    EXPECT_EQ(shadow.count(), 1);
    for (const char* name : {"shadowBlur", "shadowOpacity", "shadowOffsetX", "shadowOffsetY"})
        EXPECT_TRUE(item.findChild<QWidget*>(name)->isEnabled()) << name;

    // The type picked again is reported again.
    auto* types = item.findChild<PicklistWidget*>("typePicklist");
    QSignalSpy type(&item, &WatermarkItem::typeChanged);
    types->menu()->actions().at(types->findData(int(WatermarkText)))->trigger();
    EXPECT_EQ(type.count(), 1);
    UiGrab::of(item, "text-item");
}

// The item does not turn the mode on in the preview itself; it asks its host through a signal and
// shows its own reset label at once. The label beside the button works as the button does.
TEST_F(WatermarkItemTest, TheMoveRotateButtonAsksTheHostAndShowsReset)
{
    WatermarkItem item(&manager);
    item.show();
    item.setSettings(itemOfType(WatermarkText));
    QSignalSpy request(&item, &WatermarkItem::positionRotationRequested);
    auto* reset = item.findChild<QLabel*>("resetLabel");
    EXPECT_FALSE(shown(reset));
    QTest::mouseClick(item.findChild<QLabel*>("moveRotateLabel"), Qt::LeftButton);
    ASSERT_EQ(request.count(), 1);
    EXPECT_TRUE(request.at(0).at(0).toBool());
    EXPECT_TRUE(shown(reset));
    // Called by the host to end the mode. It hides the reset label but sends no request, so the
    // host does not get its own decision back as a new one.
    item.endPositionRotation();
    EXPECT_FALSE(shown(reset));
    EXPECT_EQ(request.count(), 1);
}

} // namespace
