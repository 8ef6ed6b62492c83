// The scanners' signals and slots under the names that queued connections
// and calls by name look for, in declaration order, and a few of them
// reached by name.
#include "FileScannerThread.h"
#include "FolderScannerThread.h"
#include "MediaFileScannerQueue.h"
#include "MediaFileScannerThread.h"
#include "ReconcileRequestWatcher.h"
#include "ScannerTestApplication.h"
#include "ScannerThread.h"
#include "ScanningStatus.h"
#include "ScanningTreadmill.h"
#include "SidecarUpdater.h"
#include "SidecarWriter.h"

#include <QMetaMethod>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList ownMethods(const QMetaObject& meta)
{
    QStringList declared;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QString text = QString::fromLatin1(method.methodSignature());
        if (method.access() == QMetaMethod::Private)
            text.prepend(QStringLiteral("private "));
        declared << text;
    }
    return declared;
}

struct Interface
{
    const QMetaObject* meta;
    QStringList methods;
};

TEST(ScannerInterfaces, SignalsAndSlotsAreDeclaredUnderTheirNamesInOrder)
{
    const QList<Interface> interfaces {
        { &ScannerThread::staticMetaObject,
          { "hotPathChanged(FolderString)", "start()", "quit()", "wait()", "setHotPath(FolderString)",
            "private extractEvent()", "private internalSetThrottle(int)", "private internalThrottleUp(int)" } },
        { &FileScannerThread::staticMetaObject,
          { "scanned(FileScanRequest)", "canceled(FileScanRequest)", "scan(FolderString)",
            "lockPath(FolderString,FolderString,bool,bool)", "private extract()" } },
        { &MediaFileScannerThread::staticMetaObject,
          { "scanned(MediaFile,VirtualMediaItem)", "scanFailed(MediaFile,int)",
            "scannedFirst(MediaFile,VirtualMediaItem)", "scanFailedFirst(MediaFile,int)", "scan(MediaFile,QUuid)",
            "scan(MediaFile)", "lockPath(FolderString,FolderString,bool,bool)" } },
        { &MediaFileScannerQueue::staticMetaObject,
          { "mediaItemFill(MediaFile,VirtualMediaItem)", "mediaItemChanged(MediaFile,VirtualMediaItem,bool)",
            "mediaFileMissing(MediaFileScanRequest)", "mediaFileLocked(MediaFileScanRequest)",
            "mediaFileNotInQueue(MediaFile)", "mediaFileScanFinished(MediaFile,bool)",
            "ondemandScanFinished(MediaFile,VirtualMediaItem,bool)", "scanMediaFile(MediaFile,QUuid)",
            "scanMediaFileFirst(MediaFile,QUuid)",
            "onMediaFileScanned(MediaFile,VirtualMediaItem)", "onMediaFileScanFailed(MediaFile,int)" } },
        { &ReconcileRequestWatcher::staticMetaObject,
          { "populating()", "populated()", "canceled(bool)", "spawned(int)", "allDone()", "reset()" } },
        { &ScanningStatus::staticMetaObject,
          { "virginScanChanged(bool)", "private updateDBStatus()",
            "private onVirtualPathsAdded(QUuid,VirtualPathList)", "private onVPSPopulatingTimeout()" } },
        { &ScanningTreadmill::staticMetaObject,
          { "removePaths(QStringList,QStringList)", "addPath(FolderString)", "removePath(FolderString)",
            "private onRequestReconciled(ReconcileRequest)" } },
        // The item handle travels as the pool's MediaItemPtr.
        { &SidecarUpdater::staticMetaObject,
          { "flushMediaItems(MediaList)", "flushMediaItemAndWait(MediaItemPtr)", "flushMediaItemsAndWait(MediaList)",
            "flush()", "flushAndWait()", "flushAndLockMediaItem(MediaItemPtr)" } },
        // Its one signal tells the window of writes the user should know of.
        { &SidecarWriter::staticMetaObject,
          { "sidecarTrouble(int,QString,QString,int)", "start()", "quit()", "wait()", "private initialize()", "private cleanup()", "private internalQuit()",
            "private internalEnqueue(int,MediaList)", "private dump(MediaList,bool)", "private beginBlockingWrite()",
            "private endBlockingWrite()", "private onPoolRequestDone(QString)",
            "private onPoolRequestFailed(QString)" } },
    };
    for (const Interface& interface : interfaces) {
        const QStringList declared = ownMethods(*interface.meta);
        EXPECT_EQ(declared, interface.methods) << interface.meta->className() << ":\n"
                                               << declared.join('\n').toStdString();
    }
    // The folder scanner is a thread whose one signal names the folder and
    // its sub-folders.
    EXPECT_TRUE(FolderScannerThread::staticMetaObject.inherits(&QThread::staticMetaObject));
    EXPECT_GE(FolderScannerThread::staticMetaObject.indexOfSignal("scanned(QString,QStringList)"), 0);
}

TEST(ScannerInterfaces, QueuedCallsByNameReachTheScanners)
{
    ensureScannerTestApplication();
    QTemporaryDir dir;
    FileScannerThread scanner;
    // Taken on the scanner's thread, looked at on this one.
    QMutex answersLock;
    QList<FileScanRequest> answers;
    QObject::connect(&scanner, &FileScannerThread::scanned, &scanner,
                     [&](FileScanRequest r) {
                         QMutexLocker lock(&answersLock);
                         answers << r;
                     }, Qt::DirectConnection);
    scanner.start();
    // The private extract slot runs the file scanner's own extract: with
    // nothing pending it answers nothing; a queued scan is answered once.
    EXPECT_TRUE(QMetaObject::invokeMethod(&scanner, "extract", Qt::QueuedConnection));
    EXPECT_TRUE(QMetaObject::invokeMethod(&scanner, "scan", Qt::QueuedConnection,
                                          Q_ARG(FolderString, FolderString(dir.path()))));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker lock(&answersLock);
        return scanner.pendingCount() == 0 && !answers.isEmpty();
    }, 10000));
    QTest::qWait(50);
    scanner.quit();
    scanner.wait();
    EXPECT_FALSE(scanner.workerThread()->isRunning());
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers.first().complete());

    // The media-file scanner has no extract slot of its own to be reached.
    MediaFileScannerThread mediaScanner(QStringLiteral("7.0"), [](VirtualMediaItem&) { return true; });
    EXPECT_LT(mediaScanner.metaObject()->indexOfSlot("extract()"), 0);

    // The sidecar writer's request ends come by the request's id; an id it
    // never asked for is ignored.
    SidecarWriter writer(nullptr, [](const MediaItemPtr&, bool*) { return VirtualMediaItem(); },
                         [](const VirtualMediaItem&, const SidecarWriter::Commit&,
                            const std::shared_ptr<Brackenfold::FileSystemWatcher>&) { return SidecarWriter::Written; });
    writer.start();
    EXPECT_TRUE(QMetaObject::invokeMethod(&writer, "onPoolRequestDone", Qt::QueuedConnection,
                                          Q_ARG(QString, QUuid::createUuid().toString())));
    EXPECT_TRUE(QMetaObject::invokeMethod(&writer, "onPoolRequestFailed", Qt::QueuedConnection,
                                          Q_ARG(QString, QUuid::createUuid().toString())));
    EXPECT_TRUE(QMetaObject::invokeMethod(&writer, "internalQuit", Qt::QueuedConnection));
    EXPECT_TRUE(writer.wait(10000));
    EXPECT_EQ(writer.pendingRequestCount(), 0);
}

} // namespace
