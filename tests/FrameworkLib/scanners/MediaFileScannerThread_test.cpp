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
    bool giveHash = true;
    int validity = MediaFile::kValid;
    QUuid hash = QUuid::createUuid();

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
        ASSERT_TRUE(dir.isValid());
        folder = FolderString(dir.path());
    }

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

int failureOf(MediaFileScannerThread& scanner, const MediaFile& mf)
{
    QSignalSpy failed(&scanner, &MediaFileScannerThread::scanFailed);
    if (scanner.scan(mf))
        return -1;
    return failed.isEmpty() ? -2 : failed.first().at(1).toInt();
}

} // namespace

TEST_F(MediaFileScannerThreadTest, AScannedFileGetsAFreshItemAndARefreshedRecord)
{
    MediaFileScannerThread scanner("7.2.1", reader.function());
    const MediaFile mf = fileWith("a.jpg", QByteArray(1234, 'x'));
    QSignalSpy scanned(&scanner, &MediaFileScannerThread::scanned);
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(scanner.scan(mf, id));
    ASSERT_EQ(scanned.count(), 1);
    const MediaFile refreshed = scanned.first().at(0).value<MediaFile>();
    const VirtualMediaItem vmi = scanned.first().at(1).value<VirtualMediaItem>();
    EXPECT_EQ(refreshed.fileSize(), 1234);
    EXPECT_EQ(refreshed.scannerVersion(), QStringLiteral("7.2.1"));
    EXPECT_EQ(refreshed.lastModified(), QFileInfo(mf.path().toString()).lastModified().toUTC());
    EXPECT_EQ(vmi.item()->id(), id);
    EXPECT_EQ(vmi.item()->mediaFile().hash(), reader.hash);
    EXPECT_EQ(scanner.statusLines(), QStringList({QStringLiteral("Finished scanning file: %1 success: Yes")
                                                      .arg(mf.path().toString())}));

    // Without an id the item gets a new random one.
    ASSERT_TRUE(scanner.scan(mf));
    const QUuid fresh = scanned.last().at(1).value<VirtualMediaItem>().item()->id();
    EXPECT_FALSE(fresh.isNull());
    EXPECT_NE(fresh, id);
}

TEST_F(MediaFileScannerThreadTest, FailuresCarryTheirReasons)
{
    MediaFileScannerThread scanner("1", reader.function());
    EXPECT_EQ(failureOf(scanner, MediaFile(FilePathString(folder.toString(), QString()))), 1);
    EXPECT_EQ(failureOf(scanner, MediaFile(FilePathString(folder.toString(), "gone.jpg"))), 3);

    // A FIFO named like an image is not a file to read; the scan does not block.
    const QString fifo = folder.toString() + "pipe.jpg";
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(failureOf(scanner, MediaFile(FilePathString(folder.toString(), "pipe.jpg"))), 3);

    const MediaFile mf = fileWith("b.jpg", "data");
    reader.giveHash = false;
    EXPECT_EQ(failureOf(scanner, mf), 4);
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
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "xc:#336699", path}), 0);
    MediaFileScannerThread scanner("1");
    QSignalSpy scanned(&scanner, &MediaFileScannerThread::scanned);
    MediaFile file(FilePathString(folder.toString(), "real.jpg"));
    file.setFileType(3);
    ASSERT_TRUE(scanner.scan(file));
    ASSERT_EQ(scanned.count(), 1);
    const VirtualMediaItem items = scanned.first().at(1).value<VirtualMediaItem>();
    EXPECT_FALSE(items.item()->mediaFile().hash().isNull());
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(items.item());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageSize(), QSize(64, 48));
}

TEST_F(MediaFileScannerThreadTest, QueueAndScannerThreadReportAcrossThreads)
{
    MediaFileScannerThread scanner("1", reader.function());
    MediaFileScannerQueue queue;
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
    MediaFileScannerThread scanner("1", [&](VirtualMediaItem& vmi) {
        const int now = ++reading;
        int most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        // f0 sleeps 24 ms, f11 2 ms: left alone they would finish backwards.
        const int index = vmi.item()->mediaFile().path().fileName().mid(1).section('.', 0, 0).toInt();
        QThread::msleep(2 * (12 - index));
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
        QMetaObject::invokeMethod(&scanner, "scanInTurn", Qt::QueuedConnection, Q_ARG(MediaFile, mf),
                                  Q_ARG(QUuid, QUuid()));
    }
    // Blocks until the twelve reads before it have answered.
    QMetaObject::invokeMethod(&scanner, "lockPath", Qt::BlockingQueuedConnection, Q_ARG(FolderString, folder),
                              Q_ARG(FolderString, FolderString()), Q_ARG(bool, false), Q_ARG(bool, false));
    {
        QMutexLocker lock(&mutex);
        EXPECT_EQ(answers, asked);
    }
    EXPECT_GE(mostAtOnce.load(), 2);
    EXPECT_LE(mostAtOnce.load(), MediaFileScannerThread::kParallelReads);

    // Asked after the lock: refused as locked (2), still in turn.
    const MediaFile locked = fileWith("g.jpg", "data");
    QMetaObject::invokeMethod(&scanner, "scanInTurn", Qt::QueuedConnection, Q_ARG(MediaFile, locked),
                              Q_ARG(QUuid, QUuid()));
    EXPECT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return answers.size() == 13;
    }));
    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
    QMutexLocker lock(&mutex);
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
    QMetaObject::invokeMethod(&scanner, [&] {
        held = true;
        while (!release.load())
            QThread::msleep(1);
    }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    QStringList expected;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("s%1.jpg").arg(i);
        expected << name + QStringLiteral(":") + QString::number(MediaFileScanRequest::FailStopping);
        QMetaObject::invokeMethod(&scanner, "scanInTurn", Qt::QueuedConnection,
                                  Q_ARG(MediaFile, fileWith(name, "data")), Q_ARG(QUuid, QUuid()));
    }
    scanner.quit();
    release = true;
    ASSERT_TRUE(scanner.wait(10000));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(answers, expected);
}
