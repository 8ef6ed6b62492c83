#include "ScanningService.h"

#include "FileReconcilerThread.h"
#include "ReconcileRequestWatcher.h"
#include "Scanner.h"
#include "ScannerTestApplication.h"
#include "ScanningTreadmill.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ScanningServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureScannerTestApplication(); }

    // A service over a reconciler that is not started: requests wait in its
    // queue, where the test counts them.
    static std::unique_ptr<ScanningService> enabled()
    {
        return std::make_unique<ScanningService>(false, std::make_unique<FileReconcilerThread>("1.0"));
    }
    static int queued(const ScanningService& s)
    {
        return s.reconciler()->queuedRequestCount() + s.reconciler()->pendingFolderCount();
    }
};

void everyChange(ScanningService& s)
{
    const QDateTime t = QDateTime::currentDateTimeUtc();
    s.fileCreated("/p/", "a.jpg", t);
    s.fileModified("/p/", "a.jpg", t);
    s.fileRemoved("/p/", "a.jpg");
    s.fileMoved("/p/", "a.jpg", "/q/", "a.jpg", t);
    s.folderMoved("/p/", "/q/");
    s.folderRemoved("/p/");
    s.sidecarModified("/p/a.xmp", t, false);
    s.rescanFolder("/p/", true);
    s.addTreadmillPath("/p/");
}

} // namespace

TEST_F(ScanningServiceTest, ALaunchThatMustNotScanDoesNothingAndItsWatcherEndsAtOnce)
{
    ScanningService disabled(true, false, "1.0");
    everyChange(disabled);
    EXPECT_EQ(disabled.reconciler(), nullptr);
    EXPECT_EQ(disabled.treadmill(), nullptr);
    EXPECT_FALSE(disabled.isRunning());
    EXPECT_EQ(disabled.stateText(), QStringLiteral("Stopped"));
    EXPECT_TRUE(disabled.stateDetails().isEmpty());

    std::unique_ptr<ReconcileRequestWatcher> watcher(disabled.scanFolderWithWatcher("/p/"));
    ASSERT_TRUE(watcher);
    QSignalSpy done(watcher.get(), &ReconcileRequestWatcher::allDone);
    EXPECT_TRUE(done.wait(5000));

    ScanningService off(false, true, "1.0");
    everyChange(off);
    EXPECT_EQ(off.reconciler(), nullptr);
    EXPECT_EQ(off.treadmill(), nullptr);
    EXPECT_EQ(off.stateText(), QStringLiteral("Stopped"));
}

TEST_F(ScanningServiceTest, OnlyMediaFilesAndSidecarsBecomeRequestsAndCaseIsPartOfAName)
{
    auto s = enabled();
    const QDateTime t = QDateTime::currentDateTimeUtc();
    struct Case {
        std::function<void()> call;
        int requests;
        const char* what;
    };
    const QList<Case> cases = {
        {[&] { s->fileCreated("/p/", "photo.xmp", t); }, 1, "a sidecar created"},
        {[&] { s->fileCreated("/p/", "notes.txt", t); }, 0, "another file created"},
        {[&] { s->fileRemoved("/p/", "photo.xmp"); }, 0, "a sidecar removed"},
        {[&] { s->fileRemoved("/p/", "IMG.CR2"); }, 1, "a media file removed"},
        {[&] { s->fileRenamed("/p/", "A.JPG", "/p/", "a.jpg", t); }, 1, "a case-only rename"},
        {[&] { s->fileRenamed("/p/", "a.jpg", "/p/", "a.jpg", t); }, 0, "no rename"},
        {[&] { s->fileRenamed("/p/", "x.txt", "/p/", "x.jpg", t); }, 1, "becomes a media file"},
        {[&] { s->fileRenamed("/p/", "y.jpg", "/p/", "y.txt", t); }, 1, "stops being one"},
        {[&] { s->fileRenamed("/p/", "x.txt", "/p/", "y.txt", t); }, 0, "neither"},
        {[&] { s->rescanParentFolder("/p/sub/file.jpg"); }, 1, "the parent of a path"},
    };
    for (const Case& c : cases) {
        const int before = queued(*s);
        c.call();
        EXPECT_EQ(queued(*s) - before, c.requests) << c.what;
    }
}

TEST_F(ScanningServiceTest, StartRunsTheReconcilerAndShutdownStopsItOnce)
{
    auto s = enabled();
    s->addTreadmillPath("/p/");
    EXPECT_EQ(s->treadmill()->size(), 1);
    s->start();
    QElapsedTimer t;
    t.start();
    while (!s->isRunning() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(s->isRunning());
    EXPECT_NE(s->stateText(), QStringLiteral("Stopped"));
    ASSERT_FALSE(s->stateDetails().isEmpty());
    EXPECT_TRUE(s->stateDetails().first().startsWith(QStringLiteral("WTS: Status: Running")));

    s->shutdown();
    EXPECT_FALSE(s->isRunning());
    EXPECT_EQ(s->reconciler(), nullptr);
    EXPECT_EQ(s->treadmill(), nullptr);
    s->shutdown();
    everyChange(*s);
    EXPECT_EQ(s->stateText(), QStringLiteral("Stopped"));
}

TEST_F(ScanningServiceTest, TheHandlesStaticsReachTheInstalledServiceAndWithoutOneSayNone)
{
    Scanner::installService(nullptr);
    Scanner::start();
    Scanner::shutdown();
    EXPECT_FALSE(Scanner::isRunning());
    EXPECT_EQ(Scanner::stateName(), QStringLiteral("Scanner"));
    EXPECT_EQ(Scanner::stateText(), QStringLiteral("None"));
    EXPECT_TRUE(Scanner::stateDetails().isEmpty());

    std::shared_ptr<ScanningService> s = enabled();
    Scanner::installService(s);
    Scanner::start();
    QElapsedTimer t;
    t.start();
    while (!Scanner::isRunning() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(Scanner::isRunning());
    EXPECT_NE(Scanner::stateText(), QStringLiteral("Stopped"));
    EXPECT_FALSE(Scanner::stateDetails().isEmpty());

    // Stop asks the thread to end without waiting or disabling the service.
    Scanner::stop();
    t.restart();
    while (Scanner::isRunning() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_FALSE(Scanner::isRunning());
    EXPECT_NE(Scanner().reconciler(), nullptr);

    Scanner::shutdown();
    Scanner::shutdown();
    EXPECT_EQ(Scanner().reconciler(), nullptr);
    EXPECT_EQ(Scanner::stateText(), QStringLiteral("Stopped"));
    Scanner::installService(nullptr);
}
