// The defringe control and its rows: which rows a stored value shows, what
// each user action reports and records, and rows that go while their own
// signal runs.
#include "BFRollUpMonitor.h"
#include "ClickableColorWidget.h"
#include "DefringeColorPreset.h"
#include "DefringeColorPresetManager.h"
#include "DefringePanel.h"
#include "DefringeParameterControl.h"
#include "DefringeSettingsWidget.h"

#include <memory>
#include "DoubleSliderControl.h"
#include "EchoingWindowServices.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "PicklistWidget.h"
#include "Popover.h"
#include "PreviewHuePicker.h"
#include "UiGrab.h"
#include "UiInput.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QLayout>
#include <QToolButton>

namespace {

const int Key = fourCharCode("DFfr");

QString entries(const QJsonArray& list, bool enabled = true)
{
    QJsonObject object;
    object.insert(QStringLiteral("enabled"), enabled);
    object.insert(QStringLiteral("entries"), list);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject entry(bool standard, double hue)
{
    return QJsonObject { { QStringLiteral("isStandard"), standard }, { QStringLiteral("hue"), hue } };
}

class DefringeControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        BFRollUpMonitor::create(nullptr);
        panel_ = std::make_unique<DefringePanel>(&window_);
        control_ = panel_->control();
        undo_ = std::make_unique<QSignalSpy>(control_, SIGNAL(AddUndoStep(QVariant)));
        panel_->resize(320, 900);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    }
    void TearDown() override
    {
        undo_.reset();
        panel_.reset();
        BFRollUpMonitor::destroy();
    }
    QStringList undoTexts() const
    {
        QStringList texts;
        for (const QList<QVariant>& signal : *undo_)
            texts << signal.at(0).toString();
        return texts;
    }
    QList<DefringeSettingsWidget*> customRows() const
    {
        QList<DefringeSettingsWidget*> rows = control_->rows();
        return rows.mid(6);
    }

    EchoingWindowServices window_;
    std::unique_ptr<DefringePanel> panel_;
    DefringeParameterControl* control_ = nullptr;
    std::unique_ptr<QSignalSpy> undo_;
};

TEST_F(DefringeControlTest, ACollapsedPanelOnlyRemembersAndExpandingShowsTheValue)
{
    const QString stored = entries({ entry(true, 26) });
    control_->SetValueWithKey(Key, stored);
    EXPECT_FALSE(control_->rows().at(2)->nameCheckBox()->isChecked());
    panel_->setExpanded(true, false);
    EXPECT_TRUE(control_->rows().at(2)->nameCheckBox()->isChecked());
    panel_->setExpanded(false, false);
    panel_->setExpanded(true, false);
    EXPECT_TRUE(control_->rows().at(2)->nameCheckBox()->isChecked());
    // Another key is not ours.
    control_->SetValueWithKey(fourCharCode("DFel"), QString());
    EXPECT_TRUE(control_->rows().at(2)->nameCheckBox()->isChecked());
}

struct RowsCase
{
    const char* name;
    QJsonArray list;
    int customRows;
    bool redChecked;
};

TEST_F(DefringeControlTest, AStandardRowTakesOnlyTheFirstEntryOfExactlyItsHue)
{
    panel_->setExpanded(true, false);
    QSignalSpy changed(control_, &ParameterControl::ValueChanged);
    const RowsCase cases[] = {
        { "standard red", { entry(true, 26) }, 0, true },
        { "red twice", { entry(true, 26), entry(true, 26) }, 1, true },
        { "standard flag, other hue", { entry(true, 27) }, 1, false },
        { "custom at red's hue", { entry(false, 26) }, 1, false },
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        control_->SetValueWithKey(Key, entries(c.list));
        QCoreApplication::processEvents();
        EXPECT_EQ(customRows().size(), c.customRows);
        // Red is the third standard colour.
        EXPECT_EQ(control_->rows().at(2)->nameCheckBox()->isChecked(), c.redChecked);
    }
    // A stored list longer than 64 builds no more rows than that.
    QJsonArray many;
    for (int i = 0; i < 70; ++i)
        many.append(entry(false, i));
    control_->SetValueWithKey(Key, entries(many));
    QCoreApplication::processEvents();
    EXPECT_EQ(customRows().size(), DefringeSettings::kMaxEntries);
    // Pushed values are shown, never reported back.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(undo_->size(), 0);
    UiGrab::of(*panel_, QStringLiteral("custom-row"));
}

TEST_F(DefringeControlTest, SliderDragsReportWithoutUndoAndTheReleaseAddsOneStep)
{
    panel_->setExpanded(true, false);
    control_->enabledPicklist()->editCurrentIndex(1);
    undo_->clear();
    window_.values.clear();
    DoubleSliderControl* saturation = control_->saturationSlider();
    QWidget* groove = reinterpret_cast<QWidget*>(saturation->slider());
    const QPoint from(groove->width() / 2, groove->height() / 2);
    UiInput::mouse(groove, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    for (int dx = 5; dx <= 30; dx += 5)
        UiInput::mouse(groove, QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    ASSERT_GT(window_.values.size(), 1);
    EXPECT_TRUE(undoTexts().isEmpty());
    UiInput::mouse(groove, QEvent::MouseButtonRelease, from + QPoint(30, 0), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    // The step follows once a double click is ruled out.
    QTRY_COMPARE(undoTexts(), QStringList { QStringLiteral("Defringe;;Saturation Changed") });
    EXPECT_GT(QJsonDocument::fromJson(window_.values.last().toUtf8()).object().value("saturation").toDouble(), 0.2);
    // Back to the defaults: the empty text, not the defaults' JSON.
    control_->enabledPicklist()->editCurrentIndex(0);
    saturation->setValueQuietly(0.2);
    EXPECT_EQ(window_.values.last(), QString());
}

TEST_F(DefringeControlTest, SwitchingOnAndTickingAStandardColourEachRecordOneStep)
{
    panel_->setExpanded(true, false);
    control_->enabledPicklist()->editCurrentIndex(1);
    EXPECT_TRUE(control_->informationLabel()->isVisibleTo(control_));
    DefringeSettingsWidget* red = control_->rows().at(2);
    QTest::mouseClick(red->nameCheckBox(), Qt::LeftButton);
    EXPECT_EQ(undoTexts(), (QStringList { QStringLiteral("Defringe;;Enabled"), QStringLiteral("Defringe;;Color Added") }));
    const QJsonObject value = QJsonDocument::fromJson(window_.values.last().toUtf8()).object();
    ASSERT_EQ(value.value("entries").toArray().size(), 1);
    EXPECT_EQ(value.value("entries").toArray().at(0).toObject().value("hue").toDouble(), 26.0);
    EXPECT_FALSE(control_->informationLabel()->isVisibleTo(control_));
    // Its sliders show while it is on; a double click puts each back where a
    // new colour starts: the shift at 0, the range at 10.
    EXPECT_TRUE(control_->rows().at(2)->hueRangeSlider()->isVisibleTo(control_));
    for (DoubleSliderControl* slider : {red->hueShiftSlider(), red->hueRangeSlider()}) {
        slider->setValueQuietly(25);
        QWidget* groove = reinterpret_cast<QWidget*>(slider->slider());
        QTest::mouseDClick(groove, Qt::LeftButton, Qt::NoModifier, QPoint(groove->width() / 2, groove->height() / 2));
    }
    EXPECT_DOUBLE_EQ(red->hueShiftSlider()->currentValue(), 0);
    EXPECT_DOUBLE_EQ(red->hueRangeSlider()->currentValue(), 10);
}

TEST_F(DefringeControlTest, TheTemporaryRowWaitsForItsColourAndItsRemovalDeletesItSafely)
{
    panel_->setExpanded(true, false);
    control_->enabledPicklist()->editCurrentIndex(1);
    QTest::mouseClick(control_->addButton(), Qt::LeftButton);
    ASSERT_EQ(customRows().size(), 1);
    DefringeSettingsWidget* temporary = customRows().first();
    EXPECT_EQ(temporary->entryIndex(), -1);
    EXPECT_EQ(temporary->colorWidget()->text(), QStringLiteral("Select"));
    EXPECT_FALSE(control_->addButton()->isEnabled());
    // No eyedropper in this window: the picker stands disabled.
    EXPECT_FALSE(temporary->pickerButton()->isEnabled());
    QPointer<DefringeSettingsWidget> watched(temporary);
    // The row's own click removes it while its signal runs.
    QTest::mouseClick(temporary->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(customRows().isEmpty());
    EXPECT_TRUE(control_->addButton()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(undoTexts().last(), QStringLiteral("Defringe;;Color Removed"));
}

TEST_F(DefringeControlTest, PickedHuesAddOrSelectAndShiftAveragesRoundTheCircle)
{
    PreviewHuePicker picker;
    double next = -1;
    int starts = 0;
    picker.start = [&](int) { ++starts; return true; };
    picker.isPicking = [] { return false; };
    picker.pickedHue = [&] { return next; };
    panel_->setHuePicker(&picker);
    panel_->setExpanded(true, false);
    control_->enabledPicklist()->editCurrentIndex(1);
    QTest::mouseClick(control_->addButton(), Qt::LeftButton);
    DefringeSettingsWidget* temporary = customRows().first();
    ASSERT_TRUE(temporary->pickerButton()->isEnabled());
    // A click on the empty swatch starts the eyedropper.
    QTest::mouseClick(temporary->colorWidget(), Qt::LeftButton);
    EXPECT_EQ(starts, 1);
    next = 350.0 / 360;
    // Held for the next pick, as the window system reports it.
    QTest::keyPress(panel_->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    emit picker.finished(true);
    // The first pick adds the entry; Shift keeps picking.
    EXPECT_EQ(undoTexts().last(), QStringLiteral("Defringe;;Color Added"));
    EXPECT_EQ(starts, 2);
    next = 10.0 / 360;
    emit picker.finished(true);
    QTest::keyRelease(panel_->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    const QJsonObject value = QJsonDocument::fromJson(window_.values.last().toUtf8()).object();
    const double hue = value.value("entries").toArray().last().toObject().value("hue").toDouble();
    EXPECT_NEAR(hue, 0.0, 1e-6);
    EXPECT_EQ(undoTexts().last(), QStringLiteral("Defringe;;Hue Selected"));
    // A grey pick changes nothing.
    const int steps = undo_->count();
    next = -1;
    emit picker.finished(true);
    EXPECT_EQ(undo_->count(), steps);
}

TEST(DefringeRow, TheAverageOfHuesIsCircular)
{
    const struct
    {
        QList<double> degrees;
        double mean;
    } cases[] = { { { 350, 10 }, 0 }, { { 90 }, 90 }, { { 80, 100 }, 90 }, { { 300, 320, 340 }, 320 } };
    for (const auto& c : cases) {
        QList<double> fractions;
        for (double d : c.degrees)
            fractions << d / 360;
        EXPECT_NEAR(DefringeSettingsWidget::averageHue(fractions), c.mean, 1e-9);
    }
}

// A custom row holds the eyedropper and the saved-hues button side by side
// in one group, without a gap; the row starts 220 x 100 before it is laid out.
TEST(DefringeRow, TheHueButtonsStandTogether)
{
    PreviewHuePicker picker;
    DefringeSettingsWidget row(&picker);
    EXPECT_EQ(row.size(), QSize(220, 100));
    row.setStandard(false, QString(), -1);
    row.setEntryIndex(0);
    row.setActive(true);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QToolButton* eyedropper = row.pickerButton();
    QToolButton* savedHues = row.builtInsButton();
    ASSERT_TRUE(eyedropper->isVisible() && savedHues->isVisible());
    EXPECT_EQ(eyedropper->parentWidget(), savedHues->parentWidget());
    EXPECT_EQ(eyedropper->parentWidget()->objectName(), QStringLiteral("widget"));
    EXPECT_EQ(eyedropper->mapTo(&row, QPoint(eyedropper->width(), 0)).x(), savedHues->mapTo(&row, QPoint()).x());
    EXPECT_EQ(eyedropper->popupMode(), QToolButton::InstantPopup);
    // Each slider in its own holder, four pixels between its children.
    for (const char* name : { "hueShift", "hueRange" }) {
        auto* slider = row.findChild<QWidget*>(QLatin1String(name) + QStringLiteral("Slider"));
        ASSERT_NE(slider, nullptr) << name;
        EXPECT_EQ(slider->parentWidget()->objectName(), QLatin1String(name) + QStringLiteral("Controls"));
        EXPECT_EQ(slider->parentWidget()->layout()->spacing(), 4) << name;
    }
    UiGrab::of(row, QStringLiteral("custom-row"));
}

} // namespace

namespace {

int cellsOfKind(QWidget* content, const char* prefix)
{
    int count = 0;
    for (QWidget* child : content->findChildren<QWidget*>())
        if (child->objectName().startsWith(QLatin1String(prefix)))
            ++count;
    return count;
}

} // namespace

// The saved hues of a custom row: rows of five cells ending in the save
// button; saving keeps the row's hue, shift and range; a chosen saved hue
// becomes the row's with one step; removing one goes through its menu;
// each says so in a notice and none is an edit. The button reopens only
// half a second after its popover closed.
TEST_F(DefringeControlTest, SavedHuesAreKeptChosenAndRemovedFromTheRowsPopover)
{
    QTemporaryDir user;
    DefringeColorPresetManager hues;
    hues.load(false, user.path(), QString());
    panel_->setPresetContext(nullptr, nullptr, nullptr, &hues);
    panel_->setExpanded(true, false);
    control_->enabledPicklist()->editCurrentIndex(1);
    control_->SetValueWithKey(Key, entries({ entry(false, 200) }));
    ASSERT_EQ(customRows().size(), 1);
    DefringeSettingsWidget* row = customRows().first();
    ASSERT_TRUE(row->builtInsButton()->isVisibleTo(row));
    EXPECT_TRUE(row->builtInsButton()->isEnabled());
    // Standard rows have none.
    EXPECT_FALSE(control_->rows().first()->builtInsButton()->isVisibleTo(control_->rows().first()));

    const struct
    {
        int saved;
        int swatches;
        int empty;
    } layouts[] = { { 0, 0, 4 }, { 4, 4, 0 }, { 5, 5, 4 } };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.saved);
        while (hues.presets().size() < layout.saved) {
            hues.beginUpdate();
            auto* preset = static_cast<DefringeColorPreset*>(hues.createPreset(true));
            preset->setHue(30.0 * hues.presets().size());
            hues.endUpdate();
        }
        std::unique_ptr<QWidget> content(row->savedHuesContent());
        EXPECT_EQ(cellsOfKind(content.get(), "savedHue"), layout.swatches);
        EXPECT_EQ(cellsOfKind(content.get(), "emptyCell"), layout.empty);
        auto* save = content->findChild<QToolButton*>(QStringLiteral("addButton"));
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(save->isEnabled());
    }

    // Saved from the row: its hue 200 and its range 10.
    QSignalSpy saved(row, &DefringeSettingsWidget::hueSaved);
    const int steps = undo_->count();
    const int values = window_.values.size();
    row->addHue();
    ASSERT_EQ(saved.size(), 1);
    auto* kept = qobject_cast<DefringeColorPreset*>(hues.presets().last());
    ASSERT_NE(kept, nullptr);
    EXPECT_DOUBLE_EQ(kept->hue(), 200.0);
    EXPECT_DOUBLE_EQ(kept->hueRange(), 10.0);
    EXPECT_TRUE(window_.calls.last().startsWith(QStringLiteral("notice Hue saved")));
    EXPECT_EQ(undo_->count(), steps);
    EXPECT_EQ(window_.values.size(), values);

    // Chosen in the popover, opened by the button: the row takes hue 60.
    bool shown = false;
    QTimer::singleShot(50, [&] {
        auto* popover = qobject_cast<Popover*>(QApplication::activePopupWidget());
        if (!popover)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<Popover*>(top); open && open->isVisible())
                    popover = open;
        ASSERT_NE(popover, nullptr);
        shown = true;
        auto* cell = popover->findChild<ClickableColorWidget*>(QStringLiteral("savedHue1"));
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton);
    });
    QTest::mouseClick(row->builtInsButton(), Qt::LeftButton);
    ASSERT_TRUE(shown);
    const QJsonObject value = QJsonDocument::fromJson(window_.values.last().toUtf8()).object();
    EXPECT_DOUBLE_EQ(value.value("entries").toArray().last().toObject().value("hue").toDouble(), 60.0);
    EXPECT_EQ(undoTexts().last(), QStringLiteral("Defringe;;Hue Selected"));
    // Within half a second the button does nothing; then it opens again.
    EXPECT_TRUE(row->isPopoverOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!row->isPopoverOpen(), 2000);

    // Removed through the cell's menu.
    row = customRows().first();
    QSignalSpy removed(row, &DefringeSettingsWidget::hueRemoved);
    const int before = hues.presets().size();
    std::unique_ptr<QWidget> content(row->savedHuesContent());
    auto* first = content->findChild<ClickableColorWidget*>(QStringLiteral("savedHue0"));
    ASSERT_NE(first, nullptr);
    content->resize(160, 80);
    UiGrab::of(*content, QStringLiteral("saved-hues"));
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit first->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(hues.presets().size(), before - 1);
    EXPECT_TRUE(window_.calls.last().startsWith(QStringLiteral("notice Hue removed")));
    // Gone already: nothing more.
    row->removeSavedHue(QUuid::createUuid());
    EXPECT_EQ(removed.size(), 1);
}

namespace {

// The save button of the saved hues and the remove button show pictures,
// which change under the pointer and when the button is off.
TEST(DefringeRow, TheSaveAndRemoveButtonsShowTheirPicturesInEveryState)
{
    PreviewHuePicker picker;
    DefringeSettingsWidget row(&picker);
    row.setStandard(false, QString(), -1);
    row.setEntryIndex(0);
    row.setActive(true);
    std::unique_ptr<QWidget> content(row.savedHuesContent());
    auto* save = content->findChild<QToolButton*>(QStringLiteral("addButton"));
    auto* remove = row.findChild<QToolButton*>(QStringLiteral("removeButton"));
    for (QToolButton* button : { save, remove }) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty());
        const QImage normal = button->icon().pixmap(button->iconSize(), QIcon::Normal).toImage();
        ASSERT_FALSE(normal.isNull());
        for (QIcon::Mode mode : { QIcon::Active, QIcon::Disabled })
            EXPECT_NE(button->icon().pixmap(button->iconSize(), mode).toImage(), normal) << int(mode);
    }
    content->show();
    UiGrab::of(*content, QStringLiteral("saved-hues"));
}

} // namespace
