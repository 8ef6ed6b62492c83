#include "MediaFileScannerQueue.h"

MediaFileScannerQueue::MediaFileScannerQueue(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MediaFile>("MediaFile");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    qRegisterMetaType<MediaFileScanRequest>("MediaFileScanRequest");
}

bool MediaFileScannerQueue::enqueue(const MediaFileScanRequest& request)
{
    if (request.isEmpty())
        return false;
    requests_.insert(request.mediaFile.path(), request);
    emit scanMediaFile(request.mediaFile, request.itemId);
    return true;
}

void MediaFileScannerQueue::markCanceled(const FilePathString& path)
{
    auto it = requests_.find(path);
    if (it != requests_.end())
        it->canceled = true;
}

void MediaFileScannerQueue::removeAllUnder(const FolderString& folder, const FolderStringList& excluded)
{
    for (auto it = requests_.begin(); it != requests_.end();) {
        const QString& fileFolder = it.key().folder();
        bool drop = folder.contains(fileFolder);
        for (const FolderString& kept : excluded) {
            if (drop && kept.contains(fileFolder))
                drop = false;
        }
        if (drop)
            it = requests_.erase(it);
        else
            ++it;
    }
}

MediaFileScanRequest MediaFileScannerQueue::take(const FilePathString& path)
{
    return requests_.take(path);
}

void MediaFileScannerQueue::onMediaFileScanned(MediaFile mf, VirtualMediaItem vmi)
{
    bool success = false;
    if (!requests_.contains(mf.path())) {
        emit mediaFileNotInQueue(mf);
    } else {
        const MediaFileScanRequest request = take(mf.path());
        if (!request.canceled) {
            switch (request.resolution) {
            case MediaFileScanRequest::Fill:
                emit mediaItemFill(mf, vmi);
                success = true;
                break;
            case MediaFileScanRequest::ContentChanged:
            case MediaFileScanRequest::SidecarChanged:
            case MediaFileScanRequest::Rescan:
                emit mediaItemChanged(mf, vmi, request.resolution != MediaFileScanRequest::SidecarChanged);
                success = true;
                break;
            case MediaFileScanRequest::OnDemand:
                emit ondemandScanFinished(mf, vmi, true);
                success = true;
                break;
            default:
                break;
            }
        }
    }
    emit mediaFileScanFinished(mf, success);
}

void MediaFileScannerQueue::onMediaFileScanFailed(MediaFile mf, int reason)
{
    if (!requests_.contains(mf.path())) {
        emit mediaFileNotInQueue(mf);
    } else {
        const MediaFileScanRequest request = take(mf.path());
        if (request.resolution == MediaFileScanRequest::OnDemand) {
            emit ondemandScanFinished(mf, VirtualMediaItem(), false);
        } else if (!request.canceled) {
            if (reason == MediaFileScanRequest::FailLocked)
                emit mediaFileLocked(request);
            else if (reason == MediaFileScanRequest::FailMissing)
                emit mediaFileMissing(request);
        }
    }
    emit mediaFileScanFinished(mf, false);
}
