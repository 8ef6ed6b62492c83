/*
 * Drives a real scanner thread and checks what it answers: a request goes in through scan, is
 * tested for a name, a lock and an existing file, is read, and comes back as a scanned or
 * scanFailed signal. The fixture gives each test a temporary folder and an adjustable reader, and
 * the scanOnce helper turns one request and its signal into a plain return value. Answers are
 * recorded on the emitting thread, so what the test thread shares with them is kept behind a mutex
 * or in atomics. Later tests add a queue on the other side, several reads at once, and a stop with
 * requests pending.
 */
#include "MediaFileScannerThread.h"

#include "MediaFileScannerQueue.h"
#include "ImageMediaItem.h"
#include "MediaItem.h"
#include "ScannerTestApplication.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>

namespace {

// Stands in for the metadata read: gives the file a content hash unless
// told otherwise, and can mark the file unreadable.
struct TestReader
{
    // When false the hash stays unset, which the scanner answers with reason 4 even though the
    // reader returned true.
    bool giveHash = true;
    int validity = MediaFile::kValid;
    // Made once per reader, so each file it reads gets the same hash and a test can compare an
    // item against it.
    QUuid hash = QUuid::createUuid();

    // The lambda keeps a pointer to this reader, not a copy. The reader must therefore outlive the
    // scanner, and a setting changed between scans applies to the next one. The fields are plain,
    // so change them only while no read is under way.
    MediaFileScannerThread::MetadataReader function()
    {
        return [this](VirtualMediaItem& vmi) {
            MediaFile& file = vmi.item()->mediaFile();
            if (giveHash)
                file.setHash(hash);
            file.setValidity(validity);
            return true;
        };
    }
};

class MediaFileScannerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureScannerTestApplication();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        // QTemporaryDir gives a path without a trailing slash, while the tests append names
        // directly to folder.toString(), so they rely on FolderString to supply the separator.
        folder = FolderString(dir.path());
    }

    // The record is built from the path alone. The QFile is flushed and closed as the function
    // returns, so the caller can scan the content straight away.
    MediaFile fileWith(const QString& name, const QByteArray& content)
    {
        QFile f(folder.toString() + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return MediaFile(FilePathString(folder.toString(), name));
    }

    QTemporaryDir dir;
    FolderString folder;
    TestReader reader;
};

// One answer of the running scanner, asked for as the queue asks: a queued
// call of scan.
struct Answer
{
    bool answered = false;
    bool scanned = false;
    MediaFile mf;
    VirtualMediaItem vmi;
    // Stays -1 unless scanFailed arrives, so it is also -1 after a timeout.
    int reason = -1;
};

// Sends one request and waits up to 10 seconds for either signal. The slots take the first answer
// that comes without comparing paths, so call this only when no other request is pending on the
// scanner. After a timeout the test is marked failed and an Answer with answered false is
// returned.
Answer scanOnce(MediaFileScannerThread& scanner, const MediaFile& mf, QUuid id = QUuid())
{
    QMutex mutex;
    Answer answer;
    // A direct connection runs the lambda on the thread that emits, so the test thread needs no
    // event loop to receive it. That is also why the mutex is needed.
    const auto onScanned = QObject::connect(&scanner, &MediaFileScannerThread::scanned, &scanner,
                                            [&](MediaFile done, VirtualMediaItem vmi) {
                                                QMutexLocker lock(&mutex);
                                                answer.answered = answer.scanned = true;
                                                answer.mf = done;
                                                answer.vmi = vmi;
                                            }, Qt::DirectConnection);
    const auto onFailed = QObject::connect(&scanner, &MediaFileScannerThread::scanFailed, &scanner,
                                           [&](MediaFile done, int reason) {
                                               QMutexLocker lock(&mutex);
                                               answer.answered = true;
                                               answer.mf = done;
                                               answer.reason = reason;
                                           }, Qt::DirectConnection);
    // Lets a test call this repeatedly on one scanner: the first call starts the thread, later
    // ones reuse it.
    if (!scanner.isRunning())
        scanner.start();
    // Invoking by name skips default arguments, so the id is passed even when null; a null id
    // leaves the choice to the scanner.
    QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection, Q_ARG(MediaFile, mf), Q_ARG(QUuid, id));
    EXPECT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return answer.answered;
    }, 10000));
    // The lambdas hold references to locals of this call. Left connected, they would write into a
    // dead stack frame at the scanner's next answer.
    QObject::disconnect(onScanned);
    QObject::disconnect(onFailed);
    QMutexLocker lock(&mutex);
    return answer;
}

// Gives the failure reason, or -1 for a scanned file. A timeout also gives -1, but scanOnce has
// then already failed the test.
int failureOf(MediaFileScannerThread& scanner, const MediaFile& mf)
{
    const Answer answer = scanOnce(scanner, mf);
    return answer.scanned ? -1 : answer.reason;
}

} // namespace

TEST_F(MediaFileScannerThreadTest, AScannedFileGetsAFreshItemAndARefreshedRecord)
{
    MediaFileScannerThread scanner("7.2.1", reader.function());
    const MediaFile mf = fileWith("a.jpg", QByteArray(1234, 'x'));
    const QUuid id = QUuid::createUuid();
    const Answer answer = scanOnce(scanner, mf, id);
    ASSERT_TRUE(answer.scanned);
    const MediaFile refreshed = answer.mf;
    const VirtualMediaItem vmi = answer.vmi;
    EXPECT_EQ(refreshed.fileSize(), 1234);
    EXPECT_EQ(refreshed.scannerVersion(), QStringLiteral("7.2.1"));
    EXPECT_EQ(refreshed.lastModified(), QFileInfo(mf.path().toString()).lastModified().toUTC());
    EXPECT_EQ(vmi.item()->id(), id);
    EXPECT_EQ(vmi.item()->mediaFile().hash(), reader.hash);
    // Compares the whole list after a single scan, so it must stay ahead of the second scan, which
    // may add to it.
    EXPECT_EQ(scanner.statusLines(), QStringList({QStringLiteral("Finished scanning file: %1 success: Yes")
                                                      .arg(mf.path().toString())}));

    // Without an id the item gets a new random one.
    const Answer again = scanOnce(scanner, mf);
    ASSERT_TRUE(again.scanned);
    const QUuid fresh = again.vmi.item()->id();
    EXPECT_FALSE(fresh.isNull());
    EXPECT_NE(fresh, id);
    // quit only asks the event loop to end; wait joins the thread and reports whether it finished
    // in time.
    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
}

// A request that fails its checks is refused at once (false), one that
// passes them is taken to be read (true); each is answered either way.
TEST_F(MediaFileScannerThreadTest, ScanTellsWhetherTheFileWasTakenToBeRead)
{
    MediaFileScannerThread scanner("1", reader.function());
    QSignalSpy scanned(&scanner, &MediaFileScannerThread::scanned);
    QSignalSpy failed(&scanner, &MediaFileScannerThread::scanFailed);
    scanner.lockPath(FolderString("/locked/"), FolderString(), false, false);
    // The thread is not started yet, so these direct calls run on the test thread and their
    // failures can be counted without waiting.
    EXPECT_FALSE(scanner.scan(MediaFile(FilePathString(folder.toString(), QString()))));
    EXPECT_FALSE(scanner.scan(MediaFile(FilePathString("/locked/", "a.jpg"))));
    EXPECT_FALSE(scanner.scan(MediaFile(FilePathString(folder.toString(), "gone.jpg"))));
    ASSERT_EQ(failed.count(), 3);
    // The first index picks the emission, the second the signal's argument; argument 1 is the
    // reason.
    EXPECT_EQ(failed.at(0).at(1).toInt(), int(MediaFileScanRequest::FailNoName));
    EXPECT_EQ(failed.at(1).at(1).toInt(), int(MediaFileScanRequest::FailLocked));
    EXPECT_EQ(failed.at(2).at(1).toInt(), int(MediaFileScanRequest::FailMissing));
    scanner.start();
    bool taken = false;
    const MediaFile present = fileWith("here.jpg", "data");
    // Blocking makes sure taken is set before it is checked. Such a call deadlocks if the receiver
    // lives in the calling thread, so it relies on the started scanner living in its own.
    QMetaObject::invokeMethod(&scanner, [&] { taken = scanner.scan(present); }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(taken);
    // A true return only says the read was accepted; its result comes later as a signal.
    EXPECT_TRUE(waitFor([&] { return scanned.count() == 1; }, 10000));
    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
}

TEST_F(MediaFileScannerThreadTest, FailuresCarryTheirReasons)
{
    MediaFileScannerThread scanner("1", reader.function());
    // Plain numbers pin the enum's values: the same kinds of request give FailNoName, here 1, and
    // FailMissing, here 3, in the test above.
    EXPECT_EQ(failureOf(scanner, MediaFile(FilePathString(folder.toString(), QString()))), 1);
    EXPECT_EQ(failureOf(scanner, MediaFile(FilePathString(folder.toString(), "gone.jpg"))), 3);

    // A FIFO named like an image is not a file to read; the scan does not block.
    const QString fifo = folder.toString() + "pipe.jpg";
    // Opening a FIFO for reading blocks until a writer appears, and none ever does. Mode 0600 lets
    // the owner read it, so permissions are not what refuses it.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(failureOf(scanner, MediaFile(FilePathString(folder.toString(), "pipe.jpg"))), 3);

    const MediaFile mf = fileWith("b.jpg", "data");
    reader.giveHash = false;
    EXPECT_EQ(failureOf(scanner, mf), 4);
    // Restored so that the validity alone causes the next failure, which shares reason 3 with a
    // missing file although this one exists.
    reader.giveHash = true;
    reader.validity = MediaFileScannerThread::kValidityUnreadable;
    EXPECT_EQ(failureOf(scanner, mf), 3);
}

TEST_F(MediaFileScannerThreadTest, LockedFoldersAreNotScanned)
{
    struct Case {
        QString src, dst;
        bool recursive, canScan;
        QString fileFolder;
        bool locked;
    };
    // A plain lock covers exactly the two named folders; a recursive one also covers those below,
    // matching whole folder names and letter case, so "/srcx/" and "/Src/sub/" stay free. With
    // canScan set the lock does not stop scans, and an empty lock folder matches nothing, not even
    // a file whose own folder is empty.
    const QList<Case> cases = {
        {"/src/", "/dst/", false, false, "/dst/", true},
        {"/src/", "/dst/", false, false, "/src/", true},
        {"/src/", "/dst/", false, false, "/src/sub/", false},
        {"/src/", "/dst/", true, false, "/src/sub/", true},
        {"/src/", "/dst/", true, false, "/srcx/", false},
        {"/src/", "/dst/", true, false, "/Src/sub/", false},
        {"/src/", "/dst/", true, true, "/src/sub/", false},
        {"", "", true, false, "/any/", false},
        {"/src/", "", true, false, "", false},
    };
    for (const Case& c : cases) {
        // A new scanner for each row keeps one row's lock from reaching the next.
        MediaFileScannerThread scanner("1", reader.function());
        scanner.lockPath(FolderString(c.src), FolderString(c.dst), c.recursive, c.canScan);
        const int failure = failureOf(scanner, MediaFile(FilePathString(c.fileFolder, "missing.jpg")));
        // An unlocked file goes on to the existence test, which fails.
        EXPECT_EQ(failure, c.locked ? 2 : 3) << c.src.toStdString() << " " << c.dst.toStdString() << " "
                                           << c.fileFolder.toStdString();
    }
}

TEST_F(MediaFileScannerThreadTest, TheProgramsReaderFillsTheItemFromTheFile)
{
    const QString path = folder.toString() + "real.jpg";
    // Needs ImageMagick's convert on the PATH. The arguments go straight to the program without a
    // shell, so the # needs no quoting.
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "xc:#336699", path}), 0);
    // No reader is passed, so the scanner's default one does the work.
    MediaFileScannerThread scanner("1");
    MediaFile file(FilePathString(folder.toString(), "real.jpg"));
    file.setFileType(3);
    const Answer answer = scanOnce(scanner, file);
    ASSERT_TRUE(answer.scanned);
    const VirtualMediaItem items = answer.vmi;
    EXPECT_FALSE(items.item()->mediaFile().hash().isNull());
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(items.item());
    // The cast gives null for any other kind of item, so this must hold before image is used.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageSize(), QSize(64, 48));
}

TEST_F(MediaFileScannerThreadTest, QueueAndScannerThreadReportAcrossThreads)
{
    MediaFileScannerThread scanner("1", reader.function());
    MediaFileScannerQueue queue;
    // The queue lives in the test thread and the scanner in its own, so queued connections make
    // each side's slots run on its own thread. qOverload picks one of several scan overloads.
    QObject::connect(&queue, &MediaFileScannerQueue::scanMediaFile, &scanner,
                     qOverload<MediaFile, QUuid>(&MediaFileScannerThread::scan), Qt::QueuedConnection);
    QObject::connect(&scanner, &MediaFileScannerThread::scanned, &queue, &MediaFileScannerQueue::onMediaFileScanned,
                     Qt::QueuedConnection);
    QObject::connect(&scanner, &MediaFileScannerThread::scanFailed, &queue,
                     &MediaFileScannerQueue::onMediaFileScanFailed, Qt::QueuedConnection);
    scanner.start();

    QSignalSpy fills(&queue, &MediaFileScannerQueue::mediaItemFill);
    QSignalSpy missing(&queue, &MediaFileScannerQueue::mediaFileMissing);
    QSignalSpy finished(&queue, &MediaFileScannerQueue::mediaFileScanFinished);

    MediaFileScanRequest present;
    present.mediaFile = fileWith("d.jpg", "data");
    ASSERT_TRUE(queue.enqueue(present));
    // Waiting on the spy runs the test thread's event loop, which is what delivers the scanner's
    // queued answers to the queue. Without it the queue would never hear back.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(fills.count(), 1);

    // Deleted between the request and the scan.
    MediaFileScanRequest deleted;
    deleted.mediaFile = fileWith("e.jpg", "data");
    deleted.resolution = MediaFileScanRequest::ContentChanged;
    deleted.itemId = QUuid::createUuid();
    QFile::remove(deleted.mediaFile.path().toString());
    ASSERT_TRUE(queue.enqueue(deleted));
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(missing.count(), 1);
    // The signal hands back the request itself, so the receiver can tell which item lost its file.
    EXPECT_EQ(missing.first().at(0).value<MediaFileScanRequest>().itemId, deleted.itemId);
    EXPECT_TRUE(queue.isEmpty());

    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
}

// Reads in turn run on several threads, the earlier files slowest, yet every
// request is answered in the order asked, a failure in its place among the
// reads; a lock waits for the reads asked before it.
TEST_F(MediaFileScannerThreadTest, ReadsInTurnRunTogetherAndAnswerInOrder)
{
    std::atomic<int> reading{0};
    std::atomic<int> mostAtOnce{0};
    // Runs on several threads at once, so it touches only the atomics and the item it was given.
    MediaFileScannerThread scanner("1", [&](VirtualMediaItem& vmi) {
        const int now = ++reading;
        int most = mostAtOnce.load();
        // Raises the recorded peak without a lock. A failed exchange reloads most: with now 3 and
        // most 2, if another thread stores 4 first, most becomes 4 and the loop ends without
        // lowering the peak.
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        // f0 sleeps 24 ms, f11 2 ms: left alone they would finish backwards.
        const int index = vmi.item()->mediaFile().path().fileName().mid(1).section('.', 0, 0).toInt();
        QThread::msleep(2 * (12 - index));
        // Without a hash the read would be answered as failure 4 instead of scanned.
        vmi.item()->mediaFile().setHash(QUuid::createUuid());
        --reading;
        return true;
    });
    QMutex mutex;
    QStringList answers;
    QObject::connect(&scanner, &MediaFileScannerThread::scanned, &scanner, [&](MediaFile mf, VirtualMediaItem) {
        QMutexLocker lock(&mutex);
        answers << mf.path().fileName();
    }, Qt::DirectConnection);
    QObject::connect(&scanner, &MediaFileScannerThread::scanFailed, &scanner, [&](MediaFile mf, int reason) {
        QMutexLocker lock(&mutex);
        answers << mf.path().fileName() + QStringLiteral(":") + QString::number(reason);
    }, Qt::DirectConnection);
    scanner.start();

    QStringList asked;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("f%1.jpg").arg(i);
        // f5 is not there: it fails as missing (3) between f4 and f6.
        const MediaFile mf = i == 5 ? MediaFile(FilePathString(folder.toString(), name)) : fileWith(name, "data");
        asked << (i == 5 ? name + QStringLiteral(":3") : name);
        QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection, Q_ARG(MediaFile, mf),
                                  Q_ARG(QUuid, QUuid()));
    }
    // Blocks until the twelve reads before it have answered.
    QMetaObject::invokeMethod(&scanner, "lockPath", Qt::BlockingQueuedConnection, Q_ARG(FolderString, folder),
                              Q_ARG(FolderString, FolderString()), Q_ARG(bool, false), Q_ARG(bool, false));
    {
        QMutexLocker lock(&mutex);
        EXPECT_EQ(answers, asked);
    }
    // Two reads overlapping at some moment proves they are not run one by one; the next check
    // holds them to the scanner's own limit.
    EXPECT_GE(mostAtOnce.load(), 2);
    EXPECT_LE(mostAtOnce.load(), MediaFileScannerThread::kParallelReads);

    // Asked after the lock: refused as locked (2), still in turn.
    const MediaFile locked = fileWith("g.jpg", "data");
    QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection, Q_ARG(MediaFile, locked),
                              Q_ARG(QUuid, QUuid()));
    EXPECT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return answers.size() == 13;
    }));
    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
    QMutexLocker lock(&mutex);
    // Drops the twelve answers compared earlier, leaving just the one asked after the lock.
    EXPECT_EQ(answers.mid(12), QStringList{QStringLiteral("g.jpg:2")});
}

// Requests that reach the scanner as it stops, not yet taken on its thread,
// are answered as stopping, in order, rather than left for a later start.
TEST_F(MediaFileScannerThreadTest, RequestsStillOnTheirWayAtAStopAreAnsweredAsStopping)
{
    MediaFileScannerThread scanner("1", reader.function());
    QMutex mutex;
    QStringList answers;
    QObject::connect(&scanner, &MediaFileScannerThread::scanned, &scanner, [&](MediaFile mf, VirtualMediaItem) {
        QMutexLocker lock(&mutex);
        answers << mf.path().fileName();
    }, Qt::DirectConnection);
    QObject::connect(&scanner, &MediaFileScannerThread::scanFailed, &scanner, [&](MediaFile mf, int reason) {
        QMutexLocker lock(&mutex);
        answers << mf.path().fileName() + QStringLiteral(":") + QString::number(reason);
    }, Qt::DirectConnection);
    scanner.start();
    // The scanner's thread is held while the requests are posted and the
    // stop is asked for: they wait behind the event it is busy with.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lambda uses the two flags by reference, so they must stay alive until the thread has
    // left it; the wait below sees to that.
    QMetaObject::invokeMethod(&scanner, [&] {
        held = true;
        while (!release.load())
            QThread::msleep(1);
    }, Qt::QueuedConnection);
    // Posting only after the thread is known to be held ensures that none of the requests is taken
    // early.
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    QStringList expected;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("s%1.jpg").arg(i);
        expected << name + QStringLiteral(":") + QString::number(MediaFileScanRequest::FailStopping);
        // The files exist, so a missing file cannot explain a failure. A queued call copies its
        // arguments, so the temporary record may go at the end of the statement.
        QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection,
                                  Q_ARG(MediaFile, fileWith(name, "data")), Q_ARG(QUuid, QUuid()));
    }
    // The stop must be asked for before the release; the other way round, the thread could take
    // some requests and read them normally.
    scanner.quit();
    release = true;
    ASSERT_TRUE(scanner.wait(10000));
    QMutexLocker lock(&mutex);
    // Exact equality checks the order, that each request is answered once, and that none was
    // scanned.
    EXPECT_EQ(answers, expected);
}
