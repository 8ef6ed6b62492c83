#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ShortcutsPreset.h"
#include "ShortcutsPresetManager.h"

#include <QAction>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(ShortcutsPreset, ReadsPortableTextsInOrder)
{
    ShortcutsPreset preset;
    EXPECT_TRUE(preset.shortcuts("dualWindows").isEmpty());
    EXPECT_FALSE(preset.contains("dualWindows"));
    const QJsonObject data = json(R"({"shortcuts": {"dualWindows": ["Ctrl+Shift+S", "F7"], "fullScreenPreview": []}})");
    preset.readData(data);
    EXPECT_EQ(preset.shortcuts("dualWindows"),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence(Qt::Key_F7)}));
    EXPECT_TRUE(preset.contains("fullScreenPreview"));
    EXPECT_TRUE(preset.shortcuts("fullScreenPreview").isEmpty());
    QJsonObject written;
    preset.writeData(written);
    EXPECT_EQ(written, data);

    ShortcutsPreset empty;
    empty.readData(json(R"({"other": 1})"));
    EXPECT_TRUE(empty.identifiers().isEmpty());
    empty.setShortcuts("x", {});
    EXPECT_TRUE(empty.contains("x"));
}

TEST(ShortcutsPresetManager, AppliesAndStoresThroughTheShortcutManager)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    ShortcutManager *shortcuts = ShortcutManager::instance();
    QAction *first = shortcuts->addAction("presetTestAction", "Test", {QKeySequence(Qt::CTRL | Qt::Key_T)});
    QAction *second = shortcuts->addAction("presetTestAction2", "Test 2", QList<QKeySequence>());
    QAction *third = shortcuts->addAction("presetTestAction3", "Test 3", {QKeySequence(Qt::Key_F9)});
    ASSERT_TRUE(first && second && third);

    ShortcutsPresetManager manager(shortcuts);
    manager.load(true, home.path(), QString());
    Preset *stored = manager.createPreset(true);
    stored->fromJson(json(R"({"name": "Mine", "_data": {"shortcuts": {"presetTestAction": ["Ctrl+L"],
                              "presetTestAction2": ["Ctrl+N", "Ctrl+B"], "noSuchAction": ["Ctrl+Q"]}}})"));
    QSignalSpy reloaded(shortcuts, &ShortcutManager::reloaded);
    stored->action()->trigger();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(first->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_L)});
    EXPECT_EQ(second->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_B)}));
    EXPECT_TRUE(shortcuts->userSet()->contains("noSuchAction"));

    // Saving over it stores exactly what differs from the defaults.
    first->setShortcuts(shortcuts->defaultShortcuts("presetTestAction"));
    third->setShortcuts(QList<QKeySequence>());
    manager.saveExistingAction()->trigger();
    auto *preset = qobject_cast<ShortcutsPreset *>(stored);
    EXPECT_FALSE(preset->contains("presetTestAction"));
    EXPECT_TRUE(preset->contains("presetTestAction2"));
    EXPECT_TRUE(preset->contains("presetTestAction3"));
    EXPECT_TRUE(preset->shortcuts("presetTestAction3").isEmpty());

    manager.saveNew("OtherPreset", "No", "", "");
    EXPECT_EQ(manager.presets().size(), 2);
    manager.saveNew("ShortcutsPreset", "New set", "", "");
    ASSERT_EQ(manager.presets().size(), 3);
    EXPECT_EQ(manager.selectedPreset(), manager.presets().last());

    // "Defaults" is empty: every default comes back.
    manager.defaultPreset()->action()->trigger();
    EXPECT_EQ(second->shortcuts(), QList<QKeySequence>());
    EXPECT_EQ(third->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F9)});
    EXPECT_TRUE(shortcuts->userSet()->identifiers().isEmpty());
}

} // namespace

TEST(ShortcutManager, AKeyTwoActionsWantIsNamedWithItsHolders)
{
    ShortcutManager *shortcuts = ShortcutManager::instance();
    QObject owner;
    const QKeySequence key(Qt::CTRL + Qt::SHIFT + Qt::Key_F11);
    EXPECT_TRUE(shortcuts->identifiersForShortcut(key).isEmpty());
    ASSERT_NE(shortcuts->addAction(QStringLiteral("clashFirst"), QStringLiteral("First"), {key}, new QAction(&owner)),
              nullptr);
    // The second still gets its action; the clash is there to be seen.
    ASSERT_NE(shortcuts->addAction(QStringLiteral("clashSecond"), QStringLiteral("Second"), {key}, new QAction(&owner)),
              nullptr);
    QStringList holders = shortcuts->identifiersForShortcut(key);
    holders.sort();
    EXPECT_EQ(holders, (QStringList{QStringLiteral("clashFirst"), QStringLiteral("clashSecond")}));
    EXPECT_TRUE(shortcuts->identifiersForShortcut(QKeySequence()).isEmpty());
}

// A command registered without a key has none by default, so saving the
// keys does not record it as the user's choice of none.
TEST(ShortcutManager, ACommandWithoutAKeyIsNotSavedAsTheUsersChoice)
{
    ShortcutManager *shortcuts = ShortcutManager::instance();
    QObject owner;
    QAction *action = shortcuts->addAction(QStringLiteral("keylessCommand"), QStringLiteral("Keyless"), QKeySequence(),
                                           new QAction(&owner));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->shortcuts().isEmpty());
    EXPECT_TRUE(shortcuts->defaultShortcuts(QStringLiteral("keylessCommand")).isEmpty());
    EXPECT_FALSE(shortcuts->writeShortcuts().contains("keylessCommand")) << shortcuts->writeShortcuts().constData();
}
