/*
 * Drives the queue that keeps scan requests until the scanner answers them, with the tests playing
 * the scanner. enqueue() stores a request and signals the scanner; an answer is then matched to
 * its request by path and turned into result signals, ending with mediaFileScanFinished. There are
 * two lanes: requests in turn are answered through onMediaFileScanned() or
 * onMediaFileScanFailed(), and those somebody waits for through answerFirst(). An answer given
 * through answerFirst() is only put aside and is taken at the queue's next step or by the event
 * loop, which is why some tests process events before they look.
 */
#include "MediaFileScannerQueue.h"

#include "ScannerTestApplication.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Fields other than file and resolution keep their defaults; the resolution decides which result
// signal a successful scan leads to.
MediaFileScanRequest requestFor(const QString& folder, const QString& name, int resolution)
{
    MediaFileScanRequest request;
    request.mediaFile = MediaFile(FilePathString(folder, name));
    request.resolution = resolution;
    return request;
}

// The names of the result signals a queue emitted, in order.
class SignalLog : public QObject
{
public:
    // Queue and log live on one thread, so each slot runs during the emit and names holds the
    // exact order of the signals. Create the log before the answers that are to be recorded.
    explicit SignalLog(MediaFileScannerQueue& q)
    {
        connect(&q, &MediaFileScannerQueue::mediaItemFill, this, [this] { names << "fill"; });
        connect(&q, &MediaFileScannerQueue::mediaItemChanged, this,
                [this](MediaFile, VirtualMediaItem, bool changed) { names << (changed ? "changed:true" : "changed:false"); });
        connect(&q, &MediaFileScannerQueue::mediaFileMissing, this, [this](MediaFileScanRequest r) {
            names << "missing";
            lastRequest = r;
        });
        connect(&q, &MediaFileScannerQueue::mediaFileLocked, this, [this](MediaFileScanRequest r) {
            names << "locked";
            lastRequest = r;
        });
        connect(&q, &MediaFileScannerQueue::mediaFileNotInQueue, this, [this] { names << "notInQueue"; });
        connect(&q, &MediaFileScannerQueue::ondemandScanFinished, this,
                [this](MediaFile, VirtualMediaItem vmi, bool ok) {
                    names << (ok ? "ondemand:true" : "ondemand:false");
                    onDemandItemValid = vmi.isValid();
                    // item() is used even when the item is not valid, so an answer for a failed
                    // scan must still carry an item record.
                    onDemandItemType = vmi.item()->itemType();
                    onDemandCopies = vmi.copies().size();
                });
        connect(&q, &MediaFileScannerQueue::mediaFileScanFinished, this,
                [this](MediaFile, bool ok) { names << (ok ? "finished:true" : "finished:false"); });
    }

    QStringList names;
    MediaFileScanRequest lastRequest;
    // The start values differ from what the failure test expects, so a signal that never came
    // can't pass for a right answer.
    bool onDemandItemValid = true;
    int onDemandItemType = -1;
    int onDemandCopies = -1;
};

class MediaFileScannerQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureScannerTestApplication(); }
};

} // namespace

TEST_F(MediaFileScannerQueueTest, EnqueueHandsTheFileToTheScannerAndRefusesTheEmptyRequest)
{
    MediaFileScannerQueue queue;
    QSignalSpy scans(&queue, &MediaFileScannerQueue::scanMediaFile);

    // A request without a file is refused before anything is signalled or stored.
    EXPECT_FALSE(queue.enqueue(MediaFileScanRequest()));
    EXPECT_EQ(scans.count(), 0);
    EXPECT_TRUE(queue.isEmpty());

    MediaFileScanRequest request = requestFor("/p/", "a.jpg", 0);
    request.itemId = QUuid::createUuid();
    EXPECT_TRUE(queue.enqueue(request));
    ASSERT_EQ(scans.count(), 1);
    EXPECT_EQ(scans.at(0).at(0).value<MediaFile>().path(), FilePathString("/p/", "a.jpg"));
    // The item id travels with the file to the scanner.
    EXPECT_EQ(scans.at(0).at(1).value<QUuid>(), request.itemId);

    // A second request of the same path replaces the first.
    EXPECT_TRUE(queue.enqueue(requestFor("/p/", "a.jpg", 2)));
    EXPECT_EQ(queue.size(), 1);
    // Requests in turn are kept by path, so the later resolution 2 has taken the place of 0 and
    // the size stays 1.
    EXPECT_EQ(queue.request(FilePathString("/p/", "a.jpg")).resolution, 2);
}

// A file the user waits for goes to the scanner by a signal of its own, and
// its answer, arriving while the queue works through a hundred answers
// already posted, is taken at the next of them, not behind them all.
TEST_F(MediaFileScannerQueueTest, AnAnswerTheUserWaitsForOvertakesTheAnswersAlreadyPosted)
{
    MediaFileScannerQueue queue;
    QSignalSpy scans(&queue, &MediaFileScannerQueue::scanMediaFile);
    QSignalSpy firstScans(&queue, &MediaFileScannerQueue::scanMediaFileFirst);
    const int kQueued = 100;
    for (int i = 0; i < kQueued; ++i)
        ASSERT_TRUE(queue.enqueue(requestFor("/p/", QStringLiteral("IMG_%1.jpg").arg(i), MediaFileScanRequest::Fill)));
    const MediaFileScanRequest hot = requestFor("/h/", "hot.jpg", MediaFileScanRequest::Fill);
    ASSERT_TRUE(queue.enqueue(hot, true));
    // The hot file used the other signal, so the ordinary one still counts just the hundred.
    EXPECT_EQ(scans.count(), kQueued);
    ASSERT_EQ(firstScans.count(), 1);
    EXPECT_EQ(firstScans.at(0).at(0).value<MediaFile>().path(), hot.mediaFile.path());

    QStringList filled;
    QObject::connect(&queue, &MediaFileScannerQueue::mediaItemFill, &queue, [&](MediaFile mf, VirtualMediaItem) {
        filled << mf.path().fileName();
        // Answers the hot file once, from within the handling of the first ordinary answer, when
        // 99 others are already waiting in the event loop.
        if (filled.size() == 1)
            queue.answerFirst(hot.mediaFile, VirtualMediaItem(), -1);
    });
    for (int i = 0; i < kQueued; ++i)
        QMetaObject::invokeMethod(&queue, "onMediaFileScanned", Qt::QueuedConnection,
                                  Q_ARG(MediaFile, MediaFile(FilePathString("/p/", QStringLiteral("IMG_%1.jpg").arg(i)))),
                                  Q_ARG(VirtualMediaItem, VirtualMediaItem()));
    // The number of rounds is limited, so a lost answer ends in a failed check and not in an
    // endless loop.
    for (int round = 0; round < 100 && filled.size() < kQueued + 1; ++round)
        QCoreApplication::processEvents();
    ASSERT_EQ(filled.size(), kQueued + 1);
    // Index 0 is IMG_0.jpg, whose handling let the hot answer in; index 1 means it was taken
    // straight after.
    EXPECT_EQ(filled.indexOf("hot.jpg"), 1) << filled.join(' ').toStdString();
    EXPECT_TRUE(queue.isEmpty());
}

// Somebody waits for a file whose read in turn is already in flight: the
// file is read twice, and each answer, in either order, serves its own
// request; the fill of the catalog item is not lost to the waiter.
TEST_F(MediaFileScannerQueueTest, AFileAskedForFirstWhileInFlightKeepsBothRequests)
{
    const MediaFileScanRequest fill = requestFor("/p/", "a.jpg", MediaFileScanRequest::Fill);
    const MediaFileScanRequest waited = requestFor("/p/", "a.jpg", MediaFileScanRequest::OnDemand);
    struct Case {
        bool firstAnswersFirst;
        QStringList expected;
    };
    const QList<Case> cases = {
        {true, {"ondemand:true", "finished:true", "fill", "finished:true"}},
        {false, {"fill", "finished:true", "ondemand:true", "finished:true"}},
    };
    for (const Case& c : cases) {
        MediaFileScannerQueue queue;
        SignalLog log(queue);
        ASSERT_TRUE(queue.enqueue(fill));
        ASSERT_TRUE(queue.enqueue(waited, true));
        EXPECT_EQ(queue.size(), 2);
        // While both wait, request() shows the one in turn, not the one asked for first.
        EXPECT_EQ(queue.request(fill.mediaFile.path()).resolution, MediaFileScanRequest::Fill);
        if (c.firstAnswersFirst) {
            // The answer is put aside here, and the next call takes it before its own; that gives
            // "ondemand:true" ahead of "fill".
            queue.answerFirst(waited.mediaFile, VirtualMediaItem(), -1);
            queue.onMediaFileScanned(fill.mediaFile, VirtualMediaItem());
        } else {
            queue.onMediaFileScanned(fill.mediaFile, VirtualMediaItem());
            queue.answerFirst(waited.mediaFile, VirtualMediaItem(), -1);
            // No further answer follows in this order, so the event loop has to take the one put
            // aside.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(log.names, c.expected) << "first answers first " << c.firstAnswersFirst;
        EXPECT_TRUE(queue.isEmpty());
    }

    // Cancel and removal reach both lanes.
    MediaFileScannerQueue queue;
    SignalLog log(queue);
    queue.enqueue(fill);
    queue.enqueue(requestFor("/p/", "a.jpg", MediaFileScanRequest::Rescan), true);
    // One cancel by path marks the requests in both lanes. Each read still ends with its own
    // "finished:false", and neither result is passed on although both reads succeeded.
    queue.markCanceled(fill.mediaFile.path());
    queue.answerFirst(fill.mediaFile, VirtualMediaItem(), -1);
    queue.onMediaFileScanned(fill.mediaFile, VirtualMediaItem());
    EXPECT_EQ(log.names, QStringList({"finished:false", "finished:false"}));
    queue.enqueue(fill);
    queue.enqueue(waited, true);
    queue.removeAllUnder(FolderString("/p/"), {});
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(MediaFileScannerQueueTest, ResultsAreRoutedByResolutionOutcomeAndCancel)
{
    // A success is routed by resolution: 0 fills, 1 and 3 report a change, 2 reports no change, 4
    // answers on demand, and 7 leads to no result. Failure 2 is reported as locked and 3 as
    // missing; 0 and 4 merely finish. A cancel silences all of these except an on-demand request
    // that failed, since its requester still waits.
    struct Case {
        int resolution;
        bool canceled;
        int failure; // -1: the scan succeeded
        QStringList expected;
    };
    const QList<Case> cases = {
        {0, false, -1, {"fill", "finished:true"}},
        {1, false, -1, {"changed:true", "finished:true"}},
        {2, false, -1, {"changed:false", "finished:true"}},
        {3, false, -1, {"changed:true", "finished:true"}},
        {4, false, -1, {"ondemand:true", "finished:true"}},
        {7, false, -1, {"finished:false"}},
        {0, true, -1, {"finished:false"}},
        {4, true, -1, {"finished:false"}},
        {0, false, 2, {"locked", "finished:false"}},
        {1, false, 3, {"missing", "finished:false"}},
        {0, false, 4, {"finished:false"}},
        {0, false, 0, {"finished:false"}},
        {0, true, 2, {"finished:false"}},
        {0, true, 3, {"finished:false"}},
        {4, false, 3, {"ondemand:false", "finished:false"}},
        {4, true, 2, {"ondemand:false", "finished:false"}},
    };
    for (const Case& c : cases) {
        MediaFileScannerQueue queue;
        SignalLog log(queue);
        const MediaFileScanRequest request = requestFor("/p/", "a.jpg", c.resolution);
        queue.enqueue(request);
        if (c.canceled)
            queue.markCanceled(request.mediaFile.path());
        if (c.failure < 0)
            queue.onMediaFileScanned(request.mediaFile, VirtualMediaItem());
        else
            queue.onMediaFileScanFailed(request.mediaFile, c.failure);
        // Each list ends with exactly one finished signal, after the result, so a listener may
        // count answers by it.
        EXPECT_EQ(log.names, c.expected) << "resolution " << c.resolution << " canceled " << c.canceled
                                         << " failure " << c.failure;
        // The request leaves the queue whatever the outcome, so the path is free for the next one.
        EXPECT_TRUE(queue.isEmpty());
    }
}

TEST_F(MediaFileScannerQueueTest, FailuresHandBackTheRequestAsQueuedAndOnDemandGetsAnEmptyItem)
{
    MediaFileScannerQueue queue;
    SignalLog log(queue);
    MediaFileScanRequest request = requestFor("/p/", "gone.jpg", 1);
    request.recordedSize = 1234;
    request.delayMs = 77;
    request.itemId = QUuid::createUuid();
    queue.enqueue(request);
    queue.onMediaFileScanFailed(request.mediaFile, MediaFileScanRequest::FailMissing);
    // The failure signal returns the stored request, not just the file, so the receiver can ask
    // again with the same id, size and delay.
    EXPECT_EQ(log.lastRequest.itemId, request.itemId);
    EXPECT_EQ(log.lastRequest.recordedSize, 1234);
    EXPECT_EQ(log.lastRequest.delayMs, 77);
    EXPECT_EQ(log.lastRequest.mediaFile.path(), request.mediaFile.path());

    queue.enqueue(requestFor("/p/", "wanted.jpg", 4));
    // Whoever asked on demand gets an answer after a failure too, with an item that is not valid
    // in place of the result.
    queue.onMediaFileScanFailed(MediaFile(FilePathString("/p/", "wanted.jpg")), 3);
    EXPECT_FALSE(log.onDemandItemValid);
    // A bare item record of no valid type, without copies.
    EXPECT_EQ(log.onDemandItemType, 0xFFFF);
    EXPECT_EQ(log.onDemandCopies, 0);
}

TEST_F(MediaFileScannerQueueTest, AnswerForAPathNotPendingIsReportedAsNotInQueue)
{
    MediaFileScannerQueue queue;
    SignalLog log(queue);
    queue.onMediaFileScanned(MediaFile(FilePathString("/p/", "x.jpg")), VirtualMediaItem());
    queue.onMediaFileScanFailed(MediaFile(FilePathString("/p/", "y.jpg")), 3);
    // An unknown path still gets its finished signal, false even when the read succeeded, so those
    // who count answers do not come up short.
    EXPECT_EQ(log.names, QStringList({"notInQueue", "finished:false", "notInQueue", "finished:false"}));
}

TEST_F(MediaFileScannerQueueTest, PathsAreCaseSensitiveAsOnTheFileSystem)
{
    MediaFileScannerQueue queue;
    SignalLog log(queue);
    queue.enqueue(requestFor("/p/", "IMG.JPG", 0));
    // The two requests differ in resolution, so the signals show which of them was answered.
    queue.enqueue(requestFor("/p/", "img.jpg", 1));
    EXPECT_EQ(queue.size(), 2);
    queue.markCanceled(FilePathString("/p/", "img.jpg"));
    EXPECT_FALSE(queue.request(FilePathString("/p/", "IMG.JPG")).canceled);
    queue.onMediaFileScanned(MediaFile(FilePathString("/p/", "IMG.JPG")), VirtualMediaItem());
    // "fill" belongs to IMG.JPG with resolution 0. Had the two been mixed up, the answer would
    // have been "changed:true" or, after the cancel, "finished:false" alone.
    EXPECT_EQ(log.names, QStringList({"fill", "finished:true"}));
}

TEST_F(MediaFileScannerQueueTest, RemoveAllUnderDropsTheTreeButNotExcludedOrSiblingFolders)
{
    MediaFileScannerQueue queue;
    const QStringList folders = {"/a/", "/a/b/", "/a/b/c/", "/a/keep/", "/a/keep/x/", "/ab/", "/A/", "/z/", ""};
    for (const QString& folder : folders)
        queue.enqueue(requestFor(folder, "f.jpg", 0));

    // The folder itself goes along with all below it. An excluded folder protects its whole tree,
    // so /a/keep/x/ stays; /ab/ shares only letters with /a/, and /A/ differs by case.
    queue.removeAllUnder(FolderString("/a/"), {FolderString("/a/keep/")});
    QStringList left;
    for (const QString& folder : folders) {
        if (queue.contains(FilePathString(folder, "f.jpg")))
            left << folder;
    }
    EXPECT_EQ(left, QStringList({"/a/keep/", "/a/keep/x/", "/ab/", "/A/", "/z/", ""}));

    // An empty folder holds only files with no folder.
    queue.removeAllUnder(FolderString(), {});
    EXPECT_FALSE(queue.contains(FilePathString("", "f.jpg")));
    EXPECT_TRUE(queue.contains(FilePathString("/z/", "f.jpg")));

    // A later answer for a dropped file is not in the queue.
    SignalLog log(queue);
    queue.onMediaFileScanned(MediaFile(FilePathString("/a/b/", "f.jpg")), VirtualMediaItem());
    EXPECT_EQ(log.names, QStringList({"notInQueue", "finished:false"}));
}

// A request dropped (by a cancel, or replaced) while its read is in flight
// and asked for again: the old read's answer, which comes first, is not the
// new request's; the new request waits for its own read, in either lane.
TEST_F(MediaFileScannerQueueTest, AnAnswerForADroppedRequestLeavesTheNewRequestOfItsPathWaiting)
{
    const MediaFileScanRequest old = requestFor("/p/", "a.jpg", MediaFileScanRequest::Fill);
    const MediaFileScanRequest again = requestFor("/p/", "a.jpg", MediaFileScanRequest::ContentChanged);
    for (const bool first : {false, true}) {
        for (const bool canceled : {true, false}) {
            SCOPED_TRACE(QStringLiteral("first %1 canceled %2").arg(first).arg(canceled).toStdString());
            MediaFileScannerQueue queue;
            SignalLog log(queue);
            // An answer carries only the file, nothing that says which request it belongs to. Both
            // calls pass the same data, so the queue can tell them apart only by knowing how many
            // reads of dropped requests are still to be answered.
            const auto answer = [&] {
                if (first)
                    queue.answerFirst(old.mediaFile, VirtualMediaItem(), -1);
                else
                    QMetaObject::invokeMethod(&queue, "onMediaFileScanned", Qt::QueuedConnection,
                                              Q_ARG(MediaFile, old.mediaFile), Q_ARG(VirtualMediaItem, VirtualMediaItem()));
                QCoreApplication::processEvents();
            };
            ASSERT_TRUE(queue.enqueue(old, first));
            // Dropped here by removal, otherwise by the enqueue() below, which replaces it. The
            // old read stays under way in both cases.
            if (canceled)
                queue.removeAllUnder(FolderString("/p/"), {});
            ASSERT_TRUE(queue.enqueue(again, first));
            answer();
            // The first answer is used up by the dropped request, and "again" is still pending
            // with its own resolution.
            EXPECT_EQ(log.names, QStringList({"notInQueue", "finished:false"}));
            EXPECT_TRUE(queue.contains(again.mediaFile.path()));
            EXPECT_EQ(queue.request(again.mediaFile.path()).resolution, MediaFileScanRequest::ContentChanged);
            answer();
            // The second answer is the new request's: ContentChanged gives "changed:true".
            EXPECT_EQ(log.names,
                      QStringList({"notInQueue", "finished:false", "changed:true", "finished:true"}));
            EXPECT_TRUE(queue.isEmpty());
            // The path is free again: the next request takes the next answer.
            ASSERT_TRUE(queue.enqueue(old, first));
            answer();
            // The first four names were checked above. A dropped read counted once too often would
            // make this answer "notInQueue".
            EXPECT_EQ(log.names.mid(4), QStringList({"fill", "finished:true"}));
        }
    }
}

// A queue whose scanner will answer no more hands back what it still waits
// for, with the lane each was asked in; canceled requests are not asked
// again, and a late answer finds nothing.
TEST_F(MediaFileScannerQueueTest, TheUnansweredRequestsAreHandedBackWithTheirLane)
{
    MediaFileScannerQueue queue;
    SignalLog log(queue);
    queue.enqueue(requestFor("/p/", "fill.jpg", MediaFileScanRequest::Fill));
    queue.enqueue(requestFor("/p/", "hot.jpg", MediaFileScanRequest::Fill), true);
    queue.enqueue(requestFor("/p/", "gone.jpg", MediaFileScanRequest::Fill));
    queue.markCanceled(FilePathString("/p/", "gone.jpg"));
    // Put aside but not taken yet, so hot.jpg still counts as unanswered below.
    queue.answerFirst(MediaFile(FilePathString("/p/", "hot.jpg")), VirtualMediaItem(), -1);
    QStringList handed;
    for (const MediaFileScannerQueue::Unanswered& each : queue.takeUnanswered())
        handed << each.request.mediaFile.path().fileName() + (each.first ? " first" : " in turn");
    // Sorted because the order in which the requests are handed back is not part of this check.
    handed.sort();
    EXPECT_EQ(handed, QStringList({"fill.jpg in turn", "hot.jpg first"}));
    EXPECT_TRUE(queue.isEmpty());
    // Lets the event loop reach the answer put aside for hot.jpg. It must leave no trace: the log
    // below holds only the signals for fill.jpg.
    QCoreApplication::processEvents();
    queue.onMediaFileScanned(MediaFile(FilePathString("/p/", "fill.jpg")), VirtualMediaItem());
    EXPECT_EQ(log.names, QStringList({"notInQueue", "finished:false"}));
}

// The scanner's answer to a request in turn, as its queued connection to
// the queue's slots delivers it.
void postAnswer(MediaFileScannerQueue& queue, const QString& name, int failure)
{
    // The queued call stores copies of its arguments, so a local file is enough. A failure below
    // zero stands for a read that succeeded.
    const MediaFile mf(FilePathString("/p/", name));
    if (failure < 0)
        QMetaObject::invokeMethod(&queue, "onMediaFileScanned", Qt::QueuedConnection, Q_ARG(MediaFile, mf),
                                  Q_ARG(VirtualMediaItem, VirtualMediaItem()));
    else
        QMetaObject::invokeMethod(&queue, "onMediaFileScanFailed", Qt::QueuedConnection, Q_ARG(MediaFile, mf),
                                  Q_ARG(int, failure));
}

// A hundred answers reach the queue, each a queued call of its own, and
// something else its thread must do comes after the tenth: it runs after
// the ten answers before it, not behind them all, and the answers are taken
// in the order they came.
TEST_F(MediaFileScannerQueueTest, AnswersInTurnLeaveTheThreadFreeBetweenThem)
{
    MediaFileScannerQueue queue;
    const int kQueued = 100;
    QStringList expected;
    for (int i = 0; i < kQueued; ++i) {
        expected << QStringLiteral("IMG_%1.jpg").arg(i);
        ASSERT_TRUE(queue.enqueue(requestFor("/p/", expected.last(), MediaFileScanRequest::Fill)));
    }
    QStringList filled;
    int answered = 0;
    QObject::connect(&queue, &MediaFileScannerQueue::mediaItemFill, &queue,
                     [&](MediaFile mf, VirtualMediaItem) { filled << mf.path().fileName(); });
    // Counts successes and failures alike, since both end with this signal.
    QObject::connect(&queue, &MediaFileScannerQueue::mediaFileScanFinished, &queue, [&] { ++answered; });
    // Stays -1 if the other call never runs, which no count of answers can equal.
    int answeredBeforeTheOther = -1;
    for (int i = 0; i < kQueued; ++i) {
        // Every tenth answer is a failure and goes to another slot, so the order must hold across
        // both slots.
        postAnswer(queue, expected.at(i), i % 10 == 9 ? 3 : -1);
        // Posted between the tenth and the eleventh answer.
        if (i == 9)
            QMetaObject::invokeMethod(&queue, [&] { answeredBeforeTheOther = answered; }, Qt::QueuedConnection);
    }
    for (int round = 0; round < 1000 && !queue.isEmpty(); ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(queue.isEmpty());
    // Fewer than 10 would mean the call overtook answers posted before it; more, that one turn
    // took several answers and held the thread.
    EXPECT_EQ(answeredBeforeTheOther, 10);
    QStringList read;
    for (int i = 0; i < kQueued; ++i)
        if (i % 10 != 9)
            read << expected.at(i);
    // The ten failures, IMG_9, IMG_19 and so on, fill nothing, which leaves 90 names in their
    // original order.
    EXPECT_EQ(filled, read);
}

// A long step on the queue's thread takes the answers that came so far at
// once, the one the user waits for first, the rest in the order they came;
// none is taken twice, and an answer that comes afterwards is taken by the
// thread's event loop.
TEST_F(MediaFileScannerQueueTest, AnswersTakenDuringALongStepAreTakenOnceInOrder)
{
    MediaFileScannerQueue queue;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        ASSERT_TRUE(queue.enqueue(requestFor("/p/", name, MediaFileScanRequest::Fill)));
    ASSERT_TRUE(queue.enqueue(requestFor("/p/", "hot.jpg", MediaFileScanRequest::Fill), true));
    QStringList filled;
    QObject::connect(&queue, &MediaFileScannerQueue::mediaItemFill, &queue,
                     [&](MediaFile mf, VirtualMediaItem) { filled << mf.path().fileName(); });
    SignalLog log(queue);
    const auto answer = [&](const char* name) { postAnswer(queue, QString::fromLatin1(name), -1); };
    answer("a.jpg");
    answer("b.jpg");
    queue.answerFirst(MediaFile(FilePathString("/p/", "hot.jpg")), VirtualMediaItem(), -1);
    // A failed read among the arrived answers has to be taken in the same step as the successful
    // ones.
    postAnswer(queue, QStringLiteral("c.jpg"), MediaFileScanRequest::FailMissing);

    queue.takeArrivedAnswers();
    EXPECT_EQ(filled, (QStringList {"hot.jpg", "a.jpg", "b.jpg"}));
    // Five were queued and hot, a, b and c are done; d.jpg has not been answered yet and must
    // stay.
    EXPECT_EQ(queue.size(), 1);
    // The answers were posted as queued calls and no event loop has run since, so this call must
    // recognise them as already taken.
    queue.takeArrivedAnswers();
    EXPECT_EQ(filled.size(), 3) << "an answer taken twice";

    answer("d.jpg");
    // The event loop now also passes whatever is left of the calls for a, b and c, before it comes
    // to d.
    for (int round = 0; round < 100 && !queue.isEmpty(); ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(filled, (QStringList {"hot.jpg", "a.jpg", "b.jpg", "d.jpg"}));
    EXPECT_TRUE(queue.isEmpty());
    // hot, a, b and d succeeded and c failed, which makes 4 and 1.
    EXPECT_EQ(log.names.count("finished:true"), 4);
    EXPECT_EQ(log.names.count("finished:false"), 1);
    EXPECT_EQ(log.names.count("missing"), 1);
    // An answer delivered a second time would find its request gone and show up here.
    EXPECT_EQ(log.names.count("notInQueue"), 0);
}
