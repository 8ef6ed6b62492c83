/*
 * Keeps the scans in flight in two lanes, one for reads in turn and one for reads the user waits
 * for, and turns each answer into signals. enqueue stores a request and then signals the scanner;
 * answers in turn come back through the two slots, the others through answerFirst. takeAnswered
 * matches an answer to its request, with a count per path of the answers owed to dropped requests.
 * The lanes have no lock and belong to the queue's thread; only firstAnswers_ is shared, under
 * answersMutex_.
 */
#include "MediaFileScannerQueue.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// The type code of a bare item record with no file and no valid type.
constexpr int kNoItemType = 0xFFFF;
const QEvent::Type kTakeFirstAnswers = QEvent::Type(QEvent::registerEventType());

} // namespace

MediaFileScannerQueue::MediaFileScannerQueue(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MediaFile>("MediaFile");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    qRegisterMetaType<MediaFileScanRequest>("MediaFileScanRequest");
}

void MediaFileScannerQueue::Lane::drop(const FilePathString& path)
{
    // A request held still has its answer to come, so removing it adds one to the count. Asking
    // for one path three times leaves a count of 2: the first two answers are discarded and the
    // third gets the request.
    if (requests.remove(path) > 0)
        ++droppedAnswers[path];
}

bool MediaFileScannerQueue::Lane::takeDroppedAnswer(const FilePathString& path)
{
    auto it = droppedAnswers.find(path);
    if (it == droppedAnswers.end())
        return false;
    // The entry must go at zero, since finding an entry at all is taken to mean that an answer is
    // owed.
    if (--it.value() == 0)
        droppedAnswers.erase(it);
    return true;
}

bool MediaFileScannerQueue::enqueue(const MediaFileScanRequest& request, bool first)
{
    if (request.isEmpty())
        return false;
    Lane& lane = first ? first_ : inTurn_;
    const FilePathString& path = request.mediaFile.path();
    lane.drop(path);
    // Stored before the signal, so that an answer arriving during the emit finds its request.
    lane.requests.insert(path, request);
    if (first)
        emit scanMediaFileFirst(request.mediaFile, request.itemId);
    else
        emit scanMediaFile(request.mediaFile, request.itemId);
    return true;
}

MediaFileScanRequest MediaFileScannerQueue::request(const FilePathString& path) const
{
    return inTurn_.requests.contains(path) ? inTurn_.requests.value(path) : first_.requests.value(path);
}

void MediaFileScannerQueue::markCanceled(const FilePathString& path)
{
    // A canceled request stays in its lane to be matched with its answer, so nothing is added to
    // droppedAnswers.
    for (Lane* lane : {&inTurn_, &first_}) {
        auto it = lane->requests.find(path);
        if (it != lane->requests.end())
            it->canceled = true;
    }
}

void MediaFileScannerQueue::removeAllUnder(const FolderString& folder, const FolderStringList& excluded)
{
    removeAllUnder(inTurn_, folder, excluded);
    removeAllUnder(first_, folder, excluded);
}

void MediaFileScannerQueue::removeAllUnder(Lane& lane, const FolderString& folder, const FolderStringList& excluded)
{
    // Collected first, because drop removes from the hash the loop is walking.
    QVector<FilePathString> dropped;
    for (auto it = lane.requests.cbegin(); it != lane.requests.cend(); ++it) {
        const QString& fileFolder = it.key().folder();
        bool drop = folder.contains(fileFolder);
        // With "/p/" removed and "/p/a/" excluded, a file in "/p/a/b/" keeps its request.
        for (const FolderString& kept : excluded) {
            if (drop && kept.contains(fileFolder))
                drop = false;
        }
        if (drop)
            dropped.append(it.key());
    }
    for (const FilePathString& path : dropped)
        lane.drop(path);
}

MediaFileScanRequest MediaFileScannerQueue::take(const FilePathString& path)
{
    Lane& lane = inTurn_.requests.contains(path) ? inTurn_ : first_;
    const MediaFileScanRequest request = lane.requests.value(path);
    // The scanner still owes an answer for the request handed back; counting it keeps that answer
    // from a later request of the path.
    lane.drop(path);
    return request;
}

std::vector<MediaFileScannerQueue::Unanswered> MediaFileScannerQueue::takeUnanswered()
{
    std::vector<Unanswered> unanswered;
    for (Lane* lane : {&first_, &inTurn_}) {
        for (const MediaFileScanRequest& request : qAsConst(lane->requests)) {
            if (!request.canceled)
                unanswered.push_back({request, lane == &first_});
        }
        lane->requests.clear();
        // Counts left over would swallow the first answers to requests asked for again.
        lane->droppedAnswers.clear();
    }
    {
        QMutexLocker lock(&answersMutex_);
        // Answers not yet taken go too: their requests are in the returned list unless canceled,
        // and would be answered twice.
        firstAnswers_.clear();
    }
    return unanswered;
}

void MediaFileScannerQueue::answerFirst(const MediaFile& mf, const VirtualMediaItem& vmi, int failure)
{
    {
        QMutexLocker lock(&answersMutex_);
        firstAnswers_.push_back({mf, vmi, failure});
    }
    // The event carries no answer, it only prompts a look at firstAnswers_. One event may take
    // several answers, and a later one then finds none.
    QCoreApplication::postEvent(this, new QEvent(kTakeFirstAnswers), Qt::HighEventPriority);
}

bool MediaFileScannerQueue::event(QEvent* event)
{
    if (event->type() != kTakeFirstAnswers)
        return QObject::event(event);
    takeFirstAnswers();
    return true;
}

void MediaFileScannerQueue::takeArrivedAnswers()
{
    takeFirstAnswers();
    // The scanner's answers in turn wait as queued calls of the slots.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Also at each other answer: an event posted while the thread works through
// its posted events goes behind all of them, whatever its priority.
void MediaFileScannerQueue::takeFirstAnswers()
{
    std::vector<Answer> answers;
    {
        QMutexLocker lock(&answersMutex_);
        // Swapped out so the signals below are emitted without the lock; a receiver may then reach
        // answerFirst without a deadlock.
        answers.swap(firstAnswers_);
    }
    for (const Answer& answer : answers) {
        // Success is a negative value because 0 is already a reason, FailStopping.
        if (answer.failure < 0)
            answerScanned(first_, answer.mf, answer.vmi);
        else
            answerFailed(first_, answer.mf, answer.failure);
    }
}

void MediaFileScannerQueue::onMediaFileScanned(MediaFile mf, VirtualMediaItem vmi)
{
    takeFirstAnswers();
    answerScanned(inTurn_, mf, vmi);
}

void MediaFileScannerQueue::onMediaFileScanFailed(MediaFile mf, int reason)
{
    takeFirstAnswers();
    answerFailed(inTurn_, mf, reason);
}

MediaFileScanRequest MediaFileScannerQueue::takeAnswered(Lane& lane, const MediaFile& mf)
{
    const FilePathString& path = mf.path();
    // The dropped count is checked first: after a replacement the path is held, yet this answer
    // belongs to the older request.
    if (lane.takeDroppedAnswer(path) || !lane.requests.contains(path)) {
        emit mediaFileNotInQueue(mf);
        return MediaFileScanRequest();
    }
    // Out of the lane before any result signal, so a receiver can enqueue the path again without
    // this request counting as dropped.
    return lane.requests.take(path);
}

void MediaFileScannerQueue::answerScanned(Lane& lane, const MediaFile& mf, const VirtualMediaItem& vmi)
{
    bool success = false;
    const MediaFileScanRequest request = takeAnswered(lane, mf);
    if (!request.isEmpty() && !request.canceled) {
        switch (request.resolution) {
        case MediaFileScanRequest::Fill:
            emit mediaItemFill(mf, vmi);
            success = true;
            break;
        case MediaFileScanRequest::ContentChanged:
        case MediaFileScanRequest::SidecarChanged:
        case MediaFileScanRequest::Rescan:
            // The last argument is false for a sidecar change alone and true for the other two
            // cases.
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
    emit mediaFileScanFinished(mf, success);
}

void MediaFileScannerQueue::answerFailed(Lane& lane, const MediaFile& mf, int reason)
{
    const MediaFileScanRequest request = takeAnswered(lane, mf);
    if (request.resolution == MediaFileScanRequest::OnDemand && !request.isEmpty()) {
        // The empty answer is a bare item of no valid type, not an empty one.
        emit ondemandScanFinished(mf, VirtualMediaItem(MediaList{std::make_shared<MediaItem>(QUuid(), kNoItemType)}),
                                  false);
    } else if (!request.isEmpty() && !request.canceled) {
        // Other reasons get no signal of their own here; only mediaFileScanFinished tells of them.
        if (reason == MediaFileScanRequest::FailLocked)
            emit mediaFileLocked(request);
        else if (reason == MediaFileScanRequest::FailMissing)
            emit mediaFileMissing(request);
    }
    emit mediaFileScanFinished(mf, false);
}
