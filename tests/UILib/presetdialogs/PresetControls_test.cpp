// The preset row: one manager at a time, the selected preset's name and the
// buttons a user or factory preset allows, and requests raised on the
// manager.
#include "PresetControls.h"

#include "ElidedLabel.h"
#include "LvPushButton.h"
#include "Preset.h"
#include "UiGrab.h"
#include "WatermarkPresetManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

bool shown(QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

TEST(PresetControls, OneManagerAtATimeAndItsSelectionShown)
{
    WatermarkPresetManager first;
    WatermarkPresetManager second;
    Preset* signature = first.createPreset(true);
    signature->setPresetName("Signature");
    Preset* other = second.createPreset(true);
    other->setPresetName("Other");
    PresetControls row;
    row.show();
    row.setPresetManager(&first);
    EXPECT_EQ(row.nameLabel()->text(), "None Selected");
    EXPECT_TRUE(row.nameLabel()->property("Information").toBool());
    EXPECT_FALSE(shown(row.saveChangesButton()));
    EXPECT_FALSE(shown(row.renameButton()));
    EXPECT_TRUE(shown(row.saveAsButton()));

    signature->action()->trigger();
    EXPECT_EQ(row.nameLabel()->text(), "Signature");
    EXPECT_FALSE(row.nameLabel()->property("Information").toBool());
    EXPECT_TRUE(shown(row.saveChangesButton()));
    EXPECT_TRUE(shown(row.renameButton()));
    signature->setPresetName("Renamed");
    EXPECT_EQ(row.nameLabel()->text(), "Renamed");

    // A second manager waits until the first is cleared.
    row.setPresetManager(&second);
    EXPECT_EQ(row.presetManager(), &first);
    row.clearPresetManager();
    signature->setPresetName("Unheard");
    EXPECT_EQ(row.nameLabel()->text(), "Renamed");
    row.setPresetManager(&second);
    EXPECT_EQ(row.presetManager(), &second);
    other->action()->trigger();
    EXPECT_EQ(row.nameLabel()->text(), "Other");
    second.deletePreset(other);
    EXPECT_EQ(row.nameLabel()->text(), "None Selected");
    UiGrab::of(row, "none-selected");
}

TEST(PresetControls, TheButtonsRaiseTheManagersRequests)
{
    WatermarkPresetManager manager;
    Preset* preset = manager.createPreset(true);
    preset->setPresetName("Mine");
    preset->action()->trigger();
    PresetControls row;
    row.show();
    row.setPresetManager(&manager);
    QSignalSpy saveNew(&manager, &PresetManager::saveNewRequested);
    QSignalSpy saveExisting(&manager, &PresetManager::saveExistingRequested);
    QSignalSpy edit(&manager, &PresetManager::editRequested);
    QTest::mouseClick(row.saveAsButton(), Qt::LeftButton);
    QTest::mouseClick(row.renameButton(), Qt::LeftButton);
    EXPECT_FALSE(shown(row.changesSavedLabel()));
    QTest::mouseClick(row.saveChangesButton(), Qt::LeftButton);
    EXPECT_EQ(saveNew.count(), 1);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(saveExisting.count(), 1);
    EXPECT_TRUE(shown(row.changesSavedLabel()));

    // The gear menu holds the presets while it is open, and can be hidden.
    QMenu* menu = row.presetButton()->menu();
    emit menu->aboutToShow();
    bool listed = false;
    for (QAction* action : menu->actions())
        listed = listed || action->text() == "Mine";
    EXPECT_TRUE(listed);
    // Emptied a turn after it hides, once the chosen entry has fired.
    emit menu->aboutToHide();
    EXPECT_TRUE(listed && !menu->actions().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->actions().isEmpty());
    row.setPresetButtonVisible(false);
    EXPECT_FALSE(shown(row.presetButton()));

    // A manager that goes leaves the row detached.
    auto* gone = new WatermarkPresetManager;
    row.clearPresetManager();
    row.setPresetManager(gone);
    delete gone;
    EXPECT_EQ(row.presetManager(), nullptr);
}

} // namespace
