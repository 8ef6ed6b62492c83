// The sharpening panel inside the real main window and its item model: its
// keys and steps, Alt's preview modes, and the gear menu's presets applied
// to the selection with one undo step, saved from the current image and
// unchecked when the image changes while the panel is open.
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "CheckboxControl.h"
#include "DisplayParams.h"
#include "DoubleSliderControl.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "MediaItemsSelectionModel.h"
#include "PanelPresetMenu.h"
#include "ParameterRegistry.h"
#include "PartialPreset.h"
#include "PresetEditor.h"
#include "SharpeningPanel.h"
#include "SharpeningPresetManager.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "Undoer.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives a sharpening panel built inside a real window over a three-image model, with the first
// two images selected and the third left out as a control. Input goes in through slider keys,
// mouse events, menu signals or preset requests, and results are read back from the items' params,
// the model's display roles and the undo count. The fixture's model, undoer, window and preset
// manager are shared by the steps of a test, so later assertions build on the state earlier ones
// left. Edit values are expected in the selected images, while the preview display mode must never
// reach an item.
const int Amount = fourCharCode("CFdg");
const int Radius = fourCharCode("CFdr");
const int Detail = fourCharCode("CFda");
const int Masking = fourCharCode("CFdh");
const int Enabled = fourCharCode("CFsh");
const int Exposure = fourCharCode("CFex");
// A preview parameter, not an edit: it is read from the model's display roles and is expected to
// be absent from the items' params.
const int DisplayMode = fourCharCode("BKpm");

// Whether the edit holds the key itself (value() answers defaults too).
bool stored(const MediaParams& params, int key)
{
    // A key counts as held in either place, the global values or the current layer, so a false
    // result means neither has it.
    return params.global().values.contains(key) || params.currentLayer().values.contains(key);
}

class SharpeningPanelInTheWindow : public ::testing::Test
{
protected:
    // Runs once before the first test, since the tests compare against the registry's default
    // values.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // The monitor exists before the panel is built and is destroyed after the panel is
        // deleted; keep both ends of that order.
        BFRollUpMonitor::create(nullptr);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
            auto item = makeItem(QStringLiteral("/sharpening/"), QLatin1String(name));
            item->setFilled(true);
            items_ << item;
            model_.appendMediaItem(item);
        }
        selection_ = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        attachWindow(window_, model_, undoer_);
        BFRollUpMonitor::instance()->setModel(&model_);
        // A fresh temporary folder for each test keeps presets saved by one test out of the next.
        manager_.load(false, presetsFolder_.path(), QString());
        editor_.addPresetManager(&manager_);
        panel_ = new SharpeningPanel(&window_);
        QItemSelection two;
        // The range covers rows 0 and 1 inclusive, so c.jpg at row 2 stays unselected and shows
        // whether an edit leaks past the selection.
        two.select(model_.index(0, 0), model_.index(1, 0));
        selection_->select(two, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves only the current index; another flag here could collapse the two-row
        // selection just made.
        selection_->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    }

    void TearDown() override
    {
        // The panel goes while the monitor and the window it was built on are still there; window_
        // is a member and is destroyed only after TearDown.
        delete panel_;
        BFRollUpMonitor::destroy();
    }

    // Answers the default when the key was never set, so it cannot tell an untouched image from
    // one set to the default; stored() is for that.
    double valueOf(int row, int key) const { return items_.at(row)->params().value(key).toDouble(); }

    // A preset of the family holding amount 80 and radius 2.5 (and an
    // exposure that is not the family's).
    PartialPreset* amountPreset()
    {
        auto* preset = qobject_cast<PartialPreset*>(manager_.createPreset(true));
        preset->setPresetName(QStringLiteral("Crisp"));
        MediaParams values;
        values.setValue(Amount, 80);
        values.setValue(Radius, 2.5);
        // Captured along with the rest so that applying the preset can show that a key outside the
        // family is left behind.
        values.setValue(Exposure, 1.0);
        preset->captureValues(values);
        return preset;
    }

    // Members are destroyed in reverse order: the manager before its folder, and the window before
    // the undoer and model it was attached to. selection_ is only borrowed from model_.
    SimpleMediaItemsModel model_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    MediaItemsSelectionModel* selection_ = nullptr;
    Undoer undoer_;
    FilterWindow window_ { nullptr, nullptr };
    QTemporaryDir presetsFolder_;
    SharpeningPresetManager manager_;
    PresetEditor editor_;
    SharpeningPanel* panel_ = nullptr;
};

TEST_F(SharpeningPanelInTheWindow, TheSlidersAndSwitchEditTheirKeysInEverySelectedImage)
{
    EXPECT_EQ(panel_->objectName(), QStringLiteral("ControlPanel-Sharpening"));
    EXPECT_EQ(panel_->rollUp()->toggle()->GetParameterKeys(), QVector<int>{ Enabled });
    // Exactly one control per key: the panel's controls are known to the window, and no second
    // control answers for the same key.
    EXPECT_EQ(window_.controlsForKey(Masking).size(), 1);
    EXPECT_EQ(window_.controlsForKey(Enabled).size(), 1);
    // Radius: 0.01 with Alt, 0.33 plain, 1 with Shift, within 0.5..5.
    DoubleSliderControl* radius = panel_->radiusSlider();
    // The steps add up from the default of 1: 1 + 0.01 = 1.01, then + 0.33 = 1.34, then + 1 =
    // 2.34. Reordering the rows changes the expected values.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        double expected;
    } steps[] = { { Qt::AltModifier, 1.01 }, { Qt::NoModifier, 1.34 }, { Qt::ShiftModifier, 2.34 } };
    for (const auto& step : steps) {
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, step.modifiers);
        ASSERT_TRUE(radius->handleArrowKey(&up));
        EXPECT_NEAR(valueOf(0, Radius), step.expected, 1e-9);
        EXPECT_NEAR(valueOf(1, Radius), step.expected, 1e-9);
    }
    // From 2.34 the presses give 3.34 and 4.34, the third would give 5.34 and is held at 5, and
    // the last two stay there. The return value is not asserted, so whether a key at the limit
    // counts as handled is left open.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
        radius->handleArrowKey(&up);
    }
    EXPECT_DOUBLE_EQ(valueOf(0, Radius), 5.0);
    EXPECT_FALSE(stored(items_.at(2)->params(), Radius));
}

TEST_F(SharpeningPanelInTheWindow, TheResetButtonWritesTheSelectionOnceAsOneUndoStep)
{
    panel_->setExpanded(true);
    panel_->resize(300, 200);
    panel_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_));
    int writes = 0;
    QObject::connect(&model_, &QAbstractItemModel::dataChanged, panel_,
                     [&writes](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                         // Counts only signals that name the render params role; changes of other
                         // roles, or with an empty role list, do not add to it.
                         writes += roles.contains(MediaItemsModel::RenderParamsRole) ? 1 : 0;
                     });
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    ASSERT_TRUE(panel_->radiusSlider()->handleArrowKey(&up));
    // The cost of changing one key across the selection is the yardstick for the reset: resetting
    // three keys must signal no more often than this.
    const int writesOfOneChange = writes;
    ASSERT_GT(writesOfOneChange, 0);
    ASSERT_TRUE(panel_->amountSlider()->handleArrowKey(&up));
    ASSERT_TRUE(panel_->detailSlider()->handleArrowKey(&up));
    QToolButton* reset = panel_->rollUp()->resetButton();
    // The button may appear some time after the edits, so the event loop is run until it does, for
    // at most 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset->isVisible(); }, 20000));
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const double changedRadius = valueOf(1, Radius);
    // Without a real difference from the default, both the reset and the undo checks below would
    // pass with nothing happening.
    ASSERT_NE(changedRadius, registry.defaultValue(Radius).toDouble());

    const int steps = undoer_.undoCount();
    writes = 0;
    UiInput::click(reset, reset->rect().center());
    EXPECT_EQ(writes, writesOfOneChange);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    for (int row : { 0, 1 })
        for (int key : { Amount, Radius, Detail })
            EXPECT_DOUBLE_EQ(valueOf(row, key), registry.defaultValue(key).toDouble()) << row;
    EXPECT_DOUBLE_EQ(panel_->radiusSlider()->sliderValue(), registry.defaultValue(Radius).toDouble());
    UiGrab::of(*panel_);

    // One undo must bring back the radius from before the reset, not just some earlier slider
    // step.
    window_.Undo();
    EXPECT_DOUBLE_EQ(valueOf(1, Radius), changedRadius);
}

TEST_F(SharpeningPanelInTheWindow, AltDraggingShowsWhatThreeOfTheSlidersWorkOn)
{
    panel_->setExpanded(true);
    panel_->resize(300, 200);
    panel_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_));
    // While Alt is held the preview's display parameters (what a render
    // reads) carry the display as its flag, and go back on release.
    const struct
    {
        SliderControl* slider;
        int shown;
        // A shown code of 0 marks a slider without a preview: Detail must leave the flag at 0 and
        // the display at its normal code.
        int flag;
    } cases[] = { { panel_->amountSlider(), fourCharCode("PVsa"), 8192 },
                  { panel_->radiusSlider(), fourCharCode("PVsr"), 4096 },
                  { panel_->maskingSlider(), fourCharCode("PVsm"), 2048 },
                  { panel_->detailSlider(), 0, 0 } };
    // Reads the code a render would get, while DisplayModeRole gives the flag; both are checked
    // because they are two views of one state.
    const auto displayed = [&] {
        return model_.displayParamValue(MediaItemsModel::DisplayParamsRole).value<DisplayParams>().value(DisplayMode);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // Must be listening before the press, because the first display change is signalled by the
        // press itself.
        QSignalSpy changed(c.slider, &ParameterControl::ValueChanged);
        QWidget* groove = reinterpret_cast<QWidget*>(c.slider->slider());
        const QPoint middle = groove->rect().center();
        UiInput::mouse(groove, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), c.flag);
        EXPECT_EQ(displayed().toInt(), c.shown ? c.shown : fourCharCode("BKpp"));
        // Alt is still down in this event, so it is the button's release that ends the preview.
        UiInput::mouse(groove, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
        EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), 0);
        EXPECT_EQ(displayed().toInt(), fourCharCode("BKpp"));
        // The same signal carries other keys too, with the key first and the value second, so only
        // display changes are collected: the code on press, then the normal one on release.
        QList<int> modes;
        for (const QList<QVariant>& signal : changed)
            if (signal.at(0).toInt() == DisplayMode)
                modes << signal.at(1).toInt();
        if (c.shown == 0)
            EXPECT_TRUE(modes.isEmpty());
        else
            EXPECT_EQ(modes, (QList<int>{ c.shown, fourCharCode("BKpp") }));
    }
    // Nothing of it is stored.
    EXPECT_FALSE(stored(items_.at(0)->params(), DisplayMode));
}

// Every display a control asks for by its code is kept as its flag, and a
// render reads the same code back; a flag sent as it is stays that flag.
TEST_F(SharpeningPanelInTheWindow, EveryDisplayCodeReachesThePreviewParametersAsItsFlag)
{
    // The rows run on one window and each starts from the last one's flag. The unknown code
    // follows 0x8000, so its 0 shows that the old flag is cleared rather than kept.
    const struct
    {
        int sent;
        int flag;
        int rendered;
    } cases[] = { { fourCharCode("PVsb"), 512, fourCharCode("PVsb") },
                  { fourCharCode("PVsw"), 1024, fourCharCode("PVsw") },
                  { fourCharCode("PVsm"), 2048, fourCharCode("PVsm") },
                  { fourCharCode("PVce"), 0x8000, fourCharCode("PVce") },
                  { 0x8000, 0x8000, fourCharCode("PVce") },
                  { fourCharCode("zzzz"), 0, fourCharCode("BKpp") },
                  { fourCharCode("BKpp"), 0, fourCharCode("BKpp") } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        window_.onPreviewParameterChanged(DisplayMode, c.sent);
        EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayModeRole).toInt(), c.flag);
        EXPECT_EQ(model_.displayParamValue(MediaItemsModel::DisplayParamsRole).value<DisplayParams>().value(DisplayMode),
                  c.rendered);
    }
}

TEST_F(SharpeningPanelInTheWindow, APresetAppliesItsGroupToTheSelectionAsOneUndoStep)
{
    ASSERT_TRUE(panel_->presetMenu()->setModels(&model_, &editor_, &manager_));
    // A second call, or one with a null argument, changes nothing.
    EXPECT_FALSE(panel_->presetMenu()->setModels(&model_, &editor_, &manager_));
    // Made after setModels, so finding its action below shows that the menu is not limited to
    // presets that existed at set-up.
    PartialPreset* crisp = amountPreset();
    QMenu* menu = panel_->presetMenu()->menu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("sharpeningPresetsMenu"));
    // Emitting the menu's signals by hand stands for opening and closing it, without a popup that
    // would wait for input.
    emit menu->aboutToShow();
    ASSERT_TRUE(menu->actions().contains(crisp->action()));
    const int steps = undoer_.undoCount();
    crisp->action()->trigger();
    emit menu->aboutToHide();
    // Lets the event loop turn, so anything posted while applying or closing has run before the
    // values are read.
    QTest::qWait(1);
    EXPECT_EQ(valueOf(0, Amount), 80);
    EXPECT_EQ(valueOf(1, Radius), 2.5);
    EXPECT_FALSE(stored(items_.at(0)->params(), Exposure));
    EXPECT_FALSE(stored(items_.at(2)->params(), Amount));
    // Two keys in two images still make a single step, which the one Undo below takes back from
    // both.
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    window_.Undo();
    EXPECT_EQ(valueOf(0, Amount), 0);
    EXPECT_EQ(valueOf(1, Amount), 0);

    // After the menu closed the group is no longer heard; nor with nothing
    // selected.
    crisp->action()->trigger();
    // Still 0 after the undo; had the closed menu's group been heard, the trigger would have made
    // it 80 again.
    EXPECT_EQ(valueOf(0, Amount), 0);
    // Clears the selection but not the current index, so a current image alone must not be enough
    // for a preset to be applied.
    selection_->clearSelection();
    const int afterUndo = undoer_.undoCount();
    // Called directly, since triggering the action no longer reaches the menu; the count shows
    // that not even an empty undo step is added.
    panel_->presetMenu()->applyPreset(crisp->action());
    EXPECT_EQ(undoer_.undoCount(), afterUndo);
    EXPECT_EQ(valueOf(0, Amount), 0);
}

TEST_F(SharpeningPanelInTheWindow, ANewPresetTakesTheCurrentImagesSharpeningAndIsChecked)
{
    MediaParams edit = items_.at(0)->params();
    edit.setValue(Amount, 40);
    edit.setValue(Masking, 12);
    edit.setValue(Exposure, 0.7);
    // Only the current image gets these values; the other selected one keeps its defaults, so the
    // 40 and 12 found later can only come from the current image.
    items_.at(0)->setParams(edit);
    panel_->presetMenu()->setModels(&model_, &editor_, &manager_);
    // Counted rather than taken as zero, so the test does not depend on what load() put in the
    // list.
    const int before = manager_.presets().size();
    // Another family's request is not ours.
    emit editor_.saveNewRequested(QStringLiteral("LensPreset"), QStringLiteral("Other"), QString(), QString());
    EXPECT_EQ(manager_.presets().size(), before);
    // The first argument decides who answers: it must equal this manager's name, which the request
    // before it did not.
    emit editor_.saveNewRequested(manager_.name(), QStringLiteral("Soft"), QStringLiteral("Mine"),
                                  QStringLiteral("gentle"));
    ASSERT_EQ(manager_.presets().size(), before + 1);
    auto* soft = qobject_cast<PartialPreset*>(manager_.presets().last());
    EXPECT_EQ(soft->presetName(), QStringLiteral("Soft"));
    EXPECT_EQ(manager_.selectedPreset(), soft);
    // Starting from empty params, the result holds just what the preset carries: 40 and 12, but
    // not the 0.7 exposure.
    MediaParams applied;
    soft->applyValues(applied);
    EXPECT_EQ(applied.value(Amount).toInt(), 40);
    EXPECT_EQ(applied.value(Masking).toInt(), 12);
    EXPECT_FALSE(stored(applied, Exposure));
}

TEST_F(SharpeningPanelInTheWindow, AChangeOfImageUnchecksThePresetOnlyWhileThePanelIsOpen)
{
    panel_->presetMenu()->setModels(&model_, &editor_, &manager_);
    PartialPreset* crisp = amountPreset();
    manager_.selectPreset(crisp->uuid());
    panel_->setExpanded(false);
    selection_->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(manager_.selectedPreset(), crisp);
    // Opening catches up with the image change made while closed: the preset survived the move to
    // row 1 and is unchecked only now.
    panel_->setExpanded(true);
    EXPECT_EQ(manager_.selectedPreset(), nullptr);
    // Checked again with the panel open, so this time the move back to row 0 must uncheck it at
    // once.
    manager_.selectPreset(crisp->uuid());
    selection_->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(manager_.selectedPreset(), nullptr);
}

TEST_F(SharpeningPanelInTheWindow, TheShortcutDefaultsToCtrl2)
{
    // The identifier is "toggle" followed by the object name asserted in the first test.
    QAction* action = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleControlPanel-Sharpening"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_2));
}

} // namespace
