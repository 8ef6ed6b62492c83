/*
 * Follows renders through a RenderManager from request to result, failure or cancellation,
 * including the times when they are held by a pause or wait for their item to load. The manager
 * sits between an items model, whose dataChanged signals announce loaded items, and a fake server
 * that records submissions and cancellations and answers only when a test calls finish. Most
 * checks compare a complete log or id list, so the order of events counts as much as their number.
 */
#include "RenderManager.h"

#include "FakeRequestServer.h"
#include "FourCharCode.h"
#include "MediaItem.h"

#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Each item gets an id of its own, so two of them never match by id. The size is a known one
// because an item of unknown size fails instead of being submitted.
ImageMediaItemPtr makeItem()
{
    return std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(40, 30));
}

// One manager over a small items model and a recording media cache, with
// every signal written into one log in the order it came.
class RenderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MediaItem::registerMetaType();
        // Set before the manager is built: the enabled switch carries over from one manager to the
        // next, so a test that turned it off could otherwise affect the one after it.
        QSettings().setValue(QStringLiteral("Debug/enabled"), true);
        manager = std::make_unique<RenderManager>(&model, &server);
        watch(manager.get());
    }

    // The watched manager is also the context object of the connections, so they end with it. The
    // flags are logged as 0 or 1.
    void watch(RenderManager* watched)
    {
        QObject::connect(watched, &RenderManager::renderSucceeded, watched, [this, watched](int id, QVariant) {
            // Whether the render can still be looked up is recorded while the signal is being
            // delivered; afterwards it would be too late to tell.
            log << QStringLiteral("succeeded %1 pending %2").arg(id).arg(watched->pendingRender(id) != nullptr);
        });
        QObject::connect(watched, &RenderManager::renderFailed, watched,
                         [this](int id) { log << QStringLiteral("failed %1").arg(id); });
        QObject::connect(watched, &RenderManager::busyChanged, watched,
                         [this](bool busy) { log << QStringLiteral("busy %1").arg(busy); });
    }

    int addRow(const ImageMediaItemPtr& item)
    {
        auto* row = new QStandardItem;
        // Stored as the base pointer type, since a QVariant gives its value back only under the
        // type it was filled with or one it can convert to. The model owns the row once it is
        // appended.
        row->setData(QVariant::fromValue(MediaItemPtr(item)), RenderManager::MediaItemRole);
        model.appendRow(row);
        return model.rowCount() - 1;
    }

    void itemUpdated(int row, const QVector<int>& roles)
    {
        emit model.dataChanged(model.index(row, 0), model.index(row, 0), roles);
    }

    int request(const ImageMediaItemPtr& item, int renderId = -1)
    {
        // With -1 the manager picks the id itself, counting up from 0.
        return manager->requestRender(item, MediaCacheRequest(), DisplayParams(), renderId);
    }

    // Members are destroyed in reverse order, so the manager goes first and can still cancel its
    // pending renders at the server.
    QStandardItemModel model;
    FakeRequestServer server;
    QStringList log;  // before the manager, which still signals while it goes
    std::unique_ptr<RenderManager> manager;
};

TEST_F(RenderManagerTest, IdsCountFromZeroAndResultsFollowTheRequests)
{
    EXPECT_EQ(manager->objectName(), QStringLiteral("RenderManager"));
    const ImageMediaItemPtr item = makeItem();
    EXPECT_EQ(request(item), 0);
    EXPECT_EQ(request(item), 1);
    EXPECT_TRUE(manager->isBusy());

    ASSERT_EQ(server.submittedIds(), QList<int>({0, 1}));
    const FakeRequestServer::Submitted& sent = server.submitted.at(0);
    EXPECT_EQ(sent.client, manager.get());
    // The id travels as an int inside a QVariant, and the answers below name their render in the
    // same form.
    EXPECT_EQ(sent.identifier.userType(), int(QMetaType::Int));
    EXPECT_FALSE(sent.progressGiven);
    // The cache works on a copy of the item of its own.
    EXPECT_NE(sent.item, item);
    EXPECT_EQ(sent.item->id(), item->id());

    // Answered in reverse order, to show that a result is matched by its id and not by its
    // position.
    EXPECT_TRUE(server.finish(manager.get(), QVariant(1), QVariant(QStringLiteral("picture"))));
    EXPECT_TRUE(server.finish(manager.get(), QVariant(0), QVariant(QStringLiteral("picture"))));
    // A second answer for a finished id is ignored.
    EXPECT_TRUE(server.finish(manager.get(), QVariant(0), QVariant(QStringLiteral("picture"))));
    // Two requests give a single busy 1, because busy changes only when the first render comes in
    // and when the last one goes. A receiver of the success signal can still look the render up;
    // after the signal it is gone.
    EXPECT_EQ(log, QStringList({"busy 1", "succeeded 1 pending 1", "succeeded 0 pending 1", "busy 0"}));
    EXPECT_FALSE(manager->isBusy());
    EXPECT_EQ(manager->pendingRender(0), nullptr);
}

TEST_F(RenderManagerTest, EmptyResultsAreFailures)
{
    const ImageMediaItemPtr item = makeItem();
    // An invalid variant and a variant that holds a null image both count as no result.
    const QList<QVariant> empty = {QVariant(), QVariant(QImage())};
    for (const QVariant& result : empty) {
        log.clear();
        const int id = request(item);
        server.finish(manager.get(), QVariant(id), result);
        // The order is the reverse of a success: the render has already left the table when the
        // failure is reported, so busy 0 comes before failed.
        EXPECT_EQ(log, QStringList({"busy 1", "busy 0", QStringLiteral("failed %1").arg(id)}));
    }
}

TEST_F(RenderManagerTest, DisabledManagerFailsEveryRenderOnTheNextTurn)
{
    manager->setEnabled(false);
    const ImageMediaItemPtr item = makeItem();
    EXPECT_EQ(request(item), 0);
    EXPECT_EQ(request(item), 1);
    // Nothing is signalled inside requestRender, so the caller knows its id before the failure for
    // that id arrives.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(server.calls.isEmpty());

    QSignalSpy failed(manager.get(), &RenderManager::renderFailed);
    ASSERT_TRUE(failed.wait());
    // wait returns after the first signal, and the second failure may or may not have come by
    // then.
    if (failed.count() < 2) {
        ASSERT_TRUE(failed.wait());
    }
    // There is no busy entry, as these renders never made the manager busy.
    EXPECT_EQ(log, QStringList({"failed 0", "failed 1"}));
    EXPECT_FALSE(manager->isBusy());
}

TEST_F(RenderManagerTest, RefusedRenderFailsLaterUnlessCancelledFirst)
{
    server.accept = false;
    const ImageMediaItemPtr item = makeItem();
    const int refused = request(item);
    const int cancelled = request(item);
    // Refused renders count as pending until their failure is reported, so the manager is busy
    // although the server took nothing.
    EXPECT_EQ(log, QStringList({"busy 1"}));
    manager->cancelRender(cancelled);

    QSignalSpy failed(manager.get(), &RenderManager::renderFailed);
    ASSERT_TRUE(failed.wait());
    // Gives a failure of the cancelled render the chance to show up, so that the count of 1 below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList({"busy 1", "busy 0", QStringLiteral("failed %1").arg(refused)}));
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(RenderManagerTest, PausedRendersAreHeldAndSentOnResume)
{
    manager->setPaused(true);
    const ImageMediaItemPtr item = makeItem();
    const int held = request(item);
    const int cancelled = request(item);
    ASSERT_NE(manager->pendingRender(held), nullptr);
    EXPECT_TRUE(manager->pendingRender(held)->heldByPause);
    EXPECT_TRUE(server.submitted.isEmpty());

    manager->cancelRender(cancelled);
    // The held render never reached the server, so there is nothing to cancel there.
    EXPECT_TRUE(server.cancelled.isEmpty());

    manager->setPaused(false);
    EXPECT_EQ(server.submittedIds(), QList<int>({held}));
    EXPECT_TRUE(manager->pendingRender(held)->isSubmitted());
    // Resubmitting the only pending render passes through an empty table.
    EXPECT_EQ(log, QStringList({"busy 1", "busy 0", "busy 1"}));
}

TEST_F(RenderManagerTest, RendersWaitForTheItemToBeLoaded)
{
    const ImageMediaItemPtr item = makeItem();
    item->setLoaded(false);
    const int row = addRow(item);
    const int id = request(item);
    EXPECT_TRUE(manager->pendingRender(id)->waitingForItem);

    // None of these three updates may send the render: the first two do not name ItemUpdatedRole,
    // and the third comes while the item is still loading.
    itemUpdated(row, {Qt::DisplayRole});
    itemUpdated(row, {});
    itemUpdated(row, {RenderManager::ItemUpdatedRole});  // still not loaded
    EXPECT_TRUE(server.submitted.isEmpty());

    item->setLoaded(true);
    itemUpdated(row, {RenderManager::ItemUpdatedRole});
    EXPECT_EQ(server.submittedIds(), QList<int>({id}));
}

TEST_F(RenderManagerTest, UpdatesOverSeveralRowsReachEveryWaitingRender)
{
    const ImageMediaItemPtr first = makeItem();
    const ImageMediaItemPtr second = makeItem();
    first->setLoaded(false);
    second->setLoaded(false);
    addRow(makeItem());
    addRow(first);
    const int lastRow = addRow(second);
    const int a = request(first);
    const int b = request(second);
    first->setLoaded(true);
    second->setLoaded(true);
    // One signal covers rows 0 to 2. Row 0 holds an item nobody asked to render, so the manager
    // has to look at each row in the range and not just the first.
    emit model.dataChanged(model.index(0, 0), model.index(lastRow, 0), {RenderManager::ItemUpdatedRole});
    EXPECT_EQ(server.submittedIds(), QList<int>({a, b}));
}

// A caller may render a snapshot of the item: the snapshot never loads, so
// the wait ends when the model's item of the same id loads, and the render
// goes out with that item.
TEST_F(RenderManagerTest, ASnapshotOfTheItemIsSentOnceTheModelsItemLoads)
{
    const ImageMediaItemPtr modelItem = makeItem();
    modelItem->setLoaded(false);
    const int row = addRow(modelItem);
    addRow(makeItem());
    // The clone has the same id but is a separate object, so setLoaded on the model's item does
    // not reach it.
    const auto snapshot = std::static_pointer_cast<ImageMediaItem>(modelItem->clone());
    ASSERT_NE(snapshot.get(), modelItem.get());
    const int id = request(snapshot);
    ASSERT_TRUE(manager->pendingRender(id)->waitingForItem);

    itemUpdated(row, {RenderManager::ItemUpdatedRole});  // the model's item is still loading
    // That item is loaded, but its id is not the one the render waits for.
    itemUpdated(row + 1, {RenderManager::ItemUpdatedRole});  // another item loaded
    EXPECT_TRUE(server.submitted.isEmpty());

    modelItem->setLoaded(true);
    itemUpdated(row, {RenderManager::ItemUpdatedRole});
    ASSERT_EQ(server.submittedIds(), QList<int>({id}));
    // The pending render has swapped the snapshot for the model's own item.
    EXPECT_EQ(manager->pendingRender(id)->item.get(), modelItem.get());
    EXPECT_TRUE(manager->pendingRender(id)->isSubmitted());

    // Once sent, later updates of the item send nothing more.
    itemUpdated(row, {RenderManager::ItemUpdatedRole});
    EXPECT_EQ(server.submittedIds(), QList<int>({id}));
}

TEST_F(RenderManagerTest, HeldAndWaitingNeedsBothResumeAndTheItem)
{
    const ImageMediaItemPtr item = makeItem();
    item->setLoaded(false);
    const int row = addRow(item);
    manager->setPaused(true);
    const int id = request(item);

    item->setLoaded(true);
    itemUpdated(row, {RenderManager::ItemUpdatedRole});
    // The wait and the hold are separate flags. Loading clears the first even during a pause, and
    // the hold alone keeps the render back.
    EXPECT_FALSE(manager->pendingRender(id)->waitingForItem);
    EXPECT_TRUE(server.submitted.isEmpty());
    manager->setPaused(false);
    EXPECT_EQ(server.submittedIds(), QList<int>({id}));

    // The other way round: resuming first only ends the hold.
    item->setLoaded(false);
    manager->setPaused(true);
    const int second = request(item);
    manager->setPaused(false);
    EXPECT_FALSE(manager->pendingRender(second)->heldByPause);
    EXPECT_TRUE(manager->pendingRender(second)->waitingForItem);
    item->setLoaded(true);
    itemUpdated(row, {RenderManager::ItemUpdatedRole});
    // The first id appears only once, so the second load did not send the earlier render again.
    EXPECT_EQ(server.submittedIds(), QList<int>({id, second}));
}

TEST_F(RenderManagerTest, CancellingASubmittedRenderTellsTheCacheAndReportsNothing)
{
    const int id = request(makeItem());
    manager->cancelRender(id);
    EXPECT_EQ(server.cancelled, QList<QVariant>({QVariant(id)}));
    // The answer comes after the cancellation and finds no pending render, so it leaves no entry
    // in the log.
    server.finish(manager.get(), QVariant(id), QVariant(QStringLiteral("late")));
    EXPECT_EQ(log, QStringList({"busy 1", "busy 0"}));

    // An unknown id sends nothing.
    manager->cancelRender(42);
    EXPECT_EQ(server.cancelled.size(), 1);
}

TEST_F(RenderManagerTest, InvalidatedItemIsRenderedAgainUnderTheSameIds)
{
    const ImageMediaItemPtr item = makeItem();
    const ImageMediaItemPtr other = makeItem();
    const int first = request(item);
    const int untouched = request(other);
    const int second = request(item);
    // Forgets the original submissions, so the list checked below holds only the repeated ones.
    server.submitted.clear();

    manager->onItemInvalidated(item->id());
    // Both renders of the invalidated item are withdrawn before they go out again. The render of
    // the other item lies between them and is left alone.
    EXPECT_EQ(server.cancelled, QList<QVariant>({QVariant(first), QVariant(second)}));
    // The ids stay the same, so callers that hold them still recognise their results.
    EXPECT_EQ(server.submittedIds(), QList<int>({first, second}));
    EXPECT_NE(manager->pendingRender(untouched), nullptr);
    EXPECT_EQ(manager->pendingRender(first)->item, item);
}

TEST_F(RenderManagerTest, UnrenderableItemFailsAtOnceWhenResubmitted)
{
    // A damaged sidecar, and an item whose pixel size is not known yet.
    const ImageMediaItemPtr damaged = makeItem();
    damaged->setSidecarValidity(4);
    const ImageMediaItemPtr unsized = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(-1, -1));
    for (const ImageMediaItemPtr& item : {damaged, unsized}) {
        log.clear();
        // The pause keeps the render back at first, so it is the resume that tries to submit it
        // and finds that the item cannot be rendered. The failure is in the log as soon as
        // setPaused returns, without a turn of the event loop.
        manager->setPaused(true);
        const int id = request(item);
        manager->setPaused(false);
        EXPECT_EQ(log, QStringList({"busy 1", "busy 0", QStringLiteral("failed %1").arg(id)}));
        EXPECT_TRUE(server.submitted.isEmpty());
    }
}

TEST_F(RenderManagerTest, DestroyedManagerCancelsItsRendersAndLeavesTheServer)
{
    const int id = request(makeItem());
    // Kept only as a value to compare with; after the reset it no longer points to a living
    // object.
    RequestClient* client = manager.get();
    manager.reset();
    EXPECT_EQ(server.cancelled, QList<QVariant>({QVariant(id)}));
    EXPECT_EQ(server.destroyedClients, QList<RequestClient*>({client}));
    EXPECT_FALSE(server.hasClient(client));
    // finish reports false for a client that has left, whereas for a living client it returns true
    // even if the answer is ignored.
    EXPECT_FALSE(server.finish(client, QVariant(id), QVariant(QStringLiteral("late"))));
}

TEST_F(RenderManagerTest, EnabledSwitchSurvivesARestart)
{
    manager->setEnabled(false);
    manager.reset();
    RenderManager restarted(&model, &server);
    EXPECT_FALSE(restarted.isEnabled());
    // Switched back on so that the stored setting does not stay off after this test.
    restarted.setEnabled(true);
}
}  // namespace

TEST_F(RenderManagerTest, DisplayParamsComeFromTheMediaCachesSource)
{
    ImageMediaItemPtr const current = makeItem();
    ImageMediaItemPtr const other = makeItem();
    // Without a source the defaults come back.
    EXPECT_EQ(manager->displayParams(current).displayMode(), DisplayParams().displayMode());
    server.setDisplayParamsSource([current](const ImageMediaItemPtr& item) {
        DisplayParams params;
        if (item == current)
        {
            params.setDisplayMode(64);
            // This value is what layerToShow returns below.
            params.setValues({{fourCharCode("PDls"), 2}});
        }
        return params;
    });
    EXPECT_EQ(manager->displayParams(current).displayMode(), 64);
    EXPECT_EQ(manager->displayParams(current).layerToShow(), 2);
    // The source fills in values for one item only; for the other it returns default parameters,
    // and the manager passes those on unchanged.
    EXPECT_EQ(manager->displayParams(other).displayMode(), DisplayParams().displayMode());
    EXPECT_EQ(manager->displayParams(other).layerToShow(), DisplayParams().layerToShow());
}
