/*
 * Checks what each kind of request waits for, which paths it reports and which notices its
 * watchers get. Watchers are attached to a registry, which a request shares with its children and
 * which merging joins to another one. Recorded notices are pairs of event number and value, 0
 * populating, 1 populated, 2 canceled, 3 spawned and 4 reset, and take() hands them over and
 * empties the record. The order within a list is part of each expectation.
 */
#include "FileReconcileRequest.h"
#include "FolderReconcileRequest.h"
#include "ImageMediaItem.h"
#include "LockReconcileRequest.h"
#include "MediaItemReconcileRequest.h"
#include "RecordingWatcher.h"
#include "ScannerTestApplication.h"
#include "SidecarReconcileRequest.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using R = ReconcileRequest;
using Notices = RecordingWatcher::Notices;

VirtualMediaItem itemIn(const QString& folder, const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    MediaFile file(FilePathString(folder, name));
    file.setHash(QUuid::createUuid());
    item->setMediaFile(file);
    return VirtualMediaItem(MediaList{item});
}

class ReconcileRequestTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so all its tests share one application object.
    static void SetUpTestSuite() { ensureScannerTestApplication(); }
};

TEST_F(ReconcileRequestTest, TheDefaultRequestIsNoRequest)
{
    const R none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.target(), R::TargetNone);
    EXPECT_EQ(none.priority(), 50);
    // Minus one stands for "has not spawned yet", which keeps it apart from a request that spawned
    // zero children.
    EXPECT_EQ(none.spawnedCount(), -1);
    EXPECT_EQ(none.firstRegistry(), nullptr);
}

TEST_F(ReconcileRequestTest, WhatEachRequestWaitsFor)
{
    const VirtualMediaItem item = itemIn("/p/", "a.jpg");
    const struct {
        const char* name;
        R request;
        // Validity does not follow from the pending mask: a folder scan without a path is invalid
        // yet still has 6 pending, while unlock is valid with nothing pending.
        bool valid;
        int target;
        // A bit mask of what is still to be fetched. A folder scan starts with 7 = 4 + 2 + 1 and
        // keeps 6 without a path, so the lowest bit is the one that depends on the path; an item
        // fill has 9 = 8 + 1.
        int pending;
        // Paths come back with a closing slash, and their order counts. The move from /p/ to /P/
        // lists /P/ first, so they are sorted by character code and not given as source, then
        // destination.
        QVector<QString> paths;
        // Filled only when a second folder is involved: a rename from "/p/" to "/p" stays in one
        // folder once the slash is added, so it is empty there.
        QString additional;
        // Removing or moving a folder concerns its whole tree, while a folder scan covers one
        // level and leaves the rest to child requests.
        bool recursive;
    } cases[] = {
        {"added", FileReconcileRequest(R::CauseAdded, "/p", "a.jpg"), true, 3, 1, {"/p/"}, "", false},
        {"added without name", FileReconcileRequest(R::CauseAdded, "/p", ""), false, 3, 0, {}, "", false},
        {"removed through the added form", FileReconcileRequest(R::CauseRemoved, "/p", "a.jpg"), false, 3, 0, {},
         "", false},
        {"removed", FileReconcileRequest::removed("/p", "a.jpg"), true, 3, 1, {"/p/"}, "", false},
        {"removed without name", FileReconcileRequest::removed("/p", ""), false, 3, 0, {}, "", false},
        {"renamed in place", FileReconcileRequest("/p/", "a.jpg", "/p", "b.jpg", {}, false), true, 3, 1, {"/p/"}, "",
         false},
        {"moved", FileReconcileRequest("/p/", "a.jpg", "/q/", "a.jpg", {}, true), true, 3, 1, {"/p/", "/q/"}, "/q/",
         false},
        // Folders that differ by case alone are two folders.
        {"moved to a folder of other case", FileReconcileRequest("/p/", "a.jpg", "/P/", "a.jpg", {}, true), true, 3,
         1, {"/P/", "/p/"}, "/P/", false},
        {"folder scan", FolderReconcileRequest(R::CauseScan, "/p"), true, 1, 7, {"/p/"}, "", false},
        {"single folder scan", FolderReconcileRequest::singleFolder("/p"), true, 1, 7, {"/p/"}, "", false},
        {"folder removed", FolderReconcileRequest(R::CauseRemoved, "/p"), true, 1, 1, {"/p/"}, "", true},
        {"folder removed but some", FolderReconcileRequest::removed("/p", {"/p/keep"}), true, 1, 1, {"/p/"}, "",
         true},
        {"folder moved", FolderReconcileRequest::moved("/p", "/q"), true, 1, 1, {"/p/", "/q/"}, "/q/", true},
        {"folder without path", FolderReconcileRequest(R::CauseScan, ""), false, 1, 6, {}, "", false},
        {"sidecar", SidecarReconcileRequest(R::CauseChanged, "/p/a.jpg.xmp", {}, false), true, 4, 1, {"/p/"}, "",
         false},
        {"sidecar without path", SidecarReconcileRequest(R::CauseChanged, "", {}, false), false, 4, 0, {}, "", false},
        {"item fill", MediaItemReconcileRequest(R::CauseScan, item), true, 5, 9, {"/p/"}, "", false},
        {"item changed", MediaItemReconcileRequest::changed(2, item), true, 5, 1, {"/p/"}, "", false},
        {"item changed without kind", MediaItemReconcileRequest::changed(0, item), false, 5, 0, {}, "", false},
        {"white point", MediaItemReconcileRequest::propertyChanged(MPR_WhiteXY, item), true, 5, 1, {"/p/"}, "",
         false},
        {"file validity", MediaItemReconcileRequest::propertyChanged(MPR_FileValidity, item), true, 5, 1, {"/p/"},
         "", false},
        {"other property", MediaItemReconcileRequest::propertyChanged(MPR_CaptureTime, item), false, 5, 0, {}, "", false},
        {"item without id", MediaItemReconcileRequest(R::CauseScan, VirtualMediaItem()), false, 5, 0, {}, "", false},
        {"unlock", LockReconcileRequest::unlock(), true, 6, 0, {}, "", false},
    };
    for (const auto& c : cases) {
        // Adds the name of the row to each failure message, since the line numbers are the same
        // for all rows.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.request.isNull());
        EXPECT_EQ(c.request.isValid(), c.valid);
        EXPECT_EQ(int(c.request.target()), c.target);
        EXPECT_EQ(c.request.pendingMask(), c.pending);
        EXPECT_EQ(c.request.pendingPaths(), c.paths);
        EXPECT_EQ(c.request.additionalPath(), c.additional);
        EXPECT_EQ(c.request.recursive(), c.recursive);
        // The need for a path lock depends on the target alone, so invalid requests report it too.
        EXPECT_EQ(c.request.needsPathLock(), c.target != R::TargetMediaItem);
        // An invalid request still has a registry; only the default-constructed null request has
        // none.
        EXPECT_TRUE(c.request.firstRegistry());
    }
}

TEST_F(ReconcileRequestTest, ASidecarIsFiledUnderItsMediaFile)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // The file has to exist before the requests are built: "IMG.xmp" does not say which extension
    // its media file has, so IMG.CR2 can only be learned from the folder.
    QFile(root + "IMG.CR2").open(QIODevice::WriteOnly);
    const SidecarReconcileRequest own(R::CauseChanged, root + "Lumivane Software/Lumivane X7", "IMG.CR2.lumivanex7",
                                      {}, true);
    const SidecarReconcileRequest base(R::CauseAdded, root + "IMG.xmp", {}, false);
    const SidecarReconcileRequest orphan(R::CauseAdded, root + "notes.xmp", {}, false);
    // The sidecar lies two folders below the root, yet the request is filed under the folder of
    // the media file, so that it is grouped with other work on that folder.
    EXPECT_EQ(own.path(), root);
    EXPECT_EQ(own.as<SidecarReconcileRequest::Private>()->fileName, "IMG.CR2");
    EXPECT_TRUE(own.as<SidecarReconcileRequest::Private>()->ownWrite);
    EXPECT_EQ(base.as<SidecarReconcileRequest::Private>()->fileName, "IMG.CR2");
    // No media file matches notes, so the sidecar keeps its own name and the request stays valid.
    EXPECT_EQ(orphan.as<SidecarReconcileRequest::Private>()->fileName, "notes.xmp");
    EXPECT_TRUE(orphan.isValid());
}

TEST_F(ReconcileRequestTest, CancellingAndMergingTellTheWatchers)
{
    FileReconcileRequest first(R::CauseAdded, "/p", "a.jpg");
    FileReconcileRequest second(R::CauseAdded, "/p", "a.jpg");
    RecordingWatcher one;
    RecordingWatcher two;
    // The requests have equal content but separate registries, so before the merge each watcher
    // hears its own request only.
    R::addWatcher(first.firstRegistry(), first, &one);
    R::addWatcher(second.firstRegistry(), second, &two);

    first.setCanceled(true);
    first.setCanceled(true);
    // The second setCanceled(true) changes nothing and therefore sends nothing.
    EXPECT_EQ(one.take(), (Notices{{2, 1}}));

    // Folding a live request into a canceled one revives it and joins the
    // watchers: both hear what follows, once.
    first.mergeWatchers(second);
    first.mergeWatchers(second);
    EXPECT_FALSE(first.isCanceled());
    EXPECT_EQ(one.take(), (Notices{{2, 0}}));
    // Merging the same request twice adds its registry once; a duplicate entry would make the
    // second watcher hear each notice twice.
    EXPECT_EQ(first.watcherRegistries().size(), 2);
    first.notifySpawned(3);
    // A negative count means that nothing was spawned yet, so it sends no notice.
    first.notifySpawned(-1);
    EXPECT_EQ(one.take(), (Notices{{3, 3}}));
    // The second watcher did not hear the revival: its own request was never canceled, so nothing
    // had changed for it.
    EXPECT_EQ(two.take(), (Notices{{3, 3}}));
}

TEST_F(ReconcileRequestTest, ALateWatcherIsBroughtUpToDate)
{
    FolderReconcileRequest request(R::CauseScan, "/p");
    RecordingWatcher early;
    R::addWatcher(request.firstRegistry(), request, &early);
    request.populate(nullptr);
    FileScanRequest scan(FolderString("/p"));
    scan.setSubfolders({"/p/a", "/p/b"});
    scan.setComplete(true);
    // A folder scan starts with three pending bits, and the scan result, the catalog folders and
    // the populated path settle them. Until the last one is in, the request does not reach
    // StatePopulated.
    request.folderScanned(scan);
    request.catalogFoldersRetrieved({});
    request.markPathPopulated("/p/");
    EXPECT_EQ(request.state(), R::StatePopulated);
    // The catalog returned no folders, so the two children come from the scanned sub-folders
    // alone, which gives the notice {3, 2}.
    const QList<FolderReconcileRequest> children = request.spawnChildRequests();
    request.setCanceled(true);
    EXPECT_EQ(early.take(), (Notices{{0, 0}, {1, 0}, {3, 2}, {2, 1}}));

    RecordingWatcher late;
    R::addWatcher(request.firstRegistry(), request, &late);
    // The replay gives the state reached so far in a fixed order, populated, spawned, canceled.
    // Populating is left out because that phase is over.
    EXPECT_EQ(late.take(), (Notices{{1, 0}, {3, 2}, {2, 1}}));
    // Only the newcomer gets the replay; the early watcher must not hear the same events again.
    EXPECT_TRUE(early.take().empty());

    // The children share the registry: one watcher hears the whole tree.
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].path(), "/p/a/");
    EXPECT_EQ(children[1].path(), "/p/b/");
    EXPECT_EQ(children[0].firstRegistry(), request.firstRegistry());
    children[1].data()->notify(ReconcileRequestEvent::EventPopulating);
    EXPECT_EQ(early.take(), (Notices{{0, 0}}));
    EXPECT_EQ(late.take(), (Notices{{0, 0}}));
}

TEST_F(ReconcileRequestTest, ARequestThatNeedsNothingIsReadyAtOnce)
{
    LockReconcileRequest lock("/p", "/q", false, false);
    RecordingWatcher watcher;
    R::addWatcher(lock.firstRegistry(), lock, &watcher);
    // The result is what remains pending. With 0 there is no later answer to wait for, so both the
    // populating and the populated notice must be sent within this call.
    EXPECT_EQ(lock.populate(nullptr), 0);
    EXPECT_EQ(lock.state(), R::StatePopulated);
    EXPECT_EQ(watcher.take(), (Notices{{0, 0}, {1, 0}}));
    lock.resetPopulate();
    EXPECT_EQ(lock.state(), R::StateIdle);
    EXPECT_EQ(watcher.take(), (Notices{{4, 0}}));
}

TEST_F(ReconcileRequestTest, ARemovedWatcherGetsNothingMore)
{
    FileReconcileRequest request(R::CauseAdded, "/p", "a.jpg");
    RecordingWatcher watcher;
    R::addWatcher(request.firstRegistry(), request, &watcher);
    request.setCanceled(true);
    R::removeWatcher(request.firstRegistry(), &watcher);
    request.setCanceled(false);
    // The cancel was posted before the watcher was removed, so removal also withdraws notices that
    // were not yet delivered.
    EXPECT_TRUE(watcher.take().empty());
    EXPECT_EQ(request.firstRegistry()->size(), 0);
}

// Watchers come and go on one thread while another posts to their registry:
// no notice may reach a watcher that is gone (run under the address
// sanitizer to see it).
TEST_F(ReconcileRequestTest, WatchersMayLeaveWhileNoticesArePosted)
{
    FileReconcileRequest request(R::CauseAdded, "/p", "a.jpg");
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop.load())
            request.notifySpawned(1);
    });
    for (int i = 0; i < 2000; ++i) {
        auto watcher = std::make_unique<RecordingWatcher>();
        R::addWatcher(request.firstRegistry(), request, watcher.get());
        // The registry holds a bare pointer and the watcher is destroyed at the end of this round.
        // Once this call returns, the posting thread must no longer touch it.
        R::removeWatcher(request.firstRegistry(), watcher.get());
    }
    stop = true;
    // The thread uses the request and the flag by reference, so it has to end before they go out
    // of scope.
    poster.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(request.firstRegistry()->size(), 0);
}

TEST_F(ReconcileRequestTest, TextForm)
{
    const FileReconcileRequest request(R::CauseAdded, "/p", "a.jpg");
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which flushes its output, so
    // text is complete on the next line.
    QDebug(&text) << request;
    const QString address = QString::asprintf("%p", static_cast<const void*>(request.data()));
    EXPECT_EQ(text.toStdString(), QString("Reconcile request. Internal: %1  \t Target: 3 Cause: 1 path: \"/p/\" additional: \"\" "
                            "recursive: false ")
                        .arg(address).toStdString());
}

} // namespace
