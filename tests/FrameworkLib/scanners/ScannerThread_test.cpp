#include "ScannerThread.h"

#include "OnItsThread.h"
#include "ScannerTestApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// Works off a counter of pieces of work, one per step, noting the thread
// each step ran on.
class CountingScanner : public ScannerThread
{
public:
    ~CountingScanner() override { stopAndJoin(); }

    // Thread-safe producer.
    void addWork(int pieces)
    {
        bool wasIdle;
        {
            QMutexLocker lock(&mutex);
            work += pieces;
            wasIdle = isIdle();
        }
        if (wasIdle)
            postExtract();
    }

    std::atomic<int> steps{0};
    std::atomic<bool> onOwnThread{true};

protected:
    void extract() override
    {
        QMutexLocker lock(&mutex);
        if (!isOwnThread())
            onOwnThread = false;
        if (work == 0) {
            setIdle(true);
            return;
        }
        --work;
        ++steps;
        setIdle(false);
    }

private:
    QMutex mutex;
    int work = 0;
};

// The scanner's interval, read on its thread, which sets it.
int throttleOf(ScannerThread& scanner)
{
    return readOnItsThread(&scanner, [&scanner] { return scanner.throttle(); }, -1);
}

bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(10);
    return done();
}

class ScannerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureScannerTestApplication(); }
};

} // namespace

TEST_F(ScannerThreadTest, StepsRunOnTheScannersThreadUntilTheWorkIsDone)
{
    CountingScanner scanner;
    scanner.setThrottle(0); // before start: applied once the thread runs
    scanner.start();
    ASSERT_TRUE(waitUntil([&] { return scanner.isRunning(); }));
    scanner.addWork(25);
    ASSERT_TRUE(waitUntil([&] { return scanner.steps.load() == 25; }));
    EXPECT_TRUE(waitUntil([&] { return scanner.isIdle(); }));
    EXPECT_TRUE(scanner.onOwnThread.load());
    EXPECT_EQ(throttleOf(scanner), 0);

    // Idle again: more work restarts the chain.
    scanner.addWork(3);
    EXPECT_TRUE(waitUntil([&] { return scanner.steps.load() == 28; }));

    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
    EXPECT_FALSE(scanner.isRunning());
    scanner.addWork(5);
    QThread::msleep(100);
    EXPECT_EQ(scanner.steps.load(), 28);
}

// A start while a quit winds down: the scanner runs again once its thread
// has ended (a quit the user turns back, say), unless it is quit again.
TEST_F(ScannerThreadTest, AStartWhileAQuitWindsDownRunsTheScannerAgainAfterIt)
{
    class SlowToEnd : public CountingScanner
    {
    protected:
        void cleanup() override
        {
            QThread::msleep(150);
            CountingScanner::cleanup();
        }
    };
    const auto waitWithEvents = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return done();
    };
    SlowToEnd scanner;
    scanner.setThrottle(0);
    scanner.start();
    ASSERT_TRUE(waitUntil([&] { return scanner.isRunning(); }));
    // Keep the worker's loop busy so that the quit is still winding down
    // when the start comes, however the threads are scheduled.
    std::atomic<bool> busy{false};
    QMetaObject::invokeMethod(
        &scanner, [&busy] { busy = true; QThread::msleep(200); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return busy.load(); }));
    scanner.quit();
    ASSERT_TRUE(scanner.workerThread()->isRunning()) << "still winding down";
    scanner.start();
    QThread* worker = scanner.workerThread();
    ASSERT_TRUE(waitWithEvents([&] { return worker->isFinished(); }));
    ASSERT_TRUE(waitWithEvents([&] { return worker->isRunning() && !worker->isFinished() && scanner.isRunning(); }));
    scanner.addWork(3);
    EXPECT_TRUE(waitUntil([&] { return scanner.steps.load() == 3; }));

    // Quit again before the restart: it stays stopped.
    scanner.quit();
    scanner.start();
    scanner.quit();
    EXPECT_TRUE(scanner.wait(10000));
    for (int i = 0; i < 40; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_FALSE(scanner.workerThread()->isRunning());
    EXPECT_FALSE(scanner.isRunning());
}

TEST_F(ScannerThreadTest, ThrottleUpOnlyShortensTheInterval)
{
    CountingScanner scanner;
    scanner.start();
    ASSERT_TRUE(waitUntil([&] { return scanner.isRunning(); }));
    scanner.setThrottle(250);
    scanner.throttleUp(500);
    ASSERT_TRUE(waitUntil([&] { return throttleOf(scanner) == 250; }));
    scanner.throttleUp(0);
    EXPECT_TRUE(waitUntil([&] { return throttleOf(scanner) == 0; }));
}

TEST_F(ScannerThreadTest, HotPathChangesAreAnnouncedAndCaseMakesAnotherFolder)
{
    CountingScanner scanner;
    QSignalSpy changes(&scanner, &ScannerThread::hotPathChanged);
    scanner.setHotPath(FolderString("/photos/2026/"));
    scanner.setHotPath(FolderString("/photos/2026"));
    EXPECT_EQ(changes.count(), 1);
    scanner.setHotPath(FolderString("/Photos/2026/"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(scanner.hotPath().toString(), QStringLiteral("/Photos/2026/"));
}
