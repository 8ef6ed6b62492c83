#pragma once

#include "FilePathString.h"
#include "FolderString.h"
#include "MediaFileScanRequest.h"
#include "VirtualMediaItem.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <vector>

// The media-file scans in flight, keyed by file path. Lives in the
// reconciler's thread: it hands each request to the media-file scanner thread
// (scanMediaFile) and turns the scanner's answer into the signal the request's
// resolution asks for. Every answer ends with mediaFileScanFinished.
class MediaFileScannerQueue : public QObject
{
    Q_OBJECT

public:
    explicit MediaFileScannerQueue(QObject* parent = nullptr);

    // A request and the lane it was asked in.
    struct Unanswered
    {
        MediaFileScanRequest request;
        bool first = false;
    };

    // Stores the request under its file's path (replacing a request of the
    // same path in the same lane, whose answer is then dropped) and emits
    // scanMediaFile, or scanMediaFileFirst for a file the user waits for;
    // false, and nothing else, for the empty request.
    bool enqueue(const MediaFileScanRequest& request, bool first = false);
    bool isEmpty() const { return inTurn_.requests.isEmpty() && first_.requests.isEmpty(); }
    int size() const { return inTurn_.requests.size() + first_.requests.size(); }
    bool contains(const FilePathString& path) const
    {
        return inTurn_.requests.contains(path) || first_.requests.contains(path);
    }
    bool isAskedForFirst(const FilePathString& path) const { return first_.requests.contains(path); }
    // The request in turn of the path, else the one asked for first.
    MediaFileScanRequest request(const FilePathString& path) const;
    // The result of a canceled scan is dropped (an on-demand scan that fails
    // still reports).
    void markCanceled(const FilePathString& path);
    // Drops, without a signal, every request whose folder lies under `folder`
    // and under none of `excluded`; a later answer for it is "not in queue",
    // also when a new request of the path is in the queue by then.
    void removeAllUnder(const FolderString& folder, const FolderStringList& excluded);
    // Removes and returns the request of the path (the one in turn before
    // the one asked for first); the empty request when there is none.
    MediaFileScanRequest take(const FilePathString& path);
    // Empties the queue, for a scanner that will answer no more: the
    // requests not answered and not canceled, to be asked for again.
    std::vector<Unanswered> takeUnanswered();
    // The answer of a read the user waits for, from any thread: taken on the
    // queue's thread before the answers still waiting in its event queue. A
    // failure reason, or -1 with the item read.
    void answerFirst(const MediaFile& mf, const VirtualMediaItem& vmi, int failure);

    // Takes every answer that has come so far (queued calls of the two
    // slots below, answers asked for first), now rather than when the
    // thread's event loop comes to them: for a long step on the queue's
    // thread that hands out reads and must not hold their answers back
    // until it ends.
    void takeArrivedAnswers();

public slots:
    // The scanner's answers to the requests in turn, each a queued call of
    // its own, so whatever else reaches the thread meanwhile waits behind
    // one answer at most.
    void onMediaFileScanned(MediaFile mf, VirtualMediaItem vmi);
    void onMediaFileScanFailed(MediaFile mf, int reason);

signals:
    void mediaItemFill(MediaFile mf, VirtualMediaItem vmi);
    void mediaItemChanged(MediaFile mf, VirtualMediaItem vmi, bool mediaFileChanged);
    void mediaFileMissing(MediaFileScanRequest req);
    void mediaFileLocked(MediaFileScanRequest req);
    void mediaFileNotInQueue(MediaFile mf);
    void mediaFileScanFinished(MediaFile mf, bool success);
    void ondemandScanFinished(MediaFile mf, VirtualMediaItem vmi, bool success);
    void scanMediaFile(MediaFile mf, QUuid id);
    void scanMediaFileFirst(MediaFile mf, QUuid id);

protected:
    bool event(QEvent* event) override;

private:
    struct Answer
    {
        MediaFile mf;
        VirtualMediaItem vmi;
        int failure = -1;
    };

    // The scanner answers the requests of one lane in the order they were
    // asked: the answers owed to requests dropped or replaced while being
    // read come before the answer of the request now held for the path.
    struct Lane
    {
        QHash<FilePathString, MediaFileScanRequest> requests;
        QHash<FilePathString, int> droppedAnswers;

        void drop(const FilePathString& path);
        // Whether the next answer for the path is owed to a dropped request.
        bool takeDroppedAnswer(const FilePathString& path);
    };

    static void removeAllUnder(Lane& lane, const FolderString& folder, const FolderStringList& excluded);
    // The request the answer is for, taken from the lane; the empty request
    // (with "not in queue") for an answer nobody waits for.
    MediaFileScanRequest takeAnswered(Lane& lane, const MediaFile& mf);
    void answerScanned(Lane& lane, const MediaFile& mf, const VirtualMediaItem& vmi);
    void answerFailed(Lane& lane, const MediaFile& mf, int reason);
    void takeFirstAnswers();

    // Each answer takes the request of its own lane: a file asked for first
    // while its read in turn is in flight is read twice, and the two answers,
    // which may come in either order, must not take each other's request.
    Lane inTurn_;
    Lane first_;
    // The answers asked for first, from the scanner's thread, not yet taken.
    QMutex answersMutex_;
    std::vector<Answer> firstAnswers_;
};
