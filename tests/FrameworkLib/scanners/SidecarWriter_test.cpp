#include "SidecarWriter.h"

#include "ImageMediaItem.h"
#include "MediaItem.h"
#include "MetaDataIO.h"
#include "PoolRequest.h"
#include "SidecarHold.h"
#include "XMPLibInitContainer.h"
#include "ScannerTestApplication.h"
#include "ConsoleLines.h"
#include "SmallDisk.h"
#include "TestSidecars.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SidecarWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureScannerTestApplication();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
    }

    std::unique_ptr<SidecarWriter> startWriter(int lane0Ms = 60000, int lane1Ms = 60000)
    {
        auto writer = std::make_unique<SidecarWriter>(nullptr, itself(), sidecars.function());
        writer->queue().setInterval(0, lane0Ms);
        writer->queue().setInterval(1, lane1Ms);
        writer->start();
        return writer;
    }

    QTemporaryDir dir;
    QString folder;
    TestSidecars sidecars;
};

} // namespace

TEST_F(SidecarWriterTest, QueuedChangesAreWrittenOnceByAWaitingDump)
{
    auto writer = startWriter();
    const MediaItemPtr item = itemIn(folder, "a.jpg");
    for (int i = 0; i < 10; ++i)
        writer->enqueue(1, {item});
    writer->requestDump({}, true);
    EXPECT_EQ(sidecars.writes.load(), 1);
    EXPECT_EQ(readAll(folder + "a.jpg.xmp"), item->id().toByteArray());
    EXPECT_TRUE(writer->queue().isEmpty());
    ASSERT_FALSE(writer->statusLines().isEmpty());
    EXPECT_EQ(writer->statusLines().last(),
              QStringLiteral("Writing bulk. Size: 0. Written: %1a.jpg Success: Yes").arg(folder));
}

TEST_F(SidecarWriterTest, TheTickWritesADueLane)
{
    auto writer = startWriter(60000, 1000);
    writer->enqueue(1, {itemIn(folder, "tick.jpg")});
    // A loaded machine may run the one-second tick late. The count goes up
    // as the write starts, so the wait is for its file: the rename ends it.
    for (int i = 0; i < 400 && !QFile::exists(folder + "tick.jpg.xmp"); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(folder + "tick.jpg.xmp"));
    EXPECT_EQ(sidecars.writes.load(), 1);
}

TEST_F(SidecarWriterTest, LockingAPathDoesNotWaitForAWriteAndStopsItsCommit)
{
    QFile old(folder + "b.jpg.xmp");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's sidecar");
    old.close();

    auto writer = startWriter();
    const MediaItemPtr item = itemIn(folder, "b.jpg");
    writer->enqueue(1, {item});
    sidecars.holdBeforeCommit = true;
    writer->requestDump({}, false);
    ASSERT_TRUE(sidecars.held.tryAcquire(1, 10000));

    // The write is prepared and waiting; the lock is taken at once.
    const auto start = std::chrono::steady_clock::now();
    writer->lockPath(item->mediaFile().path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    sidecars.release.release();

    writer->requestDump({}, true);
    EXPECT_EQ(readAll(folder + "b.jpg.xmp"), QByteArray("the user's sidecar"));
    EXPECT_FALSE(QFile::exists(folder + "b.jpg.xmp.tmp"));
    EXPECT_TRUE(writer->statusLines().last().endsWith("Success: No"));

    // A locked path is not written later either, until it is unlocked.
    writer->enqueue(1, {item});
    EXPECT_TRUE(writer->unlockedItems({item}).isEmpty());
    EXPECT_TRUE(writer->unlockPath(item->mediaFile().path()));
    sidecars.holdBeforeCommit = false;
    writer->enqueue(1, {item});
    writer->requestDump({item}, true);
    EXPECT_EQ(readAll(folder + "b.jpg.xmp"), item->id().toByteArray());
}

TEST_F(SidecarWriterTest, AHeldPhotoGetsNoSidecarFromAWriteUnderWayEvenWhenReleasedBeforeItsCommit)
{
    auto writer = startWriter();
    const MediaItemPtr item = itemIn(folder, "d.jpg");
    writer->enqueue(1, {item});
    sidecars.holdBeforeCommit = true;
    writer->requestDump({}, false);
    ASSERT_TRUE(sidecars.held.tryAcquire(1, 10000));

    // A photo being deleted is held and let go while the write is still
    // under way: the writer made last answers for the process.
    SidecarHold::hold(item->mediaFile().path());
    SidecarHold::release(item->mediaFile().path());
    sidecars.holdBeforeCommit = false;
    sidecars.release.release();
    for (int i = 0; i < 400 && writer->isWriting(); ++i)
        QThread::msleep(25);
    ASSERT_FALSE(writer->isWriting());
    EXPECT_FALSE(QFile::exists(folder + "d.jpg.xmp"));
    EXPECT_FALSE(QFile::exists(folder + "d.jpg.xmp.tmp"));

    // Released once that write ended: the photo's sidecar is written again
    // (here its one retry).
    writer->requestDump({item}, true);
    EXPECT_EQ(readAll(folder + "d.jpg.xmp"), item->id().toByteArray());

    // A writer that is gone answers for nothing.
    writer.reset();
    SidecarHold::hold(item->mediaFile().path());
    SidecarHold::release(item->mediaFile().path());
}

// A change falls due while a delete holds its photo; the hold ends with the
// photo still there (the delete failed) or gone.
TEST_F(SidecarWriterTest, AWriteRefusedWhileADeleteHeldThePhotoIsWrittenOnlyIfThePhotoStays)
{
    struct Case
    {
        const char* name;
        bool photoStays;
    };
    auto writer = startWriter();
    for (const Case& c : {Case{"stays.jpg", true}, Case{"goes.jpg", false}}) {
        SCOPED_TRACE(c.name);
        QFile photo(folder + c.name);
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg");
        photo.close();
        const MediaItemPtr item = itemIn(folder, c.name);
        SidecarHold::hold(item->mediaFile().path());
        writer->enqueue(1, {item});
        writer->requestDump({}, true);
        EXPECT_FALSE(QFile::exists(folder + c.name + ".xmp"));
        if (!c.photoStays) {
            ASSERT_TRUE(QFile::remove(folder + c.name));
        }
        SidecarHold::release(item->mediaFile().path());
        writer->requestDump({}, true);
        EXPECT_EQ(QFile::exists(folder + c.name + ".xmp"), c.photoStays);
        if (c.photoStays) {
            EXPECT_EQ(readAll(folder + c.name + ".xmp"), item->id().toByteArray());
        }
    }
}

TEST_F(SidecarWriterTest, AFailedWriteIsTriedOnceMoreAndThenCountedAsAFailure)
{
    auto writer = startWriter();
    sidecars.fail = true;
    writer->enqueue(1, {itemIn(folder, "c.jpg")});
    writer->requestDump({}, true);
    EXPECT_EQ(sidecars.writes.load(), 1);
    EXPECT_EQ(writer->failureCount(), 0);
    EXPECT_FALSE(writer->queue().isEmpty()); // waiting for its second try
    EXPECT_TRUE(writer->statusLines().last().endsWith("Success: No"));

    writer->requestDump({}, true);
    EXPECT_EQ(sidecars.writes.load(), 2);
    EXPECT_EQ(writer->failureCount(), 1);
    EXPECT_TRUE(writer->queue().isEmpty());
}

TEST_F(SidecarWriterTest, AWaitingCallerIsServedBeforeTheRestOfABatch)
{
    auto writer = startWriter();
    MediaList batch;
    for (int i = 0; i < 20; ++i)
        batch << itemIn(folder, QStringLiteral("batch%1.jpg").arg(i));
    writer->enqueue(1, batch);
    sidecars.holdBeforeCommit = true;
    writer->requestDump({}, false);
    ASSERT_TRUE(sidecars.held.tryAcquire(1, 10000));

    // While the first write of the batch waits, another thread asks for one
    // item and waits for it.
    const MediaItemPtr urgent = itemIn(folder, "urgent.jpg");
    writer->enqueue(1, {urgent});
    std::atomic<bool> served{false};
    std::thread caller([&] {
        writer->requestDump({urgent}, true);
        served = true;
    });
    QThread::msleep(200);
    sidecars.holdBeforeCommit = false;
    sidecars.release.release();
    caller.join();
    EXPECT_TRUE(served.load());
    EXPECT_TRUE(QFile::exists(folder + "urgent.jpg.xmp"));
    // The rest of the batch was set aside and follows after the caller.
    for (int i = 0; i < 100 && (sidecars.writes.load() < 21 || !QFile::exists(folder + "batch19.jpg.xmp")); ++i)
        QThread::msleep(50);
    EXPECT_EQ(sidecars.writes.load(), 21);
    EXPECT_TRUE(QFile::exists(folder + "batch19.jpg.xmp"));
}

TEST_F(SidecarWriterTest, QuittingWritesWhatIsQueuedAndSetAside)
{
    auto writer = startWriter();
    const MediaItemPtr item = itemIn(folder, "d.jpg");
    writer->enqueue(0, {item});
    QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
    ASSERT_TRUE(writer->wait(10000));
    EXPECT_FALSE(writer->isRunning());
    EXPECT_EQ(readAll(folder + "d.jpg.xmp"), item->id().toByteArray());
}

// A writer destroyed while its quit still writes gives the quit its time,
// then ends with the sidecar in hand: that one is whole, the rest are left,
// and the writer goes only once its thread has ended.
TEST_F(SidecarWriterTest, DestroyedWhileItsQuitWritesItEndsWithTheSidecarInHand)
{
    std::atomic<int> started{0};
    const SidecarWriter::WriteFunction plain = sidecars.function();
    // Each write waits for the destructor's wait to run out.
    const auto held = [&](const VirtualMediaItem& entry, const SidecarWriter::Commit& commit,
                          const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher) {
        ++started;
        QElapsedTimer waited;
        waited.start();
        while (!QThread::currentThread()->isInterruptionRequested() && waited.elapsed() < 20000)
            QThread::msleep(5);
        return plain(entry, commit, watcher);
    };
    auto writer = std::make_unique<SidecarWriter>(nullptr, itself(), held);
    writer->queue().setInterval(0, 60000);
    writer->queue().setInterval(1, 60000);
    writer->setStopWait(300);
    writer->start();
    const MediaList items{ itemIn(folder, "q1.jpg"), itemIn(folder, "q2.jpg"), itemIn(folder, "q3.jpg") };
    writer->enqueue(0, items);
    QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    while (started.load() == 0 && clock.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_EQ(started.load(), 1);
    clock.restart();
    writer.reset();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(started.load(), 1);
    int whole = 0;
    for (const MediaItemPtr& item : items) {
        const QString sidecar = item->mediaFile().path().toString() + QStringLiteral(".xmp");
        if (QFileInfo::exists(sidecar)) {
            ++whole;
            EXPECT_EQ(readAll(sidecar), item->id().toByteArray());
        }
    }
    EXPECT_EQ(whole, 1);
}

namespace {

bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

} // namespace

TEST_F(SidecarWriterTest, TheProgramsWriterComposesSidecarsThatExiftoolReads)
{
    static XMPLibInitContainer xmp;
    const QString image = folder + "IMG_7.jpg";
    ASSERT_TRUE(run("convert", {"-size", "40x30", "xc:#406080", image}));
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setFilePath(FilePathString(image));
    item->mediaFile().setHash(QUuid::createUuid());
    item->setStarRating(4);
    ImageMediaItemMetadata values;
    values.title = QStringLiteral("Harbour");
    item->setMetadata(values);

    SidecarWriter writer(nullptr, itself(), SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 60000);
    writer.start();
    writer.enqueue(1, {item});
    writer.requestDump({}, true);
    const QString sidecar = MetaDataIO::SideCarWritePath(*item).toString();
    QByteArray json;
    ASSERT_TRUE(run("exiftool", {"-j", "-G1", "-n", sidecar}, &json));
    const QJsonObject tags = QJsonDocument::fromJson(json).array().first().toObject();
    EXPECT_EQ(tags.value("XMP-dc:Title").toString(), "Harbour");
    EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 4);
    EXPECT_TRUE(writer.statusLines().last().endsWith("Success: Yes"));

    EXPECT_EQ(writer.failureCount(), 0);

    // The program's own writer writes what the media items pool holds: an
    // item it does not hold is not written.
    SidecarWriter program(nullptr);
    program.start();
    auto stranger = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    stranger->setFilePath(FilePathString(folder + "IMG_8.jpg"));
    ASSERT_TRUE(run("convert", {"-size", "40x30", "xc:#406080", folder + "IMG_8.jpg"}));
    program.enqueue(1, {stranger});
    program.requestDump({}, true);
    for (int i = 0; i < 500 && program.pendingRequestCount() > 0; ++i)
        QThread::msleep(10);
    program.requestDump({}, true);
    EXPECT_FALSE(QFile::exists(MetaDataIO::SideCarWritePath(*stranger).toString()));
}

// The sidecar's time is that of the state it holds: a change made while the
// sidecar is composed and written is newer than the sidecar, so a run that
// ends before the next write still owes it.
TEST_F(SidecarWriterTest, AChangeMadeWhileTheSidecarIsWrittenIsNewerThanTheSidecar)
{
    static XMPLibInitContainer xmp;
    const QString image = folder + "IMG_6.jpg";
    ASSERT_TRUE(run("convert", {"-size", "40x30", "xc:#406080", image}));
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setFilePath(FilePathString(image));
    item->mediaFile().setHash(QUuid::createUuid());
    item->setStarRating(2);
    QDateTime changed;
    const auto slowWrite = [&changed](const VirtualMediaItem& items, const SidecarWriter::Commit& commit,
                                      const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher) {
        QThread::msleep(30);
        changed = QDateTime::currentDateTimeUtc();
        QThread::msleep(30);
        return SidecarWriter::composeSidecar(items, commit, watcher);
    };
    SidecarWriter writer(nullptr, itself(), slowWrite);
    writer.queue().setInterval(1, 60000);
    writer.start();
    writer.enqueue(1, {item});
    writer.requestDump({}, true);
    const QFileInfo sidecar(MetaDataIO::SideCarWritePath(*item).toString());
    ASSERT_TRUE(sidecar.exists());
    ASSERT_TRUE(changed.isValid());
    EXPECT_LT(sidecar.lastModified().toUTC(), changed);
    EXPECT_GT(sidecar.lastModified().toUTC(), changed.addSecs(-10));
}

// A writer killed at any moment of a write leaves the sidecar it had, or the
// new one whole, never a part of one: a real process is killed at moments
// spread over its writes.
TEST_F(SidecarWriterTest, AWriterKilledMidWriteLeavesAWholeSidecar)
{
    const QString program = QCoreApplication::applicationDirPath() + "/FrameworkScanners_SidecarWriteLoop";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString image = folder + "IMG_9.jpg";
    ASSERT_TRUE(run("convert", {"-size", "40x30", "xc:#608040", image}));
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setFilePath(FilePathString(image));
    const QString sidecar = MetaDataIO::SideCarWritePath(*item).toString();
    const QString whole[] = {QString(200000, 'A'), QString(200000, 'B')};

    for (int delayMs : {0, 3, 7, 15, 30, 60}) {
        SCOPED_TRACE(delayMs);
        QProcess writer;
        writer.start(program, {image});
        ASSERT_TRUE(writer.waitForStarted(10000));
        // Two writes done: there is an old sidecar to lose.
        QByteArray out;
        while (!out.contains("written 1 ")) {
            ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
            out += writer.readAllStandardOutput();
        }
        QThread::msleep(delayMs);
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_FALSE(out.contains("failures 1"));

        QByteArray json;
        ASSERT_TRUE(run("exiftool", {"-j", "-b", "-XMP-dc:Title", sidecar}, &json));
        const QString title = QJsonDocument::fromJson(json).array().first().toObject().value("Title").toString();
        EXPECT_TRUE(title == whole[0] || title == whole[1]) << "title of " << title.size() << " characters";
    }
}

// An item whose folder the pool does not hold yet waits for the pool's load
// of it and is written once it arrives; a load that fails drops the item, and
// quitting waits for a load still running.
TEST_F(SidecarWriterTest, ItemsOfAFolderNotInMemoryWaitForThePoolsLoad)
{
    const MediaItemPtr waiting = itemIn(folder, "w.jpg");
    const MediaItemPtr failing = itemIn(folder, "f.jpg");
    const MediaItemPtr late = itemIn(folder, "l.jpg");
    QMutex mutex;
    QHash<QUuid, PoolRequest*> requests;
    const auto notLoaded = [](const MediaItemPtr&, bool* unloaded) {
        *unloaded = true;
        return VirtualMediaItem();
    };
    const auto requester = [&](const MediaItemPtr& item) {
        auto* request = new PoolRequest(PRPVmi::forItem(item));
        QMutexLocker lock(&mutex);
        requests.insert(item->id(), request);
        return request;
    };
    auto writer = std::make_unique<SidecarWriter>(nullptr, notLoaded, sidecars.function(), requester);
    writer->start();
    writer->enqueue(0, {waiting, failing});
    for (int i = 0; i < 500 && writer->pendingRequestCount() < 2; ++i)
        QThread::msleep(10);
    ASSERT_EQ(writer->pendingRequestCount(), 2);
    writer->requestDump({}, true);
    EXPECT_EQ(sidecars.writes.load(), 0);

    {
        QMutexLocker lock(&mutex);
        PRPVmi::of(requests.value(waiting->id())->data())->setMediaItemLoaded(VirtualMediaItem({waiting}), true);
        emit requests.value(waiting->id())->done();
        emit requests.value(failing->id())->failed();
    }
    for (int i = 0; i < 500 && writer->pendingRequestCount() > 0; ++i)
        QThread::msleep(10);
    writer->requestDump({}, true);
    EXPECT_EQ(readAll(folder + "w.jpg.xmp"), waiting->id().toByteArray());
    EXPECT_FALSE(QFile::exists(folder + "f.jpg.xmp"));

    // Quitting with a load running: the item it brings is still written.
    writer->enqueue(0, {late});
    for (int i = 0; i < 500 && writer->pendingRequestCount() < 1; ++i)
        QThread::msleep(10);
    QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
    QThread::msleep(100);
    EXPECT_TRUE(writer->isRunning());
    {
        QMutexLocker lock(&mutex);
        PRPVmi::of(requests.value(late->id())->data())->setMediaItemLoaded(VirtualMediaItem({late}), true);
        emit requests.value(late->id())->done();
    }
    ASSERT_TRUE(writer->wait(10000));
    EXPECT_EQ(readAll(folder + "l.jpg.xmp"), late->id().toByteArray());
}

// An item first queued while its folder was not in memory, then changed
// again (an undo) once the folder was: the load's answer, a copy made
// before the second change, must not be what is written, whether it comes
// while the folder is in memory or after it has left memory again, the
// later change already written.
TEST_F(SidecarWriterTest, ALateLoadAnswerDoesNotWriteValuesOlderThanTheItemsOwn)
{
    for (const bool leftMemory : {false, true}) {
        SCOPED_TRACE(leftMemory ? "the folder left memory" : "the folder in memory");
        const MediaItemPtr item = itemIn(folder, "u.jpg");
        item->setStarRating(5);
        std::atomic<bool> inMemory{false};
        const auto resolver = [&](const MediaItemPtr& asked, bool* unloaded) {
            if (!inMemory) {
                *unloaded = true;
                return VirtualMediaItem();
            }
            return VirtualMediaItem(MediaList{asked->id() == item->id() ? item : asked});
        };
        QMutex mutex;
        PoolRequest* request = nullptr;
        const auto requester = [&](const MediaItemPtr& asked) {
            QMutexLocker lock(&mutex);
            request = new PoolRequest(PRPVmi::forItem(asked));
            return request;
        };
        QList<int> written;
        const auto write = [&](const VirtualMediaItem& entry, const SidecarWriter::Commit&,
                               const std::shared_ptr<Brackenfold::FileSystemWatcher>&) {
            QMutexLocker lock(&mutex);
            written << entry.item()->starRating();
            return SidecarWriter::Written;
        };
        auto writer = std::make_unique<SidecarWriter>(nullptr, resolver, write, requester);
        writer->start();
        writer->enqueue(0, {item});
        for (int i = 0; i < 500 && writer->pendingRequestCount() < 1; ++i)
            QThread::msleep(10);
        ASSERT_EQ(writer->pendingRequestCount(), 1);
        // The pool answers with a copy of the item as it was then.
        const MediaItemPtr answer = MediaItem::detachedCopy(item);
        inMemory = true;
        item->setStarRating(2);
        writer->enqueue(0, {item});
        if (leftMemory) {
            writer->requestDump({}, true);
            inMemory = false;
        }
        // Posted after that enqueue, the answer reaches the writer after it.
        {
            QMutexLocker lock(&mutex);
            PRPVmi::of(request->data())->setMediaItemLoaded(VirtualMediaItem({answer}), true);
            emit request->done();
        }
        for (int i = 0; i < 500 && writer->pendingRequestCount() > 0; ++i)
            QThread::msleep(10);
        writer->requestDump({}, true);
        QMutexLocker lock(&mutex);
        EXPECT_EQ(written, QList<int>{2});
    }
}

namespace {

// How a test that root would pass over ran again as a user's program runs.
struct UserRerun
{
    // The caller is root in the first run: the rerun below stands for it.
    bool needed = false;
    // Why it could not run again; empty when it did.
    QString skipped;
    bool passed = false;
    QString output;
};

// Root reads and writes whatever the permissions say: as root the named
// test runs itself again without the capabilities that let it.
UserRerun rerunAsUser(const QString& test)
{
    UserRerun rerun;
    if (::geteuid() != 0 || !qEnvironmentVariableIsEmpty("LV_SIDECAR_TEST_AS_USER"))
        return rerun;
    rerun.needed = true;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty()) {
        rerun.skipped = QStringLiteral("root passes over permissions and setpriv is not here to drop that");
        return rerun;
    }
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LV_SIDECAR_TEST_AS_USER", "1");
    self.setProcessEnvironment(env);
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(setpriv, {"--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search",
                         QCoreApplication::applicationFilePath(), "--gtest_filter=" + test});
    const bool ended = self.waitForFinished(120000);
    rerun.output = QString::fromLocal8Bit(self.readAll());
    rerun.passed = ended && self.exitCode() == 0 && rerun.output.contains("[  PASSED  ] 1 test");
    return rerun;
}

} // namespace

TEST_F(SidecarWriterTest, AFolderThatRefusesNewFilesIsPassedOverWithoutFailures)
{
    const UserRerun rerun = rerunAsUser("SidecarWriterTest.AFolderThatRefusesNewFilesIsPassedOverWithoutFailures");
    if (rerun.needed) {
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_TRUE(rerun.passed) << rerun.output.toStdString();
        return;
    }
    const QString readOnly = folder + "shelf/";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto writer = startWriter();
    writer->enqueue(1, {itemIn(readOnly, "a.jpg")});
    writer->enqueue(1, {itemIn(readOnly, "b.jpg")});
    writer->requestDump({}, true);
    EXPECT_EQ(sidecars.writes.load(), 0);
    EXPECT_EQ(writer->failureCount(), 0);
    EXPECT_EQ(writer->readOnlyCount(), 2);
    // Nothing waits for a second try.
    EXPECT_TRUE(writer->queue().isEmpty());

    writer->enqueue(1, {itemIn(folder, "c.jpg")});
    writer->requestDump({}, true);
    EXPECT_EQ(sidecars.writes.load(), 1);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

// Polls until `done` holds or ten seconds have passed; whether it holds.
template <typename Check>
bool eventually(Check done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QThread::msleep(10);
    return done();
}

// The pool as the writer sees it at a start: a folder not in memory until
// `inMemory` is set, then holding the items asked for except `absent`; the
// loads it is asked for are kept, unanswered, for the test to answer.
struct OwedPool
{
    std::atomic<bool> inMemory{false};
    QSet<QUuid> absent;
    QMutex mutex;
    QList<PoolRequest*> loads;

    SidecarWriter::Resolver resolver()
    {
        return [this](const MediaItemPtr& asked, bool* unloaded) {
            *unloaded = !inMemory;
            return inMemory && !absent.contains(asked->id()) ? VirtualMediaItem(MediaList{asked}) : VirtualMediaItem();
        };
    }
    SidecarWriter::Requester requester()
    {
        return [this](const MediaItemPtr& asked) {
            auto* request = new PoolRequest(PRPVmi::forItem(asked));
            QMutexLocker lock(&mutex);
            loads << request;
            return request;
        };
    }
    int loadCount()
    {
        QMutexLocker lock(&mutex);
        return loads.size();
    }
};

MediaList owedItems(const QString& folder, int count)
{
    MediaList items;
    for (int i = 0; i < count; ++i)
        items << itemIn(folder, QStringLiteral("o%1.jpg").arg(i));
    return items;
}

} // namespace

// The sidecars a catalog owes at a start, in a folder not in memory: one
// load is asked for the folder, and every one of them is written once the
// folder is in memory, however that load ends (unanswered, failed, or with
// the item it named), none left waiting.
TEST_F(SidecarWriterTest, OwedSidecarsOfAFolderNotInMemoryAreAllWrittenOnceItIs)
{
    enum class Answer { None, Failure, Item };
    for (const Answer answer : { Answer::None, Answer::Failure, Answer::Item }) {
        SCOPED_TRACE(answer == Answer::None ? "no answer" : answer == Answer::Failure ? "a failure" : "its item");
        QTemporaryDir here;
        const QString at = here.path() + QStringLiteral("/");
        const MediaList owed = owedItems(at, 5);
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        writer->writeOwed(owed);
        ASSERT_TRUE(eventually([&] { return pool.loadCount() == 1; }));
        EXPECT_EQ(writer->owedWaitingCount(), 5);
        writer->requestDump({}, true);
        EXPECT_EQ(written.writes.load(), 0);

        // Whoever loaded the folder, it is in memory now.
        pool.inMemory = true;
        {
            QMutexLocker lock(&pool.mutex);
            PoolRequest* load = pool.loads.first();
            if (answer == Answer::Failure) {
                emit load->failed();
            } else if (answer == Answer::Item) {
                PRPVmi::of(load->data())->setMediaItemLoaded(VirtualMediaItem({ owed.first() }), true);
                emit load->done();
            }
        }
        ASSERT_TRUE(eventually([&] { return writer->owedWaitingCount() == 0; }));
        writer->requestDump({}, true);
        for (const MediaItemPtr& item : owed)
            EXPECT_EQ(readAll(sidecarOf(VirtualMediaItem({ item }))), item->id().toByteArray())
                << item->mediaFile().path().fileName().toStdString();
        EXPECT_EQ(written.writes.load(), 5);
        EXPECT_EQ(writer->owedLeftCount(), 0);
        EXPECT_EQ(pool.loadCount(), 1);
    }
}

// Owed sidecars that cannot be written in this run are counted (and told in
// the log) and left owed: an item its folder, in memory, does not hold; the
// items of a folder whose loads keep failing, after a bounded number of
// tries; and those still waiting for their folder when the writer quits.
TEST_F(SidecarWriterTest, OwedSidecarsNotWrittenInThisRunAreCountedAndLeftOwed)
{
    {
        SCOPED_TRACE("an item its folder does not hold");
        const MediaList owed = owedItems(folder, 3);
        OwedPool pool;
        pool.inMemory = true;
        pool.absent.insert(owed.at(1)->id());
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        writer->writeOwed(owed);
        ASSERT_TRUE(eventually([&] { return writer->owedLeftCount() == 1; }));
        writer->requestDump({}, true);
        EXPECT_EQ(written.writes.load(), 2);
        EXPECT_FALSE(QFile::exists(sidecarOf(VirtualMediaItem({ owed.at(1) }))));
        EXPECT_EQ(pool.loadCount(), 0);
    }
    {
        SCOPED_TRACE("a folder whose loads fail");
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        writer->writeOwed(owedItems(folder + QStringLiteral("gone/"), 4));
        for (int answered = 0; answered < SidecarWriter::kOwedFolderLoads; ++answered) {
            ASSERT_TRUE(eventually([&] { return pool.loadCount() == answered + 1; }));
            QMutexLocker lock(&pool.mutex);
            emit pool.loads.last()->failed();
        }
        ASSERT_TRUE(eventually([&] { return writer->owedLeftCount() == 4; }));
        EXPECT_EQ(writer->owedWaitingCount(), 0);
        EXPECT_EQ(pool.loadCount(), SidecarWriter::kOwedFolderLoads);
        EXPECT_EQ(written.writes.load(), 0);
    }
    {
        SCOPED_TRACE("quitting while they wait");
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        writer->writeOwed(owedItems(folder + QStringLiteral("later/"), 2));
        ASSERT_TRUE(eventually([&] { return pool.loadCount() == 1; }));
        QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(writer->owedLeftCount(), 2);
        EXPECT_EQ(writer->owedWaitingCount(), 0);
        EXPECT_EQ(written.writes.load(), 0);
    }
}

// A quit never waits for the start's look-up of owed sidecars (it can take
// long on a big catalog): one still running is let go, counted and told in
// the log, and an end that comes after changes nothing. An answer in before
// the quit has its sidecars written by the quit, those of folders not in
// memory left (no folder load starts during a quit); a look-up or an answer
// the writer stops on without its quit (its destructor, or a plain quit) is
// counted too, as are the owed sidecars still waiting for their folders:
// the catalog still owes them all.
TEST_F(SidecarWriterTest, AQuitDuringTheLookUpOfOwedSidecarsWritesItsAnswerOrTellsWhatIsLeft)
{
    {
        SCOPED_TRACE("answered before the quit");
        const MediaList owed = owedItems(folder, 3);
        OwedPool pool;
        pool.inMemory = true;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        writer->beginOwedLookUp();
        writer->writeOwed(owed);
        writer->endOwedLookUp();
        QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(written.writes.load(), 3);
        EXPECT_EQ(writer->owedLookUpsLeftCount(), 0);
        EXPECT_EQ(writer->owedLeftCount(), 0);
    }
    {
        SCOPED_TRACE("still running at the quit");
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        // Far beyond the wait below: the quit must not spend it.
        writer->setStopWait(10 * 60 * 1000);
        writer->start();
        writer->beginOwedLookUp();
        QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(writer->owedLookUpsLeftCount(), 1);
        writer->endOwedLookUp();
        writer->beginOwedLookUp();
        EXPECT_EQ(writer->owedLookUpsLeftCount(), 1);
        EXPECT_EQ(written.writes.load(), 0);
    }
    {
        SCOPED_TRACE("answered during the quit, its folders not in memory");
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        SidecarWriter* const w = writer.get();
        const MediaList owed = owedItems(folder + QStringLiteral("later/"), 2);
        // The answer is posted, then the quit begins: it lets the answer in first.
        QMetaObject::invokeMethod(w, [w, owed] {
            w->writeOwed(owed);
            QMetaObject::invokeMethod(w, "internalQuit", Qt::DirectConnection);
        });
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(pool.loadCount(), 0);
        EXPECT_EQ(writer->owedLeftCount(), 2);
        EXPECT_EQ(writer->owedWaitingCount(), 0);
        EXPECT_EQ(written.writes.load(), 0);
    }
    {
        SCOPED_TRACE("an answer the writer stops on before it is queued");
        OwedPool pool;
        pool.inMemory = true;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        SidecarWriter* const w = writer.get();
        const MediaList owed = owedItems(folder, 4);
        // The loop ends with this pass: what it posts is never run.
        QMetaObject::invokeMethod(w, [w, owed] {
            w->writeOwed(owed);
            w->quit();
        });
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(writer->owedLeftCount(), 4);
        EXPECT_EQ(written.writes.load(), 0);
    }
    {
        SCOPED_TRACE("unanswered when the quit's wait ends");
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->setStopWait(0);
        writer->start();
        writer->beginOwedLookUp();
        QMetaObject::invokeMethod(writer.get(), "internalQuit", Qt::QueuedConnection);
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(writer->owedLookUpsLeftCount(), 1);
        EXPECT_EQ(written.writes.load(), 0);
    }
    {
        SCOPED_TRACE("stopped without its quit");
        OwedPool pool;
        TestSidecars written;
        auto writer = std::make_unique<SidecarWriter>(nullptr, pool.resolver(), written.function(), pool.requester());
        writer->start();
        writer->beginOwedLookUp();
        writer->writeOwed(owedItems(folder + QStringLiteral("later/"), 2));
        ASSERT_TRUE(eventually([&] { return pool.loadCount() == 1; }));
        writer->quit();
        ASSERT_TRUE(writer->wait(10000));
        EXPECT_EQ(writer->owedLookUpsLeftCount(), 1);
        EXPECT_EQ(writer->owedLeftCount(), 2);
        EXPECT_EQ(writer->owedWaitingCount(), 0);
    }
}

namespace {

// A photograph made by ImageMagick in the folder, and its item as the
// catalog holds it, rated 4.
std::shared_ptr<ImageMediaItem> ratedPhoto(const QString& folder, const QString& name)
{
    const QString image = folder + name;
    if (!QDir().mkpath(folder) || !run("convert", {"-size", "40x30", "xc:#406080", image}))
        return nullptr;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setFilePath(FilePathString(image));
    item->mediaFile().setHash(QUuid::createUuid());
    item->setStarRating(4);
    return item;
}

QString sidecarPathOf(const MediaItemPtr& item)
{
    return MetaDataIO::SideCarWritePath(*item).toString();
}

// The star rating exiftool reads in a sidecar; empty without one.
QString ratingIn(const QString& sidecar)
{
    QByteArray output;
    if (!QFileInfo(sidecar).isFile() || !run("exiftool", {"-s3", "-XMP-xmp:Rating", sidecar}, &output))
        return QString();
    return QString::fromUtf8(output).trimmed();
}

// What the writer told: the kind, the photograph's file name, the file of
// the trouble and the errno, one line each.
struct ToldTroubles
{
    explicit ToldTroubles(SidecarWriter& writer)
    {
        QObject::connect(&writer, &SidecarWriter::sidecarTrouble,
                         [this](int trouble, const QString& photo, const QString& file, int error) {
                             QMutexLocker lock(&mutex);
                             lines << QStringLiteral("%1 %2 %3 %4")
                                          .arg(trouble)
                                          .arg(QFileInfo(photo).fileName().left(12), file)
                                          .arg(error);
                         });
    }
    QStringList told()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    QMutex mutex;
    QStringList lines;
};

QString troubleLine(SidecarWriter::Trouble trouble, const QString& photo, const QString& file, int error)
{
    return QStringLiteral("%1 %2 %3 %4").arg(trouble).arg(photo.left(12), file).arg(error);
}

// The first run of a test that needs a full disk: the test runs again on a
// small one of its own (4 MB), or is skipped where none can be had.
void rerunOnASmallDisk(const QString& test)
{
    const SmallDisk::Rerun rerun = SmallDisk::rerun(test, 4096);
    if (!rerun.skipped.isEmpty())
        GTEST_SKIP() << rerun.skipped.toStdString();
    EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
}

} // namespace

// What no try would mend, with the program's own composition: a damaged
// sidecar (a line of text) is kept beside under its backup name and written
// anew from the catalog, told each time; a folder that has the sidecar's
// name, and a photograph whose sidecar name would be longer than the disk
// allows (a 251-byte name), are given up at once, told once however often
// they are asked for, and hold up no other sidecar of the batch.
TEST_F(SidecarWriterTest, ADamagedSidecarIsKeptAsideAndANameNoFileCanHaveIsGivenUpAtOnce)
{
    static XMPLibInitContainer xmp;
    ConsoleLines log;
    const QString longName = QString(247, QLatin1Char('L')) + QStringLiteral(".jpg");
    const auto damaged = ratedPhoto(folder, "damaged.jpg");
    const auto blocked = ratedPhoto(folder, "blocked.jpg");
    const auto tooLong = ratedPhoto(folder, longName);
    const auto plain = ratedPhoto(folder, "plain.jpg");
    ASSERT_TRUE(damaged && blocked && tooLong && plain);
    const QString damagedSidecar = sidecarPathOf(damaged);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(damagedSidecar).absolutePath()));
    {
        QFile file(damagedSidecar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a line of text\n");
    }
    ASSERT_TRUE(QDir().mkpath(sidecarPathOf(blocked)));

    SidecarWriter writer(nullptr, itself(), SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 60000);
    ToldTroubles troubles(writer);
    writer.start();
    writer.enqueue(1, {damaged, blocked, tooLong, plain});
    writer.requestDump({}, true);

    EXPECT_EQ(ratingIn(damagedSidecar), "4");
    EXPECT_EQ(readAll(damagedSidecar + ".bck"), QByteArray("a line of text\n"));
    EXPECT_EQ(ratingIn(sidecarPathOf(plain)), "4");
    EXPECT_TRUE(QFileInfo(sidecarPathOf(blocked)).isDir());
    EXPECT_TRUE(writer.queue().isEmpty()) << "something waits for another try";
    EXPECT_EQ(writer.failureCount(), 0);
    // Given up at once: no try of what cannot be.
    EXPECT_EQ(log.count("CreateSideCarFromMetadata: retry"), 0) << log.text().toStdString();
    const QStringList expected = {
        troubleLine(SidecarWriter::SetAside, "damaged.jpg", damagedSidecar + ".bck", 0),
        troubleLine(SidecarWriter::CannotExist, "blocked.jpg", sidecarPathOf(blocked), EISDIR),
        troubleLine(SidecarWriter::CannotExist, longName, sidecarPathOf(tooLong), ENAMETOOLONG),
    };
    QStringList told = troubles.told();
    told.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(told.join('\n').toStdString(), sortedExpected.join('\n').toStdString());

    // Changed again: nothing new to tell of those, nothing tried again; a
    // sidecar damaged once more is kept under the next backup name.
    {
        QFile file(damagedSidecar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("again\n");
    }
    writer.enqueue(1, {damaged, blocked, tooLong});
    writer.requestDump({}, true);
    EXPECT_EQ(readAll(damagedSidecar + " (1).bck"), QByteArray("again\n"));
    EXPECT_EQ(readAll(damagedSidecar + ".bck"), QByteArray("a line of text\n"));
    EXPECT_EQ(ratingIn(damagedSidecar), "4");
    EXPECT_EQ(troubles.told().size(), 4) << troubles.told().join('\n').toStdString();
    EXPECT_EQ(troubles.told().last().toStdString(),
              troubleLine(SidecarWriter::SetAside, "damaged.jpg", damagedSidecar + " (1).bck", 0).toStdString());
    EXPECT_TRUE(writer.queue().isEmpty());
}

// A sidecar that cannot be read (mode 000, the program not root) is left as
// it is, not tried again, and told once however often its photograph
// changes: what it holds is not known, so nothing takes its place.
TEST_F(SidecarWriterTest, ASidecarThatCannotBeReadIsLeftAsItIsAndToldOnce)
{
    const UserRerun rerun = rerunAsUser("SidecarWriterTest.ASidecarThatCannotBeReadIsLeftAsItIsAndToldOnce");
    if (rerun.needed) {
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_TRUE(rerun.passed) << rerun.output.toStdString();
        return;
    }
    static XMPLibInitContainer xmp;
    const auto photo = ratedPhoto(folder, "locked.jpg");
    ASSERT_TRUE(photo);
    SidecarWriter writer(nullptr, itself(), SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 60000);
    ToldTroubles troubles(writer);
    writer.start();
    photo->setStarRating(2);
    writer.enqueue(1, {photo});
    writer.requestDump({}, true);
    const QString sidecar = sidecarPathOf(photo);
    ASSERT_EQ(ratingIn(sidecar), "2");
    const QByteArray before = readAll(sidecar);
    ASSERT_TRUE(QFile::setPermissions(sidecar, QFileDevice::Permissions()));
    ASSERT_TRUE(readAll(sidecar).isEmpty()) << "the sidecar reads though its mode is 000";

    photo->setStarRating(4);
    for (int change = 0; change < 2; ++change) {
        writer.enqueue(1, {photo});
        writer.requestDump({}, true);
    }
    EXPECT_TRUE(writer.queue().isEmpty());
    EXPECT_EQ(troubles.told().join('\n').toStdString(),
              troubleLine(SidecarWriter::Unreadable, "locked.jpg", sidecar, EACCES).toStdString());
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(sidecar).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0u);
    ASSERT_TRUE(QFile::setPermissions(sidecar, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readAll(sidecar), before);
}

// A damaged sidecar on a full disk (a small one of the test's own): it is
// moved aside, which takes no room, and the new one cannot be written. Both
// are told, the set-aside with its backup and the disk's lack of room, and
// the sidecar is written once there is room again.
TEST_F(SidecarWriterTest, ADamagedSidecarSetAsideWhoseNewOneCannotBeWrittenIsTold)
{
    if (SmallDisk::folder().isEmpty()) {
        rerunOnASmallDisk("SidecarWriterTest.ADamagedSidecarSetAsideWhoseNewOneCannotBeWrittenIsTold");
        return;
    }
    static XMPLibInitContainer xmp;
    const QString shoot = SmallDisk::folder() + QStringLiteral("/shoot/");
    const auto damaged = ratedPhoto(shoot, "damaged.jpg");
    ASSERT_TRUE(damaged);
    const QString sidecar = sidecarPathOf(damaged);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sidecar).absolutePath()));
    {
        QFile file(sidecar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a line of text\n");
    }
    SidecarWriter writer(nullptr, itself(), SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 1000);
    ToldTroubles troubles(writer);
    writer.start();
    SmallDisk::fill(SmallDisk::folder());

    writer.enqueue(1, {damaged});
    writer.requestDump({}, true);
    EXPECT_EQ(readAll(sidecar + ".bck"), QByteArray("a line of text\n"));
    EXPECT_EQ(writer.waitingForRoomCount(), 1);
    QStringList told = troubles.told();
    told.sort();
    QStringList expected{troubleLine(SidecarWriter::SetAsideUnwritten, "damaged.jpg", sidecar + ".bck", ENOSPC),
                         troubleLine(SidecarWriter::DiskFull, "damaged.jpg", QDir::cleanPath(shoot), ENOSPC)};
    expected.sort();
    EXPECT_EQ(told.join('\n').toStdString(), expected.join('\n').toStdString());

    ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"))));
    QElapsedTimer clock;
    clock.start();
    while (ratingIn(sidecar) != "4" && clock.elapsed() < 30000)
        QThread::msleep(200);
    EXPECT_EQ(ratingIn(sidecar), "4");
    EXPECT_EQ(readAll(sidecar + ".bck"), QByteArray("a line of text\n"));
    EXPECT_EQ(writer.failureCount(), 0);
    EXPECT_EQ(troubles.told().size(), 2) << troubles.told().join('\n').toStdString();
}

// On a full disk (a small one of the test's own) a sidecar waits for room:
// the disk is told once, however many sidecars wait and however often they
// change, and they are written once there is room again, without anything
// asking for them.
TEST_F(SidecarWriterTest, SidecarsOnAFullDiskAreToldOnceAndWrittenWhenThereIsRoomAgain)
{
    if (SmallDisk::folder().isEmpty()) {
        rerunOnASmallDisk("SidecarWriterTest.SidecarsOnAFullDiskAreToldOnceAndWrittenWhenThereIsRoomAgain");
        return;
    }
    static XMPLibInitContainer xmp;
    const QString shoot = SmallDisk::folder() + QStringLiteral("/shoot/");
    const auto first = ratedPhoto(shoot, "first.jpg");
    const auto second = ratedPhoto(shoot, "second.jpg");
    ASSERT_TRUE(first && second);
    SidecarWriter writer(nullptr, itself(), SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 1000);
    ToldTroubles troubles(writer);
    writer.start();
    SmallDisk::fill(SmallDisk::folder());

    writer.enqueue(1, {first, second});
    writer.requestDump({}, true);
    EXPECT_EQ(writer.waitingForRoomCount(), 2);
    writer.enqueue(1, {first});
    writer.requestDump({}, true);
    EXPECT_EQ(writer.waitingForRoomCount(), 2);
    ASSERT_EQ(troubles.told().size(), 1) << troubles.told().join('\n').toStdString();
    EXPECT_TRUE(troubles.told().first().startsWith(QStringLiteral("%1 ").arg(SidecarWriter::DiskFull)));
    EXPECT_TRUE(troubles.told().first().contains(SmallDisk::folder())) << troubles.told().first().toStdString();
    EXPECT_TRUE(ratingIn(sidecarPathOf(first)).isEmpty());

    ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"))));
    QElapsedTimer clock;
    clock.start();
    while ((ratingIn(sidecarPathOf(first)) != "4" || ratingIn(sidecarPathOf(second)) != "4") && clock.elapsed() < 30000)
        QThread::msleep(200);
    EXPECT_EQ(ratingIn(sidecarPathOf(first)), "4");
    EXPECT_EQ(ratingIn(sidecarPathOf(second)), "4");
    EXPECT_EQ(writer.waitingForRoomCount(), 0);
    EXPECT_EQ(writer.failureCount(), 0);
    EXPECT_EQ(troubles.told().size(), 1);
}
