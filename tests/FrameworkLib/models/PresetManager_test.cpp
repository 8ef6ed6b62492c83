/*
 * Drives presets and their manager through real JSON store files in a temporary home. Stores are
 * built as bytes by storeText and presetJson, written to a user or a factory folder, and read by a
 * manager's load, which takes a flag for the default preset, then the user folder, then the
 * factory folder. Results are judged by the manager's list, by signal spies and by the bytes left
 * on disk. The selection goes to the shared settings when a manager is destroyed, so tests that
 * follow it across a restart close one manager's scope before making the next.
 */
#include "Preset.h"
#include "PresetManager.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// A family with one value of its own.
class ValuePreset : public Preset
{
public:
    // A "value" member that is missing or not a number reads as 0, so loading an object without
    // one resets this field.
    int value = 0;
    void readData(const QJsonObject &data) override { value = data.value("value").toInt(); }
    void writeData(QJsonObject &data) const override { data.insert("value", value); }
};

// Hands the base class a function that makes ValuePreset objects, and lets a test choose the
// family name and schema version. The default name must stay in step with the store paths in the
// fixture below, which are spelled out as "ValuePreset.presets".
class ValuePresetManager : public PresetManager
{
public:
    explicit ValuePresetManager(const QString &name = "ValuePreset", int schema = 1)
        : PresetManager(name, schema, [] { return new ValuePreset; })
    {
    }
    // Target versions in the order the manager asked for them; empty when a store needed no
    // upgrade.
    QList<int> upgrades;

protected:
    void upgradeSchema(int toVersion, QJsonObject &store) override
    {
        // The version is noted first, then the base class does its usual work, so recording does
        // not change how a store is upgraded.
        upgrades.append(toVersion);
        PresetManager::upgradeSchema(toVersion, store);
    }
};

// Builds a whole store document. With schema 0 the "schemaVersion" member is left out altogether,
// which a manager reads as version 1; pass a number above 0 to state a version.
QByteArray storeText(const QString &identifier, const QJsonArray &presets, int schema = 0,
                     const QJsonArray &hidden = {})
{
    QJsonObject store{{"identifier", identifier}, {"presets", presets}, {"hiddenFactoryPresets", hidden}};
    if (schema > 0)
        store.insert("schemaVersion", schema);
    return QJsonDocument(store).toJson();
}

// An empty uuid leaves the member out instead of storing an empty text, so callers can choose
// between a preset with a known identity and one that still needs a uuid.
QJsonObject presetJson(const QString &name, const QString &category = {}, const QString &uuid = {})
{
    QJsonObject object{{"name", name}, {"category", category}, {"_data", QJsonObject{{"value", 7}}}};
    if (!uuid.isEmpty())
        object.insert("uuid", uuid);
    return object;
}

// Creates the missing folders, then replaces the file. It must return void because ASSERT_TRUE
// leaves a function with a plain return; on failure only this helper ends and the calling test
// runs on. The bytes are flushed when the local QFile is destroyed, so a manager can read them
// right after the call.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives empty bytes, the same result as an empty file, so tests that
// care about existence ask QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names come in the manager's own list order, without categories, so comparing the result checks
// order as well as content.
QStringList presetNames(const PresetManager &manager)
{
    QStringList names;
    for (const Preset *preset : manager.presets())
        names << preset->presetName();
    return names;
}

// Gives each test its own home with an empty user folder and an empty factory folder. The home
// member is constructed before SetUp runs, and the shared settings path is refreshed after that
// and before a test makes a manager. Neither folder holds a store until a test writes one.
class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        SharedSettings::updateFilePath();
        user = home.path() + "/user";
        factory = home.path() + "/factory";
        QDir().mkpath(user);
        QDir().mkpath(factory);
    }
    QString userStore() const { return user + "/ValuePreset.presets"; }
    QString factoryStore() const { return factory + "/ValuePreset.presets"; }

    TemporaryHome home;
    QString user;
    QString factory;
};

// The second call with the same name must stay silent, so both spies stop at 1. The rename signal
// carries the former name as its second argument, empty here. A category changes displayName but
// leaves the action's text at the bare name, since menus show the category as a submenu.
TEST(Preset, SettersSignalOnlyRealChangesAndKeepTheActionInStep)
{
    ValuePreset preset;
    QSignalSpy changed(&preset, &Preset::dataChanged);
    QSignalSpy renamed(&preset, &Preset::presetNameChanged);
    preset.setPresetName("Portrait");
    preset.setPresetName("Portrait");
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QString());
    EXPECT_EQ(preset.action()->text(), "Portrait");
    preset.setPresetDescription("soft light");
    EXPECT_EQ(preset.action()->toolTip(), "soft light");
    preset.setPresetCategory("People");
    EXPECT_EQ(preset.action()->text(), "Portrait");
    EXPECT_EQ(preset.displayName(), QString("People \u25B8 Portrait"));
    EXPECT_EQ(preset.action()->data().value<Preset *>(), &preset);
}

// Loading replaces the whole state instead of merging into it. The second document has no uuid and
// no preset data, so the uuid becomes null and value drops from 5 to 0, although name, category
// and description stay the same. However many members change, one load sends one dataChanged.
TEST(Preset, JsonRoundTripAndMissingMembers)
{
    ValuePreset source;
    source.setUuid(QUuid::createUuid());
    source.setPresetName("A");
    source.setPresetCategory("C");
    source.setPresetDescription("D");
    source.value = 5;
    const QJsonObject json = source.toJson();
    EXPECT_TRUE(json.value("uuid").toString().startsWith('{'));
    ValuePreset copy;
    copy.fromJson(json);
    EXPECT_EQ(copy.uuid(), source.uuid());
    EXPECT_EQ(copy.presetName(), "A");
    EXPECT_EQ(copy.presetCategory(), "C");
    EXPECT_EQ(copy.presetDescription(), "D");
    EXPECT_EQ(copy.value, 5);

    QSignalSpy changed(&copy, &Preset::dataChanged);
    copy.fromJson(QJsonObject{{"name", "A"}, {"category", "C"}, {"description", "D"}});
    EXPECT_TRUE(copy.uuid().isNull());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(copy.value, 0);
}

// Names compare without regard to case, and the factory flag decides a tie. "apple" and "Apple" as
// two user presets are equal, so neither is less than the other, as a sort needs.
TEST(Preset, FactoryPresetsOrderFirstAmongEqualNames)
{
    ValuePreset user, factory, other;
    user.setPresetName("apple");
    factory.setPresetName("Apple");
    factory.setFactory(true);
    other.setPresetName("Apple");
    EXPECT_TRUE(presetLessThan(&factory, &user));
    EXPECT_FALSE(presetLessThan(&user, &factory));
    EXPECT_FALSE(presetLessThan(&user, &other));
    EXPECT_FALSE(presetLessThan(&other, &user));
}

// With both folder names empty there is nowhere to save, so even a rename brings no saved signal.
// The null uuid finds the default preset.
TEST_F(PresetManagerTest, DefaultPresetOnlyWithoutFoldersWritesNothing)
{
    ValuePresetManager manager;
    QSignalSpy saved(&manager, &PresetManager::saved);
    manager.load(true, QString(), QString());
    ASSERT_EQ(manager.presets().size(), 1);
    EXPECT_EQ(manager.defaultPreset()->presetName(), "Defaults");
    EXPECT_TRUE(manager.defaultPreset()->isFactory());
    EXPECT_EQ(manager.findPreset(QUuid()), manager.defaultPreset());
    manager.createPreset(true)->setPresetName("x");
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(manager.objectName(), "PresetManager-ValuePreset");
}

// A document made by one manager is read by a second one, which must find the same uuid and choose
// that preset again. The first manager's scope has to end before the second reads, because its
// selection is written as it goes. A family with another identifier refuses the document and its
// list stays empty.
TEST_F(PresetManagerTest, StoreRoundTripRestoresTheSelectionAndRefusesOtherFamilies)
{
    QByteArray document;
    QUuid uuid;
    {
        ValuePresetManager manager;
        manager.beginUpdate();
        Preset *preset = manager.createPreset(true);
        preset->setPresetName("Warm");
        preset->setPresetCategory("Looks");
        preset->setPresetDescription("golden");
        manager.endUpdate();
        preset->action()->trigger();
        uuid = preset->uuid();
        document = manager.serialize();
    }
    ValuePresetManager fresh;
    ASSERT_TRUE(fresh.deserialize(document, QByteArray()));
    ASSERT_EQ(fresh.presets().size(), 1);
    Preset *restored = fresh.presets().first();
    EXPECT_EQ(restored->presetName(), "Warm");
    EXPECT_EQ(restored->presetCategory(), "Looks");
    EXPECT_EQ(restored->presetDescription(), "golden");
    EXPECT_EQ(restored->uuid(), uuid);
    EXPECT_EQ(fresh.selectedPreset(), restored);

    ValuePresetManager other("OtherPreset");
    EXPECT_FALSE(other.deserialize(document, QByteArray()));
    EXPECT_TRUE(other.presets().isEmpty());
}

// At first the list is Defaults, F1, Mine, with "Mine" at index 2. With F0 in the factory store it
// is Defaults, F0, F1, Mine: index 2 would now choose F1, so the stored uuid has to win over the
// stored index.
TEST_F(PresetManagerTest, SelectionFollowsTheUuidWhenTheFactoryStoreGrows)
{
    const QString a = QUuid::createUuid().toString(), b = QUuid::createUuid().toString();
    writeFile(factoryStore(), storeText("ValuePreset", {presetJson("F1", {}, a)}));
    writeFile(userStore(), storeText("ValuePreset", {presetJson("Mine", {}, b)}));
    {
        ValuePresetManager manager;
        manager.load(true, user, factory);
        manager.selectPreset(QUuid(b));
        ASSERT_EQ(manager.selectedPreset()->presetName(), "Mine");
    }
    // A new factory preset moves "Mine" one place down the list.
    writeFile(factoryStore(), storeText("ValuePreset", {presetJson("F0"), presetJson("F1", {}, a)}));
    ValuePresetManager manager;
    manager.load(true, user, factory);
    ASSERT_NE(manager.selectedPreset(), nullptr);
    EXPECT_EQ(manager.selectedPreset()->presetName(), "Mine");
}

// A manager that goes with the selection it found leaves the preferences
// file alone; one whose selection changed writes it. (A value set behind
// its back shows whether it wrote.)
TEST_F(PresetManagerTest, AnUnchangedSelectionIsNotWrittenAgainWhenTheManagerGoes)
{
    const QString a = QUuid::createUuid().toString(), b = QUuid::createUuid().toString();
    writeFile(userStore(), storeText("ValuePreset", {presetJson("A", {}, a), presetJson("B", {}, b)}));
    {
        ValuePresetManager manager;
        manager.load(false, user, QString());
        manager.selectPreset(QUuid(b));
    }
    // The settings group is the manager's object name, taken here from a short-lived manager that
    // loads nothing.
    const QString group = ValuePresetManager().objectName();
    const QString key = group + "/selectedIndex";
    // No default preset was asked for, so "A" is index 0 and "B" is index 1.
    EXPECT_EQ(SharedSettings().value(key).toInt(), 1);
    {
        ValuePresetManager manager;
        manager.load(false, user, QString());
        ASSERT_EQ(manager.selectedPreset()->presetName(), "B");
        // 9 is no index in a list of two. If the manager wrote its unchanged selection on leaving,
        // the value would be back at 1.
        SharedSettings().setValue(key, 9);
    }
    EXPECT_EQ(SharedSettings().value(key).toInt(), 9);
    {
        ValuePresetManager manager;
        manager.load(false, user, QString());
        // The uuid still names "B"; choosing "A" is a change.
        ASSERT_EQ(manager.selectedPreset()->presetName(), "B");
        manager.selectPreset(QUuid(a));
    }
    EXPECT_EQ(SharedSettings().value(key).toInt(), 0);
}

// A store without a version counts as version 1, so a manager at version 3 takes the steps to 2
// and to 3, one call each and in that order. A store already at 3 takes none.
TEST_F(PresetManagerTest, SchemaUpgradesRunVersionByVersion)
{
    ValuePresetManager manager("ValuePreset", 3);
    ASSERT_TRUE(manager.deserialize(storeText("ValuePreset", {presetJson("a")}), QByteArray()));
    EXPECT_EQ(manager.upgrades, (QList<int>{2, 3}));
    ValuePresetManager current("ValuePreset", 3);
    current.deserialize(storeText("ValuePreset", {}, 3), QByteArray());
    EXPECT_TRUE(current.upgrades.isEmpty());
}

// Both presets lack a uuid, yet load writes the file once, after both have been given one. The
// second manager finds the uuids on disk and has nothing to save; without that write, identities
// would change at each start.
TEST_F(PresetManagerTest, MissingUuidsAreAssignedWithOneWrite)
{
    writeFile(userStore(), storeText("ValuePreset", {presetJson("a"), presetJson("b")}));
    ValuePresetManager manager;
    QSignalSpy saved(&manager, &PresetManager::saved);
    manager.load(false, user, QString());
    EXPECT_EQ(saved.count(), 1);
    const QJsonArray stored = QJsonDocument::fromJson(readFile(userStore())).object().value("presets").toArray();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(QUuid(stored.at(0).toObject().value("uuid").toString()).isNull());

    ValuePresetManager again;
    QSignalSpy savedAgain(&again, &PresetManager::saved);
    again.load(false, user, QString());
    EXPECT_EQ(savedAgain.count(), 0);
}

// Inside beginUpdate and endUpdate the saves are held back, then done as one with the latest
// state: after n0 to n4 the file holds "n4". The closing call is what writes, so each beginUpdate
// needs its endUpdate.
TEST_F(PresetManagerTest, FiveSavesInABracketWriteOnce)
{
    ValuePresetManager manager;
    manager.load(false, user, QString());
    QSignalSpy saved(&manager, &PresetManager::saved);
    manager.beginUpdate();
    Preset *preset = manager.createPreset(true);
    for (int i = 0; i < 5; ++i)
        preset->setPresetName(QString("n%1").arg(i));
    EXPECT_EQ(saved.count(), 0);
    manager.endUpdate();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(readFile(userStore()).contains("\"n4\""));
}

// The list is Defaults, Vivid, Mono, so index 1 is the preset being hidden. The user store records
// it with its category, while its own "presets" array stays empty because factory presets are not
// copied there. After the restart the "Colour" category is gone from categories(true), as its one
// preset is hidden.
TEST_F(PresetManagerTest, HiddenFactoryPresetsStayHiddenAfterARestart)
{
    writeFile(factoryStore(), storeText("ValuePreset", {presetJson("Vivid", "Colour"), presetJson("Mono")}));
    {
        ValuePresetManager manager;
        manager.load(true, user, factory);
        Preset *vivid = manager.presets().at(1);
        QSignalSpy hidden(&manager, &PresetManager::presetHiddenChanged);
        manager.hidePreset(vivid);
        EXPECT_EQ(hidden.count(), 1);
        manager.deletePreset(vivid); // a factory preset is never deleted
        EXPECT_EQ(manager.presets().size(), 3);
    }
    const QJsonArray hidden
        = QJsonDocument::fromJson(readFile(userStore())).object().value("hiddenFactoryPresets").toArray();
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_EQ(hidden.at(0).toObject().value("category").toString(), "Colour");
    EXPECT_TRUE(QJsonDocument::fromJson(readFile(userStore())).object().value("presets").toArray().isEmpty());

    ValuePresetManager manager;
    manager.load(true, user, factory);
    EXPECT_TRUE(manager.isPresetHidden(manager.presets().at(1)));
    EXPECT_FALSE(manager.isPresetHidden(manager.presets().at(2)));
    EXPECT_EQ(manager.categories(true), QStringList{QString()});
}

// "a" and "b" share a uuid, "c" has none, and the second import meets uuids already in the list.
// All six presets must still end up with different, non-null uuids, or lookups by uuid would be
// ambiguous. A refused document, whether of another family or broken, adds nothing.
TEST_F(PresetManagerTest, ImportGivesFreshUuidsToTakenAndRepeatedOnes)
{
    ValuePresetManager manager;
    manager.load(false, user, QString());
    const QString shared = QUuid::createUuid().toString();
    const QByteArray document
        = storeText("ValuePreset", {presetJson("a", {}, shared), presetJson("b", {}, shared), presetJson("c")});
    ASSERT_TRUE(manager.importPresets(document));
    ASSERT_TRUE(manager.importPresets(document));
    EXPECT_EQ(presetNames(manager), (QStringList{"a", "b", "c", "a", "b", "c"}));
    QSet<QUuid> uuids;
    for (const Preset *preset : manager.presets())
        uuids.insert(preset->uuid());
    EXPECT_EQ(uuids.size(), 6);
    EXPECT_FALSE(uuids.contains(QUuid()));
    EXPECT_FALSE(manager.importPresets(storeText("OtherPreset", {presetJson("z")})));
    EXPECT_FALSE(manager.importPresets("{"));
    EXPECT_EQ(manager.presets().size(), 6);

    // An export leaves out the hidden factory presets, which belong to the user's own store.
    // QJsonObject returns its keys sorted, so the expected order is alphabetical.
    const QJsonObject exported = QJsonDocument::fromJson(manager.exportPresets({manager.presets().at(2)})).object();
    EXPECT_EQ(exported.keys(), (QStringList{"identifier", "presets", "schemaVersion"}));
}

// The user folder has no store yet, which is what sends load looking for an older one. What it
// finds arrives as ordinary user presets and is saved to the new place at once.
TEST_F(PresetManagerTest, AnOlderVersionsStoreIsTakenOverOnce)
{
    const QString older = home.path() + "/older";
    {
        // The inner scope matters: QSettings writes its values out when destroyed, before the
        // manager looks for them.
        QSettings settings(SharedSettings::organizationNameForVersion(6), "lumivanex6");
        settings.setValue(QLatin1String(SettingsKey::UserFolder), older);
    }
    writeFile(older + "/Lumivane Software/Lumivane X6/ValuePreset.presets",
              storeText("ValuePreset", {presetJson("Old one")}));
    ValuePresetManager manager;
    manager.load(true, user, QString());
    EXPECT_EQ(presetNames(manager), (QStringList{"Defaults", "Old one"}));
    EXPECT_FALSE(manager.presets().at(1)->isFactory());
    EXPECT_TRUE(readFile(userStore()).contains("Old one"));

    // Without an older store the empty store is written, so the search runs once.
    const QString otherUser = home.path() + "/user2";
    QDir().mkpath(otherUser);
    // With this key gone the older folder can no longer be found, so the second manager starts
    // with nothing to take over.
    QSettings(SharedSettings::organizationNameForVersion(6), "lumivanex6").remove(SettingsKey::UserFolder);
    ValuePresetManager empty;
    empty.load(false, otherUser, QString());
    EXPECT_TRUE(QFile::exists(otherUser + "/ValuePreset.presets"));
}

// The broken factory file is reported as one problem and loading goes on to the user store. If it
// stopped there, the next save would write a list without "Mine" over the user's file; saving
// "Second" afterwards checks that both are kept.
TEST_F(PresetManagerTest, ADamagedFactoryStoreNeverCostsTheUsersPresets)
{
    writeFile(factoryStore(), "{ not json");
    writeFile(userStore(), storeText("ValuePreset", {presetJson("Mine", {}, QUuid::createUuid().toString())}));
    ValuePresetManager manager;
    manager.load(true, user, factory);
    EXPECT_EQ(presetNames(manager), (QStringList{"Defaults", "Mine"}));
    EXPECT_EQ(manager.loadProblems().size(), 1);
    manager.createPreset(true)->setPresetName("Second");
    const QByteArray stored = readFile(userStore());
    EXPECT_TRUE(stored.contains("Mine"));
    EXPECT_TRUE(stored.contains("Second"));
}

// The unreadable bytes are set aside under a ".damaged" name and the factory presets still load.
// The copy is compared again after a save, since that save replaces the store itself and the copy
// is then the one place the old bytes remain.
TEST_F(PresetManagerTest, ADamagedUserStoreIsKeptAsideAndReported)
{
    writeFile(factoryStore(), storeText("ValuePreset", {presetJson("Factory")}));
    writeFile(userStore(), "[1, 2");
    ValuePresetManager manager;
    manager.load(false, user, factory);
    EXPECT_EQ(presetNames(manager), QStringList{"Factory"});
    ASSERT_EQ(manager.loadProblems().size(), 1);
    EXPECT_TRUE(manager.loadProblems().first().contains(".damaged"));
    EXPECT_EQ(readFile(userStore() + ".damaged"), QByteArray("[1, 2"));
    manager.createPreset(true)->setPresetName("New");
    EXPECT_TRUE(readFile(userStore()).contains("New"));
    EXPECT_EQ(readFile(userStore() + ".damaged"), QByteArray("[1, 2"));
}

// The store says version 2 and the manager knows 1. Its preset is listed and can be changed in
// memory, but the save is refused with saveFailed and the file stays the same byte for byte, so
// data this version does not understand is not lost. The preset has a uuid, so loading has no need
// to add one.
TEST_F(PresetManagerTest, AStoreOfANewerVersionIsReadButNeverWrittenBack)
{
    const QByteArray newer = storeText("ValuePreset", {presetJson("Future", {}, QUuid::createUuid().toString())}, 2);
    writeFile(userStore(), newer);
    ValuePresetManager manager;
    manager.load(false, user, QString());
    EXPECT_EQ(presetNames(manager), QStringList{"Future"});
    QSignalSpy failed(&manager, &PresetManager::saveFailed);
    manager.presets().first()->setPresetName("Changed");
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(readFile(userStore()), newer);
}

// The folder is removed after loading, so the failure comes from the save itself. Creating and
// renaming together give one saveFailed, whose first argument names the file, and no saved.
TEST_F(PresetManagerTest, ASaveThatCannotBeWrittenIsReported)
{
    ValuePresetManager manager;
    manager.load(false, user, QString());
    QDir(user).removeRecursively();
    QSignalSpy saved(&manager, &PresetManager::saved);
    QSignalSpy failed(&manager, &PresetManager::saveFailed);
    manager.createPreset(true)->setPresetName("Lost?");
    EXPECT_EQ(saved.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains("ValuePreset.presets"));
}

// Index 5 is outside the list of two, so that swap does nothing and sends no signal. After the
// real swap "a" stands at index 1, which is the index presetRemoved reports. Its uuid is copied
// first because the pointer must not be used once the preset is deleted.
TEST_F(PresetManagerTest, DeleteAndSwapSignalTheirIndexes)
{
    ValuePresetManager manager;
    manager.load(false, user, QString());
    Preset *a = manager.createPreset(true);
    a->setPresetName("a");
    manager.createPreset(true)->setPresetName("b");
    QSignalSpy swapped(&manager, &PresetManager::presetsSwapped);
    manager.swapPresets(0, 5);
    EXPECT_EQ(swapped.count(), 0);
    manager.swapPresets(0, 1);
    EXPECT_EQ(presetNames(manager), (QStringList{"b", "a"}));
    QSignalSpy removed(&manager, &PresetManager::presetRemoved);
    const QUuid uuid = a->uuid();
    manager.hideOrDeletePreset(a);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(1).value<QUuid>(), uuid);
    EXPECT_EQ(presetNames(manager), QStringList{"b"});
}

TEST_F(PresetManagerTest, EditActionsFollowTheSelection)
{
    writeFile(factoryStore(), storeText("ValuePreset", {presetJson("Vivid")}));
    ValuePresetManager manager;
    manager.load(true, user, factory);
    Preset *mine = manager.createPreset(true);
    mine->setPresetName("Portrait");
    // Order of the flags: save new, save existing, edit, delete, hide, manage. The first and last
    // stay on in every state checked below.
    auto visible = [&] {
        return QList<bool>{manager.saveNewAction()->isVisible(), manager.saveExistingAction()->isVisible(),
                           manager.editAction()->isVisible(), manager.deleteAction()->isVisible(),
                           manager.hideAction()->isVisible(), manager.manageAction()->isVisible()};
    };
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, false, false, true}));
    // A user preset can be overwritten, edited and deleted. A factory preset can be hidden
    // instead, and the default preset offers none of these. The action texts carry the selected
    // preset's name and follow a later rename.
    manager.selectPreset(mine->uuid());
    EXPECT_EQ(visible(), (QList<bool>{true, true, true, true, false, true}));
    EXPECT_EQ(manager.saveExistingAction()->text(), "Save Changes to 'Portrait'");
    mine->setPresetName("Studio");
    EXPECT_EQ(manager.deleteAction()->text(), "Delete 'Studio'");
    manager.presets().at(1)->action()->trigger();
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, false, true, true}));
    EXPECT_EQ(manager.hideAction()->text(), "Hide 'Vivid'");
    manager.defaultPreset()->action()->trigger();
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, false, false, true}));
    // The null uuid clears the selection here, even though findPreset answers it with the default
    // preset.
    manager.selectPreset(QUuid());
    EXPECT_EQ(manager.selectedIndex(), -1);
    // Clearing a user preset's selection leaves nothing selected either.
    manager.selectPreset(mine->uuid());
    manager.clearSelection();
    EXPECT_EQ(manager.selectedPreset(), nullptr);
    EXPECT_FALSE(mine->action()->isChecked());
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, false, false, true}));
}

// Turns a menu into comparable text: "-" for a separator, "[title: entries]" for a submenu, by
// calling itself, and the plain text for other entries. Hidden plain entries are skipped, so the
// result shows what a user would see of them.
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator())
            texts << "-";
        else if (action->menu())
            texts << "[" + action->text() + ": " + menuTexts(*action->menu()).join(", ") + "]";
        else if (action->isVisible())
            texts << action->text();
    }
    return texts;
}

// Categories are sorted without regard to case: with a case-sensitive order "X" would come before
// "beta". Presets without a category come ahead of the submenus, and "beta1" precedes "beta2"
// though it was created later.
TEST_F(PresetManagerTest, MenusGroupByCategory)
{
    ValuePresetManager manager;
    manager.load(true, QString(), QString());
    for (const auto &[name, category] : QList<QPair<QString, QString>>{
             {"b", "X"}, {"a", ""}, {"g", "gamma"}, {"Black & White", "Alpha"}, {"beta2", "beta"}, {"beta1", "beta"}}) {
        Preset *preset = manager.createPreset(true);
        preset->setPresetName(name);
        preset->setPresetCategory(category);
    }
    QMenu menu;
    manager.addActionsTo(menu);
    // The preset's own entry too: its ampersand is no accelerator.
    EXPECT_EQ(menuTexts(menu), (QStringList{"Defaults", "-", "a", "[Alpha: Black && White]", "[beta: beta1, beta2]",
                                            "[gamma: g]", "[X: b]", "-", "Save as New Preset", "Manage Presets..."}));
    QMenu grouped;
    QActionGroup group(nullptr);
    // The function returns true for presets to leave out, so just "Alpha" remains; "Defaults" is
    // kept all the same. With a group given, the entries are selectors that carry a uuid, and the
    // save and manage actions are not added.
    manager.addActionsTo(grouped, &group, [](Preset *preset) { return preset->presetCategory() != "Alpha"; });
    EXPECT_EQ(menuTexts(grouped), (QStringList{"Defaults", "-", "[Alpha: Black && White]"}));
    EXPECT_EQ(group.actions().size(), 2);
    // The manager's list keeps the order of creation, so "Black & White" is at index 4 after
    // Defaults, b, a and g; sorting affects the menu alone.
    EXPECT_EQ(group.actions().at(1)->data().value<QUuid>(), manager.presets().at(4)->uuid());

    // Copying drops the separator and puts the two copied entries, the one in the submenu
    // included, into the new group.
    QMenu copy;
    QActionGroup copyGroup(nullptr);
    PresetManager::copyMenu(&grouped, &copy, &copyGroup);
    EXPECT_EQ(menuTexts(copy), (QStringList{"Defaults", "[Alpha: Black && White]"}));
    EXPECT_EQ(copyGroup.actions().size(), 2);
}

} // namespace
