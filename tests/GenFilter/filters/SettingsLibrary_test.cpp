// The settings library over real preset files in temporary folders.
#include "AppEnvironment.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FakeFilterHost.h"
#include "GeneralFilter.h"
#include "MediaParams.h"
#include "OtherUsersLinks.h"
#include "SettingsManager.h"
#include "SettingsPrompter.h"
#include "SettingsSceneInterface.h"
#include "SimpleMediaItemsModel.h"
#include "SortedListItemModel.h"
#include "StartupTiming.h"
#include "StrokeList.h"
#include "StubFilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestWaiting.h"
#include "BrowserTestItems.h"

namespace {

// A browser that shows the keys in the order they were added.
class RecordingScene : public SettingsSceneInterface
{
public:
    QStringList shown;
    QMap<QString, QVariant> favourites;
    int refreshes = 0;

    void clearSettings() override { shown.clear(); }
    void addSetting(const QString &key, const QString &, bool, bool, const QString &, const QString &) override
    {
        // A key added twice is listed once and keeps its first place, so comparisons with shown
        // test the order but do not reveal repeated additions.
        if (!shown.contains(key))
            shown.append(key);
    }
    void setSettingFlags(const QString &, bool, bool, int, bool) override {}
    void setSettingData(const QString &key, const QString &role, const QVariant &value) override
    {
        // Only the favourite role is recorded; data for other roles is dropped.
        if (role == "favs")
            favourites.insert(key, value);
    }
    void removeSetting(const QString &key, bool) override { shown.removeAll(key); }
    void refresh(bool) override { ++refreshes; }
    void restoreExpandedCategories() override {}
    void revealSetting(const QString &) override {}
    QStringList settingKeys() const override { return shown; }
    QString selectedKey() const override { return selected; }
    void clearSelection() override { selected.clear(); }
    // Selections are logged but not applied: selectedKey() still returns what the test put into
    // selected. The log shows how often, and in which order, the library asked for a selection.
    void selectSetting(const QString &key, bool) override { selections << key; }
    const MediaParams *shownItemParams() const override { return shownParams; }
    QPointF shownItemWhitePoint() const override { return whitePoint; }

    QString selected;
    QStringList selections;
    // Not owned. A test that sets it must keep the parameters alive for as long as the library may
    // ask for them.
    const MediaParams *shownParams = nullptr;
    QPointF whitePoint = SettingsSceneInterface::defaultWhitePoint();
};

// Answers the edit dialog with the texts it was given.
class ScriptedPrompter : public SettingsPrompter
{
public:
    // A null text leaves the library's proposal as it stands, while an empty text that is not null
    // would replace it. Tests therefore go back to the proposal by assigning QString().
    QString name, category, description;
    bool accept = true;
    QStringList criticals;

    bool editSettingInfo(QString &n, QString &c, QString &d, MediaParams &, bool) override
    {
        // Refused before a text is touched, so a cancelled dialog leaves the caller's name,
        // category and description as they were.
        if (!accept)
            return false;
        if (!name.isNull())
            n = name;
        if (!category.isNull())
            c = category;
        if (!description.isNull())
            d = description;
        return true;
    }
    bool confirmReplace(const QString &, const QString &) override
    {
        // Counted before answering, so a declined question counts as well.
        ++replaceQuestions;
        return replace;
    }
    // Shares its answer with the edit dialog, so setting accept to false declines both.
    bool confirm(const QString &) override { return accept; }
    void critical(const QString &message) override { criticals << message; }
    void warning(const QString &message) override { warnings << message; }
    void information(const QString &message) override { informations << message; }
    // An empty folder plays the part of a cancelled folder choice.
    QString chooseFolder(const QString &) override { return folder; }

    bool replace = true;
    int replaceQuestions = 0;
    QStringList warnings, informations;
    QString folder;
};

// Gives each test its own factory and user folder below one temporary root, which QTemporaryDir
// removes afterwards. Preset keys start with ">" for the factory folder and "<" for the user
// folder, followed by the path within that folder: user + "/a/1.r1o" has the key "</a/1.r1o".
class SettingsLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        factory = root.path() + "/factory/Lumivane";
        user = root.path() + "/user/Lumivane";
        QDir().mkpath(factory);
        QDir().mkpath(user);
    }

    // Category and name are stored inside the file and need not agree with its path, which lets a
    // test give two files the same pair. A failed assertion here leaves only this helper; the
    // calling test goes on.
    static void writePreset(const QString &path, const QString &category, const QString &name,
                            const QString &description = QString())
    {
        QDir().mkpath(QFileInfo(path).path());
        MediaParams edit;
        edit.setValue(fourCharCodeOf("Expo"), 0.5);
        edit.setSettingInfo(name, category, description);
        ASSERT_TRUE(edit.saveToFile(path, "Lumivane")) << path.toStdString();
    }
    static int fourCharCodeOf(const char *text) { return MediaParams::stringToKey(QString::fromLatin1(text)); }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A missing file and an empty one both give an empty array, so tests that need the file to
        // exist check for that separately.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A manifest of the running language: the declaration, the root element
    // and the body (in which %1 stands for the root's name).
    void writeManifest(const QString &body) const
    {
        // The root element is named after the running locale; under another name the library would
        // take the manifest for that of another language and scan instead.
        const QString root = SettingsManager::manifestRootName(AppEnvironment::instance().localeName());
        QFile manifest(user + "/manifest.xml");
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        // arg() is called only if the body has a marker, as QString warns about an argument
        // without a place. A body without the marker leaves the root element open, which is how a
        // truncated manifest is made.
        manifest.write(QStringLiteral("<?xml version=\"1.0\"?><%1>").arg(root).toUtf8() + (body.contains("%1") ? body.arg(root) : body).toUtf8());
    }

    // Starts the library, attaches a browser and lets the verification end.
    std::unique_ptr<SettingsManager> start(RecordingScene &scene)
    {
        // The constructor already loads the presets; attaching the browser starts the
        // verification. The further 30 ms of events let work queued at its end run before the
        // caller looks. The library keeps using the scene, so callers declare the scene first and
        // it is destroyed last.
        auto library = std::make_unique<SettingsManager>(factory, user);
        library->setBrowser(&scene);
        EXPECT_TRUE(waitUntil([&] { return !library->isVerifying(); }));
        processEventsFor(30);
        return library;
    }

    QTemporaryDir root;
    QString factory;
    QString user;
};

TEST_F(SettingsLibraryTest, ScanListsFilesBeforeSubfoldersAndDropsDuplicates)
{
    writePreset(user + "/a/1.r1o", "Looks", "Warm");
    writePreset(user + "/a/2.r1o", "Looks", "Cool");
    writePreset(user + "/a/b/0.r1o", "Looks", "Deep");
    writePreset(user + "/a/b/3.r1o", "Looks", "Warm"); // same category and name as a/1
    writePreset(factory + "/a/1.r1o", "Looks", "Warm");
    QFile junk(factory + "/junk.r1o");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no preset");
    junk.close();

    SettingsManager library(factory, user);
    // Factory files come first, and a folder's own files precede its subfolders, so junk.r1o
    // stands before a/1.r1o. The user's a/b/3 is dropped because a/1 already has its category and
    // name, but the factory's equal preset stays: duplicates are judged within one folder tree.
    // The unreadable file is in the load order but gets no key.
    EXPECT_EQ(library.loadOrder(), (QStringList{">/junk.r1o", ">/a/1.r1o", "</a/1.r1o", "</a/2.r1o", "</a/b/0.r1o"}));
    // Keys come in character order, where "<" sorts before ">", so user presets lead here although
    // they were loaded last.
    EXPECT_EQ(library.keys(), (QStringList{"</a/1.r1o", "</a/2.r1o", "</a/b/0.r1o", ">/a/1.r1o"}));
    // Category and name alone are ambiguous between the two folders; the last argument tells which
    // side is meant.
    EXPECT_EQ(library.findSettingKey("Looks", "Warm", true), "</a/1.r1o");
    EXPECT_EQ(library.findSettingKey("Looks", "Warm", false), ">/a/1.r1o");
    EXPECT_EQ(library.settingPath(">/a/1.r1o"), factory + "/a/1.r1o");
    EXPECT_EQ(library.userCategories(), QStringList{"Looks"});
    // The search rows are sorted without regard to case and carry their keys.
    const SortedListItemModel *search = library.searchModel();
    ASSERT_EQ(search->rowCount(), 4);
    // User presets carry a leading "User > ", so the factory's "Looks > Warm" sorts first and the
    // two Warm rows stay distinct.
    const QStringList rows{"Looks > Warm", "User > Looks > Cool", "User > Looks > Deep", "User > Looks > Warm"};
    const QStringList rowKeys{">/a/1.r1o", "</a/2.r1o", "</a/b/0.r1o", "</a/1.r1o"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(search->index(row, 0).data().toString(), rows.at(row));
        EXPECT_EQ(search->index(row, 0).data(SortedListItemModel::IdentifierRole).toString(), rowKeys.at(row));
    }
    // No browser: no manifest and no verification.
    EXPECT_FALSE(QFile::exists(library.manifestPath()));
    EXPECT_FALSE(library.isVerifying());
}

TEST_F(SettingsLibraryTest, EveryScannedFolderMarksTheStartUpTiming)
{
    writePreset(user + "/a/1.r1o", "Looks", "Warm");
    QStringList marks;
    // The writer is shared by the whole process and captures a local list. It has to be taken out
    // again before that list goes out of scope, or a later scan would write into a dead object.
    StartupTiming::setWriter([&marks](const char *mark) { marks << QString::fromUtf8(mark); });
    SettingsManager library(factory, user);
    StartupTiming::setWriter({});
    // The factory folder, the user folder and its subfolder a.
    QStringList expected;
    // Begin and End alternate, so the scan of subfolder a starts only after the user folder's own
    // pair is closed. Nested scans would give two Begin marks in a row.
    for (int folder = 0; folder < 3; ++folder)
        expected << "ScanDirectoryAndLoad: Begin" << "ScanDirectoryAndLoad: End";
    EXPECT_EQ(marks, expected);
}

TEST_F(SettingsLibraryTest, PresetThumbnailsUseTheDisplayParametersOfTheCurrentItem)
{
    auto first = browserItem("/a/1.jpg");
    auto second = browserItem("/a/2.jpg");
    SimpleMediaItemsModel model;
    // Empties the model first, so that the two items are sure to land in rows 0 and 1.
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    model.appendMediaItem(first);
    model.appendMediaItem(second);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(model.setDisplayParam(model.index(0, 0), 2, MediaItemsModel::LayerToShowRole));

    SettingsManager library;
    const auto layerShown = [&library](const MediaItemPtr &item) {
        return MediaItemsModel::displayParamValue(library.currentDisplayParams(item),
                                                  MediaItemsModel::LayerToShowRole).toInt();
    };
    EXPECT_EQ(layerShown(first), 0); // no model yet
    library.setMediaItemsModel(&model);
    EXPECT_EQ(library.mediaItemsModel(), &model);
    // The value was set on row 0 and is looked up by item: the first gives 2 and the second keeps
    // the default 0.
    EXPECT_EQ(layerShown(first), 2);
    EXPECT_EQ(layerShown(second), 0);
}

TEST_F(SettingsLibraryTest, TheManifestSparesTheScanAndSettles)
{
    writePreset(factory + "/f.r1o", "Factory", "One");
    writePreset(user + "/u.r1o", "Mine", "Two", "a description");
    QFile junk(factory + "/junk.r1o");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.close();
    RecordingScene scene;
    {
        // The inner block destroys this library before the next one starts, so the second run can
        // learn of the presets only from the files left on disk.
        auto library = start(scene);
        // The browser receives the presets in load order, factory first, unlike keys(), which is
        // sorted.
        EXPECT_EQ(scene.shown, (QStringList{">/f.r1o", "</u.r1o"}));
    }
    const QByteArray manifest = readFile(user + "/manifest.xml");
    ASSERT_FALSE(manifest.isEmpty());
    EXPECT_TRUE(manifest.contains("tooltip=\"a description\""));

    // Preset files are not read at start: a changed file's texts stay the manifest's.
    writePreset(user + "/u.r1o", "Mine", "Two", "changed behind the program's back");
    RecordingScene second;
    auto library = start(second);
    SettingEntry entry;
    ASSERT_TRUE(library->findSetting("</u.r1o", entry));
    EXPECT_EQ(entry.tooltip, "a description");
    EXPECT_TRUE(entry.user);
    // The junk file is known to be no preset, so the manifest stays.
    EXPECT_TRUE(QFile::exists(user + "/manifest.xml"));
}

TEST_F(SettingsLibraryTest, AnotherLanguageOrAMissingFileLeadsToAFullScan)
{
    writePreset(factory + "/f.r1o", "Factory", "One");
    writePreset(user + "/u.r1o", "Mine", "Two");
    writePreset(user + "/gone.r1o", "Mine", "Gone");
    RecordingScene scene;
    // The returned library is destroyed at once; the call serves to leave a manifest that lists
    // all three presets.
    start(scene);
    const QString locale = AppEnvironment::instance().localeName();
    // The locale belongs to the whole process. It is put back below, both for the later tests and
    // because the next library must find the manifest in its own language again.
    AppEnvironment::instance().setLocaleName("de_DE");
    {
        SettingsManager library(factory, user);
        EXPECT_EQ(library.keys().size(), 3); // scanned, not read from the manifest
    }
    AppEnvironment::instance().setLocaleName(locale);

    ASSERT_TRUE(QFile::remove(user + "/gone.r1o"));
    RecordingScene second;
    // Not made with start(), which would wait for the verification to end. The constructor
    // believes the manifest and still lists the deleted file; setBrowser then starts the check
    // that notices the loss. Looking in between shows both states.
    auto library = std::make_unique<SettingsManager>(factory, user);
    EXPECT_TRUE(library->contains("</gone.r1o"));
    library->setBrowser(&second);
    ASSERT_TRUE(waitUntil([&] { return !library->contains("</gone.r1o"); }));
    EXPECT_EQ(second.shown, (QStringList{">/f.r1o", "</u.r1o"}));
}

TEST_F(SettingsLibraryTest, ANewUserFileIsImportedWithoutAReload)
{
    writePreset(factory + "/f.r1o", "Factory", "One");
    RecordingScene scene;
    start(scene);
    // Written after the first library has gone, so its manifest does not know this file and only
    // the verification can find it.
    writePreset(user + "/Imported/new.r1o", "Shared", "New");
    RecordingScene second;
    auto library = start(second);
    ASSERT_TRUE(waitUntil([&] { return library->contains("</Imported/new.r1o"); }));
    EXPECT_EQ(second.shown, (QStringList{">/f.r1o", "</Imported/new.r1o"}));
    // The import also goes into the manifest, so the next start lists the preset without having to
    // discover it again.
    EXPECT_TRUE(readFile(user + "/manifest.xml").contains("/Imported/new.r1o"));
}

TEST_F(SettingsLibraryTest, AManifestPathOutOfTheFolderIsRefused)
{
    writePreset(user + "/u.r1o", "Mine", "Two");
    const QString outside = root.path() + "/victim.r1o";
    writePreset(outside, "Other", "Victim");
    // From root/user/Lumivane the two steps up lead to root/victim.r1o, which is a real, readable
    // preset. The refusal is therefore due to the path and not to a missing file.
    writeManifest("<s cat=\"Other\" set=\"Victim\" user=\"YES\" recent=\"NO\" filterMode=\"0\" "
                  "path=\"/../../victim.r1o\"/></%1>");
    SettingsManager library(factory, user);
    // The bad entry discards the manifest as a whole: the library scans the folder, moves the
    // manifest to the .damaged name and records one problem. The file outside is left alone.
    EXPECT_EQ(library.keys(), QStringList{"</u.r1o"});
    EXPECT_TRUE(QFile::exists(user + "/manifest.xml.damaged"));
    EXPECT_EQ(library.problems().size(), 1);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(SettingsLibraryTest, ATruncatedManifestIsKeptAsideAndTheFoldersScanned)
{
    writePreset(user + "/u.r1o", "Mine", "Two");
    // The text breaks off inside the second element. The first is complete, yet its preset must
    // not appear in the keys: nothing is kept from a manifest that cannot be read to its end.
    writeManifest("<s cat=\"x\" set=\"y\" path=\"/a.r1o\"/><s cat=");
    SettingsManager library(factory, user);
    EXPECT_EQ(library.keys(), QStringList{"</u.r1o"});
    EXPECT_TRUE(QFile::exists(user + "/manifest.xml.damaged"));
}

TEST_F(SettingsLibraryTest, ManifestRootNamesAreXmlNames)
{
    // XML names may contain a hyphen but no "@", which becomes an underscore, and may not start
    // with a digit, so "1x" gets an underscore in front.
    EXPECT_EQ(SettingsManager::manifestRootName("en-us"), "en-us");
    EXPECT_EQ(SettingsManager::manifestRootName("sr-rs@latin"), "sr-rs_latin");
    EXPECT_EQ(SettingsManager::manifestRootName("1x"), "_1x");
}

TEST_F(SettingsLibraryTest, FavouritesFollowRenameAndDelete)
{
    writePreset(user + "/Looks__Warm.r1o", "Looks", "Warm");
    writePreset(user + "/Looks__Cool.r1o", "Looks", "Cool");
    QFile favourites(user + "/Fav.dat");
    ASSERT_TRUE(favourites.open(QIODevice::WriteOnly));
    // One key per line. The second names no preset and is removed from the file at the start.
    favourites.write("</Looks__Cool.r1o\n</nothing.r1o\n");
    favourites.close();
    RecordingScene scene;
    auto library = start(scene);
    EXPECT_EQ(readFile(user + "/Fav.dat"), QByteArray("</Looks__Cool.r1o\n"));
    // The toggle writes the file at once, with the new key at the end.
    library->toggleFavorite("</Looks__Warm.r1o");
    EXPECT_EQ(readFile(user + "/Fav.dat"), QByteArray("</Looks__Cool.r1o\n</Looks__Warm.r1o\n"));

    ScriptedPrompter prompter;
    // Only the name is answered; the null category stays "Looks". The file name is made of
    // category, two underscores and name, so the rename moves Looks__Warm.r1o to Looks__Hot.r1o
    // and changes the key with it.
    prompter.name = "Hot";
    library->setPrompter(&prompter);
    ASSERT_TRUE(library->editSetting("</Looks__Warm.r1o"));
    EXPECT_FALSE(QFile::exists(user + "/Looks__Warm.r1o"));
    EXPECT_TRUE(QFile::exists(user + "/Looks__Hot.r1o"));
    EXPECT_EQ(library->settingName("</Looks__Hot.r1o"), "Hot");
    // The favourite follows the preset to its new key and keeps its place in the second line.
    EXPECT_EQ(readFile(user + "/Fav.dat"), QByteArray("</Looks__Cool.r1o\n</Looks__Hot.r1o\n"));
    EXPECT_TRUE(scene.shown.contains("</Looks__Hot.r1o"));
    EXPECT_FALSE(scene.shown.contains("</Looks__Warm.r1o"));

    prompter.accept = false;
    EXPECT_FALSE(library->deleteSetting("</Looks__Cool.r1o", false));
    EXPECT_TRUE(library->contains("</Looks__Cool.r1o"));
    prompter.accept = true;
    EXPECT_TRUE(library->deleteSetting("</Looks__Cool.r1o", false));
    EXPECT_FALSE(QFile::exists(user + "/Looks__Cool.r1o"));
    EXPECT_EQ(readFile(user + "/Fav.dat"), QByteArray("</Looks__Hot.r1o\n"));
    // Covers both the path and the name, as each contains "Cool".
    EXPECT_FALSE(readFile(user + "/manifest.xml").contains("Cool"));
    // The renamed and the deleted preset left the search rows too.
    EXPECT_EQ(library->searchModel()->indexOfIdentifier("</Looks__Cool.r1o"), -1);
    EXPECT_EQ(library->searchModel()->indexOfIdentifier("</Looks__Warm.r1o"), -1);
    EXPECT_EQ(library->searchModel()->indexOfItem("User > Looks > Hot"),
              library->searchModel()->indexOfIdentifier("</Looks__Hot.r1o"));
}

TEST_F(SettingsLibraryTest, ARenameThatCannotBeWrittenKeepsThePreset)
{
    writePreset(user + "/Looks__Warm.r1o", "Looks", "Warm");
    RecordingScene scene;
    auto library = start(scene);
    ScriptedPrompter prompter;
    prompter.name = QString(300, QLatin1Char('n')); // no file system takes a name this long
    library->setPrompter(&prompter);
    EXPECT_FALSE(library->editSetting("</Looks__Warm.r1o"));
    // The failure is told once, and the old file is still there: it may be removed only after the
    // new one has been written.
    EXPECT_EQ(prompter.criticals.size(), 1);
    EXPECT_TRUE(QFile::exists(user + "/Looks__Warm.r1o"));
    EXPECT_TRUE(library->contains("</Looks__Warm.r1o"));

    // An old file that cannot be read is not saved over as an empty edit.
    QFile damaged(user + "/Looks__Warm.r1o");
    // Overwritten without the library's knowledge, so its entry still exists and the failure shows
    // up only when the edit is loaded.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("garbage");
    damaged.close();
    prompter.name = "Hot";
    EXPECT_FALSE(library->editSetting("</Looks__Warm.r1o"));
    EXPECT_FALSE(QFile::exists(user + "/Looks__Hot.r1o"));
    EXPECT_EQ(readFile(user + "/Looks__Warm.r1o"), QByteArray("garbage"));
}

TEST_F(SettingsLibraryTest, RecentlyUsedNamesAndTrimming)
{
    RecordingScene scene;
    auto library = start(scene);
    MediaParams warm;
    warm.setSettingInfo("Warm", "Portraits", QString());
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << library->settingName(library->saveRecentlyUsed(warm));
    // A name already in use gets a number, starting with (2) for the second preset.
    EXPECT_EQ(names, (QStringList{"Warm", "Warm (2)", "Warm (3)"}));
    // Setting this value adds " (modified)" to the name. The numbering goes by the complete name,
    // so it starts afresh after the suffix.
    warm.setValue(MediaParams::stringToKey("SEmo"), true);
    EXPECT_EQ(library->settingName(library->saveRecentlyUsed(warm)), "Warm (modified)");
    EXPECT_EQ(library->settingName(library->saveRecentlyUsed(warm)), "Warm (modified) (2)");

    SettingEntry entry;
    // Recently used presets lie below the user folder and their keys start with "<", but their
    // user flag is false. The lookup must therefore pass false.
    ASSERT_TRUE(library->findSetting(library->findSettingKey("Recently Used", "Warm", false), entry));
    EXPECT_TRUE(entry.recent);
    EXPECT_FALSE(entry.user);
    EXPECT_TRUE(entry.tooltip.startsWith("Based on Portraits | Warm\n\nApplied on: "));
    EXPECT_TRUE(entry.path.startsWith("/Recently Used/"));

    // Five presets are saved by now and ten more make 15. The list is cut to 12, so the three
    // oldest go: Warm, Warm (2) and Warm (3).
    for (int i = 0; i < 10; ++i)
        library->saveRecentlyUsed(warm);
    const QDir folder(user + "/Recently Used");
    EXPECT_EQ(folder.entryList({"*.r1o"}, QDir::Files).size(), 12);
    int recent = 0;
    // Counts the keys as well as the files, since trimming must drop the entry together with its
    // file.
    for (const QString &key : library->keys())
        recent += key.startsWith("</Recently Used/");
    EXPECT_EQ(recent, 12);
    EXPECT_TRUE(library->findSettingKey("Recently Used", "Warm", false).isEmpty()); // the oldest went first
}

TEST_F(SettingsLibraryTest, SavedPresetsKeepTheShownWhitePointAndTheNamesTheirLayersShow)
{
    registerEditParameters(); // the edit files keep registered values only
    RecordingScene scene;
    auto library = start(scene);
    const int modified = MediaParams::stringToKey("SEmo");
    const int whiteX = MediaParams::stringToKey("CFbx");
    const int whiteY = MediaParams::stringToKey("CFby");

    MediaParams single;
    single.setSettingInfo("Warm", "Portraits", QString());
    MediaParams saved;
    ASSERT_TRUE(library->loadSetting(library->saveRecentlyUsed(single), saved));
    // The scene was given no white point yet, so these are the coordinates of defaultWhitePoint().
    EXPECT_DOUBLE_EQ(saved.value(whiteX).toDouble(), 0.3324);
    EXPECT_DOUBLE_EQ(saved.value(whiteY).toDouble(), 0.3474);
    ASSERT_EQ(saved.layerCount(), 1);
    EXPECT_TRUE(saved.layer(0).autoName);

    // Layer 1 shows the preset applied to it; layer 2 was named by hand.
    scene.whitePoint = QPointF(0.3127, 0.329);
    MediaParams layered;
    // The parameters start with layer 0, so the two appended layers get the indices 1 and 2 and
    // the saved edit has three.
    layered.appendLayer();
    MediaParams::Layer sky = layered.appendLayer();
    sky.name = "Sky";
    sky.autoName = false;
    // sky is a copy; its name reaches the parameters only by this call.
    layered.setLayer(2, sky);
    layered.setSettingInfo("Warm", "Portraits", QString());
    // Put on layer 1 alone. The saved copy must take its layer name from here and have the
    // modified value cleared on all three layers, as the loop below checks.
    layered.setValue(1, EditKey::SettingName, "Glow");
    layered.setValue(1, modified, true);
    ASSERT_TRUE(library->loadSetting(library->saveRecentlyUsed(layered), saved));
    EXPECT_DOUBLE_EQ(saved.value(whiteX).toDouble(), 0.3127);
    EXPECT_DOUBLE_EQ(saved.value(whiteY).toDouble(), 0.329);
    ASSERT_EQ(saved.layerCount(), 3);
    for (int index = 0; index < 3; ++index) {
        // A single layer kept its automatic name above. With several layers the names are written
        // out and fixed, so that they stay as shown.
        EXPECT_FALSE(saved.layer(index).autoName) << index;
        EXPECT_FALSE(saved.value(modified, index).toBool()) << index;
    }
    // Without a number, although this is the second Warm saved in this library: the layer takes
    // the edit's own name, not that of the preset.
    EXPECT_EQ(saved.layer(0).name, "Warm");
    EXPECT_EQ(saved.layer(1).name, "Glow");
    EXPECT_EQ(saved.layer(2).name, "Sky");
}

TEST_F(SettingsLibraryTest, LoadingAndApplyingTellUserPresets)
{
    writePreset(user + "/u.r1o", "Mine", "Two");
    writePreset(factory + "/f.r1o", "Factory", "One");
    SettingsManager library(factory, user);
    MediaParams edit;
    ASSERT_TRUE(library.loadSetting("</u.r1o", edit));
    EXPECT_TRUE(edit.value(MediaParams::stringToKey("SEus")).toBool());
    // Loads into the same edit on purpose: the value that marks a user preset must be reset and
    // not left over from the load before.
    ASSERT_TRUE(library.loadSetting(">/f.r1o", edit));
    EXPECT_FALSE(edit.value(MediaParams::stringToKey("SEus")).toBool());
    EXPECT_TRUE(library.isLibrarySetting(edit));
    MediaParams target;
    target.setValue(MediaParams::stringToKey("Expo"), 2.0);
    // An unknown key gives an empty name and must leave the target as it was; the value 2.0 shows
    // that nothing was applied.
    EXPECT_EQ(library.applySettingTo("<missing.r1o", target), QString());
    EXPECT_EQ(target.value(MediaParams::stringToKey("Expo")).toDouble(), 2.0);
    EXPECT_EQ(library.applySettingTo("</u.r1o", target), "Two");
    // The library still lists the preset, so this failure comes from reading the file and not from
    // looking up the key.
    QFile::remove(user + "/u.r1o");
    EXPECT_EQ(library.applySettingTo("</u.r1o", target), QString());
}

TEST_F(SettingsLibraryTest, DestroyingTheLibraryStopsItsVerification)
{
    for (int i = 0; i < 50; ++i)
        writePreset(factory + QStringLiteral("/f%1.r1o").arg(i), "Factory", QString::number(i));
    RecordingScene scene;
    // Leaves a manifest with all 50 presets for the libraries below.
    start(scene);
    // Each library is destroyed while (or just after) its verification runs.
    for (int i = 0; i < 20; ++i) {
        SettingsManager library(factory, user);
        EXPECT_EQ(library.keys().size(), 50);
    }
}

TEST(SettingsLibraryTooltips, WrapLongDescriptions)
{
    const QString short39(39, QLatin1Char('x'));
    // A short text comes back unchanged, without the trailing space that the longer texts below
    // receive.
    EXPECT_EQ(SettingsManager::wrapTooltip(short39), short39);
    const QString long41(41, QLatin1Char('x'));
    // There is no space to break at, so the long word stays whole; only the trailing space is
    // added.
    EXPECT_EQ(SettingsManager::wrapTooltip(long41), long41 + " ");
    const QString wrapped = SettingsManager::wrapTooltip(
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    // The break comes after the word that makes the line too long, not before it: with its space
    // the line has 40 characters after "eight" and is still open, and 45 after "nine".
    EXPECT_EQ(wrapped, "one two three four five six seven eight nine \nten eleven twelve thirteen fourteen ");
    // The text has 53 characters in all, but the blank line starts the count again. The paragraphs
    // of 30 and 21 characters each fit, so no break is added.
    EXPECT_EQ(SettingsManager::wrapTooltip("first paragraph of some length\n\nsecond paragraph here"),
              "first paragraph of some length\n\nsecond paragraph here ");
}

TEST_F(SettingsLibraryTest, SavingAUserPresetReplacesAfterWriting)
{
    // Same category and name as the edit saved below, but at another path, so the save meets an
    // existing preset without meeting an existing file.
    writePreset(user + "/Old/Warm.r1o", "Looks", "Warm");
    RecordingScene scene;
    auto library = start(scene);
    ScriptedPrompter prompter;
    library->setPrompter(&prompter);
    MediaParams current;
    current.setSettingInfo("Warm", "Looks", "new look");
    const QString key = library->saveUserPreset(current);
    ASSERT_EQ(key, "</Looks__Warm.r1o");
    EXPECT_EQ(prompter.replaceQuestions, 0); // the new path held no file
    // The new preset takes the place of the old one: a library holding both would have two user
    // presets with the same category and name.
    EXPECT_FALSE(library->contains("</Old/Warm.r1o"));
    EXPECT_FALSE(QFile::exists(user + "/Old/Warm.r1o")); // in the trash, not found again by the next scan
    EXPECT_EQ(scene.shown, QStringList{key});

    // Saving again over the same file asks first; declining keeps everything.
    prompter.replace = false;
    // An empty key tells the caller that nothing was saved.
    EXPECT_TRUE(library->saveUserPreset(current).isEmpty());
    EXPECT_EQ(prompter.replaceQuestions, 1);
    EXPECT_TRUE(library->contains(key));

    // A name no file system takes is reported and changes nothing.
    prompter.name = QString(300, QLatin1Char('n'));
    EXPECT_TRUE(library->saveUserPreset(current).isEmpty());
    EXPECT_EQ(prompter.criticals.size(), 1);
    EXPECT_TRUE(library->contains(key));
}

// A whole-edit filter that registers nothing.
class PlainFilter : public StubFilter
{
public:
    void InitializeParameters() override {}
    QString FilterName() const override { return QStringLiteral("Plain"); }
};

TEST_F(SettingsLibraryTest, SavedAndRenamedPresetsReachTheWindowAndTheFilter)
{
    writePreset(factory + "/Stock.r1o", "Factory", "Stock");
    writePreset(user + "/Looks__Warm.r1o", "Looks", "Warm");
    RecordingScene scene;
    auto library = start(scene);
    ScriptedPrompter prompter;
    library->setPrompter(&prompter);
    FakeFilterHost host;
    // The host is installed for the whole process and lives on this test's stack, so it has to be
    // taken out before the test ends. Neither it nor the service is handed to the library.
    FilterHost::install(&host);
    GeneralFilter service(0, [](int) { return std::make_shared<PlainFilter>(); });

    // A factory preset saved as the user's leaves the window's edit unmodified.
    prompter.category = "Mine";
    ASSERT_FALSE(library->saveToUserPreset(">/Stock.r1o").isEmpty());
    EXPECT_EQ(host.modifiedStates, QList<bool>{false});

    // A renamed preset is named so in the filter's current edit too.
    prompter.category = QString();
    prompter.name = "Hot";
    ASSERT_TRUE(library->editSetting("</Looks__Warm.r1o"));
    EXPECT_EQ(service.filter()->parameters().value(EditKey::SettingName).toString(), "Hot");
    EXPECT_EQ(service.filter()->parameters().value(EditKey::SettingCategory).toString(), "Looks");
    // Still the single entry from the first save: renaming reports no modified state.
    EXPECT_EQ(host.modifiedStates, QList<bool>{false});
    FilterHost::install(nullptr);
}

TEST_F(SettingsLibraryTest, CopyingAndExportingPresets)
{
    writePreset(factory + "/Stock.r1o", "Factory", "Stock");
    RecordingScene scene;
    auto library = start(scene);
    ScriptedPrompter prompter;
    library->setPrompter(&prompter);
    prompter.category = "Mine";
    const QString copy = library->saveToUserPreset(">/Stock.r1o");
    // The name was not answered and stays "Stock"; only the category changes, and the file name
    // follows from both.
    EXPECT_EQ(copy, "</Mine__Stock.r1o");
    EXPECT_EQ(scene.selections, QStringList{copy});

    const QString exports = root.path() + "/exports";
    QDir().mkpath(exports);
    prompter.folder = exports;
    ASSERT_TRUE(library->exportSetting(">/Stock.r1o"));
    // A factory preset is exported as a plain copy under its own file name, byte for byte.
    EXPECT_EQ(readFile(exports + "/Stock.r1o"), readFile(factory + "/Stock.r1o"));
    EXPECT_EQ(prompter.informations.size(), 1);

    MediaParams warm;
    warm.setSettingInfo("Warm", "Portraits", QString());
    const QString recent = library->saveRecentlyUsed(warm);
    // With the category null and no name given, the dialog's proposal stands, and the exported
    // file is named after it.
    prompter.category = QString();
    ASSERT_TRUE(library->exportSetting(recent));
    EXPECT_TRUE(QFile::exists(exports + "/Recently Used__Exported Preset Name.r1o"));
    // No folder chosen: the export ends without success.
    prompter.folder.clear();
    EXPECT_FALSE(library->exportSetting(recent));
}

// An export goes only where the user chose without another user's link in
// a folder others may write in, at the file's name or on the way; the
// refusal is told and nothing is written through the link.
TEST_F(SettingsLibraryTest, AnExportNeverGoesThroughAnotherUsersLink)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    writePreset(factory + "/Stock.r1o", "Factory", "Stock");
    RecordingScene scene;
    auto library = start(scene);
    ScriptedPrompter prompter;
    library->setPrompter(&prompter);
    MediaParams warm;
    warm.setSettingInfo("Warm", "Portraits", QString());
    const QString recent = library->saveRecentlyUsed(warm);
    prompter.category = QString();
    // The paths are relative to a folder made for each case. That folder is named after the case,
    // so the names must differ and be valid as file names.
    struct Case
    {
        const char *name;
        QString key;
        const char *link;    // planted in the shared folder
        const char *target;  // what it leads to
        const char *folder;  // the folder chosen
    } const cases[] = {
        {"a copied preset, a link at its name", ">/Stock.r1o", "shared/Stock.r1o", "private/victim.r1o", "shared"},
        {"a rewritten preset, a link at its name", recent, "shared/Recently Used__Exported Preset Name.r1o",
         "private/victim.r1o", "shared"},
        {"a link on the way", ">/Stock.r1o", "shared/folder", "private", "shared/folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDir top(root.path() + "/" + c.name);
        ASSERT_TRUE(top.mkpath("shared") && top.mkpath("private"));
        ASSERT_TRUE(OtherUsersLinks::share(top.filePath("shared")));
        const QString victim = top.filePath("private/victim.r1o");
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        ASSERT_TRUE(OtherUsersLinks::plant(top.filePath(c.link), top.filePath(c.target)));
        prompter.folder = top.filePath(c.folder);
        // The prompter serves all cases, so earlier warnings would spoil the count below.
        prompter.warnings.clear();
        EXPECT_FALSE(library->exportSetting(c.key));
        EXPECT_EQ(readFile(victim), QByteArray("victim's"));
        // In the last case a followed link would leave victim.r1o untouched and put Stock.r1o
        // beside it, so the folder's list is checked as well as the content.
        EXPECT_EQ(QDir(top.filePath("private")).entryList(QDir::Files), QStringList{"victim.r1o"});
        ASSERT_EQ(prompter.warnings.size(), 1);
        // The message has to name the link itself, not the file or folder it leads to.
        EXPECT_TRUE(prompter.warnings[0].contains(top.filePath(c.link))) << prompter.warnings[0].toStdString();
    }
}

TEST_F(SettingsLibraryTest, AUserFolderChangeSwapsTheUserPresets)
{
    writePreset(factory + "/f.r1o", "Factory", "One");
    writePreset(user + "/u.r1o", "Mine", "Two");
    const QString other = root.path() + "/other/Lumivane";
    writePreset(other + "/n.r1o", "New", "Three");
    SettingsManager library(factory, user);
    // Marks a factory preset, which stays listed after the change. The mark is kept in the user
    // folder, and the new folder has none, so the flag must be gone afterwards.
    library.toggleFavorite(">/f.r1o");
    library.onUserFolderChanged(other);
    EXPECT_EQ(library.keys(), (QStringList{"</n.r1o", ">/f.r1o"}));
    SettingEntry entry;
    ASSERT_TRUE(library.findSetting(">/f.r1o", entry));
    EXPECT_FALSE(entry.favourite);
    EXPECT_EQ(library.userSettingsFolder(), other);
}

// A verification that waits for the test's word before it checks anything.
class HeldVerification : public VerifyManifestThread
{
public:
    // The gate is held by reference and has to outlive the thread, so a test must see the thread
    // end before its semaphore goes out of scope.
    HeldVerification(Snapshot snapshot, QObject *parent, QSemaphore &gate)
        : VerifyManifestThread(std::move(snapshot), parent), gate_(gate)
    {
    }

protected:
    void run() override
    {
        // Bounded, so that a regression fails the test instead of hanging it.
        gate_.tryAcquire(1, 30000);
        VerifyManifestThread::run();
    }

private:
    QSemaphore &gate_;
};

using SettingsManagerUserFolder = SettingsLibraryTest;

// The change does not wait for the old folder's verification: it is made at
// once, the event loop keeps turning, and the verification's findings,
// when they come, are about a folder the library no longer reads.
TEST_F(SettingsManagerUserFolder, AChangeGoesOnWhileTheOldFoldersVerificationIsHeldBack)
{
    writePreset(factory + "/f.r1o", "Factory", "One");
    writePreset(user + "/u.r1o", "Mine", "Two");
    const QString other = root.path() + "/other/Lumivane";
    writePreset(other + "/n.r1o", "New", "Three");
    RecordingScene scene;
    auto library = start(scene);
    // The next load has to come from this manifest, because a scan would not list the file removed
    // below.
    ASSERT_TRUE(QFile::exists(user + "/manifest.xml"));
    // A listed file gone: acted on, the findings would throw the manifest
    // away and read the library again.
    ASSERT_TRUE(QFile::remove(user + "/u.r1o"));
    QSemaphore gate;
    // Becomes null when the thread object is deleted, which lets the test observe the thread's
    // life without owning it.
    QPointer<VerifyManifestThread> held;
    library->setVerificationMaker([&gate, &held](VerifyManifestThread::Snapshot snapshot, QObject *parent) {
        auto *thread = new HeldVerification(std::move(snapshot), parent, gate);
        held = thread;
        return thread;
    });
    // Reads the manifest, which still lists u.r1o, and starts a verification that now stops at the
    // gate.
    library->loadLibrary();
    ASSERT_TRUE(held);
    ASSERT_TRUE(library->isVerifying());
    QSignalSpy finished(library.get(), &SettingsManager::verificationFinished);

    library->onUserFolderChanged(other);
    ASSERT_TRUE(held);
    // The old thread is still running while the library already reports no verification: it has
    // let go of the thread instead of waiting for it.
    EXPECT_TRUE(held->isRunning());
    EXPECT_FALSE(library->isVerifying());
    EXPECT_EQ(library->userSettingsFolder(), other);
    const QStringList changed = library->keys();
    EXPECT_EQ(changed, (QStringList{"</n.r1o", ">/f.r1o"}));
    bool turned = false;
    // Fires only if the event loop turns, and does so while the gate is still closed.
    QTimer::singleShot(0, library.get(), [&turned] { turned = true; });
    EXPECT_TRUE(waitUntil([&turned] { return turned; }));

    // Now the thread goes on to check the old folder, where a listed file is missing.
    gate.release();
    // Waits for the deletion and not just for the end of run(), so that late signals have had
    // their chance. It also keeps the gate alive for as long as the thread needs it.
    EXPECT_TRUE(waitUntil([&held] { return held.isNull(); }));
    EXPECT_EQ(library->keys(), changed);
    // The old verification must not be announced as if it belonged to the new folder.
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(SettingsLibraryTest, ApplyingSendsTheEditAndFollowsTheCurrentOne)
{
    writePreset(user + "/u.r1o", "Mine", "Two");
    RecordingScene scene;
    auto library = start(scene);
    MediaParams shown; // the browser's image has an empty mask
    scene.shownParams = &shown;
    QSignalSpy sent(library.get(), &SettingsManager::newParametersFromSettingsManager);
    EXPECT_EQ(library->applySetting("</u.r1o", true, true, false), "Two");
    ASSERT_EQ(sent.count(), 1);
    const auto edit = sent.at(0).at(0).value<MediaParamsPtr>();
    ASSERT_TRUE(edit);
    const StrokeList mask = edit->value(MediaParams::stringToKey("BRst")).value<StrokeList>();
    // The preset file sets no mask of its own, so the inversion is added while applying.
    EXPECT_TRUE(mask.isInverted());
    EXPECT_TRUE(sent.at(0).at(1).toBool());
    EXPECT_EQ(scene.selections, QStringList{"</u.r1o"});
    EXPECT_TRUE(library->applySetting("<gone.r1o", true, false, false).isEmpty());
    // The unknown key sends no signal, so the count stays at one.
    EXPECT_EQ(sent.count(), 1);

    auto current = std::make_shared<MediaParams>();
    current->setSettingInfo("Two", "Mine", QString());
    // Category and name alone would not tell a user preset from a factory one; with this value the
    // edit matches "</u.r1o" and the library selects it.
    current->setValue(MediaParams::stringToKey("SEus"), true);
    library->onNewParameters(current);
    EXPECT_EQ(scene.selections.size(), 2);
    // Once modified, the edit no longer equals the preset, so no further selection is made and the
    // log stays at two.
    current->setValue(MediaParams::stringToKey("SEmo"), true);
    library->onNewParameters(current);
    EXPECT_EQ(scene.selections.size(), 2);
}

} // namespace
