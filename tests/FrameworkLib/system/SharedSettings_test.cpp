/*
 * Checks the settings file kept in the user's product folder, together with the native store that
 * says where that folder is. The fixture empties the stores, makeOldVersion lays down what an
 * earlier version left, and initialize is expected to carry the newest usable version over. "User
 * Folder" has to be stored before updateFilePath is called, because the path is worked out from
 * it. The tests on writing compare inode numbers: a write puts a new file in the old one's place,
 * so an unchanged number shows that nothing was written.
 */
#include "NativeSettings.h"
#include "OtherUsersLinks.h"
#include "ProductFolders.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// clear alone changes the store in memory; sync writes the emptied store out before the test goes
// on.
void clearStore(QSettings& store)
{
    store.clear();
    store.sync();
}

// Makes the missing parent folders first, because QFile::open does not. A failed ASSERT leaves
// only this helper: the test is marked as failed but runs on. The data reaches the disk when the
// QFile is destroyed on return.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// The marker text for a file that cannot be opened keeps a missing file apart from an empty one in
// the comparisons.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The company and product names both depend on the version, so two versions under one user folder
// get separate folders. The forced reset test passes -1 to get the running version's names.
QString productFolderOf(const QString& user, int version)
{
    return user + "/" + companyFolderNameForVersion(version) + "/" + productNameForVersion(version);
}

// Every test starts with empty native stores for this and all earlier
// versions and an empty application data folder.
class SharedSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no path is built on an invalid
        // temporary folder.
        ASSERT_TRUE(folders_.isValid());
        QSettings native;
        clearStore(native);
        // The native stores lie outside the temporary folder and outlive a test. A store left by
        // one test would be found as an earlier version by the next one's migration.
        for (int v = 1; v < productMajorVersion(); ++v) {
            QSettings old(SharedSettings::organizationNameForVersion(v), settingsApplicationNameForVersion(v));
            clearStore(old);
        }
        QDir(userApplicationSupportFolder()).removeRecursively();
    }

    QString folder(const QString& name) const { return folders_.path() + "/" + name; }

    // Leaves two files for the version: its native store, which names the user folder, and the
    // shared file below that folder. The two belong together, as a migration finds the shared file
    // through the "User Folder" value. Calls for several versions can stand side by side.
    static void makeOldVersion(int version, const QString& user, const QVariantMap& nativeValues,
                               const QVariantMap& sharedValues)
    {
        QSettings old(SharedSettings::organizationNameForVersion(version), settingsApplicationNameForVersion(version));
        old.setValue("User Folder", user);
        for (auto it = nativeValues.begin(); it != nativeValues.end(); ++it)
            old.setValue(it.key(), it.value());
        old.sync();
        QDir().mkpath(productFolderOf(user, version));
        QSettings shared(productFolderOf(user, version) + "/SharedSettings.ini", QSettings::IniFormat);
        for (auto it = sharedValues.begin(); it != sharedValues.end(); ++it)
            shared.setValue(it.key(), it.value());
        shared.sync();
    }

    QTemporaryDir folders_;
};

TEST_F(SharedSettingsTest, FileFollowsTheUserFolder)
{
    SharedSettings::initialize();
    // SetUp left no "User Folder" value, so the path starts from the application support folder.
    EXPECT_EQ(SharedSettings::filePath(),
              userApplicationSupportFolder() + "/Lumivane Software/Lumivane X7/SharedSettings.ini");
    EXPECT_TRUE(SharedSettings::filePath().startsWith(QDir::homePath() + "/"));

    QSettings().setValue("User Folder", folder("chosen"));
    SharedSettings::updateFilePath();
    EXPECT_EQ(SharedSettings::filePath(), folder("chosen") + "/Lumivane Software/Lumivane X7/SharedSettings.ini");

    SharedSettings shared;
    EXPECT_EQ(shared.fileName(), SharedSettings::filePath());
    EXPECT_EQ(shared.format(), QSettings::IniFormat);
}

TEST_F(SharedSettingsTest, WritesReplaceTheFileAtomically)
{
    QSettings().setValue("User Folder", folder("user"));
    SharedSettings::updateFilePath();
    struct stat before {};
    {
        SharedSettings shared;
        EXPECT_TRUE(shared.isAtomicSyncRequired());
        shared.beginGroup(SettingsKey::FilterDialog);
        shared.setValue(SettingsKey::TooltipsEnabled, false);
        // Writes the file now, so that the inode read below belongs to a finished first write. The
        // value set after it is written when the object is destroyed at the end of the block.
        shared.sync();
        ASSERT_EQ(shared.status(), QSettings::NoError);
        ASSERT_EQ(::stat(QFile::encodeName(SharedSettings::filePath()).constData(), &before), 0);
        shared.setValue(SettingsKey::ImportLatencyMs, 3000);
    }
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(SharedSettings::filePath()).constData(), &after), 0);
    // A new file took the old one's place rather than being rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    // No temporary file stays beside the settings after the replacement; the listing leaves out
    // hidden names.
    EXPECT_EQ(QDir(folder("user") + "/Lumivane Software/Lumivane X7").entryList(QDir::Files),
              QStringList{"SharedSettings.ini"});

    SharedSettings reread;
    reread.beginGroup(SettingsKey::FilterDialog);
    // The defaults here and below, true and 0, differ from what was stored, so a lost key fails
    // the test.
    EXPECT_FALSE(reread.value(SettingsKey::TooltipsEnabled, true).toBool());
    EXPECT_EQ(reread.value(SettingsKey::ImportLatencyMs, 0).toInt(), 3000);
}

// Gives 0 when the file cannot be read by stat. A comparison is reliable over a single write: the
// new file exists beside the old one before taking its name, so the numbers differ. After a second
// write the first number is free and may come back.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Storing what the file holds already writes no new file: not as the same
// object's value, nor as the text the file gives back for a number or a
// switch, nor an empty list, which the file keeps as no value. Any other
// value, and a value the file lacks, is written.
TEST_F(SharedSettingsTest, AValueTheFileHoldsIsNotWrittenAgain)
{
    QSettings().setValue("User Folder", folder("user"));
    SharedSettings::updateFilePath();
    const QString path = SharedSettings::filePath();
    // The values are ones whose text in the file needs care. QSettings marks its own types with a
    // leading @, so a string starting with one is escaped, and an unquoted comma would split it
    // into a list. 1 << 40 does not fit 32 bits, and the bytes hold a zero and one that is not
    // valid UTF-8.
    const QVariantMap values{
        { "switch", false },
        { "count", 42 },
        { "big", qlonglong(1) << 40 },
        { "ratio", 0.1 },
        { "name", QStringLiteral("@at, comma") },
        { "list", QStringList{ "a", "b" } },
        { "bytes", QByteArray("\x00\xff", 2) },
        { "size", QSize(640, 480) },
        { "none", QStringList() },
    };
    {
        SharedSettings shared;
        shared.beginGroup("Quit");
        for (auto it = values.begin(); it != values.end(); ++it)
            shared.setValue(it.key(), it.value());
    }
    const ino_t written = inodeOf(path);
    // Two missing files would both give 0 and pass below as the same unchanged file.
    ASSERT_NE(written, ino_t(0));
    for (auto it = values.begin(); it != values.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        {
            // Each value gets an object of its own that is destroyed before the inode is read,
            // since a pending change is written at destruction at the latest.
            SharedSettings shared;
            shared.beginGroup("Quit");
            shared.setValue(it.key(), it.value());
        }
        EXPECT_EQ(inodeOf(path), written);
    }

    // The file as another program left it: text only.
    writeFile(path, "[Quit]\nswitch=true\ncount=7\nratio=0.25\nnone=@Invalid()\n");
    const ino_t handWritten = inodeOf(path);
    {
        SharedSettings shared;
        shared.beginGroup("Quit");
        // Each typed value has to be matched with the text in the file: true with "true", 7 with
        // "7", 0.25 with "0.25" and the empty list with @Invalid().
        shared.setValue("switch", true);
        shared.setValue("count", 7);
        shared.setValue("ratio", 0.25);
        shared.setValue("none", QStringList());
    }
    EXPECT_EQ(inodeOf(path), handWritten);

    // The cases run in order on the same file, each with one change. A zero for a key the file
    // lacks still counts as a change, and so does the string "0.250" over 0.25: the number is
    // equal but the text is not.
    const struct
    {
        const char* key;
        QVariant value;
    } changes[] = {
        { "count", 8 },
        { "switch", false },
        { "absent", 0 },
        { "ratio", QStringLiteral("0.250") },
        { "none", QStringList{ "one" } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.key);
        const ino_t before = inodeOf(path);
        {
            SharedSettings shared;
            shared.beginGroup("Quit");
            shared.setValue(change.key, change.value);
        }
        EXPECT_NE(inodeOf(path), before);
        SharedSettings reread;
        reread.beginGroup("Quit");
        // The file gives text back, so both sides are compared as strings; a list of one element
        // converts to that element.
        EXPECT_EQ(reread.value(change.key).toString(), change.value.toString());
    }
}

// Removing what neither store holds leaves its file alone; removing a key
// or a group it holds writes; the native store skips a value it holds as
// the shared file does.
TEST_F(SharedSettingsTest, RemovingWhatTheStoreLacksWritesNothing)
{
    QSettings().setValue("User Folder", folder("user"));
    QSettings().sync();
    SharedSettings::updateFilePath();
    {
        SharedSettings shared;
        shared.setValue("Quit/kept", 1);
        shared.setValue("Quit/group/inner", 2);
        NativeSettings native;
        native.setValue("Quit/kept", 1);
    }
    const QString nativePath = QSettings().fileName();
    // The objects above are gone by now, so their values are on disk and this is the inode of the
    // finished file.
    const ino_t nativeWritten = inodeOf(nativePath);
    {
        NativeSettings native;
        native.setValue("Quit/kept", 1);
        native.remove("Quit/absent");
        native.remove("Absent");
    }
    EXPECT_EQ(inodeOf(nativePath), nativeWritten);
    {
        NativeSettings native;
        native.setValue("Quit/kept", 2);
    }
    EXPECT_NE(inodeOf(nativePath), nativeWritten);
    EXPECT_EQ(QSettings().value("Quit/kept").toInt(), 2);

    const QString path = SharedSettings::filePath();
    const ino_t written = inodeOf(path);
    {
        SharedSettings shared;
        shared.beginGroup("Quit");
        shared.remove("absent");
        // The group itself exists through "group/inner", but this key below it does not, so there
        // is still nothing to remove.
        shared.remove("group/absent");
    }
    EXPECT_EQ(inodeOf(path), written);
    for (const char* key : { "kept", "group" }) {
        SCOPED_TRACE(key);
        const ino_t before = inodeOf(path);
        {
            SharedSettings shared;
            shared.beginGroup("Quit");
            // "kept" is a plain key, while "group" has no value of its own and is removed with
            // "group/inner" below it. That is why no key is left under "Quit" after the loop.
            shared.remove(key);
        }
        EXPECT_NE(inodeOf(path), before);
    }
    SharedSettings reread;
    reread.beginGroup("Quit");
    EXPECT_TRUE(reread.allKeys().isEmpty());
}

TEST_F(SharedSettingsTest, MigratesFromTheNewestEarlierVersion)
{
    const QString oldUser = folder("old");
    makeOldVersion(6, oldUser, {{"installation/id", "abc"}, {"FilterDialog/Locale", "de"}},
                   {{"FilterDialog/User Settings Imported", true},
                    {"FilterDialog/TooltipsEnabled", false},
                    {"PanelMaster-MainWindow/DockTopLeft", QStringList{"B"}}});
    // Version 5 is the older candidate. Neither its "fr" nor its "Five" may turn up later: one
    // version is taken as a whole and the others are not merged in.
    makeOldVersion(5, folder("older"), {{"FilterDialog/Locale", "fr"}}, {{"FilterDialog/Five", true}});
    writeFile(productFolderOf(oldUser, 6) + "/Keywords.json", "old");
    writeFile(productFolderOf(oldUser, 6) + "/Collections.json", "old collections");
    // This file already stands in the new version's folder under a name that the migration brings
    // along; it is expected to survive as the .bak file.
    writeFile(productFolderOf(oldUser, 7) + "/Keywords.json", "new");

    SharedSettings::initialize();

    QSettings native;
    // The user folder comes over with the native values, so the new shared file lies below the
    // same user folder as the old one.
    EXPECT_EQ(native.value("User Folder").toString(), oldUser);
    EXPECT_EQ(native.value("FilterDialog/Locale").toString(), "de");
    EXPECT_FALSE(native.contains("installation/id"));

    EXPECT_EQ(SharedSettings::filePath(), productFolderOf(oldUser, 7) + "/SharedSettings.ini");
    SharedSettings shared;
    EXPECT_FALSE(shared.value("FilterDialog/TooltipsEnabled", true).toBool());
    // This key is left behind, although the others of its group come over.
    EXPECT_FALSE(shared.contains("FilterDialog/User Settings Imported"));
    EXPECT_FALSE(shared.contains("FilterDialog/Five"));
    EXPECT_EQ(shared.value("PanelMaster-MainWindow/DockTopLeft").toStringList(), QStringList{"B"});

    EXPECT_EQ(readFile(productFolderOf(oldUser, 7) + "/Keywords.json"), "old");
    EXPECT_EQ(readFile(productFolderOf(oldUser, 7) + "/Keywords.json.bak"), "new");
    EXPECT_EQ(readFile(productFolderOf(oldUser, 7) + "/Collections.json"), "old collections");
    // The old version's files stay as they were.
    EXPECT_EQ(readFile(productFolderOf(oldUser, 6) + "/Keywords.json"), "old");
    EXPECT_TRUE(QSettings(productFolderOf(oldUser, 6) + "/SharedSettings.ini", QSettings::IniFormat)
                    .contains("FilterDialog/User Settings Imported"));
}

// An earlier version's files are the user's own: a link planted under the
// name of its native store, its shared file or a file beside it is not read,
// and that version's store is passed over for an older one.
TEST_F(SharedSettingsTest, EarlierVersionsFilesAreReadOnlyAsTheUsersOwn)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    const QString theirs = folder("theirs");
    QDir().mkpath(theirs);
    // Moves the file away, hands it over and puts a link under its old name. The content stays
    // valid, so a reader that followed the link would find values the checks below notice. The
    // asserts leave only the lambda, not the test.
    const auto plantOver = [&](const QString& path) {
        const QString moved = theirs + "/" + QFileInfo(path).fileName();
        ASSERT_TRUE(QFile::rename(path, moved));
        ASSERT_TRUE(OtherUsersLinks::giveAway(moved));
        ASSERT_TRUE(OtherUsersLinks::plant(path, moved));
    };
    makeOldVersion(6, folder("six"), {{"FilterDialog/Locale", "de"}}, {{"FilterDialog/Six", true}});
    const QString sixStore =
        QSettings(SharedSettings::organizationNameForVersion(6), settingsApplicationNameForVersion(6)).fileName();
    plantOver(sixStore);
    const QString oldUser = folder("five");
    makeOldVersion(5, oldUser, {{"FilterDialog/Locale", "fr"}}, {{"FilterDialog/Five", true}});
    // Only the shared file and Keywords.json are replaced; version 5 keeps its own native store,
    // which must stay readable for its user folder to be found.
    plantOver(productFolderOf(oldUser, 5) + "/SharedSettings.ini");
    writeFile(productFolderOf(oldUser, 5) + "/Keywords.json", "theirs");
    plantOver(productFolderOf(oldUser, 5) + "/Keywords.json");
    writeFile(productFolderOf(oldUser, 5) + "/Collections.json", "own collections");

    SharedSettings::initialize();

    QSettings native;
    // Version 6 drops out with its native store, so version 5 is the one migrated. Its files are
    // then judged one by one: the linked shared file and Keywords.json are missing, while
    // Collections.json comes over.
    EXPECT_EQ(native.value("User Folder").toString(), oldUser);
    EXPECT_EQ(native.value("FilterDialog/Locale").toString(), "fr");
    SharedSettings shared;
    EXPECT_FALSE(shared.contains("FilterDialog/Five"));
    EXPECT_FALSE(shared.contains("FilterDialog/Six"));
    EXPECT_FALSE(QFileInfo::exists(productFolderOf(oldUser, 7) + "/Keywords.json"));
    EXPECT_EQ(readFile(productFolderOf(oldUser, 7) + "/Collections.json"), "own collections");
    // This link is in the native settings folder, which is not removed with the temporary one;
    // left there, it would meet the SetUp of later tests.
    QFile::remove(sixStore);
}

TEST_F(SharedSettingsTest, SkipsVersionsWithoutSharedFileAndUpgradesFromVersionOne)
{
    {
        QSettings three(SharedSettings::organizationNameForVersion(3), settingsApplicationNameForVersion(3));
        // Version 3 is newer than version 1 but has a native store only, so the search has to go
        // on past it.
        three.setValue("FilterDialog/Three", true);
    }
    const QString oldUser = folder("v1");
    makeOldVersion(1, oldUser, {{"FilterDialog/One", true}},
                   {{"PanelMaster-MainWindow/DockTopRight", QStringList{"Navigator", "A"}},
                    {"PanelMaster-MainWindow/DockTopLeft", QStringList{"B"}}});
    EXPECT_EQ(productFolderOf(oldUser, 1), oldUser + "/Brackenfold/Lumivane X");

    SharedSettings::initialize();

    QSettings native;
    EXPECT_TRUE(native.value("FilterDialog/One").toBool());
    EXPECT_FALSE(native.contains("FilterDialog/Three"));
    SharedSettings shared;
    shared.beginGroup("PanelMaster-MainWindow");
    // The dock changes of version 2 are applied on the way: "Navigator" heads the right dock, so
    // it moves to the left one, with "Histogram" placed behind it.
    EXPECT_EQ(shared.value("DockTopRight").toStringList(), QStringList{"A"});
    EXPECT_EQ(shared.value("DockTopLeft").toStringList(), (QStringList{"Navigator", "Histogram", "B"}));
}

TEST_F(SharedSettingsTest, FirstStartWithoutEarlierVersionCreatesNothing)
{
    SharedSettings::initialize();
    // The store has to stay empty, because a key of this version's own can keep a migration from
    // happening, as OwnSettingsPreventMigration shows.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SharedSettings::filePath()));
    EXPECT_FALSE(QFileInfo::exists(userProductFolder()));
}

TEST_F(SharedSettingsTest, OwnSettingsPreventMigration)
{
    makeOldVersion(6, folder("old"), {{"FilterDialog/Locale", "de"}}, {{"FilterDialog/Six", true}});
    // One ordinary key is enough for this version to count as already in use.
    QSettings().setValue("FilterDialog/Mine", 1);
    SharedSettings::initialize();
    EXPECT_FALSE(QSettings().contains("FilterDialog/Locale"));
    EXPECT_FALSE(QFileInfo::exists(SharedSettings::filePath()));
}

TEST_F(SharedSettingsTest, OnlyInstallationKeysStillMigrate)
{
    makeOldVersion(6, folder("old"), {{"FilterDialog/Locale", "de"}}, {{"FilterDialog/Six", true}});
    // A key of the installation group does not count as a setting of this version's own, so the
    // migration still takes place.
    QSettings().setValue("installation/id", "xyz");
    SharedSettings::initialize();
    EXPECT_EQ(QSettings().value("FilterDialog/Locale").toString(), "de");
    EXPECT_TRUE(SharedSettings().value("FilterDialog/Six").toBool());
}

TEST_F(SharedSettingsTest, ForcedResetBacksUpFilesClearsStoreAndMigratesAgain)
{
    const QString custom = productFolderOf(folder("custom"), -1);
    // The files are expected to be backed up in both places, below the chosen user folder and
    // below the application support folder, though the settings point to the first one only.
    const QString byDefault = productFolderOf(userApplicationSupportFolder(), -1);
    writeFile(custom + "/SharedSettings.ini", "[FilterDialog]\nTooltipsEnabled=false\n");
    writeFile(custom + "/Export.presets", "presets");
    // QFile::rename does not overwrite, so an earlier backup has to make way before the new one
    // can take its name.
    writeFile(custom + "/SharedSettings.ini.bak", "stale");
    writeFile(custom + "/Keywords.json", "kept");
    writeFile(byDefault + "/Other.ini", "other");
    // The listing is the folder's plain one: hidden files are not in it,
    // folders with a matching name are.
    writeFile(custom + "/.hidden.ini", "hidden");
    ASSERT_TRUE(QDir().mkpath(custom + "/Looks.presets"));
    {
        QSettings native;
        native.setValue("User Folder", folder("custom"));
        native.setValue("SharedSettings/ForceMigration", true);
        native.setValue("FilterDialog/Locale", "it");
    }
    // The earlier version has another user folder than "custom". The migrated shared file
    // therefore lands elsewhere, and the check that custom has no SharedSettings.ini holds after
    // the migration too.
    const QString oldUser = folder("old");
    makeOldVersion(6, oldUser, {{"FilterDialog/Locale", "de"}}, {{"FilterDialog/Six", true}});

    SharedSettings::initialize();

    EXPECT_EQ(readFile(custom + "/SharedSettings.ini.bak"), "[FilterDialog]\nTooltipsEnabled=false\n");
    EXPECT_FALSE(QFileInfo::exists(custom + "/SharedSettings.ini"));
    EXPECT_EQ(readFile(custom + "/Export.presets.bak"), "presets");
    // Of the names used here, the .ini and .presets ones are moved aside, and the .json file
    // stays.
    EXPECT_EQ(readFile(custom + "/Keywords.json"), "kept");
    EXPECT_EQ(readFile(byDefault + "/Other.ini.bak"), "other");
    EXPECT_FALSE(QFileInfo::exists(byDefault + "/Other.ini"));
    EXPECT_EQ(readFile(custom + "/.hidden.ini"), "hidden");
    EXPECT_FALSE(QFileInfo::exists(custom + "/.hidden.ini.bak"));
    EXPECT_TRUE(QFileInfo(custom + "/Looks.presets.bak").isDir());
    EXPECT_FALSE(QFileInfo::exists(custom + "/Looks.presets"));

    // The store was emptied, then filled again from the earlier version.
    QSettings native;
    // The request is stored in the very store that is emptied. If it stayed, the next start would
    // reset everything again.
    EXPECT_FALSE(native.contains("SharedSettings/ForceMigration"));
    EXPECT_EQ(native.value("FilterDialog/Locale").toString(), "de");
    EXPECT_EQ(native.value("User Folder").toString(), oldUser);
    EXPECT_TRUE(SharedSettings().value("FilterDialog/Six").toBool());
}

// One layout of the two docks, the version whose upgrade step is run on it, and the docks expected
// afterwards.
struct DockCase {
    int version;
    QStringList right;
    QStringList left;
    QStringList expectedRight;
    QStringList expectedLeft;
};

// Takes the emptied stores from the fixture. As that already derives from Test, the parameter
// comes in through WithParamInterface rather than TestWithParam.
class DockUpgradeTest : public SharedSettingsTest, public ::testing::WithParamInterface<DockCase>
{
};

TEST_P(DockUpgradeTest, MovesHistogramAndNavigator)
{
    const DockCase& c = GetParam();
    QSettings().setValue("User Folder", folder("dock"));
    SharedSettings::updateFilePath();
    {
        SharedSettings shared;
        shared.beginGroup("PanelMaster-MainWindow");
        shared.setValue("DockTopRight", c.right);
        shared.setValue("DockTopLeft", c.left);
    }
    SharedSettings::upgradeToVersion(c.version);
    SharedSettings shared;
    shared.beginGroup("PanelMaster-MainWindow");
    EXPECT_EQ(shared.value("DockTopRight").toStringList(), c.expectedRight);
    EXPECT_EQ(shared.value("DockTopLeft").toStringList(), c.expectedLeft);
}

// Version 2 puts "Histogram" at the head of the left dock, even when the right one is empty.
// "Navigator" goes ahead of it only if it is first on the right: {"Navigator", "A"} and {"B"}
// become {"A"} and {"Navigator", "Histogram", "B"}, while in {"A", "Navigator"} it stays. Version
// 3 changes neither dock.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DockUpgradeTest,
    ::testing::Values(DockCase{2, {"Navigator", "A"}, {"B"}, {"A"}, {"Navigator", "Histogram", "B"}},
                      DockCase{2, {}, {"B"}, {}, {"Histogram", "B"}},
                      DockCase{2, {"A", "Navigator"}, {}, {"A", "Navigator"}, {"Histogram"}},
                      DockCase{3, {"Navigator"}, {"B"}, {"Navigator"}, {"B"}}));

TEST_F(SharedSettingsTest, IgnoredKeysAndOrganizationNames)
{
    SharedSettings::initialize();
    // The list is changed in place and loses one entry. "Installation/x" differs in case, and
    // "installation" lacks the slash and a key behind it, so both stay.
    QStringList keys = {"installation/id", "Installation/x", "FilterDialog/a", "installation"};
    SharedSettings::removeIgnoredKeys(keys);
    EXPECT_EQ(keys, (QStringList{"Installation/x", "FilterDialog/a", "installation"}));

    EXPECT_EQ(SharedSettings::organizationNameForVersion(5), "Lumivane Software");
    EXPECT_EQ(SharedSettings::organizationNameForVersion(7), "Lumivane Software");
    EXPECT_EQ(SharedSettings::organizationNameForVersion(4), SharedSettings::organizationNameForVersion(1));
    EXPECT_NE(SharedSettings::organizationNameForVersion(4), "Lumivane Software");
}

TEST(ProductFolders, NamesByVersion)
{
    EXPECT_EQ(productNameForVersion(1), "Lumivane X");
    EXPECT_EQ(productNameForVersion(2), "Lumivane X2");
    // Numbers outside the range of versions, here 0, 10 and -1, give the current names instead of
    // an error or an empty text.
    EXPECT_EQ(productNameForVersion(0), "Lumivane X7");
    EXPECT_EQ(productNameForVersion(10), "Lumivane X7");
    EXPECT_EQ(settingsApplicationNameForVersion(2), "lumivanex2");
    EXPECT_EQ(settingsApplicationNameForVersion(-1), "lumivanex7");
    // The folder name changes between versions 5 and 6, but the organization name of the native
    // store changes between 4 and 5. Version 5 thus pairs the newer organization with the older
    // folder, and one cannot be derived from the other.
    EXPECT_EQ(companyFolderNameForVersion(5), "Brackenfold");
    EXPECT_EQ(companyFolderNameForVersion(6), "Lumivane Software");
    EXPECT_EQ(companyFolderNameForVersion(-1), "Lumivane Software");
}

} // namespace
