// The preset picker row over a real preset manager: the selected preset's
// name and the buttons a user preset offers, the requests the buttons
// raise, "Changes Saved" for 4 s after the last click, the gear menu built
// at each opening, and switching managers.
#include "BrushPresetManager.h"
#include "ElidedLabel.h"
#include "Preset.h"
#include "PresetControls.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives a test its own manager, loaded from a fresh temporary folder. The folder is declared
// before the manager, so it is built first and removed last, and its path stays valid for as long
// as the manager lives.
struct Family
{
    QTemporaryDir folder;
    BrushPresetManager manager;
    Preset* add(const QString& category, const QString& name, bool factory)
    {
        Preset* preset = manager.createPreset(true);
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setFactory(factory);
        return preset;
    }
    Family() { manager.load(false, folder.path(), QString()); }
};

QString shown(const PresetControls& row)
{
    return row.findChild<ElidedLabel*>(QStringLiteral("nameLabel"))->text();
}

// isVisible() is true only when the row itself is on screen too, so a test must show the row
// before asking.
bool visible(const PresetControls& row, const char* name)
{
    return row.findChild<QWidget*>(QLatin1String(name))->isVisible();
}

TEST(PresetControls, TheRowFollowsTheSelectedPresetAndRaisesTheManagersRequests)
{
    Family family;
    Preset* soft = family.add(QStringLiteral("Mine"), QStringLiteral("Soft"), false);
    Preset* factory = family.add(QString(), QStringLiteral("Hard"), true);
    PresetControls row;
    row.setPresetManager(&family.manager);
    row.show();
    // Both presets exist by now, yet neither is selected: adding a preset does not choose it.
    EXPECT_EQ(shown(row), QStringLiteral("None Selected"));
    EXPECT_TRUE(row.findChild<ElidedLabel*>(QStringLiteral("nameLabel"))->property("Information").toBool());
    EXPECT_FALSE(visible(row, "saveChangesButton"));
    EXPECT_FALSE(visible(row, "renameButton"));
    EXPECT_TRUE(visible(row, "saveAsButton"));

    // Chosen from the manager's group, as the gear menu does.
    soft->action()->trigger();
    EXPECT_EQ(shown(row), soft->displayName());
    EXPECT_FALSE(row.findChild<ElidedLabel*>(QStringLiteral("nameLabel"))->property("Information").toBool());
    EXPECT_TRUE(visible(row, "saveChangesButton"));
    EXPECT_TRUE(visible(row, "renameButton"));
    row.resize(420, row.sizeHint().height());
    row.grab().save(QDir::temp().filePath(QStringLiteral("preset-controls.png")));
    // No update call follows the rename, so the row has to pick it up from the preset by itself.
    soft->setPresetName(QStringLiteral("Softer"));
    EXPECT_EQ(shown(row), soft->displayName());
    factory->action()->trigger();
    EXPECT_EQ(shown(row), QStringLiteral("Hard"));
    EXPECT_FALSE(visible(row, "saveChangesButton"));
    // A hidden factory preset counts as none.
    family.manager.setPresetHidden(factory, true);
    row.updatePresetControls();
    EXPECT_EQ(shown(row), QStringLiteral("None Selected"));

    // The rename and save buttons are shown for a user preset, so one must be selected again
    // before they are clicked.
    soft->action()->trigger();
    QSignalSpy saveNew(&family.manager, &PresetManager::saveNewRequested);
    QSignalSpy saveExisting(&family.manager, &PresetManager::saveExistingRequested);
    QSignalSpy edit(&family.manager, &PresetManager::editRequested);
    QTest::mouseClick(row.findChild<QPushButton*>(QStringLiteral("saveAsButton")), Qt::LeftButton);
    QTest::mouseClick(row.findChild<QPushButton*>(QStringLiteral("renameButton")), Qt::LeftButton);
    QTest::mouseClick(row.findChild<QPushButton*>(QStringLiteral("saveChangesButton")), Qt::LeftButton);
    EXPECT_EQ(saveNew.size(), 1);
    EXPECT_EQ(edit.size(), 1);
    EXPECT_EQ(saveExisting.size(), 1);
    EXPECT_TRUE(visible(row, "changesSavedLabel"));
    QTimer* saved = nullptr;
    // The timer is recognised by its 4000 ms interval, so this search has to run before the
    // interval is shortened below.
    for (QTimer* timer : row.findChildren<QTimer*>())
        if (timer->interval() == 4000)
            saved = timer;
    ASSERT_TRUE(saved);
    QTest::qWait(1000);
    // A second click counts the 4 s from itself. Not restarted, at most 3 s
    // would remain (3.2 s with a coarse timer's 5 %); restarted, nearly 4 s.
    QTest::mouseClick(row.findChild<QPushButton*>(QStringLiteral("saveChangesButton")), Qt::LeftButton);
    // A restarted coarse timer may run 5 % short, 3800 ms, which leaves about 400 ms for a slow
    // machine before the limit of 3400 is reached.
    EXPECT_GT(saved->remainingTime(), 3400);
    // The next click must start the timer with the interval it already has. Were 4000 set again on
    // each click, the label would outlast the 2000 ms wait below.
    saved->setInterval(20);
    QTest::mouseClick(row.findChild<QPushButton*>(QStringLiteral("saveChangesButton")), Qt::LeftButton);
    EXPECT_TRUE(UiTestApplication::waitUntil([&] { return !visible(row, "changesSavedLabel"); }, 2000));

    // The gear menu holds the presets and the commands while open only.
    QMenu* menu = row.presetMenu();
    // The slots are called directly, so the menu is filled and emptied without a popup opening.
    row.onPresetMenuAboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Manage Presets..."))) << texts.join('|').toStdString();
    row.onPresetMenuAboutToHide();
    // Running the event loop once leaves room for the menu to be emptied after the hide call has
    // returned.
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST(PresetControls, ASecondManagerWaitsForTheFirstToBeClearedAndAClearedOneIsNotHeard)
{
    Family first, second;
    Preset* one = first.add(QString(), QStringLiteral("One"), false);
    Preset* two = second.add(QString(), QStringLiteral("Two"), false);
    // Both selections are made before the row exists, so it must read the current one when it is
    // given a manager.
    one->action()->trigger();
    two->action()->trigger();
    PresetControls row;
    row.setPresetManager(&first.manager);
    row.setPresetManager(&second.manager);
    EXPECT_EQ(row.presetManager(), &first.manager);
    EXPECT_EQ(shown(row), QStringLiteral("One"));
    row.clearPresetManager();
    QSignalSpy saveNew(&first.manager, &PresetManager::saveNewRequested);
    QTest::mouseClick(row.findChild<QPushButton*>(QStringLiteral("saveAsButton")), Qt::LeftButton);
    EXPECT_EQ(saveNew.size(), 0);
    one->setPresetName(QStringLiteral("Renamed"));
    // Clearing the manager leaves the last name standing, so an unchanged "One" shows that the
    // rename no longer reaches the row.
    EXPECT_EQ(shown(row), QStringLiteral("One"));
    row.setPresetManager(&second.manager);
    EXPECT_EQ(shown(row), QStringLiteral("Two"));
    row.setPresetButtonVisible(false);
    // Without this the check below would pass for any button, as nothing in an unshown row is
    // visible.
    row.show();
    EXPECT_FALSE(visible(row, "presetButton"));
}

} // namespace
