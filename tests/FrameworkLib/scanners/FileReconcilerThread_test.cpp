// The reconciler on real folders in a temporary home, with the real catalog,
// its real scanner threads and JPEG files made by ImageMagick.
#include "AbstractMediaItemsPoolPrivate.h"
#include "ConsoleLines.h"
#include "FileAccessOverride.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "ImageMediaItem.h"
#include "MediaFileScannerThread.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaLock.h"
#include "OnItsThread.h"
#include "ScannerTestCatalog.h"
#include "ScannerTestFiles.h"
#include "SanitizerTiming.h"
#include "ThreadCpuTime.h"
#include "WaitFor.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <limits>
#include <memory>

namespace {

using R = ReconcileRequest;

const QString kVersion = QStringLiteral("7.0.test");

// Reads what the test needs of a file: a content hash, as the program's
// metadata reader would.
bool hashReader(VirtualMediaItem& items)
{
    QFile file(items.item()->mediaFile().path().toString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
    for (const MediaItemPtr& item : items.items())
        item->mediaFile().setHash(QUuid::fromRfc4122(digest));
    return true;
}

// Where a test's reader holds its reads until the test lets them go on.
struct ReadGate
{
    // Opens the gate when it goes, on any way out of the test, so that a
    // failed step does not leave the reconciler's stop waiting for the reads.
    struct OpenedAtTheEnd
    {
        std::shared_ptr<ReadGate> gate;
        ~OpenedAtTheEnd() { gate->open = true; }
    };

    void waitUntilOpen() const
    {
        while (!open.load())
            QThread::msleep(1);
    }

    std::atomic<bool> open{false};
};

// A gate that also counts the reads that reached it.
struct CountedReadGate : ReadGate
{
    std::atomic<int> done{0};
};

class FileReconcilerThreadTest : public ::testing::Test
{
protected:
    // Whether a gated read hashes the file before it waits at the gate (the
    // content it saw when it came) or after (the content once let go).
    enum class HashRead { BeforeTheGate, AfterTheGate };

    // Starts with reads that are counted as they reach the gate the test
    // opens, and hash the file before or after waiting there.
    std::shared_ptr<CountedReadGate> startWithGatedReads(HashRead hash = HashRead::BeforeTheGate)
    {
        const auto reads = std::make_shared<CountedReadGate>();
        reconciler = std::make_unique<FileReconcilerThread>(kVersion, [reads, hash](VirtualMediaItem& vmi) {
            const bool read = hash == HashRead::BeforeTheGate ? hashReader(vmi) : true;
            ++reads->done;
            reads->waitUntilOpen();
            return hash == HashRead::BeforeTheGate ? read : hashReader(vmi);
        });
        recordReconciled();
        reconciler->start();
        return reads;
    }

    // Writes a yellow JPEG over `path`; the hash the catalog should end with.
    static QUuid changeToYellow(const QString& path)
    {
        if (!makeTestJpeg(path, "yellow"))
            return QUuid();
        QFile changed(path);
        if (!changed.open(QIODevice::ReadOnly))
            return QUuid();
        return QUuid::fromRfc4122(QCryptographicHash::hash(changed.readAll(), QCryptographicHash::Md5));
    }

    void SetUp() override
    {
        ASSERT_TRUE(ScannerTestCatalog::open());
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        root = toFolderPath(dir.path());
    }

    void TearDown() override { stop(); }

    // With the test's hash reader, or the program's own metadata reader.
    void start(bool ownReader = false)
    {
        reconciler = ownReader ? std::make_unique<FileReconcilerThread>(kVersion)
                               : std::make_unique<FileReconcilerThread>(kVersion, hashReader);
        recordReconciled();
        reconciler->start();
    }

    // Keeps every request the reconciler answers, for wasReconciled.
    void recordReconciled()
    {
        QObject::connect(reconciler.get(), &FileReconcilerThread::reconciled, reconciler.get(),
                         [this](ReconcileRequest req) {
                             QMutexLocker locker(&reconciledLock);
                             reconciled << req;
                         }, Qt::DirectConnection);
    }

    void stop()
    {
        if (!reconciler)
            return;
        reconciler->quit();
        reconciler->wait();
        reconciler.reset();
    }

    // Scans the folder tree and waits until the scan of the folder itself
    // has been reconciled and the scanner has nothing left to do.
    bool scan(const QString& folder)
    {
        const FolderReconcileRequest req(R::CauseScan, folder);
        reconciler->enqueueRequest(req);
        const bool done = waitFor([&] { return wasReconciled(req); }, 20000) && settle();
        if (!done)
            ADD_FAILURE() << reconciler->statusLines().join("\n").toStdString() << " state " << req.state()
                          << " done " << req.doneMask() << " pending " << req.pendingMask() << " scans "
                          << countOnItsThread(&FileReconcilerThread::pendingScanCount);
        return done;
    }

    // One of the reconciler's counts, read on its own thread: the test's
    // thread would read its maps while that thread changes them. -1 when the
    // thread does not answer.
    int countOnItsThread(int (FileReconcilerThread::*count)() const)
    {
        FileReconcilerThread* r = reconciler.get();
        return readOnItsThread(r, [r, count] { return (r->*count)(); }, -1);
    }

    // Waits until the reconciler has nothing left to do. Read at one moment
    // on its thread: from here a read's answer could be seen filled in the
    // pool before the reconcile it queues next (the file's matching against
    // its content) is in the queue.
    bool settle()
    {
        FileReconcilerThread* r = reconciler.get();
        return waitFor([r] {
            return readOnItsThread(r, [r] {
                return r->isIdle() && r->pendingScanCount() == 0 && r->queuedRequestCount() == 0 &&
                       r->pendingFolderCount() == 0;
            }, false);
        }, 20000);
    }

    // The catalog's record of a file; empty when it has none.
    static MediaFile record(const QString& path)
    {
        bool notLoaded = false;
        return AbstractMediaItemsPoolPrivate::instance()->mediaFile(FilePathString(path), notLoaded);
    }

    // The bytes of a test JPEG of that colour; empty when it cannot be made.
    QByteArray jpegBytes(const char* colour) const
    {
        const QString model = root + "model.jpg";
        QFile file(model);
        if (!makeTestJpeg(model, colour) || !file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray bytes = file.readAll();
        file.close();
        return QFile::remove(model) ? bytes : QByteArray();
    }

    static bool filled(const QString& path) { return !record(path).hash().isNull(); }
    static bool known(const QString& path) { return !record(path).path().fileName().isEmpty(); }

    QTemporaryDir dir;
    QString root;
    std::unique_ptr<FileReconcilerThread> reconciler;
    // Filled on the reconciler's thread, read on the test's.
    bool wasReconciled(const ReconcileRequest& request) const
    {
        QMutexLocker locker(&reconciledLock);
        return reconciled.contains(request);
    }

    mutable QMutex reconciledLock;
    QList<ReconcileRequest> reconciled;
};

TEST(FileReconcilerThreadLevels, SpeedSettingsAndTheirIntervals)
{
    const struct {
        int setting;
        int level;
        const char* name;
        int interval;
    } cases[] = {
        {-7, 0, "Fast", 1},      {0, 0, "Fast", 1},        {249, 0, "Fast", 1},       {250, 250, "MedFast", 100},
        {600, 500, "Normal", 500}, {999, 750, "MedSlow", 2000}, {1000, 1000, "Slow", 4000}, {5000, 1000, "Slow", 4000},
    };
    for (const auto& c : cases) {
        const int level = FileReconcilerThread::quantiseLevel(c.setting);
        EXPECT_EQ(level, c.level) << c.setting;
        EXPECT_EQ(FileReconcilerThread::nameForLevel(level), c.name) << c.setting;
        EXPECT_EQ(FileReconcilerThread::intervalForLevel(level), c.interval) << c.setting;
    }
    EXPECT_EQ(FileReconcilerThread::nameForLevel(333), "INVALID");
    EXPECT_EQ(FileReconcilerThread::intervalForLevel(333), 500);
}

TEST(FileReconcilerThreadQueues, FolderScansCollapseByExactPath)
{
    ensureScannerTestApplication();
    // A setting that is not a number reads as 0, the "Fast" level.
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), QStringLiteral("quick"));
    FileReconcilerThread reconciler(kVersion);
    EXPECT_EQ(reconciler.backgroundThrottle(), 0);
    EXPECT_EQ(FileReconcilerThread::nameForLevel(reconciler.backgroundThrottle()), "Fast");
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 600);
    reconciler.updateBackgroundThrottle();
    EXPECT_EQ(reconciler.backgroundThrottle(), 500);
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    reconciler.updateBackgroundThrottle();
    EXPECT_EQ(reconciler.backgroundThrottle(), 0);

    const FolderReconcileRequest first(R::CauseScan, "/a/B");
    const FolderReconcileRequest again(R::CauseScan, "/a/B/");
    reconciler.enqueueRequest(first);
    reconciler.enqueueRequest(again);
    reconciler.enqueueRequest(FolderReconcileRequest(R::CauseScan, "/A/b/"));
    reconciler.enqueueRequest(FileReconcileRequest(R::CauseAdded, "/a/B", ""));
    reconciler.enqueueRequest(R());
    EXPECT_EQ(reconciler.pendingFolderCount(), 2);
    EXPECT_EQ(reconciler.queuedRequestCount(), 0);
    // The pending request took the watchers of the one folded into it.
    EXPECT_EQ(first.watcherRegistries().size(), 2);
    EXPECT_TRUE(first.watcherRegistries().contains(again.firstRegistry()));
}

TEST_F(FileReconcilerThreadTest, ANewFolderIsScannedIntoTheCatalog)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    ASSERT_TRUE(makeTestJpeg(root + "b.jpg", "green"));
    ASSERT_TRUE(makeTestJpeg(root + "sub/c.jpg", "blue"));
    QFile(root + "notes.txt").open(QIODevice::WriteOnly);
    start();
    ASSERT_TRUE(scan(root));
    EXPECT_TRUE(waitFor([&] { return filled(root + "a.jpg") && filled(root + "b.jpg") && filled(root + "sub/c.jpg"); }));
    EXPECT_FALSE(known(root + "notes.txt"));
    EXPECT_NE(record(root + "a.jpg").hash(), record(root + "b.jpg").hash());
}

TEST_F(FileReconcilerThreadTest, ChangesMadeOutsideAreReconciled)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    ASSERT_TRUE(makeTestJpeg(root + "b.jpg", "green"));
    ASSERT_TRUE(makeTestJpeg(root + "sub/c.jpg", "blue"));
    start();
    ASSERT_TRUE(scan(root));
    ASSERT_TRUE(waitFor([&] { return filled(root + "a.jpg") && filled(root + "b.jpg") && filled(root + "sub/c.jpg"); }));
    const QUuid before = record(root + "a.jpg").hash();

    ASSERT_TRUE(QFile::remove(root + "b.jpg"));
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "yellow"));
    QFile changed(root + "a.jpg");
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10), QFileDevice::FileModificationTime));
    changed.close();
    ASSERT_TRUE(makeTestJpeg(root + "d.jpg", "white"));
    // Only the letter case changes: another name, so another file.
    ASSERT_TRUE(QFile::rename(root + "sub/c.jpg", root + "sub/C.jpg"));

    ASSERT_TRUE(scan(root));
    EXPECT_TRUE(waitFor([&] {
        return !known(root + "b.jpg") && filled(root + "d.jpg") && filled(root + "sub/C.jpg") &&
               !known(root + "sub/c.jpg") && record(root + "a.jpg").hash() != before;
    }));
    EXPECT_FALSE(record(root + "a.jpg").hash().isNull());
}

TEST_F(FileReconcilerThreadTest, AMovedFileKeepsItsItemAndItsSidecarFollows)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    QFile sidecar(root + "a.jpg.xmp");
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    sidecar.close();
    start();
    ASSERT_TRUE(scan(root));
    ASSERT_TRUE(waitFor([&] { return filled(root + "a.jpg"); }));
    const QUuid hash = record(root + "a.jpg").hash();

    ASSERT_TRUE(QDir().mkpath(root + "other"));
    ASSERT_TRUE(QFile::rename(root + "a.jpg", root + "other/a.jpg"));
    const FileReconcileRequest moved(root, "a.jpg", root + "other", "a.jpg", QFileInfo(root + "other/a.jpg").lastModified(),
                                     false);
    reconciler->enqueueRequest(moved);
    ASSERT_TRUE(waitFor([&] { return wasReconciled(moved); }));
    EXPECT_FALSE(known(root + "a.jpg"));
    EXPECT_EQ(record(root + "other/a.jpg").hash(), hash);
    EXPECT_FALSE(QFileInfo::exists(root + "a.jpg.xmp"));
    EXPECT_TRUE(QFileInfo(root + "other/Lumivane Software/Lumivane X7/a.jpg.lumivanex7").isFile());
}

// Exiv2 would spend seconds on a sidecar of 40,000 distinct names or of
// 80,000 structures in a list, with nothing to stop it: the scan passes over
// those sidecars at once, keeps the files and their sidecars, and reads the
// photo beside them with 10,000 keywords.
TEST_F(FileReconcilerThreadTest, HostileSidecarsHoldNoReader)
{
    const QByteArray head = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                            "xmlns:my='http://example.com/my/' xmlns:dc='http://purl.org/dc/elements/1.1/'>";
    const QByteArray tail = "</rdf:Description></rdf:RDF></x:xmpmeta>";
    QByteArray names, keywords;
    for (int i = 0; i < 40000; ++i)
        names += "<my:p" + QByteArray::number(i) + ">v</my:p" + QByteArray::number(i) + ">";
    for (int i = 0; i < 10000; ++i)
        keywords += "<rdf:li>k" + QByteArray::number(i) + "</rdf:li>";
    const QByteArray hostile = head + names + tail;
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    ASSERT_TRUE(write(root + "a.jpg.xmp", hostile));
    const QByteArray region = "<rdf:li rdf:parseType='Resource'><my:name>n</my:name></rdf:li>";
    const QByteArray regions = head + "<my:regions><rdf:Bag>" + region.repeated(80000) + "</rdf:Bag></my:regions>" + tail;
    ASSERT_TRUE(makeTestJpeg(root + "c.jpg", "blue"));
    ASSERT_TRUE(write(root + "c.jpg.xmp", regions));
    ASSERT_TRUE(makeTestJpeg(root + "b.jpg", "green"));
    ASSERT_TRUE(write(root + "b.jpg.xmp", head + "<dc:subject><rdf:Bag>" + keywords + "</rdf:Bag></dc:subject>" + tail));
    start(true);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(scan(root));
    EXPECT_TRUE(waitFor([&] { return known(root + "a.jpg") && filled(root + "c.jpg") && filled(root + "b.jpg"); },
                        20000));
    EXPECT_LT(timer.elapsed(), SanitizerTiming::scaled(10000));
    QFile sidecar(root + "a.jpg.xmp");
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(sidecar.readAll(), hostile);
    QFile regionsSidecar(root + "c.jpg.xmp");
    ASSERT_TRUE(regionsSidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(regionsSidecar.readAll(), regions);
}

TEST_F(FileReconcilerThreadTest, AFailedListingDeletesNothing)
{
    FileAccessOverrideDropped asUser;
    ASSERT_TRUE(asUser.active());
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    ASSERT_TRUE(makeTestJpeg(root + "b.jpg", "green"));
    start();
    ASSERT_TRUE(scan(root));
    ASSERT_TRUE(waitFor([&] { return filled(root + "a.jpg") && filled(root + "b.jpg"); }));

    // b.jpg goes, and the folder can no longer be listed: the listing says
    // nothing about what is gone.
    ASSERT_TRUE(QFile::remove(root + "b.jpg"));
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::WriteOwner));
    EXPECT_TRUE(scan(root));
    EXPECT_TRUE(known(root + "a.jpg"));
    EXPECT_TRUE(known(root + "b.jpg"));
    // A report that a file went, and a scan result saying it is missing, do
    // not delete it either while its folder cannot be seen into.
    const FileReconcileRequest removed = FileReconcileRequest::removed(root, "a.jpg");
    reconciler->enqueueRequest(removed);
    EXPECT_TRUE(waitFor([&] { return wasReconciled(removed); }) && settle());
    EXPECT_TRUE(known(root + "a.jpg"));
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // Readable again, the next scan sees b.jpg gone.
    ASSERT_TRUE(scan(root));
    EXPECT_TRUE(waitFor([&] { return !known(root + "b.jpg"); }));
    EXPECT_TRUE(known(root + "a.jpg"));
}

// The catalog's folders below the scanned one cannot be read: the scan is
// taken back and tried again at once, not left waiting for its time-out.
TEST_F(FileReconcilerThreadTest, AScanWhoseCatalogFoldersCannotBeReadIsTriedAgain)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    const QString name = QStringLiteral("catalog-table-mover");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(ScannerTestCatalog::folder()).filePath("lumivane.db"));
        ASSERT_TRUE(db.open());
    }
    auto rename = [&](const char* from, const char* to) {
        return waitFor([&] {
            return QSqlQuery(QSqlDatabase::database(name))
                .exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
        });
    };
    struct PutBack
    {
        std::function<void()> run;
        ~PutBack() { run(); }
    };
    bool aside = rename("FolderEdits", "FolderEditsAside");
    ASSERT_TRUE(aside);
    const PutBack putBack{[&] {
        if (aside)
            rename("FolderEditsAside", "FolderEdits");
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }};
    ConsoleLines log;
    start();
    const FolderReconcileRequest req(R::CauseScan, root);
    reconciler->enqueueRequest(req);
    const QString retried = QStringLiteral("trying a request for %1 again (1): the catalog's folders below it could "
                                           "not be read").arg(root);
    EXPECT_TRUE(waitFor([&] { return log.count(retried) > 0; }, 20000)) << log.text().toStdString();
    ASSERT_TRUE(rename("FolderEditsAside", "FolderEdits"));
    aside = false;
    EXPECT_TRUE(waitFor([&] { return wasReconciled(req) && filled(root + "a.jpg"); }, 20000))
        << log.text().toStdString();
}

// A copy of a photograph whose other files of that content the catalog
// counts but cannot load (the rows a trashed photograph left, belonging to
// no folder) is matched against them a few times, each try later than the
// last, and then given up: not tried every half second for ever.
TEST_F(FileReconcilerThreadTest, ACopyWhoseContentsOtherFilesNeverLoadIsNotTriedForEver)
{
    const QString folder = root + QStringLiteral("shoot/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(makeTestJpeg(folder + "IMG_1.jpg", "red"));
    start();
    ASSERT_TRUE(scan(folder));
    ASSERT_TRUE(waitFor([&] { return filled(folder + "IMG_1.jpg"); }, 20000));
    stop();
    DBManager::shutdown();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("left-rows"));
        db.setDatabaseName(QDir(ScannerTestCatalog::folder()).filePath("lumivane.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
            "INSERT INTO MediaFiles (FileName, FileType, LastModified, Hash, Validity, SidecarValidity) "
            "SELECT 'IMG_0.jpg', FileType, LastModified, Hash, Validity, SidecarValidity FROM MediaFiles "
            "WHERE FileName = 'IMG_1.jpg'")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("left-rows"));
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));

    ASSERT_TRUE(QFile::copy(folder + "IMG_1.jpg", folder + "IMG_1 (1).jpg"));
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 500);
    ConsoleLines log;
    start();
    reconciler->enqueueRequest(FolderReconcileRequest(R::CauseScan, folder));
    const QString tried = QStringLiteral("trying a request for %1 again").arg(folder);
    const QString gaveUp = QStringLiteral("gave up a request for %1 after 4 tries").arg(folder);
    // At one try every half second for ever, 24 tries would come in the
    // window; a request tries 3 times, the last 1.5 s after the one before.
    QElapsedTimer since;
    since.start();
    waitFor([&] { return since.elapsed() > 12000; }, 20000);
    EXPECT_LE(log.count(tried), 3) << log.text().toStdString();
    if (log.count(tried) == 3) {
        EXPECT_TRUE(waitFor([&] { return log.count(gaveUp) == 1; }, 10000)) << log.text().toStdString();
    }
    EXPECT_TRUE(known(folder + "IMG_1 (1).jpg"));
}

TEST_F(FileReconcilerThreadTest, AFileReportedRemovedThatIsStillThereIsKept)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    start();
    ASSERT_TRUE(scan(root));
    ASSERT_TRUE(waitFor([&] { return filled(root + "a.jpg"); }));
    const FileReconcileRequest removed = FileReconcileRequest::removed(root, "a.jpg");
    reconciler->enqueueRequest(removed);
    ASSERT_TRUE(waitFor([&] { return wasReconciled(removed); }) && settle());
    EXPECT_TRUE(filled(root + "a.jpg"));

    ASSERT_TRUE(QFile::remove(root + "a.jpg"));
    const FileReconcileRequest gone = FileReconcileRequest::removed(root, "a.jpg");
    reconciler->enqueueRequest(gone);
    ASSERT_TRUE(waitFor([&] { return wasReconciled(gone); }));
    EXPECT_TRUE(waitFor([&] { return !known(root + "a.jpg"); }));
}

TEST_F(FileReconcilerThreadTest, EachTicketReleasesOnlyItsOwnFolders)
{
    start();
    ASSERT_TRUE(waitFor([&] { return reconciler->isRunning(); }));
    const QVector<MediaLock::Target> target{{reconciler.get(), reconciler.get()}};
    MediaLock first(target);
    MediaLock second(target);
    ASSERT_TRUE(first.tryLockFolders(root + "a/", true, false, QString(), false, false));
    ASSERT_TRUE(second.tryLockFolders(root + "b/", true, false, QString(), false, false));
    ASSERT_TRUE(first.tryUnlock(5000));
    // The second file operation still holds its folder.
    EXPECT_FALSE(reconciler->callBlockingReconcileLock(FolderString(root + "b/"), FolderString(), false, false));
    EXPECT_TRUE(reconciler->callBlockingReconcileLock(FolderString(root + "a/"), FolderString(), false, false));
    EXPECT_TRUE(reconciler->callBlockingReconcileUnlock());
    EXPECT_FALSE(reconciler->callBlockingReconcileUnlock());
    ASSERT_TRUE(second.tryUnlock(5000));
    EXPECT_TRUE(reconciler->callBlockingReconcileLock(FolderString(root + "b/"), FolderString(), false, false));
    EXPECT_TRUE(reconciler->callBlockingReconcileUnlock());
}

TEST_F(FileReconcilerThreadTest, FilesUnderALockThatForbidsScanningWait)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    start();
    ASSERT_TRUE(waitFor([&] { return reconciler->isRunning(); }));
    ASSERT_TRUE(reconciler->callBlockingReconcileLock(FolderString(root), FolderString(), true, false));
    const FileReconcileRequest added(R::CauseAdded, root, "a.jpg");
    reconciler->enqueueRequest(added);
    ASSERT_TRUE(waitFor([&] { return wasReconciled(added); }));
    const auto pending = [&] { return countOnItsThread(&FileReconcilerThread::pendingScanCount); };
    ASSERT_TRUE(waitFor([&] { return pending() == 1; })) << pending();
    // It stays so while the lock lasts: a read let through would fill it.
    EXPECT_FALSE(waitFor([&] { return filled(root + "a.jpg") || pending() != 1; }, 200)) << pending();
    ASSERT_TRUE(reconciler->callBlockingReconcileUnlock());
    EXPECT_TRUE(waitFor([&] { return filled(root + "a.jpg"); }));
}

TEST_F(FileReconcilerThreadTest, HotScanHintsMoveFilesBetweenThePendingAndHotScans)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    ASSERT_TRUE(makeTestJpeg(root + "b.jpg", "green"));
    start();
    ASSERT_TRUE(waitFor([&] { return reconciler->isRunning(); }));
    // Held back by a lock that forbids scanning, the scans stay where the
    // hints put them.
    ASSERT_TRUE(reconciler->callBlockingReconcileLock(FolderString(root), FolderString(), true, false));
    for (const char* name : {"a.jpg", "b.jpg"})
        reconciler->enqueueRequest(FileReconcileRequest(R::CauseAdded, root, name));
    ASSERT_TRUE(waitFor([&] { return countOnItsThread(&FileReconcilerThread::pendingScanCount) == 2; }));

    auto itemOf = [&](const QString& name) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(16, 16));
        item->setMediaFile(MediaFile(FilePathString(root, name)));
        return MediaItemPtr(item);
    };
    const MediaItemPtr b = itemOf("b.jpg");
    // Both read at one moment, on the reconciler's thread.
    const auto counts = [&](int pending, int hot) {
        FileReconcilerThread* r = reconciler.get();
        return waitFor([&] {
            return readOnItsThread(r, [&] { return r->pendingScanCount() == pending && r->hotScanCount() == hot; },
                                   false);
        }, 2000);
    };
    reconciler->requestHotScanning({b}, PrependHotScans);
    EXPECT_TRUE(counts(1, 1));
    // An item without a pending scan adds nothing.
    reconciler->requestHotScanning({itemOf("none.jpg")}, AppendHotScans);
    EXPECT_TRUE(counts(1, 1));
    reconciler->requestHotScanning({b}, RemoveHotScans);
    EXPECT_TRUE(counts(2, 0));
    reconciler->requestHotScanning({itemOf("a.jpg"), b}, ReplaceHotScans);
    EXPECT_TRUE(counts(0, 2));

    ASSERT_TRUE(reconciler->callBlockingReconcileUnlock());
    EXPECT_TRUE(waitFor([&] { return filled(root + "a.jpg") && filled(root + "b.jpg"); }));
}

// Where each read, once begun, waits for its turn: the test lets the reads
// through up to a turn, and a reader that comes free takes one read and waits
// again. The reads that arrive after a letting-through are then the next ones
// the readers took, whichever reader the system runs first.
struct ReadTurnstile
{
    // Lets every read through when it goes, on any way out of the test.
    struct OpenedAtTheEnd
    {
        std::shared_ptr<ReadTurnstile> turnstile;
        ~OpenedAtTheEnd() { turnstile->letThrough(std::numeric_limits<int>::max()); }
    };

    // Called by the reader: records the read and waits for its turn.
    void pass(const QString& path)
    {
        QMutexLocker lock(&mutex);
        const int turn = arrivals.size();
        arrivals << path;
        while (turn >= through)
            turnCame.wait(&mutex);
    }
    // The reads with a turn below `turns` go on.
    void letThrough(int turns)
    {
        QMutexLocker lock(&mutex);
        through = turns;
        turnCame.wakeAll();
    }
    // The reads begun so far, in the order they came to the turnstile.
    QStringList arrived()
    {
        QMutexLocker lock(&mutex);
        return arrivals;
    }

    QMutex mutex;
    QWaitCondition turnCame;
    QStringList arrivals;
    int through = 0;
};

// While the first scan keeps the scanner's queue full, files the user waits
// for (hot items, or the files of the hot folder when it is listed) are read
// before the queued files not yet being read, not behind them.
TEST_F(FileReconcilerThreadTest, HotFilesAreReadBeforeTheFilesQueuedAheadOfThem)
{
    const QByteArray bytes = jpegBytes("red");
    ASSERT_FALSE(bytes.isEmpty());
    const int queued = FileReconcilerThread::kScansInFlightAtFullSpeed;
    const int kFiles = queued + 40;
    const int kReaders = MediaFileScannerThread::kParallelReads;
    // Whole rounds of the readers.
    const int kHot = 2 * kReaders;
    const auto write = [&](const QString& path, int serial) {
        QFile copy(path);
        return copy.open(QIODevice::WriteOnly) && copy.write(bytes + QByteArray::number(serial)) > 0;
    };
    const auto nameOf = [](const char* prefix, int i) {
        return QStringLiteral("%1_%2.jpg").arg(QLatin1String(prefix)).arg(i, 4, 10, QLatin1Char('0'));
    };
    const auto pendingScans = [&] { return countOnItsThread(&FileReconcilerThread::pendingScanCount); };

    for (const bool hotFolder : {false, true}) {
        SCOPED_TRACE(hotFolder ? "the hot folder" : "hot items");
        const QString base = root + (hotFolder ? "folder/" : "items/");
        const QString first = base + "first/", hot = base + "hot/";
        ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(hot));
        for (int i = 0; i < kFiles; ++i)
            ASSERT_TRUE(write(first + nameOf("IMG", i), i));
        // Hot items: the last files in name order, the last to be read
        // otherwise. The hot folder: files of their own beside them.
        QStringList hotPaths;
        for (int i = 0; i < kHot; ++i) {
            hotPaths << (hotFolder ? hot + nameOf("HOT", i) : first + nameOf("IMG", kFiles - kHot + i));
            if (hotFolder) {
                ASSERT_TRUE(write(hotPaths.last(), kFiles + i));
            }
        }

        const auto reads = std::make_shared<ReadTurnstile>();
        const ReadTurnstile::OpenedAtTheEnd opener{reads};
        reconciler = std::make_unique<FileReconcilerThread>(kVersion, [reads](VirtualMediaItem& vmi) {
            reads->pass(vmi.item()->mediaFile().path().toString());
            return hashReader(vmi);
        });
        recordReconciled();
        reconciler->start();
        reconciler->enqueueRequest(FolderReconcileRequest(R::CauseScan, first));
        const int waiting = kFiles - queued;
        ASSERT_TRUE(waitFor([&] { return pendingScans() == waiting; }, 20000)) << pendingScans();
        // Every reader is under way with a file of the first scan: any read
        // taken later is taken with the hot files at the scanner.
        ASSERT_TRUE(waitFor([&] { return reads->arrived().size() == kReaders; }, 30000))
            << reads->arrived().size();

        // Taken on the scanner's own thread, ahead of the reads a reader
        // has not yet begun.
        const auto atTheScanner = [&] {
            MediaFileScannerThread* scanner = reconciler->mediaFileScanner();
            return readOnItsThread(scanner, [scanner] { return scanner->firstReadsTaken(); }, -1) == kHot;
        };
        if (hotFolder) {
            QMetaObject::invokeMethod(reconciler.get(), "setHotPath", Qt::QueuedConnection,
                                      Q_ARG(FolderString, FolderString(hot)));
            const FolderReconcileRequest listing(R::CauseScan, hot);
            reconciler->enqueueRequest(listing);
            // Its files join the waiting ones as it is reconciled.
            ASSERT_TRUE(waitFor([&] { return wasReconciled(listing); }, 30000));
        } else {
            MediaList items;
            for (const QString& path : hotPaths) {
                auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(16, 16));
                item->setMediaFile(MediaFile(FilePathString(path)));
                items << MediaItemPtr(item);
            }
            reconciler->requestHotScanning(items, PrependHotScans);
            ASSERT_TRUE(waitFor([&] { return pendingScans() == waiting - kHot; }, 30000));
        }
        ASSERT_TRUE(waitFor(atTheScanner, 30000)) << "the hot files never reached the scanner";
        EXPECT_EQ(pendingScans(), hotFolder ? waiting : waiting - kHot);
        EXPECT_EQ(countOnItsThread(&FileReconcilerThread::hotScanCount), 0);

        // A round at a time: the readers end the reads they are in and each
        // takes the next one.
        for (int through = kReaders; through < kReaders + kHot; through += kReaders) {
            reads->letThrough(through);
            ASSERT_TRUE(waitFor([&] { return reads->arrived().size() == through + kReaders; }, 30000))
                << reads->arrived().size();
        }
        // The next reads the readers took after those under way are the
        // hot files, ahead of every file of the first scan not yet begun.
        const auto namesOf = [](const QStringList& paths, bool sorted) {
            QStringList names;
            for (const QString& path : paths)
                names << QFileInfo(path).fileName();
            if (sorted)
                names.sort();
            return names.join(' ').toStdString();
        };
        const QStringList arrived = reads->arrived();
        EXPECT_EQ(namesOf(arrived.mid(kReaders, kHot), true), namesOf(hotPaths, true))
            << "reads in the order they began: " << namesOf(arrived, false);
        reads->letThrough(std::numeric_limits<int>::max());

        ASSERT_TRUE(waitFor([&] {
            for (const QString& path : hotPaths)
                if (!filled(path))
                    return false;
            return true;
        }, 60000));
        EXPECT_TRUE(settle());
        stop();
    }
}

} // namespace

namespace {

// The folder's live files in the catalog, each counted once per row:
// (file name, hash or empty) pairs, sorted.
QStringList catalogRowsUnder(const QString& folder)
{
    QStringList rows;
    QSqlDatabase db = openCatalogReader(QDir(ScannerTestCatalog::folder()).filePath("lumivane.db"));
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT m.FileName, m.Hash FROM Edits e JOIN MediaFiles m ON m.Id = e.MediaFileId "
                                     "JOIN FolderEdits fe ON fe.EditId = e.Id JOIN Folders f ON f.Id = fe.FolderId "
                                     "WHERE e.Deleted = 0 AND e.Id = e.Master AND (f.Path = ? OR f.Path = ?)"));
        query.addBindValue(folder);
        query.addBindValue(folder.chopped(1));
        query.exec();
        while (query.next()) {
            const QUuid hash(query.value(1).toString());
            rows << query.value(0).toString() + QLatin1Char(' ') + (hash.isNull() ? QString() : hash.toString());
        }
    }
    db.close();
    rows.sort();
    return rows;
}

// Somebody waits for a file whose fill is being read, in turn or (in the hot
// folder) first: the waiter hears of a read, and the catalog item is filled
// all the same.
TEST_F(FileReconcilerThreadTest, AFileWaitedForWhileItsFillIsReadIsFilledAndAnswered)
{
    for (const bool hotFolder : {false, true}) {
        SCOPED_TRACE(hotFolder ? "in the hot folder" : "in turn");
        const QString folder = root + (hotFolder ? "hot/" : "plain/");
        const QString path = folder + "a.jpg";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(makeTestJpeg(path, "blue"));

        // The reads of the file wait at the gate; the test sees them come.
        struct Reads : ReadGate
        {
            std::atomic<int> entered{0};
            std::atomic<bool> answered{false};
        };
        const auto reads = std::make_shared<Reads>();
        const ReadGate::OpenedAtTheEnd opener{reads};
        reconciler = std::make_unique<FileReconcilerThread>(kVersion, [reads](VirtualMediaItem& vmi) {
            ++reads->entered;
            reads->waitUntilOpen();
            return hashReader(vmi);
        });
        QObject::connect(reconciler.get(), &FileReconcilerThread::ondemandScanFinished, reconciler.get(),
                         [reads, path](MediaFile mf, VirtualMediaItem, bool ok) {
                             if (ok && mf.path().toString() == path)
                                 reads->answered = true;
                         }, Qt::DirectConnection);
        reconciler->start();
        if (hotFolder) {
            QMetaObject::invokeMethod(reconciler.get(), "setHotPath", Qt::QueuedConnection,
                                      Q_ARG(FolderString, FolderString(folder)));
        }
        reconciler->enqueueRequest(FolderReconcileRequest(R::CauseScan, folder));
        ASSERT_TRUE(waitFor([&] { return reads->entered.load() >= 1; }, 20000));

        reconciler->scanOnDemand(FilePathString(path));
        // A second read, where one starts while the fill waits, has had its
        // chance to reach the gate (its file must first stand still a second).
        waitFor([&] { return reads->entered.load() >= 2; }, 3000);
        reads->open = true;

        EXPECT_TRUE(waitFor([&] { return filled(path) && reads->answered.load(); }, 20000))
            << "filled " << filled(path) << " answered " << reads->answered.load();
        EXPECT_TRUE(settle());
        stop();
    }
}

// The file changes after its fill has been read but before that read is
// answered: the catalog ends with the new content, not the old read's.
TEST_F(FileReconcilerThreadTest, AChangeSeenWhileTheFileIsReadIsReadAgain)
{
    const QString path = root + "a.jpg";
    ASSERT_TRUE(makeTestJpeg(path, "red"));
    const auto reads = startWithGatedReads();
    const ReadGate::OpenedAtTheEnd opener{reads};
    const FolderReconcileRequest listing(R::CauseScan, root);
    reconciler->enqueueRequest(listing);
    ASSERT_TRUE(waitFor([&] { return reads->done.load() >= 1 && wasReconciled(listing); }, 20000));

    const QUuid now = changeToYellow(path);
    ASSERT_FALSE(now.isNull());
    const FileReconcileRequest change(R::CauseChanged, root, "a.jpg");
    reconciler->enqueueRequest(change);
    ASSERT_TRUE(waitFor([&] { return wasReconciled(change); }, 20000));
    reads->open = true;

    EXPECT_TRUE(waitFor([&] { return record(path).hash() == now; }, 20000)) << reads->done.load() << " reads";
    EXPECT_TRUE(settle());
}

} // namespace

// The program's own metadata reader over more files than are read at once,
// handed on to the pool and the reads in several runs, with a file of
// garbage and a cut-off JPEG among them: every file gets exactly one row,
// the good ones with their hash, and the scan goes on past the damaged ones. A rescan of the unchanged folder reads
// nothing again and leaves the rows as they were.
TEST_F(FileReconcilerThreadTest, AFirstScanGivesEachFileOneRowAndARescanChangesNothing)
{
    const QByteArray bytes = jpegBytes("orange");
    ASSERT_FALSE(bytes.isEmpty());
    const int kGood = 2 * FileReconcilerThread::kScansInFlightAtFullSpeed + 1;
    for (int i = 0; i < kGood; ++i) {
        QFile copy(root + QStringLiteral("IMG_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        // Bytes of its own after the image's end: a content of its own.
        copy.write(bytes + QByteArray::number(i));
    }
    QFile garbage(root + "IMG_bad.jpg");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x5a'));
    garbage.close();
    QFile cut(root + "IMG_cut.jpg");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 3));
    cut.close();

    reconciler = std::make_unique<FileReconcilerThread>(kVersion);
    // Counted on the threads the reads end on.
    std::atomic<int> fills{0};
    recordReconciled();
    QObject::connect(reconciler.get(), &FileReconcilerThread::fillFinished, reconciler.get(),
                     [&](MediaFile, VirtualMediaItem) { ++fills; }, Qt::DirectConnection);
    reconciler->start();
    ASSERT_TRUE(scan(root));
    // The catalog writes its rows behind the scan, the damaged files' after
    // their failed reads: wait for the good ones and both damaged ones.
    QStringList rows;
    ASSERT_TRUE(waitFor([&] {
        rows = catalogRowsUnder(root);
        return rows.filter(QRegularExpression(QStringLiteral("^IMG_\\d+\\.jpg \\{"))).size() == kGood &&
               !rows.filter(QRegularExpression(QStringLiteral("^IMG_bad\\.jpg "))).isEmpty() &&
               !rows.filter(QRegularExpression(QStringLiteral("^IMG_cut\\.jpg "))).isEmpty();
    }, 60000)) << rows.join('\n').toStdString();
    QStringList names;
    for (const QString& row : rows)
        names << row.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(names.removeDuplicates(), 0) << "a file has more than one row";
    // The damaged files are in the catalog too, once each, as files the
    // program could not read.
    EXPECT_EQ(rows.size(), kGood + 2);
    EXPECT_TRUE(names.contains(QStringLiteral("IMG_bad.jpg")));
    EXPECT_TRUE(names.contains(QStringLiteral("IMG_cut.jpg")));

    const int firstFills = fills;
    ASSERT_TRUE(scan(root));
    EXPECT_EQ(fills.load(), firstFills) << "the rescan read files again";
    EXPECT_EQ(catalogRowsUnder(root), rows);
}

// The first scan's overdrive outlasts its work: every fill starts its
// minute again, and only the end of that minute turns it off, which the
// stored state then says too, so the next start has no notice.
TEST_F(FileReconcilerThreadTest, TheOverdriveEndsAMinuteAfterTheLastFill)
{
    const QStringList colours{ "red", "green", "blue", "yellow" };
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(makeTestJpeg(QDir(root).filePath(QStringLiteral("IMG_%1.jpg").arg(n)), colours.at(n)));
    start();
    std::atomic<int> changes{0};
    std::atomic<bool> on{false};
    QObject::connect(reconciler.get(), &FileReconcilerThread::initialOverdriveChanged, reconciler.get(),
                     [&](bool overdrive) {
                         on = overdrive;
                         ++changes;
                     },
                     Qt::DirectConnection);
    reconciler->startInitialOverdrive();
    reconciler->startInitialOverdrive();
    ASSERT_TRUE(waitFor([&] { return on.load(); }, 10000));
    QElapsedTimer sinceOn;
    sinceOn.start();
    // Asked on the reconciler's thread, which owns the timer.
    const auto remaining = [&] {
        int ms = -1;
        int timers = 0;
        QMetaObject::invokeMethod(reconciler.get(), [&] {
            const auto all = reconciler->findChildren<QTimer*>();
            for (QTimer* timer : all)
                if (timer->interval() == 60000 && timer->isSingleShot() && timer->isActive()) {
                    ms = timer->remainingTime();
                    ++timers;
                }
        }, Qt::BlockingQueuedConnection);
        EXPECT_EQ(timers, 1) << "one running minute, whatever the number of starts";
        return ms;
    };
    EXPECT_GT(remaining(), 0);

    QThread::msleep(1500);
    ASSERT_TRUE(scan(root));
    ASSERT_TRUE(waitFor([&] {
        for (int n = 0; n < 4; ++n)
            if (!filled(QDir(root).filePath(QStringLiteral("IMG_%1.jpg").arg(n))))
                return false;
        return true;
    }));
    ASSERT_TRUE(waitFor([&] { return reconciler->isIdle(); }, 10000));
    // The work is done, the overdrive goes on; its minute began again with
    // a fill after the start.
    EXPECT_TRUE(on.load());
    EXPECT_GT(remaining(), 60000 - sinceOn.elapsed() + 1000);
    EXPECT_EQ(changes.load(), 1);
    QSettings settings;
    settings.beginGroup(reconciler->objectName());
    EXPECT_TRUE(settings.value(QStringLiteral("initialOverdrive"), false).toBool());

    // The minute's end turns it off.
    QMetaObject::invokeMethod(reconciler.get(), [&] {
        for (QTimer* timer : reconciler->findChildren<QTimer*>())
            if (timer->interval() == 60000 && timer->isActive())
                QMetaObject::invokeMethod(timer, "timeout");
    }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(waitFor([&] { return !on.load(); }, 5000));
    EXPECT_EQ(changes.load(), 2);
    settings.sync();
    EXPECT_FALSE(settings.value(QStringLiteral("initialOverdrive"), true).toBool());
    settings.remove(QStringLiteral("initialOverdrive"));
}

// A reconciler ended while the first scan's overdrive runs leaves no timer
// of its ended thread behind for its destructor on this thread to stop.
TEST_F(FileReconcilerThreadTest, TheOverdriveTimerEndsWithTheReconcilersThread)
{
    start();
    std::atomic<bool> on{false};
    QObject::connect(reconciler.get(), &FileReconcilerThread::initialOverdriveChanged, reconciler.get(),
                     [&](bool overdrive) { on = overdrive; }, Qt::DirectConnection);
    reconciler->startInitialOverdrive();
    ASSERT_TRUE(waitFor([&] { return on.load(); }, 10000));
    reconciler->quit();
    reconciler->wait();
    EXPECT_TRUE(reconciler->findChildren<QTimer*>().isEmpty());
    // The overdrive is kept for the next start; the other tests start without.
    QSettings settings;
    settings.beginGroup(reconciler->objectName());
    settings.remove(QStringLiteral("initialOverdrive"));
}

// The reconciler stopped while files are being read and waiting to be read,
// and started again in the same process: every file is filled, and each
// answer after the start is taken once, by the start's own queue.
TEST_F(FileReconcilerThreadTest, AStopWhileFilesAreReadLeavesNoFileUnfilledAfterTheNextStart)
{
    const QByteArray bytes = jpegBytes("green");
    ASSERT_FALSE(bytes.isEmpty());
    QStringList paths;
    // More than the scanner starts reading at once: some wait unstarted.
    for (int i = 0; i < MediaFileScannerThread::kReadsAhead + 16; ++i) {
        paths << root + QStringLiteral("IMG_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile copy(paths.last());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes + QByteArray::number(i)) > 0);
    }
    const auto reads = startWithGatedReads(HashRead::AfterTheGate);
    const ReadGate::OpenedAtTheEnd opener{reads};
    const FolderReconcileRequest listing(R::CauseScan, root);
    reconciler->enqueueRequest(listing);
    ASSERT_TRUE(waitFor([&] { return reads->done.load() >= 1 && wasReconciled(listing); }, 20000));

    // Stopped with reads under way and more waiting behind them.
    reconciler->quit();
    reads->open = true;
    ASSERT_TRUE(reconciler->wait(20000));
    ConsoleLines log;
    reconciler->start();
    EXPECT_TRUE(waitFor([&] {
        for (const QString& path : paths)
            if (!filled(path))
                return false;
        return true;
    }, 20000)) << "pending " << countOnItsThread(&FileReconcilerThread::pendingScanCount) << " hot "
               << countOnItsThread(&FileReconcilerThread::hotScanCount) << " idle "
               << reconciler->isIdle() << " " << reconciler->statusLines().join('\n').toStdString();
    EXPECT_TRUE(settle());
    // The files read again after the start keep the one row each they had.
    QStringList rows;
    EXPECT_TRUE(waitFor([&] {
        rows = catalogRowsUnder(root);
        return rows.size() >= paths.size();
    }, 20000)) << rows.join('\n').toStdString();
    QStringList names;
    for (const QString& row : rows)
        names << row.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(names.removeDuplicates(), 0) << "a file has more than one row";
    EXPECT_EQ(names.size(), paths.size());

    // A file added after the start is read and answered once.
    ASSERT_TRUE(makeTestJpeg(root + "late.jpg", "white"));
    const FileReconcileRequest added(R::CauseAdded, root, "late.jpg");
    reconciler->enqueueRequest(added);
    EXPECT_TRUE(waitFor([&] { return wasReconciled(added) && filled(root + "late.jpg"); }, 20000));
    EXPECT_TRUE(settle());
    EXPECT_EQ(log.count(QStringLiteral("can't be found in scanning queue")), 0) << log.text().toStdString();
}

// A file of the folder the user looks at changes while it is read: the
// change waits for that read's answer without keeping a core busy, and the
// file is read again once the answer comes.
TEST_F(FileReconcilerThreadTest, AChangeWaitingForItsFilesReadLeavesTheReconcilerAtRest)
{
    const QString path = root + "a.jpg";
    ASSERT_TRUE(makeTestJpeg(path, "red"));
    const auto reads = startWithGatedReads(HashRead::AfterTheGate);
    const ReadGate::OpenedAtTheEnd opener{reads};
    QMetaObject::invokeMethod(reconciler.get(), "setHotPath", Qt::QueuedConnection,
                              Q_ARG(FolderString, FolderString(root)));
    const FolderReconcileRequest listing(R::CauseScan, root);
    reconciler->enqueueRequest(listing);
    ASSERT_TRUE(waitFor([&] { return reads->done.load() >= 1 && wasReconciled(listing); }, 20000));

    const QUuid now = changeToYellow(path);
    ASSERT_FALSE(now.isNull());
    const FileReconcileRequest change(R::CauseChanged, root, "a.jpg");
    reconciler->enqueueRequest(change);
    ASSERT_TRUE(waitFor([&] {
        return wasReconciled(change) && countOnItsThread(&FileReconcilerThread::pendingScanCount) == 1;
    }, 20000));

    const QStringList threads = threadsNamed("FileReconciler");
    ASSERT_EQ(threads.size(), 1) << threads.join(QLatin1Char(' ')).toStdString();
    const double before = threadCpuMs(threads.first());
    ASSERT_GE(before, 0);
    QThread::msleep(1000);
    const double used = threadCpuMs(threads.first()) - before;
    EXPECT_LT(used, 250) << "the waiting reconciler ran " << used << " ms of the last second";
    EXPECT_EQ(reads->done.load(), 1);

    reads->open = true;
    EXPECT_TRUE(waitFor([&] { return record(path).hash() == now; }, 20000)) << reads->done.load() << " reads";
    EXPECT_TRUE(settle());
}

// The scans under a folder are cancelled while a file's read is in flight,
// and the file, changed meanwhile, is asked for again and read a second
// time: the first read's answer, which comes first, does not stand for the
// second, and the catalog ends with the content the second read saw.
TEST_F(FileReconcilerThreadTest, AnAnswerForACancelledScanDoesNotAnswerTheNextScanOfItsFile)
{
    const QString path = root + "a.jpg";
    ASSERT_TRUE(makeTestJpeg(path, "red"));
    const auto reads = startWithGatedReads();
    const ReadGate::OpenedAtTheEnd opener{reads};
    const FolderReconcileRequest listing(R::CauseScan, root);
    reconciler->enqueueRequest(listing);
    ASSERT_TRUE(waitFor([&] { return reads->done.load() >= 1 && wasReconciled(listing); }, 20000));

    reconciler->postCancelAllRequestsForPath(FolderString(root));
    const QUuid now = changeToYellow(path);
    ASSERT_FALSE(now.isNull());
    const FileReconcileRequest change(R::CauseChanged, root, "a.jpg");
    reconciler->enqueueRequest(change);
    // The second read has seen the new content before either is answered.
    ASSERT_TRUE(waitFor([&] { return wasReconciled(change) && reads->done.load() >= 2; }, 20000))
        << reads->done.load() << " reads";
    reads->open = true;

    EXPECT_TRUE(waitFor([&] { return record(path).hash() == now; }, 20000)) << reads->done.load() << " reads";
    EXPECT_TRUE(settle());
    EXPECT_EQ(record(path).hash(), now);
    // Read once for each request: the new content needed no third read.
    EXPECT_EQ(reads->done.load(), 2);
}

// The folder the user looks at cannot be scanned while a lock that forbids
// scanning holds it: the reconciler waits for the lock to go without keeping
// a core busy, and scans the folder once it goes.
TEST_F(FileReconcilerThreadTest, AHotFolderWaitingBehindALockLeavesTheReconcilerAtRest)
{
    ASSERT_TRUE(makeTestJpeg(root + "a.jpg", "red"));
    start();
    ASSERT_TRUE(waitFor([&] { return reconciler->isRunning(); }));
    QMetaObject::invokeMethod(reconciler.get(), "setHotPath", Qt::QueuedConnection,
                              Q_ARG(FolderString, FolderString(root)));
    ASSERT_TRUE(reconciler->callBlockingReconcileLock(FolderString(root), FolderString(), true, false));
    const FolderReconcileRequest listing(R::CauseScan, root);
    reconciler->enqueueRequest(listing);
    ASSERT_TRUE(waitFor([&] { return reconciler->pendingFolderCount() == 1 && !reconciler->isIdle(); }));

    const QStringList threads = threadsNamed("FileReconciler");
    ASSERT_EQ(threads.size(), 1) << threads.join(QLatin1Char(' ')).toStdString();
    const double before = threadCpuMs(threads.first());
    ASSERT_GE(before, 0);
    QThread::msleep(1000);
    const double used = threadCpuMs(threads.first()) - before;
    EXPECT_LT(used, 250) << "the waiting reconciler ran " << used << " ms of the last second";
    EXPECT_FALSE(wasReconciled(listing));

    ASSERT_TRUE(reconciler->callBlockingReconcileUnlock());
    EXPECT_TRUE(waitFor([&] { return wasReconciled(listing) && filled(root + "a.jpg"); }, 20000));
    EXPECT_TRUE(settle());
}

namespace {

// What arrives while the reconciler still walks a large folder's listing,
// sent at the first read answered (which the walk takes between its runs of
// new files).
enum class MidWalk { Rescan, FileRemoved, Cancel, Stop };

} // namespace

// A rescan, a file removed, a cancel or a stop arriving while the first scan
// of a large folder still walks its listing: once the folder is scanned
// again the catalog is as a scan that ran to the end leaves it, one row per
// file on disk, each with its content hash, no file read twice, and a
// further rescan reads nothing and changes no row.
TEST_F(FileReconcilerThreadTest, WhatArrivesDuringTheWalkOfALargeFolderLeavesTheCatalogAsAWholeScan)
{
    const QByteArray bytes = jpegBytes("purple");
    ASSERT_FALSE(bytes.isEmpty());
    // Many runs of new files: the first reads are answered while the walk
    // still makes the later runs.
    const int kFiles = 8 * FileReconcilerThread::kScansInFlightAtFullSpeed;
    const QString removedName = QStringLiteral("IMG_%1.jpg").arg(kFiles - 1, 4, 10, QLatin1Char('0'));
    struct Case { const char* name; MidWalk what; };
    const Case cases[] = {
        { "a rescan", MidWalk::Rescan },
        { "a file removed", MidWalk::FileRemoved },
        { "a cancel", MidWalk::Cancel },
        { "a stop", MidWalk::Stop },
    };
    int serial = 0;
    for (const Case& c : cases) {
        const QString folder = root + QString::fromLatin1(c.name).replace(' ', '_') + '/';
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < kFiles; ++i) {
            QFile copy(folder + QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write(bytes + QByteArray::number(++serial));
        }
        start();
        QMutex fillsLock;
        QHash<QString, int> fills;
        std::atomic<bool> sent{false};
        QObject::connect(reconciler.get(), &FileReconcilerThread::fillFinished, reconciler.get(),
                         [&](MediaFile mf, VirtualMediaItem) {
                             {
                                 QMutexLocker locker(&fillsLock);
                                 ++fills[mf.path().toString()];
                             }
                             if (sent.exchange(true))
                                 return;
                             switch (c.what) {
                             case MidWalk::Rescan:
                                 reconciler->enqueueRequest(FolderReconcileRequest(R::CauseScan, folder));
                                 break;
                             case MidWalk::FileRemoved:
                                 QFile::remove(folder + removedName);
                                 reconciler->enqueueRequest(FileReconcileRequest::removed(folder, removedName));
                                 break;
                             case MidWalk::Cancel:
                                 reconciler->postCancelAllRequestsForPath(FolderString(folder));
                                 break;
                             case MidWalk::Stop:
                                 reconciler->quit();
                                 break;
                             }
                         },
                         Qt::DirectConnection);
        const FolderReconcileRequest first(R::CauseScan, folder);
        reconciler->enqueueRequest(first);
        ASSERT_TRUE(waitFor([&] { return sent.load() && (wasReconciled(first) || !reconciler->isRunning()); }, 30000))
            << c.name;
        if (c.what == MidWalk::Stop) {
            ASSERT_TRUE(reconciler->wait(30000)) << c.name;
            reconciler->start();
        }
        ASSERT_TRUE(settle()) << c.name;
        ASSERT_TRUE(scan(folder)) << c.name;

        const int onDisk = c.what == MidWalk::FileRemoved ? kFiles - 1 : kFiles;
        QStringList rows;
        const QRegularExpression hashed(QStringLiteral("^IMG_\\d{4}\\.jpg \\{[0-9a-f-]{36}\\}$"));
        EXPECT_TRUE(waitFor([&] {
            rows = catalogRowsUnder(folder);
            return rows.size() == onDisk && rows.filter(hashed).size() == onDisk;
        }, 60000)) << c.name << ": " << rows.size() << " rows, " << rows.filter(hashed).size() << " with a hash";
        QStringList names;
        for (const QString& row : qAsConst(rows))
            names << row.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(names.removeDuplicates(), 0) << c.name << ": a file has more than one row";
        EXPECT_EQ(names.contains(removedName), c.what != MidWalk::FileRemoved) << c.name;
        {
            QMutexLocker locker(&fillsLock);
            for (auto it = fills.cbegin(); it != fills.cend(); ++it)
                EXPECT_EQ(it.value(), 1) << c.name << ": " << it.key().toStdString() << " read more than once";
            EXPECT_GE(fills.size(), onDisk) << c.name;
        }

        int before = 0;
        {
            QMutexLocker locker(&fillsLock);
            before = fills.size();
        }
        ASSERT_TRUE(scan(folder)) << c.name;
        {
            QMutexLocker locker(&fillsLock);
            EXPECT_EQ(fills.size(), before) << c.name << ": the rescan read files again";
        }
        EXPECT_EQ(catalogRowsUnder(folder), rows) << c.name;
        stop();
    }
}

// A stop (the catalog closing, the program quitting) arriving while the
// first scan walks a folder of thousands of new files: the walk ends at the
// next run instead of handing on the whole folder, and the next scan
// completes it, one row per file with its hash, no file read twice; a
// further rescan reads nothing and changes no row.
TEST_F(FileReconcilerThreadTest, AStopDuringTheWalkOfALargeFolderEndsItWithinARun)
{
    const QByteArray bytes = jpegBytes("navy");
    ASSERT_FALSE(bytes.isEmpty());
    const int kRun = FileReconcilerThread::kScansInFlightAtFullSpeed;
    const int kFiles = 16 * kRun;
    for (int i = 0; i < kFiles; ++i) {
        QFile copy(root + QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes + QByteArray::number(i));
    }
    auto* pool = dynamic_cast<MediaItemsPoolPrivate*>(AbstractMediaItemsPoolPrivate::instance().get());
    ASSERT_NE(pool, nullptr);

    start();
    QMutex fillsLock;
    QHash<QString, int> fills;
    QObject::connect(reconciler.get(), &FileReconcilerThread::fillFinished, reconciler.get(),
                     [&](MediaFile mf, VirtualMediaItem) {
                         QMutexLocker locker(&fillsLock);
                         ++fills[mf.path().toString()];
                     },
                     Qt::DirectConnection);
    // Counted where the walk hands its runs to the pool; the stop is asked
    // for as the first run is handed on, on the walking thread itself.
    std::atomic<int> handedOn{0};
    const QMetaObject::Connection counting = QObject::connect(
        pool, &MediaItemsPoolPrivate::prepareAddMediaItems, pool,
        [&](MediaFileList files) {
            if (handedOn.fetch_add(files.size()) == 0)
                reconciler->quit();
        },
        Qt::DirectConnection);
    reconciler->enqueueRequest(FolderReconcileRequest(R::CauseScan, root));
    ASSERT_TRUE(waitFor([&] { return handedOn.load() > 0; }, 30000));
    ASSERT_TRUE(reconciler->wait(30000));
    QObject::disconnect(counting);
    EXPECT_GE(handedOn.load(), kRun);
    EXPECT_LE(handedOn.load(), 2 * kRun) << "the walk went on after the stop";

    reconciler->start();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(scan(root));
    QStringList rows;
    const QRegularExpression hashed(QStringLiteral("^IMG_\\d{4}\\.jpg \\{[0-9a-f-]{36}\\}$"));
    EXPECT_TRUE(waitFor([&] {
        rows = catalogRowsUnder(root);
        return rows.size() == kFiles && rows.filter(hashed).size() == kFiles;
    }, 60000)) << rows.size() << " rows, " << rows.filter(hashed).size() << " with a hash";
    QStringList names;
    for (const QString& row : qAsConst(rows))
        names << row.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(names.removeDuplicates(), 0) << "a file has more than one row";
    int before = 0;
    {
        QMutexLocker locker(&fillsLock);
        for (auto it = fills.cbegin(); it != fills.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString() << " read more than once";
        before = fills.size();
    }
    EXPECT_GE(before, kFiles);

    ASSERT_TRUE(scan(root));
    {
        QMutexLocker locker(&fillsLock);
        EXPECT_EQ(fills.size(), before) << "the rescan read files again";
    }
    EXPECT_EQ(catalogRowsUnder(root), rows);
}

// A photograph moved or renamed outside the program while it was not
// looking, then scanned again: the file at its new place takes the old
// file's catalog data and its sidecar follows it; a copy beside it is a
// second photograph and leaves the first one's sidecar where it is.
TEST_F(FileReconcilerThreadTest, AFileMovedOutsideIsFoundAgainByItsContentAtTheNextScan)
{
    const QByteArray bytes = jpegBytes("teal");
    ASSERT_FALSE(bytes.isEmpty());
    struct Case
    {
        const char* name;
        const char* to;        // where a.jpg goes, beside its folder
        const char* rescanned; // the folder scanned again
        bool copied;
    };
    const Case cases[] = {
        { "renamed", "b.jpg", "", false },
        { "moved_beside", "other/a.jpg", "", false },
        { "moved_into_a_new_folder", "new/a.jpg", "new/", false },
        { "copied", "b.jpg", "", true },
    };
    start();
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root + c.name + '/';
        const QString from = folder + "a.jpg";
        const QString to = folder + c.to;
        ASSERT_TRUE(QDir().mkpath(folder + "other"));
        {
            QFile file(from);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes + QByteArray::number(++serial));
            QFile sidecar(from + ".xmp");
            ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
            sidecar.write("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
        }
        ASSERT_TRUE(scan(folder));
        ASSERT_TRUE(waitFor([&] { return filled(from); }, 20000));
        const QUuid hash = record(from).hash();

        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(c.copied ? QFile::copy(from, to) : QFile::rename(from, to));
        ASSERT_TRUE(scan(folder + c.rescanned));
        EXPECT_TRUE(waitFor([&] { return record(to).hash() == hash; }, 20000));
        const QString movedSidecar =
            QFileInfo(to).path() + "/Lumivane Software/Lumivane X7/" + QFileInfo(to).fileName() + ".lumivanex7";
        if (c.copied) {
            EXPECT_EQ(record(from).hash(), hash);
            EXPECT_TRUE(QFileInfo(from + ".xmp").isFile());
            EXPECT_FALSE(QFileInfo(movedSidecar).exists());
        } else {
            EXPECT_TRUE(waitFor([&] { return QFileInfo(movedSidecar).isFile(); }, 20000)) << movedSidecar.toStdString();
            EXPECT_FALSE(QFileInfo(from + ".xmp").exists());
            if (!*c.rescanned) {
                EXPECT_FALSE(known(from));
            }
        }
        EXPECT_TRUE(settle());
    }
}

// What the scan decides for files of one content, held by that content's
// own files alone and beside many present copies of it (which the matching
// looks at through its index): a file moved or renamed takes its old entry
// and sidecar, a copy of a file still there becomes an item of its own, of
// several copies made at once none takes the original's sidecar, and a copy
// whose original is gone takes it, only one copy when there are several.
// Two gone files it may have come from leave the new file alone.
TEST_F(FileReconcilerThreadTest, TheDecisionsForFilesOfOneContentHoldForOneCopyAndForMany)
{
    const QByteArray bytes = jpegBytes("olive");
    ASSERT_FALSE(bytes.isEmpty());
    enum Kind { Copy, Move, Remove };
    struct Step
    {
        Kind kind;
        const char* from;
        const char* to;
    };
    struct Case
    {
        const char* name;
        QStringList originals;      // the content with a sidecar each, scanned first
        QVector<Step> steps;        // then done outside, and the folder scanned again
        QStringList carriedTo;      // one of these gets the original's sidecar; none when empty
        QStringList sidecarsKept;   // originals whose sidecar stays where it is
        QStringList items;          // files with an item of the content at the end
        QStringList gone;           // files with no item at the end
    };
    const Case cases[] = {
        {"renamed", {"a.jpg"}, {{Move, "a.jpg", "b.jpg"}}, {"b.jpg"}, {}, {"b.jpg"}, {"a.jpg"}},
        {"moved", {"a.jpg"}, {{Move, "a.jpg", "other/a.jpg"}}, {"other/a.jpg"}, {}, {"other/a.jpg"}, {"a.jpg"}},
        {"copied", {"a.jpg"}, {{Copy, "a.jpg", "b.jpg"}}, {}, {"a.jpg"}, {"a.jpg", "b.jpg"}, {}},
        {"copied_several_at_once",
         {"a.jpg"},
         {{Copy, "a.jpg", "b.jpg"}, {Copy, "a.jpg", "c.jpg"}, {Copy, "a.jpg", "other/a.jpg"}},
         {},
         {"a.jpg"},
         {"a.jpg", "b.jpg", "c.jpg", "other/a.jpg"},
         {}},
        {"copy_whose_original_is_gone",
         {"a.jpg"},
         {{Copy, "a.jpg", "other/b.jpg"}, {Remove, "a.jpg", ""}},
         {"other/b.jpg"},
         {},
         {"other/b.jpg"},
         {"a.jpg"}},
        {"copies_whose_original_is_gone",
         {"a.jpg"},
         {{Copy, "a.jpg", "b.jpg"}, {Copy, "a.jpg", "c.jpg"}, {Remove, "a.jpg", ""}},
         {"b.jpg", "c.jpg"},
         {},
         {"b.jpg", "c.jpg"},
         {"a.jpg"}},
        {"two_it_may_have_come_from",
         {"x/a.jpg", "y/a.jpg"},
         {{Move, "x/a.jpg", "z/a.jpg"}, {Remove, "y/a.jpg", ""}},
         {},
         {"x/a.jpg", "y/a.jpg"},
         {"z/a.jpg"},
         {}},
    };
    const int kMany = 40;
    start();
    int serial = 0;
    for (const bool many : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (many ? " among many copies" : " alone"));
            const QString folder = root + (many ? "many/" : "alone/") + c.name + '/';
            const QByteArray content = bytes + QByteArray::number(++serial);
            auto write = [](const QString& path, const QByteArray& data) {
                QFile file(path);
                return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
                       file.write(data) == data.size();
            };
            // The originals share one modification time, whatever second each
            // is written in: a file that kept its time would otherwise tell
            // which of them it came from.
            const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-60);
            for (const QString& original : c.originals) {
                ASSERT_TRUE(write(folder + original, content));
                QFile file(folder + original);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                            file.setFileTime(written, QFileDevice::FileModificationTime));
                ASSERT_TRUE(write(folder + original + ".xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"));
            }
            for (int n = 0; many && n < kMany; ++n)
                ASSERT_TRUE(write(folder + QStringLiteral("copies/IMG_%1.jpg").arg(n), content));
            ASSERT_TRUE(scan(folder));
            // Every file read before anything changes: a copy read after the
            // change would take the original's place.
            QStringList first = c.originals;
            for (int n = 0; many && n < kMany; ++n)
                first << QStringLiteral("copies/IMG_%1.jpg").arg(n);
            for (const QString& file : first)
                ASSERT_TRUE(waitFor([&] { return filled(folder + file); }, 20000)) << file.toStdString();
            ASSERT_TRUE(settle());
            const QUuid hash = record(folder + c.originals.first()).hash();

            for (const Step& step : c.steps) {
                const QString from = folder + step.from;
                const QString to = folder + step.to;
                if (step.kind != Remove) {
                    ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
                }
                const bool done = step.kind == Copy   ? QFile::copy(from, to)
                                  : step.kind == Move ? QFile::rename(from, to)
                                                      : QFile::remove(from);
                ASSERT_TRUE(done) << step.from << " " << step.to;
            }
            ASSERT_TRUE(scan(folder));
            for (const QString& item : c.items) {
                EXPECT_TRUE(waitFor([&] { return record(folder + item).hash() == hash; }, 20000)) << item.toStdString();
            }
            for (const QString& name : c.gone) {
                EXPECT_TRUE(waitFor([&] { return !known(folder + name); }, 20000)) << name.toStdString();
            }
            auto carried = [&](const QString& media) {
                return QFileInfo(QFileInfo(folder + media).path() + "/Lumivane Software/Lumivane X7/" +
                                 QFileInfo(media).fileName() + ".lumivanex7")
                    .isFile();
            };
            if (!c.carriedTo.isEmpty()) {
                EXPECT_TRUE(waitFor([&] {
                    return std::any_of(c.carriedTo.begin(), c.carriedTo.end(), carried);
                }, 20000));
            }
            EXPECT_TRUE(settle());
            EXPECT_EQ(std::count_if(c.carriedTo.begin(), c.carriedTo.end(), carried), c.carriedTo.isEmpty() ? 0 : 1);
            for (const QString& item : c.items) {
                if (!c.carriedTo.contains(item)) {
                    EXPECT_FALSE(carried(item)) << item.toStdString();
                }
            }
            for (const QString& original : c.originals) {
                EXPECT_EQ(QFileInfo(folder + original + ".xmp").isFile(), c.sidecarsKept.contains(original))
                    << original.toStdString();
            }
            for (int n = 0; many && n < kMany; ++n) {
                EXPECT_EQ(record(folder + QStringLiteral("copies/IMG_%1.jpg").arg(n)).hash(), hash) << n;
            }
        }
    }
}
