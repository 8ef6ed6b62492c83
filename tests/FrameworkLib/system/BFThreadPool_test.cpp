/*
 * Exercises BFThreadPool with a worker that writes down each run and can be held at a semaphore,
 * so a test decides when a run ends. Tests register workers by name and optional group, start them
 * by name or pointer, wait for the worker's `finished` semaphore and then read what process()
 * recorded. That wait is what lets them read the plain lists without taking the mutex. The last
 * tests do without the fixture: one outlives its own pool, the others use the process-wide pool,
 * finally in a child process.
 */
#include "BFThread.h"
#include "BFThreadPool.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Upper limit in milliseconds for one wait. A wait that succeeds returns as soon as its condition
// holds, so the size of the limit costs time only when a test fails.
constexpr int kWaitMs = 10000;

// Records each run; optionally holds every run until released.
class RecordingWorker : public BFThread
{
public:
    void process() override
    {
        // Taking the result of the increment itself gives two overlapping runs different numbers:
        // the second one gets 2, which would show up in maxConcurrent.
        const int now = ++concurrent;
        maxConcurrent = std::max(maxConcurrent.load(), now);
        {
            // Covers the three lists and ends with the block, before the gate, so a held run does
            // not keep the mutex.
            QMutexLocker locker(&mutex);
            threadNamesSeen << QThread::currentThread()->objectName();
            lowFlagsSeen << lowPriorityFlag();
            threadsSeen << QThread::currentThread();
        }
        // Runs are held after recording, so a run waiting here has already entered its thread and
        // flag in the lists. One permit lets one run pass.
        if (holdRuns)
            gate.acquire();
        --concurrent;
        ++runs;
        // Released last: whoever obtains the permit finds the lists, `concurrent` and `runs`
        // already up to date for that run.
        finished.release();
    }

    // Takes the permits it waits for, so a later call counts further runs only. Returns false if
    // `count` runs have not ended within kWaitMs.
    bool waitForRuns(int count) { return finished.tryAcquire(count, kWaitMs); }

    std::atomic<int> runs{0};
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};
    // To be set before the worker is started, since a run reads it once, right after recording.
    std::atomic<bool> holdRuns{false};
    // Permits may be released ahead of time; they are kept until runs arrive to use them.
    QSemaphore gate;
    QSemaphore finished;
    QMutex mutex;
    QStringList threadNamesSeen;
    QList<bool> lowFlagsSeen;
    QList<QThread*> threadsSeen;
};

// Workers are declared before the pool so the pool (and its threads) goes first.
class ThreadPoolTest : public ::testing::Test
{
protected:
    // The fixture owns the worker. The pointer stays valid when the vector grows, since only the
    // unique_ptr moves, and the worker begins its life belonging to the test's thread.
    RecordingWorker* worker()
    {
        workers_.push_back(std::make_unique<RecordingWorker>());
        return workers_.back().get();
    }

    std::vector<std::unique_ptr<RecordingWorker>> workers_;
    BFThreadPool pool;
};

// Both ends are included: reserveNames(17, 31) gives fifteen names, BFTP17 to BFTP31.
QStringList reserveNames(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << QStringLiteral("BFTP%1").arg(i);
    return names;
}

TEST_F(ThreadPoolTest, FreshPoolHoldsSixteenIdleNamedThreads)
{
    EXPECT_EQ(pool.threadNames(), reserveNames(0, 15));
    EXPECT_EQ(pool.idleThreadCount(), 16);
}

TEST_F(ThreadPoolTest, SeventeenthStartCreatesTheNextReserve)
{
    QList<RecordingWorker*> started;
    for (int i = 0; i < 17; ++i) {
        RecordingWorker* w = worker();
        pool.addThread(QStringLiteral("MediaCache%1").arg(i), w, "MediaCache");
        pool.start(QStringLiteral("MediaCache%1").arg(i));
        started << w;
        // The sixteenth start takes the last idle thread and the reserve is not refilled yet. New
        // threads come only with the next start, which finds none idle.
        if (i == 15) {
            EXPECT_EQ(pool.idleThreadCount(), 0);
        }
    }
    for (RecordingWorker* w : started)
        ASSERT_TRUE(w->waitForRuns(1));

    const QStringList names = pool.threadNames();
    // The seventeenth start added a batch of sixteen, 16 + 16 = 32. Its first thread, BFTP16, went
    // to that worker at once and took its name, which leaves 15 idle. The finished workers keep
    // their threads: none of the first sixteen counts as idle again.
    ASSERT_EQ(names.size(), 32);
    EXPECT_EQ(names[16], "BFTP: MediaCache16");
    EXPECT_EQ(names.mid(17), reserveNames(17, 31));
    EXPECT_EQ(pool.idleThreadCount(), 15);
    EXPECT_EQ(started[16]->threadNamesSeen, QStringList{"BFTP: MediaCache16"});
    EXPECT_EQ(started[0]->threadName(), "BFTP: MediaCache0");
    EXPECT_EQ(started[0]->groupName(), "MediaCache");
}

TEST_F(ThreadPoolTest, RepeatedStartsRunOneAfterAnotherOnOneThread)
{
    RecordingWorker* w = worker();
    // No run can end before the gate opens, so the second and third start reach the pool while the
    // first run is still outstanding.
    w->holdRuns = true;
    pool.addThread("SplitToningGradientThread", w);
    pool.start("SplitToningGradientThread");
    pool.start(w);
    pool.start("SplitToningGradientThread");
    // Three permits for three runs: a start made before the previous run has ended is queued,
    // neither dropped nor merged with it.
    w->gate.release(3);
    ASSERT_TRUE(w->waitForRuns(3));
    EXPECT_EQ(w->maxConcurrent.load(), 1);
    ASSERT_EQ(w->threadsSeen.size(), 3);
    EXPECT_EQ(w->threadsSeen[0], w->threadsSeen[2]);
    // Three starts of one worker took a single thread from the reserve, 16 - 1 = 15.
    EXPECT_EQ(pool.idleThreadCount(), 15);
}

TEST_F(ThreadPoolTest, UnknownNamesAndWorkersChangeNothing)
{
    // A valid worker that is never added, so the calls by pointer have something to look up and
    // miss.
    RecordingWorker* stranger = worker();
    pool.start("nobody");
    pool.start(stranger);
    pool.setPriority("nobody", 1);
    pool.setPriority(stranger, 1);
    pool.requestAbort("nobody");
    pool.requestAbort("no group", true);
    EXPECT_TRUE(pool.nameOf(stranger).isNull());
    EXPECT_TRUE(pool.nameOf(nullptr).isNull());
    EXPECT_EQ(pool.idleThreadCount(), 16);
    // Neither setPriority nor start got through: the priority is still the initial 3, and the
    // worker still belongs to the thread that made it.
    EXPECT_EQ(stranger->priority(), 3);
    EXPECT_EQ(stranger->thread(), QThread::currentThread());
}

TEST_F(ThreadPoolTest, StartNowGroupsAndAbortRequests)
{
    RecordingWorker* a = worker();
    RecordingWorker* b = worker();
    RecordingWorker* loner = worker();
    // The last argument starts the worker as it is added; `b` and `loner` are added without it and
    // do not run.
    pool.addThread("A", a, "G", true);
    pool.addThread("B", b, "G");
    pool.addThread("Loner", loner, QString());
    ASSERT_TRUE(a->waitForRuns(1));
    EXPECT_EQ(b->runs.load(), 0);

    // With true the first argument is taken as a group name, without it as a worker's name.
    pool.requestAbort("G", true);
    EXPECT_TRUE(a->isAbortRequested());
    EXPECT_TRUE(b->isAbortRequested());
    EXPECT_FALSE(loner->isAbortRequested());
    a->clearAbort();
    EXPECT_FALSE(a->isAbortRequested());

    pool.requestAbort("Loner");
    EXPECT_TRUE(loner->isAbortRequested());
    loner->clearAbort();
    b->clearAbort();
    // All three flags have been cleared by now, so the check below passes only if this call raises
    // each of them.
    pool.requestAbortAll();
    EXPECT_TRUE(a->isAbortRequested() && b->isAbortRequested() && loner->isAbortRequested());
}

TEST_F(ThreadPoolTest, ReleasedGroupsReachNoWorkerWhileNamesStillDo)
{
    RecordingWorker* a = worker();
    pool.addThread("A", a, "G");
    pool.releaseGroups();
    pool.requestAbort("G", true);
    EXPECT_FALSE(a->isAbortRequested());
    pool.requestAbort("A");
    EXPECT_TRUE(a->isAbortRequested());
}

TEST_F(ThreadPoolTest, NameReusedReplacesTheEarlierWorker)
{
    RecordingWorker* first = worker();
    RecordingWorker* second = worker();
    pool.addThread("Pruner", first, "MediaCache");
    // The second addition takes over both the name and the place in the group. The first worker is
    // then unknown to the pool, so neither start nor a group abort reaches it.
    pool.addThread("Pruner", second, "MediaCache");
    EXPECT_TRUE(pool.nameOf(first).isNull());
    EXPECT_EQ(pool.nameOf(second), "Pruner");
    pool.start("Pruner");
    ASSERT_TRUE(second->waitForRuns(1));
    EXPECT_EQ(first->runs.load(), 0);
    pool.requestAbort("MediaCache", true);
    EXPECT_TRUE(second->isAbortRequested());
    EXPECT_FALSE(first->isAbortRequested());
}

// An owner about to delete its worker takes it out first: aborts and stops
// of the whole pool, its names and its groups then pass it by.
TEST_F(ThreadPoolTest, ARemovedWorkerIsNeverTouchedAgain)
{
    RecordingWorker* kept = worker();
    RecordingWorker* removed = worker();
    pool.addThread("Kept", kept, "MediaCache");
    pool.addThread("Removed", removed, "MediaCache", true);
    ASSERT_TRUE(removed->waitForRuns(1));
    pool.removeThread(removed);
    EXPECT_TRUE(pool.nameOf(removed).isNull());
    pool.requestAbort("MediaCache", true);
    pool.requestAbortAll();
    // The name went with the worker, so this start finds nobody and the run count stays at 1.
    pool.start("Removed");
    EXPECT_TRUE(kept->isAbortRequested());
    EXPECT_FALSE(removed->isAbortRequested());
    EXPECT_EQ(removed->runs.load(), 1);
    // stopAll requests aborts too, as the flag of a registered worker shows in the tests further
    // down, so it must also pass the removed one by.
    pool.stopAll();
    EXPECT_FALSE(removed->isAbortRequested());
}

// A worker let go through the pool goes at once where nothing runs it (never
// started, or on a thread the pool stopped, as the pools stop before the
// window goes at a quit), else on its own thread once that is free.
TEST_F(ThreadPoolTest, ADeletedWorkerGoesAtOnceWhereNothingRunsItElseOnItsOwnThread)
{
    struct Gone
    {
        QSemaphore done;
        // Stored before `done` is released, so a test that has acquired the permit reads the final
        // value.
        std::atomic<QThread*> on{nullptr};
    };
    const auto watch = [](QObject* worker, Gone& gone) {
        // Connected without a context object, the lambda runs directly on the thread that deletes
        // the worker, which is how that thread becomes known. It holds `gone` by reference, so the
        // Gone must outlive the worker.
        QObject::connect(worker, &QObject::destroyed, [&gone] {
            gone.on = QThread::currentThread();
            gone.done.release();
        });
    };
    // Plain pointers, because deleteWorker disposes of these workers; the fixture's worker() would
    // keep a second owner.
    auto* never = new RecordingWorker;
    auto* stopped = new RecordingWorker;
    auto* running = new RecordingWorker;
    Gone neverGone, stoppedGone, runningGone;
    watch(never, neverGone);
    watch(stopped, stoppedGone);
    watch(running, runningGone);
    pool.addThread("Never", never);
    pool.addThread("Stopped", stopped, QString(), true);
    ASSERT_TRUE(stopped->waitForRuns(1));
    pool.stopAll();
    // stopAll is followed by a wait for the thread itself, so that the worker surely sits on a
    // finished thread when it is deleted below. The pool still accepts and starts new workers
    // after stopAll.
    ASSERT_TRUE(stopped->thread()->wait(kWaitMs));
    pool.addThread("Running", running, QString(), true);
    ASSERT_TRUE(running->waitForRuns(1));
    // Read now, as the worker can no longer be asked once it is deleted.
    QThread* runningThread = running->thread();
    ASSERT_TRUE(runningThread->isRunning());

    pool.deleteWorker(never);
    pool.deleteWorker(stopped);
    // A timeout of 0 demands that the deletion took place inside deleteWorker, on the calling
    // thread.
    EXPECT_TRUE(neverGone.done.tryAcquire(1, 0));
    EXPECT_EQ(neverGone.on.load(), QThread::currentThread());
    EXPECT_TRUE(stoppedGone.done.tryAcquire(1, 0));
    EXPECT_EQ(stoppedGone.on.load(), QThread::currentThread());
    pool.deleteWorker(running);
    // This worker's thread still runs, so the deletion happens over there, some time after the
    // call returns.
    ASSERT_TRUE(runningGone.done.tryAcquire(1, kWaitMs));
    EXPECT_EQ(runningGone.on.load(), runningThread);
    pool.deleteWorker(nullptr);
}

TEST_F(ThreadPoolTest, DbMainProfileLowersEverythingElse)
{
    RecordingWorker* db = worker();
    RecordingWorker* other = worker();
    RecordingWorker* grouped = worker();
    pool.addThread("DB_MAIN", db);
    pool.addThread("Other", other);
    pool.addThread("MediaCache0", grouped, "MediaCache");
    // The worker named like the profile keeps 3 while the others drop to 2, whether they have a
    // group or not.
    pool.applyPriorityProfile("DB_MAIN");
    EXPECT_EQ(db->priority(), 3);
    EXPECT_EQ(other->priority(), 2);
    EXPECT_EQ(grouped->priority(), 2);

    // A value the profile would not give: if the unknown profile were applied as some default, the
    // 4 would be lost.
    pool.setPriority("Other", 4);
    pool.applyPriorityProfile("no such profile");
    EXPECT_EQ(other->priority(), 4);
}

TEST_F(ThreadPoolTest, GroupEntryOverridesTheWorkersOwn)
{
    RecordingWorker* db = worker();
    pool.addThread("DB_MAIN", db, "Catalog");
    // The same name without a group kept 3 above; here the group's entry decides and the worker
    // gets 2.
    pool.applyPriorityProfile("DB_MAIN");
    EXPECT_EQ(db->priority(), 2);
}

TEST_F(ThreadPoolTest, IdlePriorityValueSetsTheLowPriorityFlag)
{
    RecordingWorker* w = worker();
    pool.addThread("W", w);
    pool.setPriority(w, BFThread::LowPriorityIdle);
    // No thread yet: only remembered.
    EXPECT_EQ(w->priority(), BFThread::LowPriorityIdle);
    EXPECT_FALSE(w->lowPriorityFlag());

    pool.start("W");
    ASSERT_TRUE(w->waitForRuns(1));
    EXPECT_EQ(w->thread()->priority(), QThread::IdlePriority);
    // The flag is set by the start and cleared when the run begins.
    EXPECT_EQ(w->lowFlagsSeen, QList<bool>{false});
    EXPECT_FALSE(w->lowPriorityFlag());

    // The worker has a thread by now, so the change acts at once on both the flag and the thread's
    // priority.
    pool.setPriority(w, BFThread::LowPriorityIdle);
    EXPECT_TRUE(w->lowPriorityFlag());
    pool.setPriority(w, QThread::LowPriority);
    EXPECT_FALSE(w->lowPriorityFlag());
    EXPECT_EQ(w->thread()->priority(), QThread::LowPriority);
}

TEST_F(ThreadPoolTest, WorkerOfAnotherThreadStaysThere)
{
    QThread foreign;
    foreign.start();
    QObject anchor;
    anchor.moveToThread(&foreign);
    RecordingWorker* w = nullptr;
    // Creating the worker in the foreign thread's event loop makes it belong to that thread. The
    // blocking call returns only after the lambda has run, so `w` is set when the next line reads
    // it.
    QMetaObject::invokeMethod(&anchor, [&] { w = new RecordingWorker; }, Qt::BlockingQueuedConnection);
    std::unique_ptr<RecordingWorker> owned(w);

    pool.addThread("Foreign", w);
    pool.start("Foreign");
    ASSERT_TRUE(w->waitForRuns(1));
    EXPECT_EQ(w->threadsSeen, QList<QThread*>{&foreign});
    EXPECT_EQ(foreign.objectName(), "BFTP: Foreign");
    // The worker ran on the thread it came with. The pool renamed that thread but took none of its
    // own sixteen.
    EXPECT_EQ(pool.idleThreadCount(), 16);

    // The thread must have ended before `foreign` goes out of scope, since destroying a running
    // QThread aborts the process.
    foreign.quit();
    ASSERT_TRUE(foreign.wait(kWaitMs));
}

TEST_F(ThreadPoolTest, AbortAndWaitOnIdleWorkerReturnsAtOnce)
{
    RecordingWorker* w = worker();
    pool.addThread("W", w);
    EXPECT_TRUE(w->requestAbortAndWait());
    EXPECT_TRUE(w->isAbortRequested());
}

TEST_F(ThreadPoolTest, StopAllWithNothingRunningReturnsWellBeforeTheDeadline)
{
    RecordingWorker* started = worker();
    RecordingWorker* never = worker();
    pool.addThread("Started", started, QString(), true);
    pool.addThread("Never", never);
    ASSERT_TRUE(started->waitForRuns(1));

    QElapsedTimer clock;
    clock.start();
    pool.stopAll();
    // The limit lies below the 4900 ms that the next test expects of a stop with a busy worker, so
    // waiting out the deadline fails here.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(started->isAbortRequested());
    EXPECT_TRUE(never->isAbortRequested());
    EXPECT_TRUE(started->thread()->wait(kWaitMs));
    // The pool's own thread keeps its event loop.
    EXPECT_EQ(never->thread(), QThread::currentThread());
}

TEST_F(ThreadPoolTest, StopAllGivesUpAfterItsDeadline)
{
    RecordingWorker* stuck = worker();
    stuck->holdRuns = true;
    pool.addThread("Stuck", stuck, QString(), true);
    QElapsedTimer clock;
    clock.start();
    // Polled, since `finished` is released only at the end of a run and this run is held.
    while (!stuck->isRunning() && clock.elapsed() < kWaitMs)
        QThread::msleep(5);
    ASSERT_TRUE(stuck->isRunning());

    clock.restart();
    pool.stopAll();
    // stopAll must give a busy worker its time before returning, and then leave it running with
    // the abort flag up.
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_TRUE(stuck->isRunning());
    EXPECT_TRUE(stuck->isAbortRequested());

    stuck->gate.release();
    ASSERT_TRUE(stuck->waitForRuns(1));
    // The quit request takes effect once the run has ended.
    EXPECT_TRUE(stuck->thread()->wait(kWaitMs));
}

TEST(ThreadPoolShutdown, BusyThreadIsLeftRunningNotDestroyed)
{
    // Declared outside the block, so the worker outlives the pool that is destroyed while it is
    // busy.
    RecordingWorker busy;
    busy.holdRuns = true;
    QThread* thread = nullptr;
    {
        BFThreadPool pool;
        pool.addThread("Busy", &busy, QString(), true);
        QElapsedTimer clock;
        clock.start();
        while (!busy.isRunning() && clock.elapsed() < kWaitMs)
            QThread::msleep(5);
        ASSERT_TRUE(busy.isRunning());
        // Kept because the test deals with the thread after the pool is gone: it waits for it and
        // deletes it.
        thread = busy.thread();
    } // must return although the worker is busy
    EXPECT_TRUE(thread->isRunning());
    busy.gate.release();
    ASSERT_TRUE(busy.waitForRuns(1));
    ASSERT_TRUE(thread->wait(kWaitMs));
    // Detaches the worker, which lives until the end of the test, from the thread about to be
    // deleted.
    busy.moveToThread(nullptr);
    delete thread;
}

TEST(ThreadPoolInstance, OneProcessWidePool)
{
    EXPECT_EQ(BFThreadPool::instance(), BFThreadPool::instance());
    EXPECT_EQ(BFThreadPool::instance()->threadNames().first(), "BFTP0");
}

// The process-wide pool's threads end when the application object goes,
// and a worker handed to deleteLater just before is deleted on its own
// thread then: no pooled event loop delivers an event once the application
// is gone (a crash at exit under load).
TEST(ThreadPoolInstance, ItsThreadsEndWithTheApplicationDeletingWhatWasLeftToThem)
{
    // A separate process, because the check needs the application object to go, which the tests in
    // this process still use.
    QProcess run;
    run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/FrameworkSystem_PoolThreadsAtExit"), QStringList());
    ASSERT_TRUE(run.waitForFinished(60000));
    // The output shows that the threads ended; the exit status and code below also catch a crash
    // that comes after it was printed.
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("stopped")) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

} // namespace
