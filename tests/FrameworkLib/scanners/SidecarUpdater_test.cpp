#include "SidecarUpdater.h"

#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "ScannerTestApplication.h"
#include "SidecarWriter.h"
#include "TestSidecars.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Notifier ids: the browser's item model, the pool's own updater, the
// keyword and collection edits.
constexpr int kItemsModel = 2;
constexpr int kPoolUpdater = 1;
constexpr int kVirtualPaths = 6;
constexpr int kCatalogUndo = 8;

bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(10);
    return done();
}

// As waitUntil, with the main thread's queued calls delivered meanwhile.
bool waitWithEvents(const std::function<bool()>& done, int ms = 10000)
{
    return waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return done();
        },
        ms);
}

class SidecarUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureScannerTestApplication();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
        updater = std::make_unique<SidecarUpdater>(
            std::make_unique<SidecarWriter>(nullptr, itself(), sidecars.function()), 60);
        SidecarUpdater::setMainWindowLookup([this] { return updater.get(); });
    }

    void TearDown() override { SidecarUpdater::setMainWindowLookup(nullptr); }

    SidecarWriteQueue& queue() { return updater->writer()->queue(); }
    bool queuedIn(int lane, const MediaItemPtr& item)
    {
        return waitUntil([&] { return queue().isInLane(lane, item->id()); }, 2000);
    }

    QTemporaryDir dir;
    QString folder;
    TestSidecars sidecars;
    std::unique_ptr<SidecarUpdater> updater;
};

} // namespace

TEST_F(SidecarUpdaterTest, EditOnlyChangesWaitLongerThanOtherChanges)
{
    const MediaItemPtr edited = itemIn(folder, "edit.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, edited, MPR_EditHistory, QVariant());
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {edited});
    EXPECT_TRUE(queuedIn(SidecarUpdater::kEditLane, edited));

    const MediaItemPtr rated = itemIn(folder, "rated.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, rated, MPR_StarRating, 3);
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {rated});
    EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, rated));

    updater->flushAndWait();
    EXPECT_EQ(readAll(folder + "edit.jpg.xmp"), edited->id().toByteArray());
    EXPECT_EQ(readAll(folder + "rated.jpg.xmp"), rated->id().toByteArray());
}

TEST_F(SidecarUpdaterTest, ThePoolsOwnUpdatesAndEditTimesWriteNothing)
{
    const MediaItemPtr item = itemIn(folder, "pool.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kPoolUpdater, item, MPR_StarRating, 2);
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, item, MPR_EditTime, QVariant());
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {item});
    updater->flushAndWait();
    EXPECT_EQ(sidecars.writes.load(), 0);
}

// A rating put back by undo is the user's change like the rating itself:
// the sidecar is written again, not left with the undone value.
TEST_F(SidecarUpdaterTest, ValuesAnUndoPutsBackAreWritten)
{
    const MediaItemPtr item = itemIn(folder, "undone.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kCatalogUndo, item, MPR_StarRating, 0);
    AbstractMediaItemHandler::notifyItemsUpdated(kCatalogUndo, {item});
    EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, item));
    updater->flushAndWait();
    EXPECT_EQ(readAll(folder + "undone.jpg.xmp"), item->id().toByteArray());
}

// Only the changes of the browser's item model, each image's undo and redo,
// keyword and collection edits, pasting and the catalog undo are queued,
// and in the 5 s lane for a rating; the pool's own updates and the
// inspector's are not.
TEST_F(SidecarUpdaterTest, OnlyTheUsersNotifiersChangesAreQueued)
{
    const struct {
        int notifier;
        bool queued;
    } cases[] = {{1, false}, {2, true}, {3, true}, {5, false}, {6, true}, {7, true}, {8, true}};
    MediaList queuedItems;
    for (const auto& c : cases) {
        const MediaItemPtr item = itemIn(folder, QStringLiteral("n%1.jpg").arg(c.notifier));
        AbstractMediaItemHandler::notifyPropertyChanged(c.notifier, item, MPR_StarRating, 4);
        AbstractMediaItemHandler::notifyItemsUpdated(c.notifier, {item});
        if (c.queued) {
            EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, item)) << c.notifier;
            queuedItems << item;
        }
    }
    updater->flushAndWait();
    EXPECT_EQ(sidecars.writes.load(), queuedItems.size());
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("n%1.jpg.xmp").arg(c.notifier)), c.queued) << c.notifier;
}

TEST_F(SidecarUpdaterTest, ListChangesAddToWhatIsPendingAndKeepTheirLane)
{
    const MediaItemPtr a = itemIn(folder, "a.jpg");
    const MediaItemPtr b = itemIn(folder, "b.jpg");
    AbstractMediaItemHandler::notifyItemsPropertyChanged(kItemsModel, {a}, MPR_StarRating, 4);
    AbstractMediaItemHandler::notifyItemsEditValueChanged(kItemsModel, {b}, 1, 0.5);
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {a, b});
    // Both items, and the rating keeps them in the 5 s lane.
    EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, a));
    EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, b));
}

// The browser writes keywords and edit values of several items as one
// notice each: every item of the notice owes its sidecar the change.
TEST_F(SidecarUpdaterTest, BatchNoticesOfSeveralItemsQueueEveryItem)
{
    const MediaList keyworded {itemIn(folder, "k1.jpg"), itemIn(folder, "k2.jpg"), itemIn(folder, "k3.jpg")};
    AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(kItemsModel, keyworded, MPR_Keywords,
                                                               {QVariant(), QVariant(), QVariant()});
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, keyworded);
    for (const MediaItemPtr& item : keyworded)
        EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, item)) << item->id().toString().toStdString();
    const MediaList cropped {itemIn(folder, "c1.jpg"), itemIn(folder, "c2.jpg")};
    AbstractMediaItemHandler::notifyItemsRenderParamChanged(kItemsModel, {cropped.at(0)}, 0x43724172, "3x2");
    AbstractMediaItemHandler::notifyItemsRenderParamValuesChanged(kItemsModel, {cropped.at(1)}, {0x43724172},
                                                                  {QStringLiteral("3x2")});
    AbstractMediaItemHandler::notifyItemsRenderParamsUpdated(kItemsModel, cropped);
    for (const MediaItemPtr& item : cropped)
        EXPECT_TRUE(queuedIn(SidecarUpdater::kEditLane, item)) << item->id().toString().toStdString();
    updater->flushAndWait();
    for (const char* name : {"k1", "k2", "k3", "c1", "c2"})
        EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(name) + QStringLiteral(".jpg.xmp"))) << name;
}

TEST_F(SidecarUpdaterTest, EveryMovedItemIsUnlockedAndWrittenAtItsNewPlace)
{
    QDir(folder).mkdir("new");
    const MediaItemPtr first = itemIn(folder, "m1.jpg");
    const MediaItemPtr second = itemIn(folder, "m2.jpg");
    for (const MediaItemPtr& item : {first, second})
        AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, item, MPR_Path, folder + "new/");
    EXPECT_TRUE(updater->writer()->unlockedItems({first, second}).isEmpty());

    for (const MediaItemPtr& item : {first, second})
        item->mediaFile().setFolder(folder + "new/");
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {first, second});
    EXPECT_TRUE(waitUntil([&] { return sidecars.writes.load() == 2; }));
    EXPECT_TRUE(QFile::exists(folder + "new/m1.jpg.xmp"));
    EXPECT_TRUE(QFile::exists(folder + "new/m2.jpg.xmp"));
    const FilePathString oldFirst(folder, "m1.jpg");
    EXPECT_FALSE(updater->writer()->unlockPath(oldFirst)); // nothing left locked
}

TEST_F(SidecarUpdaterTest, RemovalLocksUntilTheItemsAreBackAndAFlushLockHasItsUnlock)
{
    const MediaItemPtr master = itemIn(folder, "r.jpg");
    const MediaItemPtr copy = itemIn(folder, "r.jpg"); // a virtual copy of the same file
    AbstractMediaItemHandler::notifyBatch(kPoolUpdater, {master, copy}, AbstractMediaItemHandler::ItemsRemoved);
    AbstractMediaItemHandler::notifyBatch(kPoolUpdater, {master}, AbstractMediaItemHandler::ItemsAdded);
    // The copy's lock still holds the shared path.
    EXPECT_TRUE(updater->writer()->unlockedItems({master}).isEmpty());
    AbstractMediaItemHandler::notifyBatch(kPoolUpdater, {copy}, AbstractMediaItemHandler::ItemsAdded);
    EXPECT_EQ(updater->writer()->unlockedItems({master}).size(), 1);

    updater->flushAndLockMediaItem(master);
    EXPECT_TRUE(updater->writer()->unlockedItems({master}).isEmpty());
    updater->unlockMediaItem(master);
    EXPECT_EQ(updater->writer()->unlockedItems({master}).size(), 1);
}

TEST_F(SidecarUpdaterTest, StateTextFollowsTheWriter)
{
    EXPECT_EQ(SidecarUpdater::current(), updater.get());
    EXPECT_EQ(SidecarUpdater::stateText(), QStringLiteral("Idle"));
    const MediaItemPtr item = itemIn(folder, "s.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, item, MPR_Title, "t");
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {item});
    EXPECT_TRUE(waitUntil([&] { return SidecarUpdater::stateText() == QStringLiteral("Active"); }));
    updater->quit();
    EXPECT_TRUE(updater->writer()->wait(10000));
    EXPECT_FALSE(updater->isRunning());
    EXPECT_TRUE(QFile::exists(folder + "s.jpg.xmp"));
    updater.reset();
    EXPECT_EQ(SidecarUpdater::stateText(), QStringLiteral("Stopped"));
}

// A change waits for an "updated" notice: without one nothing reaches the
// writer; the next one, of any notifier, queues it.
TEST_F(SidecarUpdaterTest, AChangeWaitsForTheNextUpdatedNoticeOfAnyNotifier)
{
    const MediaItemPtr item = itemIn(folder, "late.jpg");
    const MediaItemPtr other = itemIn(folder, "other.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, item, MPR_ColorLabel, 1);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(queue().isEmpty());
    updater->flushAndWait();
    EXPECT_EQ(sidecars.writes.load(), 0);

    AbstractMediaItemHandler::notifyItemsUpdated(kPoolUpdater, {other});
    EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, item));
    updater->flushAndWait();
    EXPECT_EQ(readAll(folder + "late.jpg.xmp"), item->id().toByteArray());
    EXPECT_FALSE(QFile::exists(folder + "other.jpg.xmp"));
}

TEST_F(SidecarUpdaterTest, QuittingWritesAChangeStillWaitingForItsNotice)
{
    const MediaItemPtr item = itemIn(folder, "quit.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, item, MPR_PickFlag, 1);
    updater->quit();
    EXPECT_TRUE(updater->writer()->wait(10000));
    EXPECT_EQ(readAll(folder + "quit.jpg.xmp"), item->id().toByteArray());
}

// An updater that goes without quit() first writes what it still holds: a
// change queued in its lane, and one still waiting for its notice.
TEST_F(SidecarUpdaterTest, AnUpdaterDestroyedWithoutQuitWritesWhatItHolds)
{
    const MediaItemPtr queued = itemIn(folder, "queued.jpg");
    const MediaItemPtr waiting = itemIn(folder, "waiting.jpg");
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, queued, MPR_StarRating, 3);
    AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {queued});
    ASSERT_TRUE(queuedIn(SidecarUpdater::kOtherLane, queued));
    AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, waiting, MPR_PickFlag, 1);
    updater.reset();
    EXPECT_EQ(readAll(folder + "queued.jpg.xmp"), queued->id().toByteArray());
    EXPECT_EQ(readAll(folder + "waiting.jpg.xmp"), waiting->id().toByteArray());
}

// A change made while the writer is in the middle of a batch is written
// once that batch is over.
TEST_F(SidecarUpdaterTest, AChangeMadeWhileABatchIsBeingWrittenReachesTheSidecar)
{
    const MediaItemPtr first = itemIn(folder, "busy1.jpg");
    const MediaItemPtr second = itemIn(folder, "busy2.jpg");
    const MediaItemPtr during = itemIn(folder, "during.jpg");
    sidecars.holdBeforeCommit = true;
    updater->writer()->enqueue(SidecarUpdater::kOtherLane, {first, second});
    updater->flush();
    ASSERT_TRUE(sidecars.held.tryAcquire(1, 10000));
    std::thread sender([&] {
        AbstractMediaItemHandler::notifyPropertyChanged(kItemsModel, during, MPR_StarRating, 4);
        AbstractMediaItemHandler::notifyItemsUpdated(kItemsModel, {during});
    });
    sender.join();
    sidecars.holdBeforeCommit = false;
    sidecars.release.release(2);
    EXPECT_TRUE(waitWithEvents([&] { return queue().isInLane(SidecarUpdater::kOtherLane, during->id()); }, 5000));
    updater->flushAndWait();
    for (const MediaItemPtr& item : {first, second, during})
        EXPECT_EQ(readAll(item->mediaFile().path().toString() + ".xmp"), item->id().toByteArray());
}

// A change from another thread, announced with its own notice there, is
// queued like one from the main thread.
TEST_F(SidecarUpdaterTest, AChangeAnnouncedOnAnotherThreadIsQueued)
{
    const MediaItemPtr item = itemIn(folder, "keyword.jpg");
    std::thread sender([&] {
        AbstractMediaItemHandler::notifyPropertyChanged(kVirtualPaths, item, MPR_VirtualPaths, QVariant());
        AbstractMediaItemHandler::notifyItemsUpdated(kVirtualPaths, {item});
    });
    sender.join();
    EXPECT_TRUE(queuedIn(SidecarUpdater::kOtherLane, item));
    updater->flushAndWait();
    EXPECT_EQ(readAll(folder + "keyword.jpg.xmp"), item->id().toByteArray());
}

// The updater is the main window's: without a main window, or one without
// an updater, there is none and its state reads "Stopped".
TEST_F(SidecarUpdaterTest, TheCurrentUpdaterIsTheMainWindows)
{
    EXPECT_EQ(SidecarUpdater::current(), updater.get());
    SidecarUpdater* windows = nullptr;
    SidecarUpdater::setMainWindowLookup([&] { return windows; });
    EXPECT_EQ(SidecarUpdater::current(), nullptr);
    EXPECT_EQ(SidecarUpdater::stateText(), QStringLiteral("Stopped"));
    EXPECT_TRUE(SidecarUpdater::stateDetails().isEmpty());
    windows = updater.get();
    EXPECT_EQ(SidecarUpdater::stateText(), QStringLiteral("Idle"));
    SidecarUpdater::setMainWindowLookup(nullptr);
    EXPECT_EQ(SidecarUpdater::current(), nullptr);
}

// The updater keeps a client of the media items pool of its own.
TEST_F(SidecarUpdaterTest, TheUpdaterHasItsOwnPoolClient)
{
    const auto pools = updater->findChildren<MediaItemsPool*>();
    ASSERT_EQ(pools.size(), 1);
    EXPECT_EQ(pools.first()->name(), QStringLiteral("SidecarUpdaterPool"));
}
