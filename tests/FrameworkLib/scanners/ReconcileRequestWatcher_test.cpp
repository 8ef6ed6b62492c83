/*
 * Checks how a watcher turns the notices of a request into signals and into expected and done
 * counts. Notices reach the watcher as posted events, so the tests call deliver() or wait on a
 * signal spy before they read results. A plain watcher is done once its own request has spawned, a
 * recursive one when both counts meet.
 */
#include "ReconcileRequestWatcher.h"

#include "FolderReconcileRequest.h"
#include "ScannerTestApplication.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Everything a watcher emitted, in order, as short texts.
class WatcherLog : public QObject
{
public:
    explicit WatcherLog(ReconcileRequestWatcher& w)
    {
        // The log is the context object of each connection, so the connections end with it; in the
        // tests it is destroyed before its watcher.
        connect(&w, &ReconcileRequestWatcher::populating, this, [this] { names << "populating"; });
        connect(&w, &ReconcileRequestWatcher::populated, this, [this] { names << "populated"; });
        connect(&w, &ReconcileRequestWatcher::canceled, this,
                [this](bool c) { names << (c ? "canceled:1" : "canceled:0"); });
        connect(&w, &ReconcileRequestWatcher::spawned, this,
                [this](int n) { names << QStringLiteral("spawned:%1").arg(n); });
        connect(&w, &ReconcileRequestWatcher::allDone, this, [this] { names << "allDone"; });
        connect(&w, &ReconcileRequestWatcher::reset, this, [this] { names << "reset"; });
    }
    QStringList names;
};

class ReconcileRequestWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureScannerTestApplication(); }
    // Sends what is queued for objects of the calling thread right away, without a running event
    // loop.
    static void deliver() { QCoreApplication::sendPostedEvents(); }
};

} // namespace

TEST_F(ReconcileRequestWatcherTest, PlainWatcherIsDoneWhenTheRequestSpawns)
{
    FolderReconcileRequest request(ReconcileRequest::CauseScan, "/photos/");
    ReconcileRequestWatcher watcher(request);
    WatcherLog log(watcher);

    request.notifySpawned(3);
    deliver();
    EXPECT_EQ(log.names, QStringList({"spawned:3", "allDone"}));
    // The request itself counts as one, so three spawned ones make 1 + 3 = 4 expected, of which
    // only the request itself is done.
    EXPECT_EQ(watcher.expectedCount(), 4);
    EXPECT_EQ(watcher.doneCount(), 1);
}

TEST_F(ReconcileRequestWatcherTest, RecursiveWatcherWaitsForEverySubRequest)
{
    FolderReconcileRequest request(ReconcileRequest::CauseScan, "/photos/");
    ReconcileRequestWatcher watcher(request);
    watcher.setRecursive(true);
    WatcherLog log(watcher);

    request.notifySpawned(3);
    deliver();
    EXPECT_FALSE(log.names.contains("allDone"));

    // Sub-requests share the registry: two finish with nothing below them,
    // one is canceled.
    request.notifySpawned(0);
    request.notifySpawned(0);
    deliver();
    EXPECT_FALSE(log.names.contains("allDone"));
    // Expected is 4 and the request with its two finished sub-requests make 3 done; the cancel
    // closes the last gap.
    request.setCanceled(true);
    deliver();
    // The cancel notice is the last entry and allDone occurs once, so allDone is emitted before
    // canceled when a cancel completes the count.
    EXPECT_EQ(log.names.last(), "canceled:1");
    EXPECT_EQ(log.names.count("allDone"), 1);
    EXPECT_EQ(watcher.expectedCount(), watcher.doneCount());
}

TEST_F(ReconcileRequestWatcherTest, SwitchingTheRecursiveFlagAnnounces)
{
    FolderReconcileRequest request(ReconcileRequest::CauseScan, "/photos/");
    ReconcileRequestWatcher watcher(request);
    WatcherLog log(watcher);
    request.notifySpawned(0);
    deliver();
    // Drops the signals of the spawn, so that the log shows only what the switch itself emits.
    log.names.clear();

    watcher.setRecursive(true); // finished: counts are equal
    // There is no deliver() before this check: setRecursive emits during the call instead of
    // posting a notice.
    EXPECT_EQ(log.names, QStringList({"allDone"}));
    watcher.setRecursive(true); // no change, nothing
    watcher.setRecursive(false);
    EXPECT_EQ(log.names, QStringList({"allDone", "allDone"}));
}

TEST_F(ReconcileRequestWatcherTest, ALateWatcherHearsWhatHappenedAndADeadOneHearsNothing)
{
    FolderReconcileRequest request(ReconcileRequest::CauseScan, "/photos/");
    request.setCanceled(true);
    {
        ReconcileRequestWatcher late(request);
        WatcherLog log(late);
        deliver();
        EXPECT_TRUE(log.names.contains("canceled:1"));
    }
    // The destroyed watcher left the registry; posting now reaches nobody.
    auto watcher = std::make_unique<ReconcileRequestWatcher>(request);
    // This is the reset of unique_ptr, which destroys the watcher, and not the watcher's signal of
    // the same name.
    watcher.reset();
    request.notifySpawned(1);
    deliver();

    // A null request has no registry: its watcher never hears anything.
    ReconcileRequestWatcher none{ReconcileRequest()};
    WatcherLog noneLog(none);
    deliver();
    EXPECT_TRUE(noneLog.names.isEmpty());
}

TEST_F(ReconcileRequestWatcherTest, NoticesPostedFromAnotherThreadArriveOnTheWatchersThread)
{
    FolderReconcileRequest request(ReconcileRequest::CauseScan, "/photos/");
    ReconcileRequestWatcher watcher(request);
    QSignalSpy done(&watcher, &ReconcileRequestWatcher::allDone);
    // The lambda works on its own copy of the request; the watcher still hears it because copies
    // lead to the same registry.
    std::unique_ptr<QThread> poster(QThread::create([request]() mutable { request.notifySpawned(2); }));
    poster->start();
    ASSERT_TRUE(poster->wait(5000));
    // QSignalSpy::wait reports only a signal that comes during the wait, so the count covers one
    // that was delivered earlier.
    EXPECT_TRUE(done.wait(5000) || done.count() == 1);
    EXPECT_EQ(watcher.expectedCount(), 3);
}
