#include "MediaFileScannerThread.h"

#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaFileScanRequest.h"
#include "MetaDataIO.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// The program's metadata reader: the file and its sidecar, as the catalog
// keeps them.
bool readWithMetaDataIO(VirtualMediaItem& items)
{
    MetaDataIO io;
    return io.PushMetaData(items) == 1;
}

} // namespace

MediaFileScannerThread::MediaFileScannerThread(const QString& scannerVersion)
    : MediaFileScannerThread(scannerVersion, readWithMetaDataIO)
{
}

MediaFileScannerThread::MediaFileScannerThread(const QString& scannerVersion, MetadataReader reader)
    : scannerVersion_(scannerVersion)
    , reader_(std::move(reader))
{
    qRegisterMetaType<MediaFile>("MediaFile");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    workerThread()->setObjectName(QStringLiteral("MediaFileScannerThread"));
}

MediaFileScannerThread::~MediaFileScannerThread()
{
    stopAndJoin();
}

void MediaFileScannerThread::lockPath(FolderString src, FolderString dst, bool recursive, bool canScan)
{
    locked_.source = src;
    locked_.destination = dst;
    locked_.recursive = recursive;
    canScan_ = canScan;
}

bool MediaFileScannerThread::isPathLocked(const QString& folder) const
{
    if (folder.isEmpty() || canScan_)
        return false;
    return locked_.covers(folder);
}

bool MediaFileScannerThread::fail(const MediaFile& mf, int reason)
{
    emit scanFailed(mf, reason);
    return false;
}

bool MediaFileScannerThread::scan(MediaFile mf, QUuid id)
{
    if (workerThread()->isInterruptionRequested())
        return fail(mf, MediaFileScanRequest::FailStopping);
    if (mf.path().fileName().isNull())
        return fail(mf, MediaFileScanRequest::FailNoName);
    if (isPathLocked(mf.path().folder()))
        return fail(mf, MediaFileScanRequest::FailLocked);

    QElapsedTimer elapsed;
    elapsed.start();
    const QString fullPath = mf.path().toString();
    setStatusLine(QStringLiteral("Start scanning file: %1").arg(fullPath));

    // Only regular files: a FIFO or device named like an image would block
    // the read for ever.
    const QFileInfo info(fullPath);
    if (!info.exists() || !info.isFile())
        return fail(mf, MediaFileScanRequest::FailMissing);

    mf.setLastModified(info.lastModified().toUTC());
    mf.setFileSize(info.size());
    mf.setScannerVersion(scannerVersion_);

    auto item = std::make_shared<ImageMediaItem>(id.isNull() ? QUuid::createUuid() : id, mf.fileType(), 0, QSize());
    item->setMasterId(item->id());
    item->setMediaFile(mf);
    item->setFolder(mf.path().folder());
    item->setFileName(mf.path().fileName());
    VirtualMediaItem vmi(MediaList{item});
    for (const MediaItemPtr& each : vmi.items())
        each->mediaFile().setValidity(MediaFile::kValid);

    const bool read = reader_(vmi);
    setStatusLine(QStringLiteral("Finished scanning file: %1 success: %2")
                      .arg(fullPath, read ? QStringLiteral("Yes") : QStringLiteral("No")));
    for (const MediaItemPtr& each : vmi.items()) {
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(each))
            image->setLoaded(true);
    }

    const qint64 ms = elapsed.elapsed();
    if (ms > kSlowScanMs)
        LogToConsole(QStringLiteral("MediaFileScannerThread::scan: Elapsed(>2000ms): %1 File: %2").arg(ms).arg(fullPath));

    if (vmi.item()->mediaFile().validity() == kValidityUnreadable)
        return fail(mf, MediaFileScanRequest::FailMissing);
    if (vmi.item()->mediaFile().hash().isNull()) {
        LogToConsole(QStringLiteral("MediaFileScannerThread::scan: Seems like file %1 has a null hash.").arg(fullPath));
        return fail(mf, MediaFileScanRequest::FailNullHash);
    }
    emit scanned(mf, vmi);
    return true;
}
