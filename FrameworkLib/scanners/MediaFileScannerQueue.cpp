#include "MediaFileScannerQueue.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type kTakeFirstAnswers = QEvent::Type(QEvent::registerEventType());

} // namespace

MediaFileScannerQueue::MediaFileScannerQueue(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MediaFile>("MediaFile");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    qRegisterMetaType<MediaFileScanRequest>("MediaFileScanRequest");
}

bool MediaFileScannerQueue::enqueue(const MediaFileScanRequest& request, bool first)
{
    if (request.isEmpty())
        return false;
    (first ? firstRequests_ : requests_).insert(request.mediaFile.path(), request);
    if (first)
        emit scanMediaFileFirst(request.mediaFile, request.itemId);
    else
        emit scanMediaFile(request.mediaFile, request.itemId);
    return true;
}

MediaFileScanRequest MediaFileScannerQueue::request(const FilePathString& path) const
{
    return requests_.contains(path) ? requests_.value(path) : firstRequests_.value(path);
}

void MediaFileScannerQueue::markCanceled(const FilePathString& path)
{
    for (Requests* lane : {&requests_, &firstRequests_}) {
        auto it = lane->find(path);
        if (it != lane->end())
            it->canceled = true;
    }
}

void MediaFileScannerQueue::removeAllUnder(const FolderString& folder, const FolderStringList& excluded)
{
    removeAllUnder(requests_, folder, excluded);
    removeAllUnder(firstRequests_, folder, excluded);
}

void MediaFileScannerQueue::removeAllUnder(Requests& requests, const FolderString& folder,
                                           const FolderStringList& excluded)
{
    for (auto it = requests.begin(); it != requests.end();) {
        const QString& fileFolder = it.key().folder();
        bool drop = folder.contains(fileFolder);
        for (const FolderString& kept : excluded) {
            if (drop && kept.contains(fileFolder))
                drop = false;
        }
        if (drop)
            it = requests.erase(it);
        else
            ++it;
    }
}

MediaFileScanRequest MediaFileScannerQueue::take(const FilePathString& path)
{
    return requests_.contains(path) ? requests_.take(path) : firstRequests_.take(path);
}

void MediaFileScannerQueue::answerFirst(const MediaFile& mf, const VirtualMediaItem& vmi, int failure)
{
    {
        QMutexLocker lock(&firstAnswersMutex_);
        firstAnswers_.push_back({mf, vmi, failure});
    }
    QCoreApplication::postEvent(this, new QEvent(kTakeFirstAnswers), Qt::HighEventPriority);
}

bool MediaFileScannerQueue::event(QEvent* event)
{
    if (event->type() != kTakeFirstAnswers)
        return QObject::event(event);
    takeFirstAnswers();
    return true;
}

// Also at each other answer: an event posted while the thread works through
// its posted events goes behind all of them, whatever its priority.
void MediaFileScannerQueue::takeFirstAnswers()
{
    std::vector<Answer> answers;
    {
        QMutexLocker lock(&firstAnswersMutex_);
        answers.swap(firstAnswers_);
    }
    for (const Answer& answer : answers) {
        if (answer.failure < 0)
            answerScanned(firstRequests_, answer.mf, answer.vmi);
        else
            answerFailed(firstRequests_, answer.mf, answer.failure);
    }
}

void MediaFileScannerQueue::onMediaFileScanned(MediaFile mf, VirtualMediaItem vmi)
{
    takeFirstAnswers();
    answerScanned(requests_, mf, vmi);
}

void MediaFileScannerQueue::onMediaFileScanFailed(MediaFile mf, int reason)
{
    takeFirstAnswers();
    answerFailed(requests_, mf, reason);
}

void MediaFileScannerQueue::answerScanned(Requests& lane, const MediaFile& mf, const VirtualMediaItem& vmi)
{
    bool success = false;
    if (!lane.contains(mf.path())) {
        emit mediaFileNotInQueue(mf);
    } else {
        const MediaFileScanRequest request = lane.take(mf.path());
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

void MediaFileScannerQueue::answerFailed(Requests& lane, const MediaFile& mf, int reason)
{
    if (!lane.contains(mf.path())) {
        emit mediaFileNotInQueue(mf);
    } else {
        const MediaFileScanRequest request = lane.take(mf.path());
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
