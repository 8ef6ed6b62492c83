/*
 * Follows key bindings from preset JSON into live actions and back. A ShortcutsPreset holds lists
 * of keys by action identifier, a ShortcutsPresetManager loads, applies and saves such presets,
 * and ShortcutManager owns the bindings that the actions show. Applying a preset replaces the user
 * set, and saving writes the user's differences from the defaults back. ShortcutManager is reached
 * through instance(), so actions registered by one test are still known to the next, and the
 * identifiers and keys used here must not collide between tests.
 */
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ShortcutsPreset.h"
#include "ShortcutsPresetManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Text that does not parse gives an empty object instead of an error, so a typo in a literal shows
// up as missing members.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(ShortcutsPreset, ReadsPortableTextsInOrder)
{
    ShortcutsPreset preset;
    // An absent identifier and one stored with an empty list both return no keys; contains() is
    // what tells "use the default" from "deliberately no key".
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
    // Comparing whole objects also checks that the empty "fullScreenPreview" list is written out
    // and that the two keys keep their order.
    EXPECT_EQ(written, data);

    ShortcutsPreset empty;
    empty.readData(json(R"({"other": 1})"));
    EXPECT_TRUE(empty.identifiers().isEmpty());
    // Setting an empty list creates an entry; it does not remove one.
    empty.setShortcuts("x", {});
    EXPECT_TRUE(empty.contains("x"));
}

TEST(ShortcutsPresetManager, AppliesAndStoresThroughTheShortcutManager)
{
    TemporaryHome home;
    // Runs with the temporary home already in place, so the settings path is worked out anew under
    // it.
    SharedSettings::updateFilePath();
    ShortcutManager *shortcuts = ShortcutManager::instance();
    // The three actions cover three kinds of default: one key, no key, and a key that the test
    // later takes away.
    QAction *first = shortcuts->addAction("presetTestAction", "Test", {QKeySequence(Qt::CTRL | Qt::Key_T)});
    QAction *second = shortcuts->addAction("presetTestAction2", "Test 2", QList<QKeySequence>());
    QAction *third = shortcuts->addAction("presetTestAction3", "Test 3", {QKeySequence(Qt::Key_F9)});
    ASSERT_TRUE(first && second && third);

    ShortcutsPresetManager manager(shortcuts);
    manager.load(true, home.path(), QString());
    Preset *stored = manager.createPreset(true);
    // Replaces a default, gives two keys to an action that had none, and names an action that is
    // not registered. "presetTestAction3" is left out and so keeps its default F9.
    stored->fromJson(json(R"({"name": "Mine", "_data": {"shortcuts": {"presetTestAction": ["Ctrl+L"],
                              "presetTestAction2": ["Ctrl+N", "Ctrl+B"], "noSuchAction": ["Ctrl+Q"]}}})"));
    // One application reports one reload, however many actions change.
    QSignalSpy reloaded(shortcuts, &ShortcutManager::reloaded);
    stored->action()->trigger();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(first->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_L)});
    EXPECT_EQ(second->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_B)}));
    // Keys for an unregistered identifier are kept in the user set instead of being dropped.
    EXPECT_TRUE(shortcuts->userSet()->contains("noSuchAction"));

    // Saving over it stores exactly what differs from the defaults.
    first->setShortcuts(shortcuts->defaultShortcuts("presetTestAction"));
    // F9 is this action's default, so having no key is a difference and must be stored as an empty
    // list. The first action is back at its default Ctrl+T, so its entry disappears from the
    // preset.
    third->setShortcuts(QList<QKeySequence>());
    // Writes into the preset triggered above, which is still the selected one.
    manager.saveExistingAction()->trigger();
    auto *preset = qobject_cast<ShortcutsPreset *>(stored);
    EXPECT_FALSE(preset->contains("presetTestAction"));
    EXPECT_TRUE(preset->contains("presetTestAction2"));
    EXPECT_TRUE(preset->contains("presetTestAction3"));
    EXPECT_TRUE(preset->shortcuts("presetTestAction3").isEmpty());

    // A type name this manager does not handle adds nothing: the count stays at two, the built-in
    // defaults and the stored preset.
    manager.saveNew("OtherPreset", "No", "", "");
    EXPECT_EQ(manager.presets().size(), 2);
    manager.saveNew("ShortcutsPreset", "New set", "", "");
    ASSERT_EQ(manager.presets().size(), 3);
    // A newly saved preset goes to the end of the list and becomes the selection.
    EXPECT_EQ(manager.selectedPreset(), manager.presets().last());

    // "Defaults" is empty: every default comes back.
    manager.defaultPreset()->action()->trigger();
    // Ctrl+N and Ctrl+B came from the preset, so without it this action falls back to its empty
    // default.
    EXPECT_EQ(second->shortcuts(), QList<QKeySequence>());
    EXPECT_EQ(third->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F9)});
    EXPECT_TRUE(shortcuts->userSet()->identifiers().isEmpty());
}

// A hand-edited preset file: a value that is no array gives its action no
// key; an element that is no text or names no key stays as an empty key in
// its place, beside the keys that read.
TEST(ShortcutsPresetManager, DamagedEntriesOfAPresetFileGiveNoKeyWhereTheyCannotBeRead)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    QTemporaryDir factory;
    ASSERT_TRUE(factory.isValid());
    const QKeySequence ctrlL(Qt::CTRL | Qt::Key_L);
    // Shared by all the damaged actions, so a silent fallback to the default would show up as F6.
    const QKeySequence defaultKey(Qt::Key_F6);
    const struct
    {
        const char *identifier;
        // Raw JSON, pasted unquoted after the identifier; a row meant to be text therefore brings
        // its own escaped quotes.
        const char *stored;
        QList<QKeySequence> expected;
    } cases[] = {
        {"damagedNumber", "5", {}},
        {"damagedText", "\"Ctrl+L\"", {}},
        {"damagedObject", "{\"a\": \"Ctrl+L\"}", {}},
        {"damagedEmpty", "[]", {}},
        {"damagedNumberBeside", "[\"Ctrl+L\", 5]", {ctrlL, QKeySequence()}},
        {"damagedUnknownBeside", "[\"Ctrl+L\", \"NoSuchKey+Q\"]", {ctrlL, QKeySequence()}},
        {"damagedUnknownFirst", "[\"NoSuchKey+Q\", \"Ctrl+L\"]", {QKeySequence(), ctrlL}},
        {"damagedNone", "[\"Ctrl+L\"]", {ctrlL}},
    };
    QStringList entries;
    for (const auto &c : cases)
        entries << QStringLiteral("\"%1\": %2").arg(QLatin1String(c.identifier), QLatin1String(c.stored));
    // The manager finds its factory store in the given folder by this name, the preset type
    // followed by ".presets".
    QFile store(QDir(factory.path()).filePath("ShortcutsPreset.presets"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QStringLiteral(R"({"identifier": "ShortcutsPreset", "schemaVersion": 1, "presets": [
                                  {"name": "Hand-edited", "_data": {"shortcuts": {%1}}}]})")
                    .arg(entries.join(QStringLiteral(", ")))
                    .toUtf8());
    // Flushes the text to disk before the manager opens the same file for reading.
    store.close();

    ShortcutManager *shortcuts = ShortcutManager::instance();
    QObject owner;
    // The actions are children of the local owner and are deleted with it when the test ends.
    for (const auto &c : cases)
        ASSERT_TRUE(shortcuts->addAction(c.identifier, c.identifier, {defaultKey}, new QAction(&owner)));
    ShortcutsPresetManager manager(shortcuts);
    manager.load(true, home.path(), factory.path());
    // Damage inside a shortcut list is not a load problem; the store as a whole still has to be
    // accepted.
    ASSERT_TRUE(manager.loadProblems().isEmpty()) << manager.loadProblems().join("; ").toStdString();
    ShortcutsPreset *preset = nullptr;
    // Searched by name because the list also holds the manager's own defaults preset.
    for (Preset *each : manager.presets())
        if (each->presetName() == "Hand-edited")
            preset = qobject_cast<ShortcutsPreset *>(each);
    ASSERT_TRUE(preset);
    preset->action()->trigger();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        // Even a value that could not be read leaves an entry, which is what keeps the default
        // from coming back.
        EXPECT_TRUE(preset->contains(c.identifier));
        EXPECT_EQ(preset->shortcuts(c.identifier), c.expected);
        // The action has the keys that read, in their places, and never
        // its default in place of a damaged entry.
        const QList<QKeySequence> keys = shortcuts->shortcuts(c.identifier);
        EXPECT_FALSE(keys.contains(defaultKey));
        // Checks for Ctrl+L instead of comparing lists, since the preset and the user set also
        // hold the empty placeholder keys, which are compared exactly through them.
        EXPECT_EQ(keys.contains(ctrlL), c.expected.contains(ctrlL));
        EXPECT_EQ(shortcuts->userSet()->shortcuts(c.identifier), c.expected);
    }
    // Empties the user set of the shared ShortcutManager, so the test does not leave its bindings
    // behind.
    manager.defaultPreset()->action()->trigger();
}

} // namespace

TEST(ShortcutManager, AKeyTwoActionsWantIsNamedWithItsHolders)
{
    ShortcutManager *shortcuts = ShortcutManager::instance();
    QObject owner;
    const QKeySequence key(Qt::CTRL + Qt::SHIFT + Qt::Key_F11);
    // A precondition: an action left by another test with this key would make the list of holders
    // below wrong.
    EXPECT_TRUE(shortcuts->identifiersForShortcut(key).isEmpty());
    ASSERT_NE(shortcuts->addAction(QStringLiteral("clashFirst"), QStringLiteral("First"), {key}, new QAction(&owner)),
              nullptr);
    // The second still gets its action; the clash is there to be seen.
    ASSERT_NE(shortcuts->addAction(QStringLiteral("clashSecond"), QStringLiteral("Second"), {key}, new QAction(&owner)),
              nullptr);
    QStringList holders = shortcuts->identifiersForShortcut(key);
    // Sorted so that the comparison does not depend on the order in which holders are reported.
    holders.sort();
    EXPECT_EQ(holders, (QStringList{QStringLiteral("clashFirst"), QStringLiteral("clashSecond")}));
    // The empty key is not treated as a key that all keyless actions share.
    EXPECT_TRUE(shortcuts->identifiersForShortcut(QKeySequence()).isEmpty());
}

// A command registered without a key has none by default, so saving the
// keys does not record it as the user's choice of none.
TEST(ShortcutManager, ACommandWithoutAKeyIsNotSavedAsTheUsersChoice)
{
    ShortcutManager *shortcuts = ShortcutManager::instance();
    QObject owner;
    // An empty QKeySequence must become an empty list, not a list holding one empty key; the
    // latter would differ from "no keys" when defaults and current keys are compared.
    QAction *action = shortcuts->addAction(QStringLiteral("keylessCommand"), QStringLiteral("Keyless"), QKeySequence(),
                                           new QAction(&owner));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->shortcuts().isEmpty());
    EXPECT_TRUE(shortcuts->defaultShortcuts(QStringLiteral("keylessCommand")).isEmpty());
    EXPECT_FALSE(shortcuts->writeShortcuts().contains("keylessCommand")) << shortcuts->writeShortcuts().constData();
}
