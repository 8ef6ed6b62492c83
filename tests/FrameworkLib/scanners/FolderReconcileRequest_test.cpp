// Populating a folder request against the media items pool over a real
// catalog in a temporary home.
#include "FolderReconcileRequest.h"
#include "MediaItemsPool.h"
#include "RecordingWatcher.h"
#include "ScannerTestCatalog.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using R = ReconcileRequest;
using Notices = RecordingWatcher::Notices;

class FolderReconcileRequestTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works on a catalog
    // that did not open.
    void SetUp() override { ASSERT_TRUE(ScannerTestCatalog::open()); }
    // A pool watcher done with its answer deletes itself later.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(FolderReconcileRequestTest, AScanIsReadyWhenPoolScanAndCatalogHaveAnswered)
{
    QTemporaryDir dir;
    const QString folder = toFolderPath(dir.path());
    MediaItemsPool pool(QStringLiteral("Reconciler_Pool"));
    FolderReconcileRequest request(R::CauseScan, folder);
    RecordingWatcher watcher;
    // Registered before the first populate(), so that the notice of the very first state is
    // recorded too.
    R::addWatcher(request.firstRegistry(), request, &watcher);

    // The answers the reconciler passes on.
    QObject::connect(&pool, &MediaItemsPool::moreMediaItems, [&](VirtualPath vp, MediaList, bool more) {
        // The pool may deliver its items in several portions. Only the one with more == false ends
        // the path; marking it earlier would call a half-loaded folder populated.
        if (!more)
            request.markPathPopulated(vp.toFolder());
    });
    QObject::connect(&pool, &MediaItemsPool::mediaFoldersRetrieved,
                     [&](QString, QStringList folders) { request.catalogFoldersRetrieved(folders); });

    // populate() returns the mask of what is still awaited. The scan bit must be in it, since
    // nothing has reported a scan yet.
    EXPECT_NE(request.populate(&pool) & R::PopulateScan, 0);
    // Each round calls populate() again, so repeated calls must be harmless while answers are
    // under way. The wait ends when pool and catalog are done and the scan bit alone is left.
    ASSERT_TRUE(waitFor([&] { return request.populate(&pool) == R::PopulateScan; }));
    EXPECT_EQ(request.state(), R::StatePopulating);

    FileScanRequest scan{FolderString(folder)};
    scan.setSubfolders({folder + "a", folder + "b"});
    scan.setComplete(true);
    request.folderScanned(scan);
    EXPECT_EQ(request.populate(&pool), 0);
    EXPECT_EQ(request.state(), R::StatePopulated);
    EXPECT_TRUE(request.folderData()->scanComplete);
    // The scan names its subfolders without a trailing '/', while the request keeps them in folder
    // form: folder + "a" becomes folder + "a/".
    EXPECT_EQ(request.folderData()->scannedFolders, (QVector<QString>{folder + "a/", folder + "b/"}));
    EXPECT_EQ(watcher.take(), (Notices{{0, 0}, {1, 0}}));

    // A second scan result for a bit already done changes nothing.
    request.folderScanned(FileScanRequest{FolderString(folder)});
    // The second result has no subfolders and is not complete; had it been taken, the two folders
    // would be gone.
    EXPECT_EQ(request.folderData()->scannedFolders.size(), 2);

    // Taken back, it waits again for everything.
    request.resetPopulate();
    EXPECT_EQ(request.doneMask(), 0);
    EXPECT_TRUE(request.folderData()->catalogFolders.isEmpty());
    EXPECT_EQ(request.pendingPaths(), QVector<QString>{folder});
}

TEST_F(FolderReconcileRequestTest, WithoutAPoolNothingPassesForLoaded)
{
    FolderReconcileRequest request(R::CauseScan, "/p");
    // 7 is 1 + 2 + 4, the three parts a scan request waits for. A null pool leaves all of them
    // pending, and asking again does not change that.
    EXPECT_EQ(request.populate(nullptr), 7);
    EXPECT_EQ(request.populate(nullptr), 7);
    EXPECT_EQ(request.state(), R::StatePopulating);
}

TEST_F(FolderReconcileRequestTest, ChildrenAreSpawnedOnce)
{
    FolderReconcileRequest tree(R::CauseScan, "/p", 7);
    FolderReconcileRequest single = FolderReconcileRequest::singleFolder("/p");
    FileScanRequest scan{FolderString("/p")};
    scan.setSubfolders({"/p/a", "/p/b"});
    // Both requests get the same two subfolders, so any difference in spawning comes from how the
    // requests were made.
    tree.folderScanned(scan);
    single.folderScanned(scan);
    RecordingWatcher watcher;
    R::addWatcher(tree.firstRegistry(), tree, &watcher);
    R::addWatcher(single.firstRegistry(), single, &watcher);

    const QList<FolderReconcileRequest> children = tree.spawnChildRequests();
    ASSERT_EQ(children.size(), 2);
    // The children inherit the priority 7 given to the parent.
    EXPECT_EQ(children[0].priority(), 7);
    EXPECT_EQ(children[1].cause(), R::CauseScan);
    EXPECT_EQ(tree.spawnedCount(), 2);
    // The parent still counts its two children, yet a second call returns none, so a repeated call
    // cannot queue the same subfolders twice.
    EXPECT_TRUE(tree.spawnChildRequests().isEmpty());
    EXPECT_TRUE(single.spawnChildRequests().isEmpty());
    EXPECT_EQ(single.spawnedCount(), 0);
    // The second number follows the children spawned: 2 for the tree, 0 for the single folder. The
    // single folder's watcher is told as well, although nothing was spawned.
    EXPECT_EQ(watcher.take(), (Notices{{3, 2}, {3, 0}}));
    // Another kind of request is no folder request.
    EXPECT_TRUE(FolderReconcileRequest(R()).isNull());
    // Going through the base type and back keeps the identity of the request.
    EXPECT_EQ(FolderReconcileRequest(R(tree)), tree);
}

} // namespace
