/*
 * Drives a ScanningTreadmill by hand, with a FakeReconciler that records submitted requests and a
 * clock that moves when a test moves it. Each tick adds one second to the clock, calls advance()
 * once and gathers the folder paths submitted by that call. The tests check visiting order, the
 * 300 s revisit delay, path removal and how a finished rescan updates visit times. No real time
 * passes, so long waits cost nothing and due times can be checked to the second.
 */
#include "ScanningTreadmill.h"

#include "FakeReconciler.h"
#include "FolderReconcileRequest.h"
#include "ScannerTestApplication.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ScanningTreadmillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureScannerTestApplication();
        // The clock callback reads the fixture's current value at each call, so changing now moves
        // the treadmill's time too.
        treadmill = std::make_unique<ScanningTreadmill>(
            &reconciler, [this](const ReconcileRequest& r) { reconciler.reconcile(r); }, nullptr,
            [this] { return now; });
    }

    // Advances the clock by whole seconds, one tick each; the folders
    // submitted, in order.
    QStringList tick(int seconds = 1)
    {
        QStringList folders;
        for (int i = 0; i < seconds; ++i) {
            now = now.addSecs(1);
            // Requests pile up over the whole test; counting from here returns just those this
            // tick added.
            const int before = reconciler.submitted.size();
            treadmill->advance();
            for (int j = before; j < reconciler.submitted.size(); ++j)
                folders << reconciler.submitted.at(j).path();
        }
        return folders;
    }

    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // Declared before the treadmill, and so destroyed after it, because the treadmill is given a
    // pointer to it.
    FakeReconciler reconciler;
    std::unique_ptr<ScanningTreadmill> treadmill;
};

} // namespace

TEST_F(ScanningTreadmillTest, NewFoldersGoOnePerTickLastAddedFirstAndComeBackAfterFiveMinutes)
{
    treadmill->addPath(FolderString("/a/"));
    EXPECT_TRUE(tick(3).isEmpty()); // stopped
    treadmill->start();
    treadmill->addPath(FolderString("/b/"));
    treadmill->addPath(FolderString("/c/"));
    treadmill->addPath(FolderString("/c/")); // already there
    EXPECT_EQ(tick(5), QStringList({"/c/", "/b/", "/a/"}));
    ASSERT_EQ(reconciler.submitted.size(), 3);
    EXPECT_TRUE(FolderReconcileRequest(reconciler.submitted.first()).folderData()->recurse);
    EXPECT_EQ(reconciler.submitted.first().cause(), ReconcileRequest::CauseScan);

    // /c/ was visited at second 1 of the run: due at the first tick at or
    // after 300 s later.
    EXPECT_TRUE(tick(295).isEmpty());
    // With /c/ visited at second 1, the 5 and 295 ticks end at second 300; this one is second 301,
    // exactly 300 s later.
    EXPECT_EQ(tick(1), QStringList({"/c/"}));
    EXPECT_EQ(tick(1), QStringList({"/b/"}));
    EXPECT_EQ(tick(1), QStringList({"/a/"}));
}

TEST_F(ScanningTreadmillTest, CaseMakesAnotherFolderAndRemovalTakesWholeSegments)
{
    for (const char* f : {"/a/", "/a/b/", "/A/c/", "/ab/", "/A/"})
        treadmill->addPath(FolderString(f));
    EXPECT_EQ(treadmill->size(), 5);
    // Takes /a/ and /a/b/ out; /ab/ merely shares leading letters, and /A/ and /A/c/ differ in
    // case.
    treadmill->removePaths({"/a"}, {});
    EXPECT_FALSE(treadmill->contains(FolderString("/a/b/")));
    EXPECT_TRUE(treadmill->contains(FolderString("/A/c/")));
    EXPECT_TRUE(treadmill->contains(FolderString("/ab/")));
    EXPECT_EQ(treadmill->size(), 3);
    treadmill->start();
    EXPECT_EQ(treadmill->statusText(), QStringLiteral("Status: Running Paths to process: 3"));
}

TEST_F(ScanningTreadmillTest, AFinishedRescanCountsAsAVisitOfTheFolderAndItsSubFolders)
{
    treadmill->addPath(FolderString("/root/"));
    treadmill->addPath(FolderString("/other/"));
    treadmill->start();

    FolderReconcileRequest done(ReconcileRequest::CauseScan, "/root/");
    QStringList subs;
    // 45 subfolders show the visit times stepping by 1 ms per 20: s0 to s19 get +1 ms, s20 to s39
    // +2 ms and s40 to s44 +3 ms.
    for (int i = 0; i < 45; ++i)
        subs << QStringLiteral("/root/s%1/").arg(i);
    FileScanRequest scan(FolderString("/root/"));
    scan.setSubfolders(subs);
    done.folderScanned(scan);
    const QDateTime finishedAt = now;
    reconciler.finish(done);
    // Delivers what is posted to this thread before the visit times are read.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(treadmill->lastVisit(FolderString("/root/")), finishedAt);
    EXPECT_EQ(treadmill->lastVisit(FolderString("/root/s0/")), finishedAt.addMSecs(1));
    EXPECT_EQ(treadmill->lastVisit(FolderString("/root/s19/")), finishedAt.addMSecs(1));
    EXPECT_EQ(treadmill->lastVisit(FolderString("/root/s20/")), finishedAt.addMSecs(2));
    EXPECT_EQ(treadmill->lastVisit(FolderString("/root/s44/")), finishedAt.addMSecs(3));
    // /root/ and its subfolders have just counted as visited, which leaves /other/ as the one
    // folder due.
    EXPECT_EQ(tick(1), QStringList({"/other/"}));
    EXPECT_TRUE(tick(200).isEmpty());

    // A rescan of a folder the treadmill does not know changes nothing.
    FolderReconcileRequest stranger(ReconcileRequest::CauseScan, "/elsewhere/");
    reconciler.finish(stranger);
    QCoreApplication::sendPostedEvents();
    // /root/, /other/ and the 45 subfolders, which the finished rescan itself added.
    EXPECT_EQ(treadmill->size(), 47);
    EXPECT_FALSE(treadmill->contains(FolderString("/elsewhere/")));
}
