/*
 * Runs VolumeManager against a fake volume source, a fake items model and real temporary folders,
 * and checks which bookmarks are kept, stored and shown as volumes come and go. A test changes the
 * disk and the source together, emits a signal of the notifier or the model, and waits until the
 * manager's probe on another thread has answered. Results are read from the manager's list, the
 * model's rows and call log, and QSettings. Closing the source's gate holds a probe halfway, so
 * the states before and after its answer can be compared. The last tests check VolumeInfo by
 * itself.
 */
#include "DiskArrivalHelper.h"
#include "FakeFolderItemsModel.h"
#include "FakeVolumeSource.h"
#include "GatedVolumeSource.h"
#include "TestWaiting.h"
#include "VolumeInfo.h"
#include "VolumeManager.h"
#include "VolumePaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <memory>

namespace {

// Volumes live under <temp>/Volumes/ as real folders, so existence and
// write tests see the same file system the manager does. The start-up
// volume "/" is always mounted as "System".
class VolumeManagerTest : public ::testing::Test
{
protected:
    // The stored settings are cleared before any manager starts, so entries left by an interrupted
    // run cannot show up as bookmarks. The root keeps its trailing slash because volumeRoot()
    // appends the name directly.
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        volumesRoot_ = temp_.path() + QStringLiteral("/Volumes/");
        VolumePaths::setPrefixes({volumesRoot_});
        clearSettings();
        source_.mount(QStringLiteral("System"), QStringLiteral("/"));
    }

    // TearDown also runs when SetUp failed, hence the check for a manager. The settings are
    // cleared only once the manager is gone, so nothing it still writes outlives the test, and the
    // prefixes are reset because they are not part of the fixture.
    void TearDown() override
    {
        // The probes read the test's volume source.
        if (manager_)
            waitUntil([this] { return !manager_->isProbing(); });
        manager_.reset();
        clearSettings();
        VolumePaths::setPrefixes({});
    }

    static void clearSettings()
    {
        QSettings settings;
        // Removing the group's key removes everything below it: the list of folders and the volume
        // name stored for each folder.
        settings.remove(QStringLiteral("VolumeManager"));
        settings.sync();
    }

    // Drive changes, removals and the model's re-adds are answered from the
    // disk on another thread.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !manager_->isProbing(); })); }

    // The window's event loop still turns.
    bool loopTurns()
    {
        // A zero timer fires only when events are processed, so the flag stays false as long as
        // the main thread is blocked.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        return waitUntil([&] { return ticked; });
    }

    QString volumeRoot(const QString& name) const { return volumesRoot_ + name; }

    // Mounts a card: its mount point appears with the given folders.
    void mountCard(const QString& name, const QStringList& folders = {})
    {
        // The folders exist before the source lists the volume, so a probe running in between
        // cannot meet a listed card without its content. unmountCard() goes the other way round
        // for the same reason.
        QDir().mkpath(volumeRoot(name));
        for (const QString& folder : folders)
            QDir().mkpath(volumeRoot(name) + QLatin1Char('/') + folder);
        source_.mount(name, volumeRoot(name));
    }

    // Unmounting takes the mount point and everything below it away.
    void unmountCard(const QString& name)
    {
        source_.unmount(volumeRoot(name));
        QDir(volumeRoot(name)).removeRecursively();
    }

    // Returns with the start's probe answered, so that what a test sees next comes from its own
    // actions. The wait is checked with EXPECT because the fatal ASSERT macros need a function
    // returning void.
    VolumeManager& startManager(bool quarantine = false)
    {
        manager_ = std::make_unique<VolumeManager>(nullptr, &source_);
        // The answer is read when the question comes, so a test can change confirmAnswer_ after
        // the start.
        manager_->setRemovalConfirmation([this] { return confirmAnswer_; });
        manager_->init(&notifier_, &model_, quarantine);
        // The start's own probe answers before a case acts.
        EXPECT_TRUE(waitUntil([this] { return !manager_->isProbing(); }));
        return *manager_;
    }

    // A case of a table leaves no manager, card, stored list or rows behind.
    void endCase()
    {
        // The manager goes first so that it does not react to the clean-up of the card and the
        // rows that follows.
        manager_.reset();
        clearSettings();
        unmountCard(QStringLiteral("Card"));
        while (model_.rowCount() > 0)
            model_.removeVolume(0);
    }

    // Acts as a new program start on the same disk and settings. The model outlives the manager,
    // so its rows are emptied by hand, and the log is cleared after that so that it holds only the
    // calls of the new start.
    void restartManager(bool quarantine = false)
    {
        manager_.reset();
        model_.calls.clear();
        while (model_.rowCount() > 0)
            model_.removeVolume(0);
        model_.calls.clear();
        startManager(quarantine);
    }

    QTemporaryDir temp_;
    QString volumesRoot_;
    // The gate is what the timing tests use: close() holds the probe's query until open(),
    // waiting() tells how many are held, and mainThreadCalls() counts queries made on the main
    // thread.
    GatedVolumeSource<FakeVolumeSource> source_;
    FakeFolderItemsModel model_;
    DiskArrivalHelper notifier_;
    // Declared after the source, the model and the notifier, to which it holds pointers, so it is
    // also destroyed before them.
    std::unique_ptr<VolumeManager> manager_;
    bool confirmAnswer_ = true;
};

TEST_F(VolumeManagerTest, AddingStoresThePathWithoutSlashOnce)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    VolumeManager& manager = startManager();
    // Attached after the start, so only the two additions below can be counted.
    QSignalSpy changed(&manager, &VolumeManager::hasRootFoldersChanged);

    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    const QModelIndex first = manager.addRootFolder(photos + QLatin1Char('/'));
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(manager.rootFolders(), QStringList{photos});
    EXPECT_EQ(manager.volumeNameOf(photos), QStringLiteral("Card"));
    EXPECT_EQ(model_.volumeNames(), QStringList{QStringLiteral("Card")});
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList{photos});

    // Adding a known folder returns its existing index and neither stores it twice nor signals
    // again.
    EXPECT_EQ(manager.addRootFolder(photos), first);
    EXPECT_EQ(manager.rootFolders(), QStringList{photos});

    ASSERT_EQ(changed.count(), 1);
    // The argument tells whether there are bookmarks now: true for the first one added, false when
    // the last one goes.
    EXPECT_TRUE(changed.at(0).at(0).toBool());
}

TEST_F(VolumeManagerTest, VolumeLeavesAndComesBackWithItsBookmarks)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    VolumeManager& manager = startManager();
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    ASSERT_TRUE(manager.addRootFolder(photos).isValid());

    unmountCard(QStringLiteral("Card"));
    // The signal carries no drives; the manager has to find out what changed by asking the source.
    emit notifier_.DrivesRemoved({});
    settle();
    EXPECT_TRUE(model_.volumeNames().isEmpty());
    // The folder is gone from the disk, but so is its volume, so this is an absence and not a
    // deletion: the row leaves while the bookmark and its volume name stay.
    EXPECT_EQ(manager.rootFolders(), QStringList{photos});
    EXPECT_EQ(manager.volumeNameOf(photos), QStringLiteral("Card"));

    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    emit notifier_.DrivesAdded({});
    settle();
    EXPECT_EQ(model_.volumeNames(), QStringList{QStringLiteral("Card")});
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList{photos});
}

TEST_F(VolumeManagerTest, BookmarksOfAnUnmountedVolumeSurviveRestarts)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    startManager();
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    ASSERT_TRUE(manager_->addRootFolder(photos).isValid());

    unmountCard(QStringLiteral("Card"));
    restartManager();
    EXPECT_EQ(manager_->rootFolders(), QStringList{photos});
    EXPECT_TRUE(model_.volumeNames().isEmpty());

    // The second restart reads what the first one left stored, so a start that dropped the absent
    // folder from the settings would be noticed here.
    restartManager();
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    emit notifier_.DrivesAdded({});
    settle();
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList{photos});
}

// A bookmark whose folder was deleted is forgotten when its volume is shown,
// at once and in the stored list; the last one gone says the list is empty.
TEST_F(VolumeManagerTest, DeletedFolderIsForgottenWhenItsVolumeIsShown)
{
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    const QString other = volumeRoot(QStringLiteral("Card/Other"));
    struct Case {
        const char* name;
        // The two ways reach the check by different paths: the start reads the stored list, the
        // returning card meets a list already in memory.
        bool restart; // gone at the next start, else when the card comes back
        QStringList kept;
    };
    const Case cases[] = {
        {"card comes back without one folder", false, {QStringLiteral("Other")}},
        {"card comes back without any", false, {}},
        {"next start without one folder", true, {QStringLiteral("Other")}},
        {"next start without any", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mountCard(QStringLiteral("Card"), {QStringLiteral("Photos"), QStringLiteral("Other")});
        startManager();
        ASSERT_TRUE(manager_->addRootFolder(photos).isValid());
        ASSERT_TRUE(manager_->addRootFolder(other).isValid());
        if (c.restart) {
            // The manager is gone before the folders are, so only the next start can notice the
            // deletion.
            manager_.reset();
            QDir(photos).removeRecursively();
            if (c.kept.isEmpty())
                QDir(other).removeRecursively();
            while (model_.rowCount() > 0)
                model_.removeVolume(0);
            startManager();
        } else {
            unmountCard(QStringLiteral("Card"));
            emit notifier_.DrivesRemoved({});
            settle();
            // Attached once the removal has settled, so it counts only what the returning card
            // causes.
            QSignalSpy changed(manager_.get(), &VolumeManager::hasRootFoldersChanged);
            mountCard(QStringLiteral("Card"), c.kept);
            emit notifier_.DrivesAdded({});
            settle();
            // The signal reports a change between having bookmarks and having none. With Other
            // kept, losing Photos is silent; with none kept, one signal carries false.
            if (c.kept.isEmpty()) {
                ASSERT_EQ(changed.count(), 1);
                EXPECT_FALSE(changed.at(0).at(0).toBool());
            } else {
                EXPECT_EQ(changed.count(), 0);
            }
        }
        QStringList kept;
        for (const QString& folder : c.kept)
            kept << volumeRoot(QStringLiteral("Card/") + folder);
        EXPECT_EQ(manager_->rootFolders(), kept);
        EXPECT_EQ(manager_->hasRootFolders(), !kept.isEmpty());
        // Forgetting a deleted folder drops its stored volume name as well.
        EXPECT_TRUE(manager_->volumeNameOf(photos).isEmpty());
        if (!kept.isEmpty()) {
            EXPECT_EQ(model_.rootFoldersAt(0), kept);
        }

        // The folder made again is not a bookmark by itself.
        manager_->waitForSettingsWritten();
        manager_.reset();
        // The folder exists again before the next start, so an old entry still in the settings
        // would pass the disk check and come back. That is why the shortened list had to be
        // written first.
        QDir().mkpath(photos);
        while (model_.rowCount() > 0)
            model_.removeVolume(0);
        startManager();
        EXPECT_EQ(manager_->rootFolders(), kept);
        endCase();
    }
}

// A drive unplugged from a mount point that stays as an empty folder (as
// under /mnt) is not listed as mounted: its bookmarks wait for it.
TEST_F(VolumeManagerTest, BookmarksUnderAnEmptyMountPointWaitForTheDrive)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    startManager();
    ASSERT_TRUE(manager_->addRootFolder(photos).isValid());

    unmountCard(QStringLiteral("Card"));
    // The mount point exists on disk but the source does not list it. Taking the bare folder for a
    // mounted card would make Photos look deleted.
    QDir().mkpath(volumeRoot(QStringLiteral("Card")));
    emit notifier_.DrivesRemoved({});
    settle();
    restartManager();
    EXPECT_EQ(manager_->rootFolders(), QStringList{photos});
    EXPECT_EQ(manager_->volumeNameOf(photos), QStringLiteral("Card"));

    // With the bookmarked folder present again it is shown, although the source still lists no
    // card there.
    QDir().mkpath(photos);
    restartManager();
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList{photos});
}

// The drive mounted again at the empty mount point its row showed keeps the
// row and shows its bookmarks at once, or holds them in safe mode.
TEST_F(VolumeManagerTest, ADriveMountedAtItsEmptyMountPointShowsItsBookmarks)
{
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    for (const bool quarantine : {false, true}) {
        SCOPED_TRACE(quarantine ? "safe mode" : "normal start");
        mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
        startManager();
        ASSERT_TRUE(manager_->addRootFolder(photos).isValid());
        unmountCard(QStringLiteral("Card"));
        QDir().mkpath(volumeRoot(QStringLiteral("Card")));
        // This start makes a row from the empty mount point alone, without bookmarks, which the
        // two assertions below confirm as the starting state.
        restartManager(quarantine);
        ASSERT_EQ(model_.volumeNames(), QStringList{QStringLiteral("Card")});
        ASSERT_TRUE(model_.rootFoldersAt(0).isEmpty());
        // Attached after the restart, so it counts only the folder held back when the drive
        // arrives.
        QSignalSpy quarantined(manager_.get(), &VolumeManager::folderQuarantined);

        mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
        model_.calls.clear();
        emit notifier_.DrivesAdded({});
        settle();
        // The pattern keeps the log entries about whole rows, such as "insertVolume 0 alpha" or
        // "refreshVolume 0". A single refresh proves that the row was updated and not removed and
        // inserted again.
        EXPECT_EQ(model_.calls.filter(QRegularExpression(QStringLiteral("^\\w+Volume "))),
                  QStringList{QStringLiteral("refreshVolume 0")});
        EXPECT_TRUE(model_.volumeAt(0)->hasStorage());
        // Safe mode also covers folders that turn up after the start: the bookmark is held,
        // reported once, and shown only after it is restored.
        if (quarantine) {
            EXPECT_TRUE(model_.rootFoldersAt(0).isEmpty());
            EXPECT_EQ(quarantined.count(), 1);
            manager_->restoreQuarantinedFolder(photos);
        }
        EXPECT_EQ(model_.rootFoldersAt(0), QStringList{photos});
        EXPECT_EQ(manager_->rootFolders(), QStringList{photos});
        endCase();
    }
}

// A drive the file system table mounts outside the volume folders (at
// /data, say) leaves its bookmarks alone while it is not mounted; the same
// folder gone from a mounted disk is forgotten.
TEST_F(VolumeManagerTest, BookmarksBelowATableMountPointWaitWhileItIsNotMounted)
{
    // Lies outside the volume prefixes, so only the source's configured list can mark it as a
    // mount point.
    const QString data = temp_.path() + QStringLiteral("/data");
    const QString photos = data + QStringLiteral("/photos");
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "a mount point of the table" : "a plain folder");
        ASSERT_TRUE(QDir().mkpath(photos));
        // The configured entry ends with a slash, unlike the folder's own path, so the match has
        // to cope with that form.
        source_.configured = configured ? QStringList{data + QLatin1Char('/')} : QStringList{};
        startManager();
        ASSERT_TRUE(manager_->addRootFolder(photos).isValid());
        // The drive goes: its mount point stays as an empty folder.
        ASSERT_TRUE(QDir(photos).removeRecursively());
        restartManager();
        EXPECT_EQ(manager_->rootFolders(), configured ? QStringList{photos} : QStringList{});
        // A later drive event has to reach the same verdict as the start did.
        emit notifier_.DrivesAdded({});
        settle();
        EXPECT_EQ(manager_->rootFolders(), configured ? QStringList{photos} : QStringList{});
        endCase();
    }
    source_.configured.clear();
}

TEST_F(VolumeManagerTest, MalformedStoredEntriesAreSkippedOneByOne)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("A"), QStringLiteral("B")});
    const QString a = volumeRoot(QStringLiteral("Card/A"));
    const QString b = volumeRoot(QStringLiteral("Card/B"));
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("VolumeManager"));
        // b lacks its volume name, which init fills in from the mounted volumes.
        settings.setValue(QStringLiteral("RootFolders"),
                          QStringList{a, QString(), QStringLiteral("relative/folder"), b + QLatin1Char('/'), a});
        // The volume name of a folder is stored under the folder's own path as the key, next to
        // the list.
        settings.setValue(a, QStringLiteral("Card"));
        settings.endGroup();
    }

    VolumeManager& manager = startManager();
    // Of the five entries the empty and the relative one are dropped, b loses its slash and the
    // second a is a duplicate, which leaves a and b in their stored order.
    EXPECT_EQ(manager.rootFolders(), (QStringList{a, b}));
    EXPECT_EQ(manager.volumeNameOf(b), QStringLiteral("Card"));
    EXPECT_EQ(model_.rootFoldersAt(0), (QStringList{a, b}));
}

TEST_F(VolumeManagerTest, StoredListOfTheWrongTypeGivesNoBookmarks)
{
    {
        // The inner block destroys the settings object, and so hands its value over, before the
        // manager reads.
        QSettings settings;
        // Depending on the settings format the number may come back as a number or as the text
        // "42". The first gives no list and the second a relative entry, and neither may become a
        // bookmark.
        settings.setValue(QStringLiteral("VolumeManager/RootFolders"), 42);
    }
    VolumeManager& manager = startManager();
    EXPECT_FALSE(manager.hasRootFolders());
}

TEST_F(VolumeManagerTest, AProbedFolderIsAddedFromTheProbesAnswersAlone)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    VolumeManager& manager = startManager();
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    // rootFolderProbe() returns a function holding the disk work, which a caller can run on
    // another thread. Here it is called at once on the test's thread.
    const VolumeManager::RootFolderProbe probe = manager.rootFolderProbe(photos + QLatin1Char('/'))();
    EXPECT_EQ(probe.path, photos);
    EXPECT_TRUE(probe.isFolder);
    EXPECT_TRUE(probe.writable);


    // The source is not asked again: the probe's mounted list stands.
    source_.unmount(volumeRoot(QStringLiteral("Card")));
    // Same mount point under another name: a second query during the addition would store
    // "Renamed" and not "Card".
    source_.mount(QStringLiteral("Renamed"), volumeRoot(QStringLiteral("Card")));
    ASSERT_TRUE(manager.addRootFolder(probe).isValid());
    EXPECT_EQ(manager.rootFolders(), QStringList{photos});
    EXPECT_EQ(manager.volumeNameOf(photos), QStringLiteral("Card"));
    EXPECT_EQ(model_.volumeNames(), QStringList{QStringLiteral("Card")});
}

// A folder the user may read but not write, first of its volume, is
// bookmarked: it is browsed and catalogued, its edits kept in the catalog.
TEST_F(VolumeManagerTest, AnUnwritableFolderOfANewVolumeIsBookmarked)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    VolumeManager& manager = startManager();
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    VolumeManager::RootFolderProbe unwritable = manager.rootFolderProbe(photos)();
    // Set by hand because the real folder is writable, and file permissions would not stop a test
    // run as root.
    unwritable.writable = false;
    EXPECT_TRUE(manager.addRootFolder(unwritable).isValid());
    EXPECT_EQ(manager.rootFolders(), QStringList{photos});
    EXPECT_EQ(model_.volumeNames(), QStringList{QStringLiteral("Card")});
}

TEST_F(VolumeManagerTest, SettingsHoldListAndVolumeNames)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    // Lies below no volume prefix, so it belongs to the volume mounted at "/", which is "System".
    const QString home = temp_.path() + QStringLiteral("/home/Pictures");
    QDir().mkpath(home);
    startManager();
    ASSERT_TRUE(manager_->addRootFolder(photos).isValid());
    ASSERT_TRUE(manager_->addRootFolder(home).isValid());
    // Once the manager is gone its list must be in the settings; reading before that could miss a
    // pending write.
    manager_.reset();

    QSettings settings;
    settings.beginGroup(QStringLiteral("VolumeManager"));
    EXPECT_EQ(settings.value(QStringLiteral("RootFolders")).toStringList(), (QStringList{photos, home}));
    EXPECT_EQ(settings.value(photos).toString(), QStringLiteral("Card"));
    EXPECT_EQ(settings.value(home).toString(), QStringLiteral("System"));
}

TEST_F(VolumeManagerTest, NewVolumeSortingFirstIsInsertedAtRowZero)
{
    // The names differ in case on purpose: by character code "Beta" comes before "alpha", so the
    // expected order proves a comparison that ignores case.
    mountCard(QStringLiteral("Beta"), {QStringLiteral("x")});
    mountCard(QStringLiteral("alpha"), {QStringLiteral("y")});
    VolumeManager& manager = startManager();
    ASSERT_TRUE(manager.addRootFolder(volumeRoot(QStringLiteral("Beta/x"))).isValid());
    // Kept to check that the existing row moves down as the same object and is not built anew.
    VolumeInfo* beta = model_.volumeAt(0);
    model_.calls.clear();

    ASSERT_TRUE(manager.addRootFolder(volumeRoot(QStringLiteral("alpha/y"))).isValid());
    EXPECT_EQ(model_.volumeNames(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(model_.volumeAt(1), beta);
    EXPECT_FALSE(model_.calls.filter(QStringLiteral("removeVolume")).size());
    EXPECT_TRUE(model_.calls.contains(QStringLiteral("insertVolume 0 alpha")));
}

TEST_F(VolumeManagerTest, ChangedMountedStateRefreshesTheRowInPlace)
{
    // A card known only by its mount point is shown as an offline volume...
    QDir().mkpath(volumeRoot(QStringLiteral("Card/Photos")));
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    VolumeManager& manager = startManager();
    ASSERT_TRUE(manager.addRootFolder(photos).isValid());
    VolumeInfo* shown = model_.volumeAt(0);
    ASSERT_FALSE(shown->hasStorage());

    // ...then its folder goes and a mounted volume of the same name appears.
    QDir(volumeRoot(QStringLiteral("Card"))).removeRecursively();
    // Checks of the shown row go by the last answer, not the disk.
    EXPECT_TRUE(shown->isMounted());
    // The mounted volume has the name of the shown one but another mount point, so the two can
    // only be matched by name.
    QDir().mkpath(volumeRoot(QStringLiteral("Card2")));
    source_.mount(QStringLiteral("Card"), volumeRoot(QStringLiteral("Card2")));
    model_.calls.clear();
    emit notifier_.DrivesAdded({});
    settle();

    EXPECT_EQ(model_.calls, QStringList{QStringLiteral("refreshVolume 0")});
    // The row keeps its object and takes over the new data, so pointers to it stay valid while the
    // storage and the root path change.
    EXPECT_EQ(model_.volumeAt(0), shown);
    EXPECT_TRUE(shown->hasStorage());
    EXPECT_EQ(shown->rootPath(), volumeRoot(QStringLiteral("Card2")));
}

TEST_F(VolumeManagerTest, SameNamedMountsShareOneVolume)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("a")});
    QDir().mkpath(volumeRoot(QStringLiteral("Card1/b")));
    // Two mount points report the same name, as two cards with equal labels would; bookmarks are
    // grouped by that name.
    source_.mount(QStringLiteral("Card"), volumeRoot(QStringLiteral("Card1")));
    VolumeManager& manager = startManager();
    ASSERT_TRUE(manager.addRootFolder(volumeRoot(QStringLiteral("Card/a"))).isValid());

    ASSERT_EQ(manager.volumes().size(), 1);
    const VolumeInfo* card = manager.volumes().first();
    EXPECT_EQ(card->paths(), (QStringList{volumeRoot(QStringLiteral("Card")), volumeRoot(QStringLiteral("Card1"))}));
    // Nothing is bookmarked below the second mount point, yet its paths belong to the volume as
    // well.
    EXPECT_TRUE(card->containsPath(volumeRoot(QStringLiteral("Card1/b"))));
    EXPECT_TRUE(card->containsPath(volumeRoot(QStringLiteral("Card/a"))));
    // "Card" is a text prefix of "Card2", so containsPath() has to compare whole folder names and
    // not just the start of the string.
    EXPECT_FALSE(card->containsPath(volumeRoot(QStringLiteral("Card2/a"))));
}

TEST_F(VolumeManagerTest, RemovalAsksAndCancelChangesNothing)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("Photos")});
    VolumeManager& manager = startManager();
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    const QModelIndex node = manager.addRootFolder(photos);
    QSignalSpy changed(&manager, &VolumeManager::hasRootFoldersChanged);

    confirmAnswer_ = false;
    // The second argument asks for confirmation. A refusal returns false and leaves both the list
    // and the tree as they were.
    EXPECT_FALSE(manager.removeRootFolder(node, true));
    EXPECT_EQ(manager.rootFolders(), QStringList{photos});
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList{photos});

    confirmAnswer_ = true;
    // The index is looked up again because one taken earlier need not hold after changes to the
    // model.
    EXPECT_TRUE(manager.removeRootFolder(model_.indexForPath(photos, 0), true));
    EXPECT_FALSE(manager.hasRootFolders());
    // The bookmark goes at once, but the empty row is only removed when the probe has answered.
    settle();
    EXPECT_TRUE(model_.volumeNames().isEmpty());
    // Two attempts but one signal: the cancelled removal must not announce anything.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());

    // An invalid index is refused with false.
    EXPECT_FALSE(manager.removeRootFolder(QModelIndex(), false));
}

TEST_F(VolumeManagerTest, ModelRequestsReachTheManager)
{
    mountCard(QStringLiteral("Card"));
    // A decomposed "é" arrives from the file dialog; the bookmark is stored composed.
    const QString composed = volumeRoot(QStringLiteral("Card/Caf\u00e9"));
    // Only the composed spelling exists on disk. Where file names are compared byte by byte the
    // decomposed path would not be found, so it has to be composed before the disk is asked.
    QDir().mkpath(composed);
    VolumeManager& manager = startManager();
    emit model_.requestAddRootFolder(volumeRoot(QStringLiteral("Card/Cafe\u0301")));
    settle();
    EXPECT_EQ(manager.rootFolders(), QStringList{composed});

    // confirmAnswer_ is still true, so a question on this path would be answered with yes.
    emit model_.requestRemoveRootFolder(model_.indexForPath(composed, 0));

    settle();
    EXPECT_FALSE(manager.hasRootFolders());
}

TEST_F(VolumeManagerTest, FailedReAddKeepsTheBookmark)
{
    const QString pictures = temp_.path() + QStringLiteral("/home/Pictures");
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("VolumeManager"));
        settings.setValue(QStringLiteral("RootFolders"), QStringList{pictures});
        settings.setValue(pictures, QStringLiteral("System"));
    }
    // Even the start-up volume is gone, so no volume can be found for the folder.
    source_.volumes.clear();
    VolumeManager& manager = startManager();
    // The addition fails, but the stored entry is older than the attempt and must outlive it. The
    // folder was never created on disk either, and that alone does not count as deleted without a
    // mounted volume.
    EXPECT_FALSE(manager.addRootFolder(pictures).isValid());
    EXPECT_EQ(manager.rootFolders(), QStringList{pictures});
}

TEST_F(VolumeManagerTest, RemoveAllClearsRowsAndList)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("a"), QStringLiteral("b")});
    VolumeManager& manager = startManager();
    manager.addRootFolder(volumeRoot(QStringLiteral("Card/a")));
    manager.addRootFolder(volumeRoot(QStringLiteral("Card/b")));
    QSignalSpy changed(&manager, &VolumeManager::hasRootFoldersChanged);

    // Both folders go in one step, so the single signal below comes with the list already empty
    // and none is sent in between.
    manager.removeAllRootFolders();
    EXPECT_FALSE(manager.hasRootFolders());
    // Only the list goes; the names of the volumes stay, as after one removal.
    EXPECT_EQ(manager.volumeNameOf(volumeRoot(QStringLiteral("Card/a"))), QStringLiteral("Card"));
    settle();
    EXPECT_EQ(model_.rowCount(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
}

TEST_F(VolumeManagerTest, QuarantineHoldsFoldersUntilRestored)
{
    mountCard(QStringLiteral("Card"), {QStringLiteral("a"), QStringLiteral("b")});
    const QString a = volumeRoot(QStringLiteral("Card/a"));
    const QString b = volumeRoot(QStringLiteral("Card/b"));
    startManager();
    manager_->addRootFolder(a);
    manager_->addRootFolder(b);

    manager_.reset();
    while (model_.rowCount() > 0)
        model_.removeVolume(0);
    // Built by hand and not with restartManager(), because init() itself reports the held folders
    // and the spy must be attached before it runs.
    manager_ = std::make_unique<VolumeManager>(nullptr, &source_);
    QSignalSpy quarantined(manager_.get(), &VolumeManager::folderQuarantined);
    manager_->init(&notifier_, &model_, true);

    // There is no wait before these checks: the folders are already held when init() returns.
    EXPECT_EQ(quarantined.count(), 2);
    EXPECT_TRUE(model_.rootFoldersAt(0).isEmpty());
    QStringList held = manager_->quarantinedFolders();
    // Sorted so that the check does not depend on the order in which held folders are listed.
    held.sort();
    EXPECT_EQ(held, (QStringList{a, b}));

    manager_->restoreQuarantinedFolder(a);
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList{a});
    // Restoring one folder leaves the other one held.
    EXPECT_EQ(manager_->quarantinedFolders(), QStringList{b});

    // Removing a held folder deletes its bookmark too, whereas holding it only keeps it out of the
    // tree.
    manager_->removeQuarantinedFolder(b);
    EXPECT_EQ(manager_->rootFolders(), QStringList{a});
    EXPECT_TRUE(manager_->quarantinedFolders().isEmpty());
}

TEST_F(VolumeManagerTest, DiskWorkWaitsOffTheMainThreadAndTheTreeFollowsTheAnswer)
{
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    const QString trips = volumeRoot(QStringLiteral("Card/Trips"));
    const QStringList card { QStringLiteral("Card") };
    // Each case runs in a fixed order: before prepares with the gate open, act triggers the work
    // with the gate closed, held checks the tree while the query waits, and answered checks it
    // after the gate opens.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> act;
        // What the tree shows while the volume list is held, then after.
        std::function<void()> held;
        std::function<void()> answered;
    };
    // The lambdas only capture references here; they run later, against the manager started for
    // their own case.
    const QList<Case> cases = {
        { "a drive arrives",
          [&] {
              unmountCard(QStringLiteral("Card"));
              emit notifier_.DrivesRemoved({});
              settle();
          },
          [&] {
              // Trips is on the card but not bookmarked, so the answer must show Photos alone.
              mountCard(QStringLiteral("Card"), { QStringLiteral("Photos"), QStringLiteral("Trips") });
              emit notifier_.DrivesAdded({});
          },
          [&] { EXPECT_TRUE(model_.volumeNames().isEmpty()); },
          [&] {
              EXPECT_EQ(model_.volumeNames(), card);
              EXPECT_EQ(model_.rootFoldersAt(0), QStringList { photos });
          } },
        { "a drive leaves", [] {},
          [&] {
              unmountCard(QStringLiteral("Card"));
              emit notifier_.DrivesRemoved({});
          },
          [&] { EXPECT_EQ(model_.volumeNames(), card); },
          [&] {
              // The row goes but the bookmark stays, as the volume left and the folder was not
              // deleted.
              EXPECT_TRUE(model_.volumeNames().isEmpty());
              EXPECT_EQ(manager_->rootFolders(), QStringList { photos });
          } },
        { "a bookmark is removed", [] {},
          [&] { EXPECT_TRUE(manager_->removeRootFolder(model_.indexForPath(photos, 0), false)); },
          // The bookmark goes at once; its empty volume row when answered.
          [&] {
              EXPECT_FALSE(manager_->hasRootFolders());
              EXPECT_EQ(model_.volumeNames(), card);
              EXPECT_TRUE(model_.rootFoldersAt(0).isEmpty());
          },
          [&] { EXPECT_TRUE(model_.volumeNames().isEmpty()); } },
        { "the model re-adds a renamed folder", [] {},
          [&] { emit model_.requestAddRootFolder(trips); },
          [&] { EXPECT_EQ(manager_->rootFolders(), QStringList { photos }); },
          [&] {
              // Both lists change together when the answer is in, with the new folder after the
              // existing one.
              EXPECT_EQ(manager_->rootFolders(), (QStringList { photos, trips }));
              EXPECT_EQ(model_.rootFoldersAt(0), (QStringList { photos, trips }));
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mountCard(QStringLiteral("Card"), { QStringLiteral("Photos"), QStringLiteral("Trips") });
        startManager();
        ASSERT_TRUE(manager_->addRootFolder(photos).isValid());
        c.before();
        // Taken after the preparation, since addRootFolder() may ask the source on the main
        // thread. From here on the count must not rise, which is checked at the end of the case.
        const int mainThreadCalls = source_.mainThreadCalls();

        source_.close();
        c.act();
        // Waits until the probe has really reached the source; checking earlier could pass just
        // because nothing had started yet.
        ASSERT_TRUE(waitUntil([&] { return source_.waiting() == 1; }));
        // A manager waiting for its probe on the main thread would block this timer.
        EXPECT_TRUE(loopTurns());
        c.held();
        source_.open();
        settle();
        c.answered();
        EXPECT_EQ(source_.mainThreadCalls(), mainThreadCalls);

        endCase();
    }
}

TEST_F(VolumeManagerTest, ADriveLeavingAndComingBackQuicklyEndsShown)
{
    mountCard(QStringLiteral("Card"), { QStringLiteral("Photos") });
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    startManager();
    ASSERT_TRUE(manager_->addRootFolder(photos).isValid());

    // The first answer, without the card, is held while the card comes back.
    source_.close();
    unmountCard(QStringLiteral("Card"));
    emit notifier_.DrivesRemoved({});
    ASSERT_TRUE(waitUntil([&] { return source_.waiting() == 1; }));
    mountCard(QStringLiteral("Card"), { QStringLiteral("Photos") });
    // This signal arrives while the first probe is still running. If it were dropped, the outdated
    // answer would stand and the card would stay hidden.
    emit notifier_.DrivesAdded({});
    source_.open();
    settle();
    EXPECT_EQ(model_.volumeNames(), QStringList { QStringLiteral("Card") });
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList { photos });
}

TEST_F(VolumeManagerTest, ABookmarkRemovedWhileADriveArrivesStaysRemoved)
{
    mountCard(QStringLiteral("Card"), { QStringLiteral("Photos"), QStringLiteral("Trips") });
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    const QString trips = volumeRoot(QStringLiteral("Card/Trips"));
    startManager();
    ASSERT_TRUE(manager_->addRootFolder(photos).isValid());
    ASSERT_TRUE(manager_->addRootFolder(trips).isValid());

    source_.close();
    // An unrelated drive starts the probe, so the answer itself has nothing to do with the removed
    // bookmark.
    QDir().mkpath(volumeRoot(QStringLiteral("Other/Scans")));
    source_.mount(QStringLiteral("Other"), volumeRoot(QStringLiteral("Other")));
    emit notifier_.DrivesAdded({});
    ASSERT_TRUE(waitUntil([&] { return source_.waiting() == 1; }));
    // The probe began while Trips was still bookmarked. Its answer has to be applied to the list
    // as it is on arrival, or the removed folder would come back.
    ASSERT_TRUE(manager_->removeRootFolder(model_.indexForPath(trips, 0), false));
    source_.open();
    settle();
    EXPECT_EQ(manager_->rootFolders(), QStringList { photos });
    // Other is mounted but holds no bookmark, so it gets no row.
    EXPECT_EQ(model_.volumeNames(), QStringList { QStringLiteral("Card") });
    EXPECT_EQ(model_.rootFoldersAt(0), QStringList { photos });
}

// A folder renamed away and back: the re-add asked for first must not bring
// back the bookmark removed after it.
TEST_F(VolumeManagerTest, ARemovalIsNotOvertakenByAnEarlierReAdd)
{
    mountCard(QStringLiteral("Card"), { QStringLiteral("Photos") });
    const QString photos = volumeRoot(QStringLiteral("Card/Photos"));
    startManager();
    ASSERT_TRUE(manager_->addRootFolder(photos).isValid());

    source_.close();
    emit model_.requestAddRootFolder(photos);
    ASSERT_TRUE(waitUntil([&] { return source_.waiting() == 1; }));
    // The removal falls between the request and its answer, so the later action wins although the
    // folder still exists on disk.
    ASSERT_TRUE(manager_->removeRootFolder(model_.indexForPath(photos, 0), false));
    source_.open();
    settle();
    EXPECT_FALSE(manager_->hasRootFolders());
    EXPECT_TRUE(model_.volumeNames().isEmpty());

    // Asked for after the removal, a re-add bookmarks again.
    emit model_.requestAddRootFolder(photos);
    // The earlier removal cancels only the requests made before it, not this one.
    settle();
    EXPECT_EQ(manager_->rootFolders(), QStringList { photos });
}

TEST_F(VolumeManagerTest, AVolumeFoundReadOnlyKeepsThatAnswerWhileTheNextProbeIsHeld)
{
    const QString card = volumeRoot(QStringLiteral("Card"));
    // The offline case has only a folder on disk and no entry in the source, so its answer cannot
    // come from a listed volume.
    for (const bool mounted : { true, false }) {
        SCOPED_TRACE(mounted ? "a mounted card" : "an offline volume");
        if (mounted)
            mountCard(QStringLiteral("Card"), { QStringLiteral("DCIM") });
        else
            QDir().mkpath(card + QStringLiteral("/DCIM"));
        startManager();
        ASSERT_TRUE(manager_->addRootFolder(card + QStringLiteral("/DCIM")).isValid());
        ASSERT_EQ(model_.volumeNames(), QStringList { QStringLiteral("Card") });
        VolumeInfo* shown = model_.volumeAt(0);
        // The row already carries a real answer, so the false below means writable and not merely
        // unknown.
        EXPECT_TRUE(shown->isReadOnlyProbed());
        EXPECT_FALSE(shown->isReadOnly());

        // Remounted read-only: the shown row learns it from the next probe.
        source_.readOnlyRoots.insert(card);
        model_.calls.clear();
        emit notifier_.DrivesAdded({});
        settle();
        EXPECT_TRUE(shown->isReadOnly());
        // The changed flag alone is enough for a refresh, and the row is not replaced.
        EXPECT_EQ(model_.calls, QStringList { QStringLiteral("refreshVolume 0") });

        const int mainThreadCalls = source_.mainThreadCalls();
        source_.close();
        // The volume is writable again, but the shown row must keep the last answer until a new
        // one arrives. Emptying the set also lets the next round start with a writable volume.
        source_.readOnlyRoots.clear();
        emit notifier_.DrivesAdded({});
        ASSERT_TRUE(waitUntil([&] { return source_.waiting() == 1; }));
        EXPECT_TRUE(loopTurns());
        // Neither falling back to writable nor asking the disk is allowed while the probe is held;
        // the last check of the round covers the second.
        EXPECT_TRUE(shown->isReadOnly());
        source_.open();
        settle();
        EXPECT_FALSE(shown->isReadOnly());
        EXPECT_EQ(source_.mainThreadCalls(), mainThreadCalls);

        endCase();
    }
}

// Mounted read-only before the program started: the tree says so from the
// start, with no disk event.
TEST_F(VolumeManagerTest, AVolumeMountedReadOnlyBeforeTheStartShowsSo)
{
    const QString card = volumeRoot(QStringLiteral("Card"));
    mountCard(QStringLiteral("Card"), { QStringLiteral("DCIM") });
    // The first start only stores the bookmark. The volume becomes read-only before the restart,
    // so the flag must come from that start's own probe.
    startManager();
    ASSERT_TRUE(manager_->addRootFolder(card + QStringLiteral("/DCIM")).isValid());
    source_.readOnlyRoots.insert(card);
    restartManager();
    ASSERT_EQ(model_.volumeNames(), QStringList { QStringLiteral("Card") });
    EXPECT_TRUE(model_.volumeAt(0)->isReadOnly());
}

TEST(VolumeInfoTest, AssignmentKeepsFurtherPaths)
{
    // Built from a name and a path alone, so it has no storage record until the assignment below.
    VolumeInfo shown(QStringLiteral("Card"), QStringLiteral("/Volumes/Card"));
    shown.addPath(QStringLiteral("/Volumes/Card 1"));
    // The record comes from a real volume, so that it is valid; the name and the root are then set
    // to match the shown card.
    StorageVolume storage{QStorageInfo(QDir::tempPath())};
    storage.displayName = QStringLiteral("Card");
    storage.rootPath = QStringLiteral("/Volumes/Card");
    const VolumeInfo fresh(storage);

    // Assignment takes over the storage but keeps paths added to the shown object. Without that,
    // each refresh of a row would lose the second mount point of volumes sharing a name.
    shown = fresh;
    EXPECT_TRUE(shown.hasStorage());
    EXPECT_EQ(shown.paths(), (QStringList{QStringLiteral("/Volumes/Card"), QStringLiteral("/Volumes/Card 1")}));
}

TEST(VolumeInfoTest, AVolumeNotProbedTakesFilesAndAFreshOneWithoutAnAnswerKeepsTheShownOne)
{
    const StorageVolume storage{QStorageInfo(QDir::tempPath())};
    VolumeInfo shown(storage);
    EXPECT_FALSE(shown.isReadOnlyProbed());
    // Without an answer a volume counts as writable, and isReadOnlyProbed() is what tells this
    // default from a real result.
    EXPECT_FALSE(shown.isReadOnly());
    shown.setReadOnly(true);
    // The fresh object has no answer of its own, so its default must not wipe out the known
    // read-only state.
    shown = VolumeInfo(storage);
    EXPECT_TRUE(shown.isReadOnly());
    VolumeInfo probed(storage);
    probed.setReadOnly(false);
    // This one was probed, so its answer replaces the shown one even though it holds the same
    // value as the default.
    shown = probed;
    EXPECT_FALSE(shown.isReadOnly());
}

TEST(VolumeInfoTest, TheProbeTriesAWriteOnlyWhereTheStorageSaysReadOnlyOrThereIsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.path() + QStringLiteral("/gone");
    StorageVolume writable{QStorageInfo(dir.path())};
    // The next check needs storage that reports writable, so the test stops here on a read-only
    // temporary folder.
    ASSERT_FALSE(writable.info.isReadOnly());
    // A storage record that reports writable is believed without a write.
    writable.rootPath = missing;
    // The root does not exist, so a trial write would fail and give true; false shows that the
    // record alone decided.
    EXPECT_FALSE(VolumeInfo::probeReadOnly(writable));
    StorageVolume offline;
    // This volume has no storage record, so only a trial write can tell: it works in the existing
    // folder and fails in the missing one, which then counts as read-only.
    offline.rootPath = dir.path();
    EXPECT_FALSE(VolumeInfo::probeReadOnly(offline));
    offline.rootPath = missing;
    EXPECT_TRUE(VolumeInfo::probeReadOnly(offline));
}

} // namespace
