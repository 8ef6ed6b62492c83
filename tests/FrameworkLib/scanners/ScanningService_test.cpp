#include "ScanningService.h"

#include "BFXmpPathInfo.h"

#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "MediaLock.h"
#include "ReconcileRequestWatcher.h"
#include "Scanner.h"
#include "FileAccessOverride.h"
#include "ImageMediaItem.h"
#include "MediaItemsPool.h"
#include "MetaDataIO.h"
#include "OnItsThread.h"
#include "OtherUsersLinks.h"
#include "PlatformHelpers.h"
#include "ScannerTestApplication.h"
#include "ScannerTestCatalog.h"
#include "ScannerTestFiles.h"
#include "SharedFolderLinks.h"
#include "WaitFor.h"
#include "ScanningTreadmill.h"
#include "SidecarWriter.h"
#include "XMPLibInitContainer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

class ScanningServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureScannerTestApplication(); }

    // A service over a reconciler that is not started: requests wait in its
    // queue, where the test counts them.
    static std::unique_ptr<ScanningService> enabled()
    {
        return std::make_unique<ScanningService>(false, std::make_unique<FileReconcilerThread>("1.0"));
    }
    static int queued(const ScanningService& s)
    {
        return s.reconciler()->queuedRequestCount() + s.reconciler()->pendingFolderCount();
    }
};

void everyChange(ScanningService& s)
{
    const QDateTime t = QDateTime::currentDateTimeUtc();
    s.fileCreated("/p/", "a.jpg", t);
    s.fileModified("/p/", "a.jpg", t);
    s.fileRemoved("/p/", "a.jpg");
    s.fileMoved("/p/", "a.jpg", "/q/", "a.jpg", t);
    s.folderMoved("/p/", "/q/");
    s.folderRemoved("/p/");
    s.sidecarModified("/p/a.xmp", t, false);
    s.rescanFolder("/p/", true);
    s.addTreadmillPath("/p/");
}

} // namespace

TEST_F(ScanningServiceTest, ALaunchThatMustNotScanDoesNothingAndItsWatcherEndsAtOnce)
{
    ScanningService disabled(true, false, "1.0");
    everyChange(disabled);
    EXPECT_EQ(disabled.reconciler(), nullptr);
    EXPECT_EQ(disabled.treadmill(), nullptr);
    EXPECT_FALSE(disabled.isRunning());
    EXPECT_EQ(disabled.stateText(), QStringLiteral("Stopped"));
    EXPECT_TRUE(disabled.stateDetails().isEmpty());

    std::unique_ptr<ReconcileRequestWatcher> watcher(disabled.scanFolderWithWatcher("/p/"));
    ASSERT_TRUE(watcher);
    QSignalSpy done(watcher.get(), &ReconcileRequestWatcher::allDone);
    EXPECT_TRUE(done.wait(5000));

    ScanningService off(false, true, "1.0");
    everyChange(off);
    EXPECT_EQ(off.reconciler(), nullptr);
    EXPECT_EQ(off.treadmill(), nullptr);
    EXPECT_EQ(off.stateText(), QStringLiteral("Stopped"));
}

TEST_F(ScanningServiceTest, OnlyMediaFilesAndSidecarsBecomeRequestsAndCaseIsPartOfAName)
{
    auto s = enabled();
    const QDateTime t = QDateTime::currentDateTimeUtc();
    // The program's own sidecar of /p/photo.jpg, in its version folder.
    const FilePathString own =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(QStringLiteral("/p/photo.jpg")), BFXmpPathInfo::XmpCurrentVersion);
    ASSERT_FALSE(own.toString().endsWith(QLatin1String(".xmp"))) << own.toString().toStdString();
    struct Case {
        std::function<void()> call;
        int requests;
        const char* what;
    };
    const QList<Case> cases = {
        {[&] { s->fileCreated("/p/", "photo.xmp", t); }, 1, "a sidecar created"},
        {[&] { s->fileCreated("/p/", "notes.txt", t); }, 0, "another file created"},
        {[&] { s->fileRemoved("/p/", "photo.xmp"); }, 0, "a sidecar removed"},
        {[&] { s->fileCreated(own.folder(), own.fileName(), t); }, 1, "the program's own sidecar created"},
        {[&] { s->fileModified(own.folder(), own.fileName(), t); }, 1, "the program's own sidecar changed"},
        {[&] { s->fileCreated("/p/", own.fileName(), t); }, 0, "its kind outside the version folder"},
        {[&] { s->onFileDeleted(FilePathString(QStringLiteral("/p/photo.xmp"))); }, 1, "the watcher sees a sidecar go"},
        {[&] { s->onFileDeleted(own); }, 1, "the watcher sees the program's own go"},
        {[&] { s->onFileDeleted(FilePathString(QStringLiteral("/p/notes.txt"))); }, 0, "the watcher sees another file go"},
        {[&] { s->fileRemoved("/p/", "IMG.CR2"); }, 1, "a media file removed"},
        {[&] { s->fileRenamed("/p/", "A.JPG", "/p/", "a.jpg", t); }, 1, "a case-only rename"},
        {[&] { s->fileRenamed("/p/", "a.jpg", "/p/", "a.jpg", t); }, 0, "no rename"},
        {[&] { s->fileRenamed("/p/", "x.txt", "/p/", "x.jpg", t); }, 1, "becomes a media file"},
        {[&] { s->fileRenamed("/p/", "y.jpg", "/p/", "y.txt", t); }, 1, "stops being one"},
        {[&] { s->fileRenamed("/p/", "x.txt", "/p/", "y.txt", t); }, 0, "neither"},
        {[&] { s->rescanParentFolder("/p/sub/file.jpg"); }, 1, "the parent of a path"},
    };
    for (const Case& c : cases) {
        const int before = queued(*s);
        c.call();
        EXPECT_EQ(queued(*s) - before, c.requests) << c.what;
    }
}

TEST_F(ScanningServiceTest, StartRunsTheReconcilerAndShutdownStopsItOnce)
{
    auto s = enabled();
    s->addTreadmillPath("/p/");
    EXPECT_EQ(s->treadmill()->size(), 1);
    s->start();
    QElapsedTimer t;
    t.start();
    while (!s->isRunning() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(s->isRunning());
    EXPECT_NE(s->stateText(), QStringLiteral("Stopped"));
    ASSERT_FALSE(s->stateDetails().isEmpty());
    EXPECT_TRUE(s->stateDetails().first().startsWith(QStringLiteral("WTS: Status: Running")));

    s->shutdown();
    EXPECT_FALSE(s->isRunning());
    EXPECT_EQ(s->reconciler(), nullptr);
    EXPECT_EQ(s->treadmill(), nullptr);
    s->shutdown();
    everyChange(*s);
    EXPECT_EQ(s->stateText(), QStringLiteral("Stopped"));
}

TEST_F(ScanningServiceTest, TheHandlesStaticsReachTheInstalledServiceAndWithoutOneSayNone)
{
    Scanner::installService(nullptr);
    Scanner::start();
    Scanner::shutdown();
    EXPECT_FALSE(Scanner::isRunning());
    EXPECT_EQ(Scanner::stateName(), QStringLiteral("Scanner"));
    EXPECT_EQ(Scanner::stateText(), QStringLiteral("None"));
    EXPECT_TRUE(Scanner::stateDetails().isEmpty());

    std::shared_ptr<ScanningService> s = enabled();
    Scanner::installService(s);
    Scanner::start();
    QElapsedTimer t;
    t.start();
    while (!Scanner::isRunning() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(Scanner::isRunning());
    EXPECT_NE(Scanner::stateText(), QStringLiteral("Stopped"));
    EXPECT_FALSE(Scanner::stateDetails().isEmpty());

    // Stop asks the thread to end without waiting or disabling the service.
    Scanner::stop();
    t.restart();
    while (Scanner::isRunning() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_FALSE(Scanner::isRunning());
    EXPECT_NE(Scanner().reconciler(), nullptr);

    Scanner::shutdown();
    Scanner::shutdown();
    EXPECT_EQ(Scanner().reconciler(), nullptr);
    EXPECT_EQ(Scanner::stateText(), QStringLiteral("Stopped"));
    Scanner::installService(nullptr);
}

TEST_F(ScanningServiceTest, AFolderLockOnTheReconcilerTargetKeepsTheRunningReconcilerAway)
{
    std::shared_ptr<ScanningService> s = enabled();
    Scanner::installService(s);
    // Not running yet: nothing would answer, so the lock has no target.
    EXPECT_EQ(MediaLock(MediaLock::FileReconcilerTarget).targetCount(), 0);

    Scanner::start();
    ASSERT_TRUE(waitFor([] { return Scanner::isRunning(); }));
    MediaLock lock(MediaLock::FileReconcilerTarget);
    ASSERT_EQ(lock.targetCount(), 1);
    ASSERT_TRUE(lock.tryLockFolders(QStringLiteral("/locked/"), true, true, QString(), false, false, 5000));
    // The reconciler holds the folder for the lock: its own pass is refused.
    FileReconcilerThread* reconciler = s->reconciler();
    EXPECT_FALSE(reconciler->callBlockingReconcileLock(FolderString("/locked/"), FolderString(), false, false));
    ASSERT_TRUE(lock.tryUnlock(5000));
    EXPECT_TRUE(reconciler->callBlockingReconcileLock(FolderString("/locked/"), FolderString(), false, false));
    EXPECT_TRUE(reconciler->callBlockingReconcileUnlock());

    Scanner::shutdown();
    EXPECT_EQ(MediaLock(MediaLock::FileReconcilerTarget).targetCount(), 0);
    Scanner::installService(nullptr);
    EXPECT_EQ(MediaLock(MediaLock::FileReconcilerTarget).targetCount(), 0);
}

namespace {

// The installed service over the program's own reconciler and metadata
// reader, on real folders, with the real catalog; what is checked is what
// the catalog file holds.
class ScanningServiceCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ScannerTestCatalog::open());
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        root = QDir::cleanPath(dir.path());
        service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
        Scanner::installService(service);
    }

    void TearDown() override
    {
        Scanner::shutdown();
        Scanner::installService(nullptr);
    }

    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }

    QString catalogFile() const { return QDir(ScannerTestCatalog::folder()).filePath("lumivane.db"); }

    // The catalog's entries of a file of the test folder that are marked
    // deleted.
    int deletedEntries(const QString& fileName) const
    {
        return catalogCount(catalogFile(),
                            "SELECT COUNT(*) FROM Edits e JOIN MediaFiles m ON m.Id = e.MediaFileId "
                            "JOIN FolderEdits fe ON fe.EditId = e.Id JOIN Folders f ON f.Id = fe.FolderId "
                            "WHERE e.Deleted <> 0 AND m.FileName = ? AND (f.Path = ? OR f.Path = ?)",
                            {fileName, root, root + QLatin1Char('/')});
    }

    // The catalog's files under the test folder, by name below it.
    QHash<QString, QString> files() const
    {
        QHash<QString, QString> mine;
        const QHash<QString, QString> all = catalogFiles(catalogFile());
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it.key().startsWith(root + QLatin1Char('/')))
                mine.insert(it.key().mid(root.size() + 1), it.value());
        }
        return mine;
    }

    // The scanner threads start with the file access of the test's thread.
    static void start() { Scanner::start(); }

    // Rescans the test folder and its sub-folders as the program does for
    // changes made outside it, and waits until the catalog holds `expected`
    // names, each with a content hash, and `also` holds for them.
    bool rescanUntil(const QStringList& expected,
                     const std::function<bool(const QHash<QString, QString>&)>& also = nullptr)
    {
        QStringList names;
        const bool done = waitFor([&] {
            service->rescanFolder(root, true);
            QThread::msleep(200);
            const QHash<QString, QString> now = files();
            names = now.keys();
            names.sort();
            return names == expected &&
                   std::none_of(now.begin(), now.end(), [](const QString& hash) { return hash.isEmpty(); }) &&
                   (!also || also(now));
        }, 60000);
        if (!done)
            ADD_FAILURE() << "catalog holds " << names.join(", ").toStdString() << "; expected "
                          << expected.join(", ").toStdString();
        return done;
    }

    // A watcher of the folders, as the window's of the folders it shows,
    // quick to report.
    static std::unique_ptr<Brackenfold::FileSystemWatcher> watching(const QStringList& folders)
    {
        Brackenfold::WatcherOptions options;
        options.quietTimeMs = 100;
        options.delayIntervalMs = 50;
        auto watcher = std::make_unique<Brackenfold::FileSystemWatcher>(options);
        FolderStringSet paths;
        for (const QString& folder : folders)
            paths.insert(toFolderPath(folder));
        watcher->setCurrentPaths(paths);
        return watcher;
    }

    // Waits until the catalog holds `name` (a new photo made after the
    // changes to look at, which shows that the watcher reported them) and
    // the reconciler has nothing left to do.
    bool settledWith(const QString& name)
    {
        const bool settled = waitFor([&] {
            FileReconcilerThread* reconciler = service->reconciler();
            return files().contains(name) && reconciler->isIdle() &&
                   readOnItsThread(reconciler, [reconciler] { return reconciler->pendingScanCount(); }, -1) == 0 &&
                   reconciler->queuedRequestCount() == 0;
        }, 30000);
        if (!settled)
            ADD_FAILURE() << "catalog holds " << QStringList(files().keys()).join(" ").toStdString();
        return settled;
    }

    QTemporaryDir dir;
    QString root;
    std::shared_ptr<ScanningService> service;
};

} // namespace

TEST_F(ScanningServiceCatalogTest, ChangesMadeOutsideTheProgramReachTheCatalogFile)
{
    for (const auto& [name, colour] : {std::pair<QString, QString>{"a.jpg", "red"}, {"b.jpg", "green"},
                                       {"sub/c.jpg", "blue"}, {"r.jpg", "cyan"}, {"gone.jpg", "black"}})
        ASSERT_TRUE(makeTestJpeg(path(name), colour));
    ASSERT_TRUE(QDir().mkpath(path("other")));
    QFile(path("notes.txt")).open(QIODevice::WriteOnly);
    start();

    // A new folder.
    ASSERT_TRUE(rescanUntil({"a.jpg", "b.jpg", "gone.jpg", "r.jpg", "sub/c.jpg"}));
    const QHash<QString, QString> first = files();
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 5) << QStringList(first.values()).join(" ").toStdString();

    // Added, changed, renamed, moved to another folder, replaced and deleted.
    ASSERT_TRUE(makeTestJpeg(path("d.jpg"), "white"));
    // A change is told by the file's time (and size): the times are set apart
    // from the first ones, which the same second could otherwise repeat.
    const auto touch = [](const QString& file, int seconds) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) &&
               f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(seconds), QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(makeTestJpeg(path("a.jpg"), "yellow"));
    ASSERT_TRUE(touch(path("a.jpg"), 10));
    ASSERT_TRUE(QFile::rename(path("b.jpg"), path("b2.jpg")));
    ASSERT_TRUE(QFile::rename(path("sub/c.jpg"), path("other/c.jpg")));
    ASSERT_TRUE(makeTestJpeg(path("incoming/r.jpg"), "magenta"));
    ASSERT_TRUE(touch(path("incoming/r.jpg"), 20));
    ASSERT_EQ(std::rename(QFile::encodeName(path("incoming/r.jpg")).constData(),
                          QFile::encodeName(path("r.jpg")).constData()), 0);
    ASSERT_TRUE(QDir(path("incoming")).removeRecursively());
    ASSERT_TRUE(QFile::remove(path("gone.jpg")));

    // The changed and the replaced file are read again.
    EXPECT_TRUE(rescanUntil({"a.jpg", "b2.jpg", "d.jpg", "other/c.jpg", "r.jpg"}, [&](const QHash<QString, QString>& now) {
        return now.value("a.jpg") != first.value("a.jpg") && now.value("r.jpg") != first.value("r.jpg");
    }));
    const QHash<QString, QString> second = files();
    EXPECT_EQ(second.value("b2.jpg"), first.value("b.jpg"));
    EXPECT_EQ(second.value("other/c.jpg"), first.value("sub/c.jpg"));
}

TEST_F(ScanningServiceCatalogTest, AFolderThatCannotBeListedLosesNoRowOfTheCatalogFile)
{
    FileAccessOverrideDropped asUser;
    ASSERT_TRUE(asUser.active());
    ASSERT_TRUE(makeTestJpeg(path("a.jpg"), "red"));
    ASSERT_TRUE(makeTestJpeg(path("sub/b.jpg"), "green"));
    ASSERT_TRUE(makeTestJpeg(path("sub/c.jpg"), "blue"));
    start();
    ASSERT_TRUE(rescanUntil({"a.jpg", "sub/b.jpg", "sub/c.jpg"}));

    // c.jpg goes, and the listing of its folder fails from now on.
    ASSERT_TRUE(QFile::remove(path("sub/c.jpg")));
    ASSERT_TRUE(QFile::setPermissions(path("sub"), QFileDevice::WriteOwner));
    for (int i = 0; i < 3; ++i) {
        service->rescanFolder(root, true);
        QThread::msleep(500);
    }
    EXPECT_EQ(files().size(), 3);
    ASSERT_TRUE(QFile::setPermissions(path("sub"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
    EXPECT_TRUE(rescanUntil({"a.jpg", "sub/b.jpg"}));
}

TEST_F(ScanningServiceCatalogTest, AFileThatComesBackTakesBackItsCatalogEntry)
{
    ASSERT_TRUE(makeTestJpeg(path("a.jpg"), "red"));
    ASSERT_TRUE(makeTestJpeg(path("keep.jpg"), "green"));
    start();
    ASSERT_TRUE(rescanUntil({"a.jpg", "keep.jpg"}));
    const QString hash = files().value("a.jpg");

    // Taken away: its entry is kept as deleted.
    QTemporaryDir away;
    ASSERT_TRUE(QFile::rename(path("a.jpg"), away.filePath("a.jpg")));
    ASSERT_TRUE(rescanUntil({"keep.jpg"}));
    EXPECT_TRUE(waitFor([&] { return deletedEntries("a.jpg") == 1; }, 20000));

    // Back with the same content: the deleted entry is taken back rather
    // than left beside a new one.
    ASSERT_TRUE(QFile::rename(away.filePath("a.jpg"), path("a.jpg")));
    ASSERT_TRUE(rescanUntil({"a.jpg", "keep.jpg"}));
    EXPECT_EQ(files().value("a.jpg"), hash);
    EXPECT_TRUE(waitFor([&] { return deletedEntries("a.jpg") == 0; }, 20000)) << deletedEntries("a.jpg");
}

TEST_F(ScanningServiceCatalogTest, TheProgramsSidecarWriterWritesTheItemThePoolHolds)
{
    static XMPLibInitContainer xmp;
    ASSERT_TRUE(makeTestJpeg(path("a.jpg"), "red"));
    start();
    ASSERT_TRUE(rescanUntil({"a.jpg"}));

    // Handed a stale handle of the file, the writer writes the pool's item.
    MediaItemsPool pool(QStringLiteral("test"), 0);
    auto handle = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(16, 16));
    handle->setFilePath(FilePathString(path("a.jpg")));
    bool notLoaded = true;
    const VirtualMediaItem held = pool.itemAtFilePath(handle, &notLoaded);
    ASSERT_TRUE(held.isValid());
    EXPECT_FALSE(notLoaded);
    held.item()->setStarRating(3);

    SidecarWriter writer(nullptr);
    writer.start();
    writer.enqueue(1, {handle});
    writer.requestDump({}, true);
    QProcess exiftool;
    exiftool.start("exiftool", {"-j", "-n", "-XMP-xmp:Rating", MetaDataIO::SideCarWritePath(*held.item()).toString()});
    ASSERT_TRUE(exiftool.waitForFinished(30000));
    const QJsonDocument tags = QJsonDocument::fromJson(exiftool.readAllStandardOutput());
    EXPECT_EQ(tags.array().first().toObject().value("Rating").toInt(), 3) << tags.toJson().toStdString();
}

TEST_F(ScanningServiceCatalogTest, ASidecarIsCarriedOnlyWhenTheProgramDidNotCarryItAlready)
{
    static XMPLibInitContainer xmp;
    const QByteArray packet = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                              R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description )"
                              R"(rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt>)"
                              R"(<rdf:li xml:lang="x-default">Harbour</rdf:li></rdf:Alt></dc:title>)"
                              R"(</rdf:Description></rdf:RDF></x:xmpmeta>)";
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return QDir().mkpath(QFileInfo(file).path()) && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString own = QStringLiteral("Lumivane Software/Lumivane X7/");
    ASSERT_TRUE(makeTestJpeg(path("a.jpg"), "red"));
    ASSERT_TRUE(write(path(own + "a.jpg.lumivanex7"), packet));
    ASSERT_TRUE(makeTestJpeg(path("IMG.JPG"), "green"));
    // A base-name sidecar, which other files of the folder (IMG.CR2) may read.
    ASSERT_TRUE(write(path("IMG.xmp"), packet));
    start();
    ASSERT_TRUE(rescanUntil({"IMG.JPG", "a.jpg"}));

    // Renamed outside the program: its sidecar stays behind until the
    // reconciler carries it.
    ASSERT_TRUE(QFile::rename(path("a.jpg"), path("b.jpg")));
    Scanner().onFileRenamed(FilePathString(path("a.jpg")), FilePathString(path("b.jpg")));
    // Renamed by the program, which left the base-name sidecar for the
    // others and gave the photo a copy of its own.
    ASSERT_TRUE(QFile::rename(path("IMG.JPG"), path("New.JPG")));
    ASSERT_TRUE(write(path(own + "New.JPG.lumivanex7"), packet));
    Scanner().onFileMovedByProgram(FilePathString(path("IMG.JPG")), FilePathString(path("New.JPG")));

    EXPECT_TRUE(waitFor([&] {
        const QHash<QString, QString> now = files();
        return now.contains("b.jpg") && now.contains("New.JPG") && now.size() == 2;
    }, 20000)) << QStringList(files().keys()).join(" ").toStdString();
    EXPECT_TRUE(waitFor([&] { return read(path(own + "b.jpg.lumivanex7")) == packet; }, 20000));
    EXPECT_FALSE(QFileInfo::exists(path(own + "a.jpg.lumivanex7")));
    EXPECT_EQ(read(path("IMG.xmp")), packet);
    EXPECT_EQ(read(path(own + "New.JPG.lumivanex7")), packet);
    EXPECT_FALSE(QFileInfo::exists(path(own + "New.JPG.lumivanex7.displaced")));
}

// A folder everyone may write in, shown in the window (watched): another
// user (the stand-in 65534) puts a link there to the photographer's private
// photo, beside a new photo of the folder's own. The watcher leaves the link
// out, as the folder's scan does: the catalog never holds it, and what it
// leads to is never read.
TEST_F(ScanningServiceCatalogTest, ALinkThatAppearsInAWatchedSharedFolderIsLeftOutAsTheScanLeavesItOut)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(makeTestJpeg(path("private/IMG_0600.jpg"), "red"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("private/IMG_0600.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(makeTestJpeg(path("shared/a.jpg"), "green"));
    ASSERT_TRUE(OtherUsersLinks::share(path("shared")));
    start();
    ASSERT_TRUE(rescanUntil({"private/IMG_0600.jpg", "shared/a.jpg"}));

    const auto watcher = watching({path("shared")});
    ASSERT_TRUE(OtherUsersLinks::plant(path("shared/IMG_0600.jpg"), path("private/IMG_0600.jpg")));
    ASSERT_TRUE(makeTestJpeg(path("shared/b.jpg"), "blue"));
    // The new photo shows that the watcher reported what appeared; the link
    // came first.
    EXPECT_TRUE(settledWith("shared/b.jpg"));
    EXPECT_FALSE(files().contains("shared/IMG_0600.jpg")) << QStringList(files().keys()).join(" ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("shared/Lumivane Software")));

    // Told as a change, and at a rescan, it stays out.
    Scanner().onFileChanged(FilePathString(path("shared/IMG_0600.jpg")));
    EXPECT_TRUE(rescanUntil({"private/IMG_0600.jpg", "shared/a.jpg", "shared/b.jpg"}));
}

// A folder everyone may write in, shown in the window (watched) and scanned
// once: another user (the stand-in 65534) then plants `privdir` there, a
// link to the photographer's private folder (0700). The watcher enters no
// folder through it, as the first scan did not: the catalog gets no folder
// below the link and no file is read through it, also when the folder is
// told as added or rescanned; Move to Trash of the photograph as seen
// through the link leaves the real one, and its folder, as they are.
TEST_F(ScanningServiceCatalogTest, AFolderLinkThatAppearsInAWatchedSharedFolderIsNeverEntered)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    ASSERT_TRUE(makeTestJpeg(path("private/private.jpg"), "red"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("private")).constData(), 0700), 0);
    ASSERT_TRUE(makeTestJpeg(path("shared/a.jpg"), "green"));
    ASSERT_TRUE(OtherUsersLinks::share(path("shared")));
    start();
    const QStringList names{"private/private.jpg", "shared/a.jpg"};
    ASSERT_TRUE(rescanUntil(names));
    const auto foldersBelowTheLink = [&] {
        return catalogCount(catalogFile(), "SELECT COUNT(*) FROM Folders WHERE Path LIKE ?",
                            {path("shared/privdir") + QLatin1Char('%')});
    };

    const auto watcher = watching({path("shared")});
    ASSERT_TRUE(OtherUsersLinks::plant(path("shared/privdir"), path("private")));
    ASSERT_TRUE(makeTestJpeg(path("shared/b.jpg"), "blue"));
    EXPECT_TRUE(settledWith("shared/b.jpg"));
    const auto throughTheLink = [&] {
        QStringList found;
        for (const QString& name : files().keys()) {
            if (name.startsWith("shared/privdir"))
                found << name;
        }
        return found;
    };
    EXPECT_EQ(throughTheLink(), QStringList());
    EXPECT_EQ(foldersBelowTheLink(), 0);

    // Told as added, and rescanned on its own and with its folder.
    Scanner().onFolderAdded(path("shared/privdir"), true);
    service->rescanFolder(path("shared/privdir"), true);
    EXPECT_TRUE(rescanUntil({"private/private.jpg", "shared/a.jpg", "shared/b.jpg"}));
    EXPECT_EQ(throughTheLink(), QStringList());
    EXPECT_EQ(foldersBelowTheLink(), 0);

    QString why;
    EXPECT_FALSE(moveToTrash(QFileInfo(path("shared/privdir/private.jpg"))));
    EXPECT_FALSE(moveToTrashOrRemove(QFileInfo(path("shared/privdir/private.jpg")), &why));
    EXPECT_EQ(why, SharedFolderLinks::refusal(path("shared/privdir")));
    EXPECT_TRUE(QFileInfo(path("private/private.jpg")).isFile());
    EXPECT_EQ(OtherUsersLinks::modeOf(path("private")), 0700);
}

// Known photographs whose names become links while their folders are shown
// (watched): the user's own links in a private folder, as deduplicating
// tools make them (one put in place by a rename, one after the photo was
// removed), and another user's (the stand-in 65534, root only) in a folder
// its group may write in, to the user's private photo. The watcher keeps
// each item as it was, unread, as the folders' scan keeps it: the catalog
// still holds every one (none is marked deleted) with the content it read
// before, and a rescan agrees.
TEST_F(ScanningServiceCatalogTest, APhotoWhoseNameBecomesALinkKeepsItsItemAsTheScanKeepsIt)
{
    const bool otherUser = OtherUsersLinks::canPlayAnotherUser();
    ASSERT_TRUE(makeTestJpeg(path("own/a.jpg"), "red"));
    ASSERT_TRUE(makeTestJpeg(path("own/c.jpg"), "blue"));
    ASSERT_TRUE(makeTestJpeg(path("kept/a.jpg"), "yellow"));
    ASSERT_TRUE(makeTestJpeg(path("kept/c.jpg"), "cyan"));
    QStringList names{"kept/a.jpg", "kept/c.jpg", "own/a.jpg", "own/c.jpg"};
    if (otherUser) {
        ASSERT_TRUE(makeTestJpeg(path("private/IMG_0600.jpg"), "white"));
        ASSERT_EQ(::chmod(QFile::encodeName(path("private/IMG_0600.jpg")).constData(), 0600), 0);
        ASSERT_TRUE(makeTestJpeg(path("group/x.jpg"), "black"));
        ASSERT_TRUE(OtherUsersLinks::share(path("group"), 0775));
        names << "group/x.jpg"
              << "private/IMG_0600.jpg";
    }
    names.sort();
    start();
    ASSERT_TRUE(rescanUntil(names));
    const QHash<QString, QString> before = files();

    const auto watcher = watching({path("own"), path("group")});
    const auto link = [](const QString& target, const QString& at) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    ASSERT_TRUE(link(path("kept/a.jpg"), path("own/.a.jpg.link")));
    ASSERT_EQ(std::rename(QFile::encodeName(path("own/.a.jpg.link")).constData(),
                          QFile::encodeName(path("own/a.jpg")).constData()),
              0);
    ASSERT_TRUE(QFile::remove(path("own/c.jpg")));
    ASSERT_TRUE(link(path("kept/c.jpg"), path("own/c.jpg")));
    if (otherUser) {
        ASSERT_TRUE(QFile::remove(path("group/x.jpg")));
        ASSERT_TRUE(OtherUsersLinks::plant(path("group/x.jpg"), path("private/IMG_0600.jpg")));
    }
    // A new photo shows that the watcher reported what came before it.
    ASSERT_TRUE(makeTestJpeg(path("own/new.jpg"), "green"));
    EXPECT_TRUE(settledWith("own/new.jpg"));
    const QHash<QString, QString> after = files();
    for (const QString& name : names)
        EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();

    // Told as a change, and at a rescan, each stays as it was.
    Scanner().onFileChanged(FilePathString(path("own/a.jpg")));
    names << "own/new.jpg";
    names.sort();
    EXPECT_TRUE(rescanUntil(names));
    const QHash<QString, QString> rescanned = files();
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(rescanned.value(it.key()), it.value()) << it.key().toStdString();
}
