// The grid view over real browser models: its list follows a grouped model
// through random changes, only what is in view has cells, and keys, clicks
// and the wheel move the current item and the selection.
#include "AbstractMediaItemHandler.h"
#include "BrowserTestItems.h"
#include "FakeRequestServer.h"
#include "FilterSortSettings.h"
#include "GroupHeaderManager.h"
#include "ThumbnailGridGroupHeader.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsSelectionModel.h"
#include "MediaItemsUpdaterPrivate.h"
#include "RenderManager.h"
#include "ScriptedGroupedModel.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "TemporaryHome.h"
#include "ThumbnailControlState.h"
#include "ThumbnailDragPayload.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailFramePool.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailLinearGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "ThumbnailRenderer.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <random>

namespace {

// A browser item with a capture time at noon UTC, so many days after 1 January 2024. Day 0 is that
// date itself, and items with the same day fall into one group when a test groups by capture day.
std::shared_ptr<ImageMediaItem> timedItem(const QString& path, int stars, int day)
{
    auto item = browserItem(path, stars);
    item->setProperty(MPR_CaptureTime, QDateTime(QDate(2024, 1, 1).addDays(day), QTime(12, 0), Qt::UTC));
    return item;
}

// Every entry of the list is the item at its flat position, and the layout
// has one row per entry.
::testing::AssertionResult listEqualsModel(const ThumbnailGroupView& view, const MediaItemsModel& model)
{
    // The counts are compared first, because the loop below asks the list for every position of
    // the model.
    if (view.numThumbnails() != model.mediaItemCount())
        return ::testing::AssertionFailure()
               << view.numThumbnails() << " thumbnails for " << model.mediaItemCount() << " items";
    // The layout keeps its own row count. A missed insert or removal there would leave tiles
    // without a thumbnail, or thumbnails without a tile, although the list itself is right.
    if (view.group()->count() != view.numThumbnails())
        return ::testing::AssertionFailure() << "the layout has " << view.group()->count() << " rows";
    for (int position = 0; position < model.mediaItemCount(); ++position) {
        // Index and id are checked separately: a thumbnail reused for another item could have the
        // right index and still carry the id of the item it showed before.
        ThumbnailModel* thumbnail = view.modelList()->at(position);
        const QModelIndex expected = model.indexForFlatRow(position);
        if (QModelIndex(thumbnail->persistentIndex()) != expected)
            return ::testing::AssertionFailure() << "position " << position << " shows another item";
        if (thumbnail->id() != model.mediaItem(expected)->id())
            return ::testing::AssertionFailure() << "position " << position << " carries another id";
    }
    return ::testing::AssertionSuccess();
}

// The longest stretch between the paints of a widget.
class PaintCount : public QObject
{
public:
    // Counts the paint events delivered to the widget by watching it as an event filter. Callers
    // work out the gaps between paints from count().
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        // Returning false lets the event go on, so the widget still paints.
        return false;
    }

private:
    int m_count = 0;
};

// Gives the tests a home directory of their own, the list of items behind the grouped models, and
// one control state for the views. Views and models are locals of the tests, so they are gone
// before these members are.
class ThumbnailGroupViewTest : public ::testing::Test
{
protected:
    // The members, the temporary home among them, are constructed before SetUp() runs, so the
    // settings path is worked out with that home in place.
    void SetUp() override { SharedSettings::updateFilePath(); }
    void TearDown() override { SharedSettings::updateFilePath(); }

    // Brings up a view in the order it needs: the group and control state before the model, the
    // columns and size before it is shown, and ready() last. With four columns, a view 400 wide
    // gets tiles 100 wide.
    void showView(ThumbnailGroupView& view, MediaItemsModel* model, QSize size = QSize(400, 300))
    {
        view.createGroup(true);
        view.setControlState(&controls);
        view.setModel(model);
        view.setNumColumns(4);
        view.resize(size);
        view.show();
        // A failed assertion leaves this helper and not the test that called it; the test then
        // goes on with a view for which ready() was not called.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.ready();
    }
    // The numbers are padded to five digits, so item 5 is /p/00005.jpg, the name the drag test
    // expects, and the names sort in the order of the positions.
    void fillFlat(SimpleMediaItemsModel& model, int count)
    {
        for (int i = 0; i < count; ++i)
            model.appendMediaItem(browserItem(QStringLiteral("/p/%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
    }
    // The grouped models read this same pool through its address. The item must be in it before
    // the notification goes out, or a model acting on the notification would not find it.
    void addToPool(const MediaItemPtr& item)
    {
        pool.append(item);
        AbstractMediaItemHandler::notifyBatch(9, { item }, AbstractMediaItemHandler::ItemsAdded);
    }
    QList<int> selectedPositions(ThumbnailGroupView& view)
    {
        // A selection model lists its indexes in no dependable order, so the positions are sorted
        // to allow comparison with plain lists.
        QList<int> positions;
        for (const QModelIndex& index : view.model()->selectionModel()->selectedIndexes())
            positions << view.positionForIndex(index);
        std::sort(positions.begin(), positions.end());
        return positions;
    }
    int currentPosition(ThumbnailGroupView& view)
    {
        return view.positionForIndex(view.model()->selectionModel()->currentIndex());
    }

    TemporaryHome home;
    // ScriptedGroupedModel is given its address, so tests change what the model shows by changing
    // this list and then notifying.
    MediaList pool;
    // Shared by address with the view that showView() sets up; tests switch wraparound or the
    // control size on it while that view is open.
    ThumbnailControlState controls { QStringLiteral("GridViewTest"), true };
};

// Applies random inserts, removals, regroupings, sort changes and scrolls to a grouped model, and
// compares the whole list with the model after each. A final reset checks that thumbnails are
// reused and not made anew.
TEST_F(ThumbnailGroupViewTest, TheListFollowsAGroupedModelThroughRandomChangesAndReusesItsThumbnailsById)
{
    for (unsigned seed : { 3u, 11u }) {
        SCOPED_TRACE(seed);
        // The engine's output is fixed by the standard, so a failing seed and step can be run
        // again exactly; both are in the failure trace.
        std::mt19937 random(seed);
        // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        pool.clear();
        for (int i = 0; i < 40; ++i)
            pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(i), pick(6), pick(20)));
        ScriptedGroupedModel model(&pool);
        // Stops the test as soon as the model itself breaks the rules of item models, so that a
        // wrong model is not mistaken for a wrong list.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/p/")) });
        model.filterSortSettings()->setSortField(281);
        model.filterSortSettings()->setGroupBy(0);
        ThumbnailGroupView view;
        showView(view, &model, QSize(300, 260));
        // New names start at 100, clear of the 0 to 39 already in the pool, so no path comes
        // twice.
        int next = 100;
        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE(step);
            // Null once the removals have emptied the pool. The removing and retiming cases then
            // do nothing, and the step still compares the list.
            const MediaItemPtr any = pool.isEmpty() ? MediaItemPtr() : pool.at(pick(pool.size()));
            FilterSortSettings* settings = model.filterSortSettings();
            // Drawn before the switch so that it can go into the trace together with the step.
            const int change = pick(6);
            SCOPED_TRACE(change);
            switch (change) {
            case 0:
                addToPool(timedItem(QStringLiteral("/p/%1.jpg").arg(next++), pick(6), pick(20)));
                break;
            case 1:
                // As with adding, the pool changes first and the notification follows. The local
                // pointer keeps the item alive until the models have let go of it.
                if (any) {
                    pool.removeOne(any);
                    AbstractMediaItemHandler::notifyBatch(9, { any }, AbstractMediaItemHandler::ItemsRemoved);
                }
                break;
            case 2:
                // A new capture time moves the item, often into another group.
                if (any)
                    MediaItemsUpdaterPrivate::updateMediaItemProperty(
                        nullptr, any, MPR_EditedCaptureTime,
                        QDateTime(QDate(2024, 1, 1).addDays(pick(20)), QTime(9, 0), Qt::UTC));
                break;
            // The order or field picked may be the one already set, so settings that change
            // nothing are covered as well.
            case 3:
                settings->setSortOrder(pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
                break;
            case 4:
                settings->setSortField(pick(2) ? 278 : 281);
                break;
            case 5:
                // The + 1 makes the bottom of the range reachable.
                view.verticalScrollBar()->setValue(pick(qMax(1, view.verticalScrollBar()->maximum() + 1)));
                break;
            }
            // Part of the update may be queued, so pending events are handled before the list is
            // compared.
            deliverQueuedEvents(5);
            ASSERT_TRUE(listEqualsModel(view, model));
            // Cells only for the thumbnails in view, each at its own place.
            ASSERT_LE(view.revealedThumbnails().size(), 3 * 4 + 4);
            // Checks the links both ways: a thumbnail in view has a valid position, the cell at
            // that position shows this thumbnail, and the cell knows its own index. A cell left
            // behind when rows move breaks one of these.
            for (ThumbnailModel* thumbnail : view.revealedThumbnails()) {
                const int position = view.positionForIndex(thumbnail->persistentIndex());
                ASSERT_GE(position, 0);
                ASSERT_EQ(view.cellAt(position)->model(), thumbnail);
                ASSERT_EQ(view.cellAt(position)->index(), position);
            }
        }
        // A reset brings the same items back on the same thumbnail objects.
        QHash<QUuid, ThumbnailModel*> before;
        // Remembers which thumbnail object stood for which item before the reset.
        for (int position = 0; position < view.numThumbnails(); ++position)
            before.insert(view.modelList()->at(position)->id(), view.modelList()->at(position));
        model.resetModel();
        deliverQueuedEvents(5);
        ASSERT_TRUE(listEqualsModel(view, model));
        for (int position = 0; position < view.numThumbnails(); ++position) {
            ThumbnailModel* thumbnail = view.modelList()->at(position);
            // Compares addresses, not contents: the thumbnail for an id must be the same object as
            // before. An id missing from the table gives null and fails as well.
            EXPECT_EQ(before.value(thumbnail->id()), thumbnail);
        }
    }
}

// A thumbnail whose item is gone waits in a pool in case the item returns. This removes one item
// and counts resets until its thumbnail is dropped.
TEST_F(ThumbnailGroupViewTest, APooledThumbnailIsDeletedAfterTenResetsWithoutItsItem)
{
    pool.clear();
    for (int i = 0; i < 3; ++i)
        pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(i), 0, i));
    ScriptedGroupedModel model(&pool);
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/p/")) });
    ThumbnailGroupView view;
    showView(view, &model);
    EXPECT_EQ(view.numThumbnails(), 3);
    // Taken out of the pool and held here, so the item outlives its removal from the model and can
    // be named in the notification.
    const MediaItemPtr gone = pool.takeLast();
    AbstractMediaItemHandler::notifyBatch(9, { gone }, AbstractMediaItemHandler::ItemsRemoved);
    deliverQueuedEvents(5);
    // The thumbnail has left the list and gone to the pool, which is why the two counts add up to
    // the former 3.
    EXPECT_EQ(view.numThumbnails(), 2);
    EXPECT_EQ(view.pooledThumbnailCount(), 1);
    for (int reset = 1; reset <= 10; ++reset) {
        // No events are handled between the resets, so the count has to change during the reset
        // itself.
        model.resetModel();
        // Nine resets later the pool still holds it; the tenth lets it go.
        EXPECT_EQ(view.pooledThumbnailCount(), reset < 10 ? 1 : 0) << reset;
    }
    EXPECT_TRUE(listEqualsModel(view, model));
}

// With ten thousand items the number of cells must follow from the size of the view and not from
// the size of the model.
TEST_F(ThumbnailGroupViewTest, OnlyTheThumbnailsInViewHaveCellsAndThePageAheadIsNear)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 10000);
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 300));
    // Four columns of 100: three rows show, the page below is near.
    EXPECT_EQ(view.revealedThumbnails().size(), 12);
    EXPECT_EQ(view.nearThumbnails().size(), 12);
    // Near thumbnails are known to the view but have no cell, so this is 12 and not 24.
    EXPECT_EQ(view.group()->liveCellCount(), 12);
    view.scrollLastPage();
    EXPECT_TRUE(view.revealedThumbnails().contains(view.modelList()->at(9999)));
    EXPECT_FALSE(view.revealedThumbnails().contains(view.modelList()->at(0)));
    // At another scroll position the rows may be cut at the top and bottom, so a fourth row of
    // four can show: 16 cells.
    EXPECT_LE(view.group()->liveCellCount(), 16);
    // Cells given up while scrolling are kept as spares. Together with the live ones they stay
    // within two such viewfuls, 2 x 16.
    EXPECT_LE(view.group()->liveCellCount() + view.group()->spareCellCount(), 32);
    // At the end there is no page ahead.
    EXPECT_TRUE(view.nearThumbnails().isEmpty());
}

// The grid fills in the cells out of view while its renderer is idle, but
// not while the renderer holds that back (the catalog's first scan does):
// then only the cells in view and the page below them render, and the rest
// come once the hold ends. Items whose files were not read yet are left to
// their scan.
TEST_F(ThumbnailGroupViewTest, CellsOutOfViewRenderOnlyOnceThePrefetchHoldEnds)
{
    MediaItem::registerMetaType();
    SimpleMediaItemsModel model;
    fillFlat(model, 200);
    // Positions 24 to 59 start right after the 24 thumbnails that are in view or near, so they are
    // among the first the idle fill-in would reach if it did not skip unread items.
    QSet<QUuid> unread;
    for (int position = 24; position < 60; ++position) {
        const MediaItemPtr item = model.mediaItem(model.indexForFlatRow(position));
        item->setFilled(false);
        unread.insert(item->id());
    }
    FakeRequestServer server;
    RenderManager manager(&model, &server);
    ThumbnailRenderer renderer(&manager);
    // Held before the view knows the renderer, so no idle turn can ask for a distant cell before
    // the hold is in place.
    renderer.setPrefetchHeld(true);
    ThumbnailGroupView view;
    // Set before showView(), so the thumbnails can ask for renders as soon as the view reveals
    // them.
    view.setRenderer(&renderer);
    showView(view, &model);
    // Kept as ids, because the server records items and not thumbnails.
    QSet<QUuid> soon;
    for (ThumbnailModel* thumbnail : view.revealedThumbnails() + view.nearThumbnails())
        soon.insert(thumbnail->id());
    // Twelve in view plus twelve below. This also confirms that the unread range starts where
    // these end.
    ASSERT_EQ(soon.size(), 24);
    // Every render asked for is answered, as the cache would.
    int answered = 0;
    // Finishing one request can make the renderer submit more, which may move the list's elements.
    // Hence the entry is copied before it is answered, and the size is read again on every round.
    auto answerAll = [&] {
        while (answered < server.submitted.size()) {
            const FakeRequestServer::Submitted sent = server.submitted.at(answered++);
            server.finish(sent.client, sent.identifier, QImage(90, 60, QImage::Format_ARGB32));
        }
    };
    // Counts the submitted renders of items that were neither in view nor near when the view
    // opened; the view does not scroll in this test.
    auto farOff = [&] {
        int count = 0;
        for (const FakeRequestServer::Submitted& sent : qAsConst(server.submitted))
            count += soon.contains(sent.item->id()) ? 0 : 1;
        return count;
    };
    // Requests are answered while waiting, or the renderer would never fall idle. The 12 makes
    // sure that it had work at all before being idle counts.
    ASSERT_TRUE(waitFor([&] { answerAll(); return answered >= 12 && !renderer.isInProgress(); }, 30000));
    // The idle renderer's turns come and go; none asks for a cell farther off.
    for (int turn = 0; turn < 10; ++turn) {
        // That nothing is asked for can be shown only by giving the idle turns time: ten waits of
        // 20 ms, with anything that does arrive answered.
        QTest::qWait(20);
        answerAll();
    }
    EXPECT_EQ(farOff(), 0);
    renderer.setPrefetchHeld(false);
    // Proves that the zero above came from the hold and not from a fill-in that never works.
    ASSERT_TRUE(waitFor([&] { answerAll(); return farOff() >= 12; }, 30000));
    // Covers the time before and after the hold ended: neither may have submitted an unread item.
    for (const FakeRequestServer::Submitted& sent : qAsConst(server.submitted))
        EXPECT_FALSE(unread.contains(sent.item->id())) << sent.item->mediaFile().path().toString().toStdString();
}

// A folder of thousands of files opens before any of them is read: the cells
// in view and the page below are asked for at once (the page below small),
// nothing farther off, also while the view scrolls; once the reads are
// reported each held render is sent once, and the idle fill-in that follows
// goes a few at a time.
TEST_F(ThumbnailGroupViewTest, AFreshFolderAsksOnlyForTheCellsInViewAndThePageAheadWhileItsFilesAreUnread)
{
    MediaItem::registerMetaType();
    SimpleMediaItemsModel model;
    const int files = 5000;
    for (int i = 0; i < files; ++i) {
        auto item = browserItem(QStringLiteral("/fresh/%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        // No size and not filled is the state of a file nobody has read. The manager takes
        // requests for such items but keeps them from the server.
        item->setImageSize(QSize(-1, -1));
        item->setFilled(false);
        model.appendMediaItem(item);
    }
    FakeRequestServer server;
    RenderManager manager(&model, &server);
    ThumbnailRenderer renderer(&manager);
    ThumbnailGroupView view;
    view.setRenderer(&renderer);
    // Four columns of about 250: larger than a page-ahead request may be.
    showView(view, &model, QSize(1000, 600));
    // Goes through the whole list and not just the thumbnails in view, so a request for a far
    // cell, or one left over from an earlier page, shows up.
    auto asked = [&] {
        QSet<ThumbnailModel*> pending;
        for (int position = 0; position < view.numThumbnails(); ++position)
            if (view.modelList()->at(position)->isRenderPending())
                pending.insert(view.modelList()->at(position));
        return pending;
    };
    // Worked out anew at each call, because both sets change as the view scrolls.
    auto soon = [&] { return view.revealedThumbnails() + view.nearThumbnails(); };
    // Compares whole sets: a thumbnail in view without a request fails this as much as a far one
    // with a request.
    ASSERT_TRUE(waitFor([&] { return !view.nearThumbnails().isEmpty() && asked() == soon(); }, 30000));
    ASSERT_FALSE(view.revealedThumbnails().isEmpty());
    // At most the cells of the rows that two pages touch.
    const double rowHeight = view.group()->tileSize().height();
    // Two pages of height H touch at most ceil(2H / row height) + 1 rows, since the first and last
    // may be cut. With rows of 250 and a viewport 600 high that is ceil(4.8) + 1 = 6 rows, so 24
    // cells.
    const int bound = view.numColumns() * (int(std::ceil(2 * view.viewport()->height() / rowHeight)) + 1);
    ASSERT_LT(bound, 40);
    for (ThumbnailModel* thumbnail : view.nearThumbnails()) {
        // Looked up in the manager, because a held request has not reached the server yet.
        const RenderManager::PendingRender* render = manager.pendingRender(thumbnail->renderId());
        ASSERT_NE(render, nullptr);
        // The page ahead is asked for small although its tiles are larger, which keeps preparing
        // it cheap.
        EXPECT_EQ(render->request.targetSize, QSize(200, 200));
    }
    for (ThumbnailModel* thumbnail : view.revealedThumbnails()) {
        const RenderManager::PendingRender* render = manager.pendingRender(thumbnail->renderId());
        ASSERT_NE(render, nullptr);
        // A cell in view is asked for at more than the small size, as its tile is about 250 wide.
        EXPECT_GT(render->request.targetSize.width(), 200);
    }
    // Held until read; the idle fill-in does not touch unread files.
    QTest::qWait(50);
    // The requests wait in the manager, and the time just given to the idle renderer added none.
    EXPECT_TRUE(server.submitted.isEmpty());
    EXPECT_EQ(asked(), soon());
    // After each page the requests must again equal the cells in view and ahead, so those of the
    // pages left behind have to be withdrawn; otherwise they would pile up with the scrolling.
    for (int page = 0; page < 5; ++page) {
        view.scrollNextPage();
        ASSERT_TRUE(waitFor([&] { return asked() == soon(); }, 30000)) << page;
        EXPECT_LE(asked().size(), bound) << page;
    }
    EXPECT_TRUE(server.submitted.isEmpty());

    // A copy of the held set, taken before the items are filled, to compare with what is then
    // sent.
    const QSet<ThumbnailModel*> held = asked();
    // Changes the items without any signal; the manager learns of it from the one dataChanged over
    // all rows below.
    for (int i = 0; i < files; ++i) {
        const MediaItemPtr item = model.mediaItem(model.indexForFlatRow(i));
        std::static_pointer_cast<ImageMediaItem>(item)->setImageSize(QSize(600, 400));
        item->setFilled(true);
    }
    // One signal reports five thousand files, and the held requests must be let go by it, without
    // a signal for each item.
    emit model.dataChanged(model.indexForFlatRow(0), model.indexForFlatRow(files - 1),
                           {MediaItemsModel::ItemFilledRole});
    QTest::qWait(50);
    // The equal count together with the equal ids below means that each held render went out
    // exactly once: a duplicate would raise the count, a missing one would change the set.
    ASSERT_EQ(server.submitted.size(), held.size());
    QSet<QUuid> sent;
    for (const FakeRequestServer::Submitted& each : qAsConst(server.submitted))
        sent.insert(each.item->id());
    QSet<QUuid> heldIds;
    for (ThumbnailModel* thumbnail : held)
        heldIds.insert(thumbnail->id());
    EXPECT_EQ(sent, heldIds);
    // Answered, the renderer is idle: a cell in view that was asked for small
    // as the page ahead is asked for at its size, once; the fill-in farther
    // off asks for a few at a time.
    const int before = server.submitted.size();
    // Stops at the number taken beforehand, since answering makes the list grow. The new requests
    // stay unanswered, so the renderer does not go on to further ones.
    for (int i = 0; i < before; ++i)
        server.finish(server.submitted.at(i).client, server.submitted.at(i).identifier,
                      QImage(90, 60, QImage::Format_ARGB32));
    ASSERT_TRUE(waitFor([&] { return server.submitted.size() > before; }, 30000));
    QTest::qWait(20);
    QSet<QUuid> inView;
    for (ThumbnailModel* thumbnail : view.revealedThumbnails())
        inView.insert(thumbnail->id());
    QSet<QUuid> again;
    int fillIn = 0;
    // Sorts the new requests into two kinds: cells in view asked for again at their full size, at
    // most once each, and the rest, which are counted as fill-in.
    for (int i = before; i < server.submitted.size(); ++i) {
        const QUuid id = server.submitted.at(i).item->id();
        if (!inView.contains(id)) {
            ++fillIn;
            continue;
        }
        EXPECT_FALSE(again.contains(id));
        again.insert(id);
        EXPECT_GT(server.submitted.at(i).request.targetSize.width(), 200);
    }
    // Half the machine's threads, but at least one: with 8 threads up to 4 at a time, with a
    // single thread 1. Nothing is answered during the wait, so the count shows how many are out
    // together.
    EXPECT_LE(fillIn, qMax(1, QThread::idealThreadCount() / 2));
}

// The steps build on one another: each key starts from the current item and selection the one
// before left, so a new step belongs at the end or needs the numbers after it worked out again.
TEST_F(ThumbnailGroupViewTest, ArrowKeysMoveAndExtendAndWrapAroundAsTheControlStateSays)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 12);
    ThumbnailGroupView view;
    showView(view, &model);
    // Keys are sent to the viewport, where they arrive in use, and not to the view itself.
    QWidget* keys = view.viewport();
    // clear() drops the current index as well as the selection, so the first key starts from
    // nothing.
    model.selectionModel()->clear();
    // Nothing current: Right starts at the first candidate.
    QTest::keyClick(keys, Qt::Key_Right);
    EXPECT_EQ(currentPosition(view), 0);
    controls.setWraparound(false);
    QTest::keyClick(keys, Qt::Key_Left);
    // Without wraparound the first item is the end of the way, and Left stays on 0.
    EXPECT_EQ(currentPosition(view), 0);
    controls.setWraparound(true);
    QTest::keyClick(keys, Qt::Key_Left);
    // The same key with wraparound goes from 0 to the last of 12, position 11.
    EXPECT_EQ(currentPosition(view), 11);
    EXPECT_EQ(selectedPositions(view), QList<int>({ 11 }));
    // Down goes one row in a grid of four columns.
    QTest::keyClick(keys, Qt::Key_Right);
    // Right has just wrapped from 11 to 0, and Down adds one row of four, giving 4.
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(currentPosition(view), 4);
    // Shift+Right three times from 5 selects 5 to 8, 5 still current.
    QTest::keyClick(keys, Qt::Key_Right);
    // The current item is the fixed end of the range, and the other end moves: 6, 7, then 8. This
    // is why Shift+Left afterwards takes 8 off and does not add 4.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(keys, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selectedPositions(view), QList<int>({ 5, 6, 7, 8 }));
    EXPECT_EQ(currentPosition(view), 5);
    QTest::keyClick(keys, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selectedPositions(view), QList<int>({ 5, 6, 7 }));
    // With several selected, Right cycles through the selection only.
    QTest::keyClick(keys, Qt::Key_Right);
    // The current item was 5, and the next selected one is 6. The selection stays as it was,
    // unlike after a plain arrow with a single item selected.
    EXPECT_EQ(currentPosition(view), 6);
    EXPECT_EQ(selectedPositions(view), QList<int>({ 5, 6, 7 }));
    // The list mirrors it for the cells.
    EXPECT_EQ(view.modelList()->currentPosition(), 6);
    EXPECT_EQ(view.modelList()->selectedPositions(), QList<int>({ 5, 6, 7 }));
}

// Fourteen photographs in four columns, all in view: rows 0-3, 4-7, 8-11 and
// the short 12-13. Home and End go to the ends; the page keys, whose page
// does not turn, to the first or last row in the column; Up and Down never
// leave the column for the next one's top (the list's wraparound is on).
TEST_F(ThumbnailGroupViewTest, HomeEndAndThePageKeysMoveThroughTheGridAndUpAndDownStayInTheirColumn)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 14);
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 600));
    // Up and Down must keep to their column even though wraparound would let them go on, so it has
    // to be on for the cases below to prove anything.
    ASSERT_TRUE(controls.wraparound());
    // Four rows of 100 fit into 600. Once the grid scrolls, the page keys turn the page instead,
    // and the expected positions would not hold.
    ASSERT_EQ(view.verticalScrollBar()->maximum(), 0) << "the whole grid in view";
    // Worked through: Page Down from 1 goes to the last row in column 1, 12 + 1 = 13. From 11 in
    // column 3 the short last row has no such cell, so its last item, 13, is taken; Down from 11
    // does the same. Down from 12 and Up from 2 have no row to go to and stay. With Shift the
    // current item stays and the selection reaches from it to the target.
    const struct
    {
        int from;
        int key;
        Qt::KeyboardModifiers modifiers;
        int current;
        QList<int> selected;
    } cases[] = {
        { 5, Qt::Key_End, Qt::NoModifier, 13, { 13 } },
        { 5, Qt::Key_Home, Qt::NoModifier, 0, { 0 } },
        { 1, Qt::Key_PageDown, Qt::NoModifier, 13, { 13 } },
        { 11, Qt::Key_PageDown, Qt::NoModifier, 13, { 13 } },
        { 13, Qt::Key_PageUp, Qt::NoModifier, 1, { 1 } },
        { 6, Qt::Key_PageUp, Qt::NoModifier, 2, { 2 } },
        { 11, Qt::Key_Down, Qt::NoModifier, 13, { 13 } },
        { 13, Qt::Key_Down, Qt::NoModifier, 13, { 13 } },
        { 12, Qt::Key_Down, Qt::NoModifier, 12, { 12 } },
        { 2, Qt::Key_Up, Qt::NoModifier, 2, { 2 } },
        { 6, Qt::Key_Down, Qt::ShiftModifier, 6, { 6, 7, 8, 9, 10 } },
        { 5, Qt::Key_End, Qt::ShiftModifier, 5, { 5, 6, 7, 8, 9, 10, 11, 12, 13 } },
        { 9, Qt::Key_PageUp, Qt::ShiftModifier, 9, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    QItemSelectionModel* selection = model.selectionModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " key " << QKeySequence(c.key).toString().toStdString()
                                          << (c.modifiers ? " with Shift" : ""));
        const QModelIndex from = model.indexForFlatRow(c.from);
        // Each case starts from a single selected and current item, whatever the case before left
        // behind.
        selection->select(from, QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(from, QItemSelectionModel::Select);
        QTest::keyClick(view.viewport(), Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(currentPosition(view), c.current);
        EXPECT_EQ(selectedPositions(view), c.selected);
    }
}

// Forty photographs, ten rows, a grid that scrolls: Page Down turns the page
// and the current photograph goes with it, to the same column and about the
// same place on the new page; End reaches the last one at the bottom.
TEST_F(ThumbnailGroupViewTest, ThePageKeysTurnTheGridsPageAndTakeTheCurrentPhotographAlong)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 40);
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 250));
    QScrollBar* bar = view.verticalScrollBar();
    // There must be room for a whole page, or Page Down would stop at the end and the exact scroll
    // value below would not be reached.
    ASSERT_GT(bar->maximum(), bar->pageStep());
    const QModelIndex second = model.indexForFlatRow(1);
    model.selectionModel()->select(second, QItemSelectionModel::ClearAndSelect);
    model.selectionModel()->setCurrentIndex(second, QItemSelectionModel::Select);
    // Making an item current may scroll to it, so the start is put back to the top.
    bar->setValue(0);
    // Taken in the group's own coordinates, which scrolling does not change, so the two rectangles
    // can be compared directly.
    const QRectF from = view.group()->geometryFor(1);
    QTest::keyClick(view.viewport(), Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    const int current = currentPosition(view);
    const QRectF now = view.group()->geometryFor(current);
    // Position 1 is in column 1 of four, and the remainder by four is the column.
    EXPECT_EQ(current % 4, 1) << "another column";
    // A page need not be a whole number of rows. With a step of 250 and rows of 100 the exact spot
    // lies between two rows, 50 from either, which is the half tile allowed here.
    EXPECT_LE(std::abs(now.top() - (from.top() + bar->pageStep())), now.height() / 2) << current;
    // Goes from group to scene to viewport coordinates, to test that the photograph can really be
    // seen: at least half its height must lie in the viewport.
    const QRect shown = view.mapFromScene(view.group()->mapRectToScene(now)).boundingRect();
    EXPECT_GE(view.viewport()->rect().intersected(shown).height(), shown.height() / 2);

    QTest::keyClick(view.viewport(), Qt::Key_End);
    EXPECT_EQ(currentPosition(view), 39);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ThumbnailGroupViewTest, AShiftClickSelectsAcrossGroupsAndAClickOnTheBackgroundClearsTheSelection)
{
    pool.clear();
    // Groups of 1, 3, 2 and 1 by capture day.
    const int days[] = { 0, 1, 1, 1, 2, 2, 3 };
    // Seven items in four groups, at flat positions 0, 1 to 3, 4 to 5, and 6.
    for (int i = 0; i < 7; ++i)
        pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(i), 0, days[i]));
    ScriptedGroupedModel model(&pool);
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/p/")) });
    model.filterSortSettings()->setSortField(281);
    model.filterSortSettings()->setGroupBy(0);
    ThumbnailGroupView view;
    // Tall enough for all four groups, since a click needs a cell and positions out of view have
    // none.
    showView(view, &model, QSize(400, 900));
    // The top-level rows of a grouped model are its groups, while the items are counted across all
    // of them.
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(view.numThumbnails(), 7);
    // Clicks through the viewport at the cell's centre, so the event takes the way of a real
    // click. The assertion inside ends this lambda and not the test.
    auto click = [&](int position, Qt::KeyboardModifiers modifiers) {
        ThumbnailGraphicsWidget* cell = view.cellAt(position);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.mapFromScene(cell->sceneBoundingRect().center()));
    };
    click(0, Qt::NoModifier);
    click(5, Qt::ShiftModifier);
    // The range starts at 0 in the first group and ends at 5, the last item of the third, so it
    // crosses two group borders.
    EXPECT_EQ(selectedPositions(view), QList<int>({ 0, 1, 2, 3, 4, 5 }));
    // The groups between are whole: every item of group 2.
    EXPECT_TRUE(model.selectionModel()->isSelected(model.index(0, 0, model.index(1, 0))));
    // Row 2 under group row 1 is flat position 3, the last item of the second group; with the
    // check before, both ends of that group are covered.
    EXPECT_TRUE(model.selectionModel()->isSelected(model.index(2, 0, model.index(1, 0))));
    click(2, Qt::ControlModifier);
    // Ctrl takes out one item in the middle of the range and leaves the rest of it selected.
    EXPECT_EQ(selectedPositions(view), QList<int>({ 0, 1, 3, 4, 5 }));
    // Below the last group's row nothing lies.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(390, 890));
    EXPECT_TRUE(model.selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(ThumbnailGroupViewTest, ClicksOnCellsMoveTheCurrentItemAndKeepTheSelectionAsTheirModifiersSay)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 12);
    ThumbnailGroupView view;
    showView(view, &model);
    // Decides which item becomes current when Ctrl takes off the last selected one: the table
    // expects the one before, while wrapping round would look for the first.
    controls.setWraparound(false);
    // undoableChanged belongs to this class, so the plain selection model will not do.
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
    ASSERT_NE(selection, nullptr);
    QSignalSpy steps(selection, &MediaItemsSelectionModel::undoableChanged);
    auto click = [&](int position, Qt::KeyboardModifiers modifiers) {
        ThumbnailGraphicsWidget* cell = view.cellAt(position);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.mapFromScene(cell->sceneBoundingRect().center()));
    };
    // One click and the state expected after it: the selected positions, the current one, and how
    // many undo steps the click may add.
    struct Step
    {
        const char* what;
        int position;
        Qt::KeyboardModifiers modifiers;
        QList<int> selected;
        int current;
        int undoSteps;
    };
    // The rows run in order on one view, and each starts where the one before ended. With 1, 3 and
    // 5 selected and 3 current, Ctrl on 3 hands the current item to 5; Ctrl on 5 finds no later
    // one and falls back to 1. Moving a row changes what the following ones must expect.
    const Step table[] = {
        { "a plain click selects alone", 1, Qt::NoModifier, { 1 }, 1, 1 },
        { "the selected current item again: no undo step", 1, Qt::NoModifier, { 1 }, 1, 0 },
        { "Ctrl adds and leaves the current item", 3, Qt::ControlModifier, { 1, 3 }, 1, 1 },
        { "Ctrl adds a third", 5, Qt::ControlModifier, { 1, 3, 5 }, 1, 1 },
        { "a plain click inside the selection only moves the current item", 3, Qt::NoModifier, { 1, 3, 5 }, 3, 1 },
        { "Ctrl off the current item: the next selected becomes current", 3, Qt::ControlModifier, { 1, 5 }, 5, 1 },
        { "Ctrl off the last without wraparound: the one before", 5, Qt::ControlModifier, { 1 }, 1, 1 },
        { "the only selected item stays", 1, Qt::ControlModifier, { 1 }, 1, 0 },
        { "Shift ranges from the current item, which stays", 4, Qt::ShiftModifier, { 1, 2, 3, 4 }, 1, 1 },
        { "Shift again ranges from the same current item", 2, Qt::ShiftModifier, { 1, 2 }, 1, 1 },
    };
    for (const Step& step : table) {
        // Emptied before each click, so the count belongs to that click alone.
        steps.clear();
        click(step.position, step.modifiers);
        EXPECT_EQ(selectedPositions(view), step.selected) << step.what;
        EXPECT_EQ(currentPosition(view), step.current) << step.what;
        EXPECT_EQ(steps.count(), step.undoSteps) << step.what;
    }
}

TEST_F(ThumbnailGroupViewTest, CtrlWheelChangesTheColumnsAndSmallDeltasAddUpFirst)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 50);
    ThumbnailGroupView view;
    showView(view, &model);
    // The step counts below depend on this application-wide setting, which would otherwise come
    // from the desktop.
    QApplication::setWheelScrollLines(3);
    // Sends a vertical angle delta with Ctrl held and no pixel delta, as a plain mouse wheel does,
    // and then handles the events in which the view may apply the change.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), view.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
        deliverQueuedEvents(5);
    };
    wheel(120);
    EXPECT_EQ(view.numColumns(), 5);
    // Three steps each: six events make 18, the seventh passes 20.
    for (int i = 0; i < 6; ++i)
        wheel(10);
    EXPECT_EQ(view.numColumns(), 5);
    wheel(10);
    // Seven times three is 21; 20 are used for the column and 1 is carried over.
    EXPECT_EQ(view.numColumns(), 6);
    // The one step left over counts against the way back.
    wheel(-120);
    EXPECT_EQ(view.numColumns(), 6);
    // The full turn back fell just short of a column because of the step carried over, so this
    // small delta is enough to complete it.
    wheel(-10);
    EXPECT_EQ(view.numColumns(), 5);
    const struct
    {
        int asked;
        int set;
    } columns[] = { { 1, 2 }, { 25, 20 }, { 7, 7 } };
    // The number of columns is kept between 2 and 20: 1 becomes 2, 25 becomes 20, and 7 is taken
    // as it is.
    for (const auto& c : columns) {
        view.setNumColumns(c.asked);
        EXPECT_EQ(view.numColumns(), c.set) << c.asked;
    }
}

TEST_F(ThumbnailGroupViewTest, ADraggedSelectionCarriesItemIdsAndFilesAndABadgedPicture)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 6);
    ThumbnailGroupView view;
    showView(view, &model);
    QList<ThumbnailDragPayload> payloads;
    QList<QUuid> previewIds;
    // Takes the place of running the drag, which would wait for a real mouse. The payload is read
    // here, while the QDrag and its data exist, and kept in the two lists outside.
    view.setDragRunner([&](QDrag* drag) {
        payloads << ThumbnailDragPayload::readFrom(*drag->mimeData(), &view);
        // The preview's own reading: a plain stream of ids.
        QDataStream stream(drag->mimeData()->data(QStringLiteral("serializedThumbnailModelPointers")));
        // Holds the ids of the latest drag alone, which is why it is compared with the second
        // payload below.
        previewIds.clear();
        while (!stream.atEnd()) {
            QUuid id;
            stream >> id;
            previewIds << id;
        }
        EXPECT_EQ(drag->pixmap().size(), QSize(64, 64));
    });
    // Selects positions 1 to 3: the first is set as the start and the range is extended from it.
    view.selectPosition(1, QItemSelectionModel::ClearAndSelect);
    view.extendSelectionTo(3);
    // Position 2 is part of the selection, so the drag takes all three items along. Position 5 is
    // not, so the next drag carries that one alone and leaves the selection out. The two tags tell
    // a receiver which of these it got.
    view.startDrag(view.modelList()->at(2));
    view.startDrag(view.modelList()->at(5));
    ASSERT_EQ(payloads.size(), 2);
    EXPECT_EQ(payloads.at(0).tag, QStringLiteral("selectedImages"));
    ASSERT_EQ(payloads.at(0).ids.size(), 3);
    EXPECT_EQ(payloads.at(0).urls.size(), 3);
    // Compared as a set, so the order in which the selection is listed does not matter.
    QSet<QUuid> ids(payloads.at(0).ids.cbegin(), payloads.at(0).ids.cend());
    for (int position = 1; position <= 3; ++position)
        EXPECT_TRUE(ids.contains(view.modelList()->at(position)->id()));
    EXPECT_EQ(previewIds, payloads.at(1).ids);
    EXPECT_EQ(payloads.at(1).tag, QStringLiteral("specifiedImages"));
    EXPECT_EQ(payloads.at(1).ids, QList<QUuid>({ view.modelList()->at(5)->id() }));
    EXPECT_EQ(payloads.at(1).urls, QList<QUrl>({ QUrl::fromLocalFile(QStringLiteral("/p/00005.jpg")) }));
}

}  // namespace

namespace {

// A grouped grid by capture day on screen: a header over each group's
// banner with its count, selected and current cells told apart. The picture
// goes to /tmp for a look.
TEST_F(ThumbnailGroupViewTest, AGroupedGridShowsAHeaderOverEachBanner)
{
    QLocale::setDefault(QLocale::English);
    pool.clear();
    // Four groups of 1, 3, 2 and 5 items.
    const int days[] = { 0, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3 };
    for (int i = 0; i < 11; ++i)
        pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(i), i % 6, days[i]));
    ScriptedGroupedModel model(&pool);
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/p/")) });
    model.filterSortSettings()->setSortField(281);
    model.filterSortSettings()->setGroupBy(0);
    ThumbnailGroupView view;
    // Large enough to have all four headers in view at once, as the count of visible headers below
    // needs.
    showView(view, &model, QSize(520, 720));
    // Selects 1 to 4, so the selection runs over the border between the second and third group.
    view.selectPosition(1, QItemSelectionModel::ClearAndSelect);
    view.extendSelectionTo(4);
    deliverQueuedEvents(30);
    auto* grid = qobject_cast<ThumbnailGridGroup*>(view.group());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->headerManager(), nullptr);
    // Keyed by the number of the group, so the loop can look up header g directly.
    const auto& headers = grid->headerManager()->visibleHeaders();
    ASSERT_EQ(headers.size(), 4);
    // Each header sits on the banner just above its group's first tile.
    const int firsts[] = { 0, 1, 4, 6 };
    // The first positions above are the running sums of these counts: 0, 0 + 1, 1 + 3, 4 + 2. If
    // the days change, both arrays must follow.
    const int counts[] = { 1, 3, 2, 5 };
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        ASSERT_TRUE(headers.contains(g));
        const QRectF header = headers.value(g)->sceneBoundingRect();
        // The lower edge of the header must meet the top of the group's first tile; 1.5 leaves
        // room for rounding to pixels.
        EXPECT_NEAR(header.bottom(), grid->geometryFor(firsts[g]).top(), 1.5);
        // A single image takes the singular text, which the first group, with one item, covers.
        EXPECT_EQ(headers.value(g)->countText(), counts[g] == 1 ? QStringLiteral("1 Image")
                                                                 : QStringLiteral("%1 Images").arg(counts[g]));
    }
    const QImage picture = view.grab().toImage();
    picture.save(UiGrab::keptPath(QStringLiteral("grid-groups")));
    // A selected tile's background differs from an unselected one's.
    const QRectF selected = grid->geometryFor(2);
    // Position 5 is just past the selected range, in the same group as the selected 4. The probes
    // 2 pixels inside the tiles' corners meet the cells' background and not their images.
    const QRectF plain = grid->geometryFor(5);
    EXPECT_NE(picture.pixel(int(selected.left()) + 2, int(selected.top()) + 2),
              picture.pixel(int(plain.left()) + 2, int(plain.top()) + 2));
}

}  // namespace

namespace {

// The thumbnails after one in circular list order, never the one itself;
// and a strip whose visible part lies before its start meets nothing.
TEST_F(ThumbnailGroupViewTest, ThumbnailsAfterOneComeInCircularOrderWithoutIt)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 5);
    ThumbnailGroupView view;
    showView(view, &model);
    ThumbnailModelList* list = view.modelList();
    // With five items, three after 3 are 4 and then 0 and 1 by wrapping. Asking for ten after 4
    // gives the other four and stops, so none comes twice and the start is left out.
    const struct
    {
        int start;
        int count;
        QList<int> positions;
    } cases[] = {
        { 1, 2, { 2, 3 } }, { 3, 3, { 4, 0, 1 } }, { 4, 10, { 0, 1, 2, 3 } }, { 0, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        QList<ThumbnailModel*> out;
        view.thumbnailModelsFrom(out, list->at(c.start), c.count);
        QList<int> positions;
        for (ThumbnailModel* thumbnail : out)
            positions << view.positionForIndex(thumbnail->persistentIndex());
        EXPECT_EQ(positions, c.positions);
    }
    QList<ThumbnailModel*> none;
    // With no thumbnail to start from, the output stays empty and no position is looked up.
    view.thumbnailModelsFrom(none, nullptr, 3);
    EXPECT_TRUE(none.isEmpty());

    // Needs no scene for its geometry. In a viewport 100 high the tiles are squares of 100, so
    // five of them reach from 0 to 500.
    ThumbnailLinearGroup strip;
    strip.setViewportSize(QSize(400, 100));
    for (int i = 0; i < 5; ++i)
        strip.addRow();
    int first = -1;
    int last = -1;
    // This rectangle ends at x = -100, before the first tile, and meets none.
    EXPECT_EQ(strip.thumbnailsIntersecting(QRectF(-300, 0, 200, 100), first, last), 0);
    // This one reaches from -50 to 150, so it meets tile 0 (0 to 100) and tile 1 (100 to 200); the
    // part before the start is not counted as a tile.
    EXPECT_EQ(strip.thumbnailsIntersecting(QRectF(-50, 0, 200, 100), first, last), 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
}

}  // namespace

namespace {

// A grouped model replaced by a flat one, or gone before the view: the
// headers go with the groups, and scrolling afterwards touches none.
TEST_F(ThumbnailGroupViewTest, HeadersGoWithTheirGroupedModel)
{
    pool.clear();
    for (int i = 0; i < 6; ++i)
        pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(i), 0, i % 3));
    // Declared before the view and so destroyed after it, unlike the grouped model, which must go
    // first for this test.
    SimpleMediaItemsModel flat;
    fillFlat(flat, 30);
    ThumbnailGroupView view;
    {
        // Dies at the end of this block while the view still shows it, so the view has to drop the
        // thumbnails and headers by itself.
        ScriptedGroupedModel grouped(&pool);
        grouped.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/p/")) });
        grouped.filterSortSettings()->setSortField(281);
        grouped.filterSortSettings()->setGroupBy(0);
        showView(view, &grouped);
        deliverQueuedEvents(10);
        auto* grid = qobject_cast<ThumbnailGridGroup*>(view.group());
        ASSERT_NE(grid->headerManager(), nullptr);
        // i % 3 spreads the six items over three days.
        EXPECT_EQ(grid->headerManager()->visibleHeaders().size(), 3);
    }
    auto* grid = qobject_cast<ThumbnailGridGroup*>(view.group());
    // The grid itself stays; its header manager went with the groups it described. A manager left
    // behind would reach into the destroyed model at the next scroll.
    EXPECT_EQ(grid->headerManager(), nullptr);
    EXPECT_EQ(view.numThumbnails(), 0);
    view.setModel(&flat);
    // Scrolling updates what is in view, which is where a leftover header would be used.
    view.scrollLastPage();
    deliverQueuedEvents(10);
    EXPECT_EQ(grid->headerManager(), nullptr);
    EXPECT_TRUE(listEqualsModel(view, flat));
}

// A pool as the control master keeps one: frames made on demand, a LIFO
// free list under the view's item, idle frames dropped when the parent goes.
class CountingFramePool : public QObject, public ThumbnailFramePool
{
public:
    // The idle frames are children of the old parent, and a graphics item deletes its children
    // with itself. They must therefore be deleted here while that parent still exists, or the list
    // would keep dangling pointers. Frames in use are not touched, so they have to be released
    // first.
    void setFrameParent(QGraphicsItem* item) override
    {
        if (parent) {
            qDeleteAll(free);
            free.clear();
        }
        parent = item;
    }
    // An empty free list is first topped up with a new frame, so there is a single way out through
    // takeLast(). wasNew tells the caller that the frame has not been handed out before.
    ThumbnailControlFrame* reserveControlFrame(const QModelIndex& index, bool& wasNew) override
    {
        wasNew = free.isEmpty();
        if (wasNew) {
            free.append(new ThumbnailControlFrame(parent));
            ++made;
        }
        // The frame returned last is taken first.
        ThumbnailControlFrame* frame = free.takeLast();
        ++reservations;
        reserved.insert(frame);
        frame->setIndex(QPersistentModelIndex(index));
        return frame;
    }
    // A null frame, or one that is not out, is ignored. Without this a second release would put
    // the same frame on the free list twice, and two cells could then be given it.
    void releaseControlFrame(ThumbnailControlFrame* frame) override
    {
        if (!frame || !reserved.remove(frame))
            return;
        frame->setIndex(QPersistentModelIndex());
        // Brings the frame back under the common parent, so an idle frame does not hang on the
        // cell that used it and go when that cell goes.
        frame->setParentItem(parent);
        free.append(frame);
    }
    // Null until a view sets it, and null again after the view has gone, which a test checks.
    QGraphicsItem* parent = nullptr;
    QList<ThumbnailControlFrame*> free;
    QSet<ThumbnailControlFrame*> reserved;
    // Frames created, as against reservations, which counts how often one was handed out. Their
    // difference shows how much is reused.
    int made = 0;
    int reservations = 0;
};

TEST_F(ThumbnailGroupViewTest, AfterAnInsertAboveOnlyTheThumbnailEnteringTheViewTakesAFrame)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 400);
    // Declared before the view, so the view is destroyed first and can still give its frames back.
    auto pool = std::make_unique<CountingFramePool>();
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 300));
    // The same object goes in twice, once as a QObject and once as the pool interface, which has
    // no QObject base of its own.
    view.setFramePool(pool.get(), pool.get());
    // The view already shows its twelve thumbnails, so setting the pool must give them frames
    // without a scroll.
    ASSERT_EQ(pool->reserved.size(), 12);
    // Scrolled down a page, so the inserted row lies above the view.
    view.scrollNextPage();
    QCoreApplication::processEvents();
    const QSet<ThumbnailModel*> before = view.revealedThumbnails();
    // The total so far, so that the later difference counts the insert alone.
    const int taken = pool->reservations;
    // Every item moves one place down while the view stays. The thumbnail just above the view
    // enters it and the last one in view leaves. Handing out all frames again would cost a
    // reservation for each cell.
    model.insertMediaItemAtRow(0, browserItem(QStringLiteral("/p/00000-new.jpg")));
    QCoreApplication::processEvents();
    // Brings the set of revealed thumbnails up to date now, without waiting for the view to do it
    // later.
    view.revealNow();
    const QSet<ThumbnailModel*> after = view.revealedThumbnails();
    ASSERT_EQ(after.size(), before.size());
    // One thumbnail came into view and one left it; the rest kept their frames.
    EXPECT_EQ(pool->reservations - taken, (after - before).size());
    // None was lost or kept too long: the frames that are out equal the thumbnails in view.
    EXPECT_EQ(pool->reserved.size(), after.size());
    for (ThumbnailModel* thumbnail : after) {
        ThumbnailGraphicsWidget* cell = view.cellAt(view.positionForIndex(thumbnail->persistentIndex()));
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->controlFrame(), nullptr);
        // A kept frame must still point at its thumbnail's item, whose row has changed with the
        // insert.
        EXPECT_EQ(cell->controlFrame()->index(), thumbnail->persistentIndex());
        EXPECT_TRUE(cell->controlFrame()->isVisible());
    }
}

TEST_F(ThumbnailGroupViewTest, ThumbnailsInViewCarryPooledFramesBoundedByWhatIsRevealed)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 400);
    // Lives outside the block, so what the view gave back can be looked at after the view is gone.
    auto pool = std::make_unique<CountingFramePool>();
    {
        ThumbnailGroupView view;
        showView(view, &model, QSize(400, 300));
        view.setFramePool(pool.get(), pool.get());
        ASSERT_EQ(pool->reserved.size(), 12);
        for (ThumbnailModel* thumbnail : view.revealedThumbnails()) {
            ThumbnailGraphicsWidget* cell = view.cellAt(view.positionForIndex(thumbnail->persistentIndex()));
            ASSERT_NE(cell->controlFrame(), nullptr);
            EXPECT_EQ(cell->controlFrame()->index(), thumbnail->persistentIndex());
            // The frame lies over the whole cell, so it has to take the cell's size when it is
            // handed out.
            EXPECT_EQ(cell->controlFrame()->size(), cell->size());
        }
        for (int page = 0; page < 10; ++page)
            view.scrollNextPage();
        // After ten pages some rows may be cut at the edges, so the number is compared with what
        // is in view and not with a fixed 12.
        EXPECT_EQ(pool->reserved.size(), view.revealedThumbnails().size());
        // Eleven screens have been shown, and frames for two of them, 2 x 12, must be enough.
        EXPECT_LE(pool->made, 24) << "scrolled-out frames are handed on";
        view.scrollFirstPage();
        EXPECT_EQ(pool->reserved.size(), 12);
    }
    // The view went first: every frame came back and the idle ones are gone.
    EXPECT_TRUE(pool->reserved.isEmpty());
    // The view has to clear the parent when it goes, since its item is destroyed with it.
    EXPECT_EQ(pool->parent, nullptr);
}

// A thumbnail's flag, stars or label tag that item alone unless it is
// selected, when they tag the whole selection; the grid's own callers
// always tag the selection.
TEST_F(ThumbnailGroupViewTest, AFramesTagGoesToItsItemOrToTheSelectionItIsIn)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 6);
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 300));
    CountingFramePool pool;
    view.setFramePool(&pool, &pool);
    QItemSelectionModel* selection = model.selectionModel();
    // The selection is positions 1 and 2. Position 4 serves as the unselected one, and frames 0
    // and 5 lie outside it too.
    selection->setCurrentIndex(model.indexForFlatRow(1), QItemSelectionModel::ClearAndSelect);
    selection->select(model.indexForFlatRow(2), QItemSelectionModel::Select);
    // This pool does not connect its frames to the view, so the test does. Some frames are fetched
    // twice, and a second connection would run the slot twice; UniqueConnection prevents that.
    const auto frameOf = [&](int position) {
        ThumbnailControlFrame* frame = view.cellAt(position)->controlFrame();
        QObject::connect(frame, &ThumbnailControlFrame::setFlag, &view, &ThumbnailGroupView::onSetFlag, Qt::UniqueConnection);
        QObject::connect(frame, &ThumbnailControlFrame::setRating, &view, &ThumbnailGroupView::onSetRating, Qt::UniqueConnection);
        QObject::connect(frame, &ThumbnailControlFrame::setColorLabel, &view, &ThumbnailGroupView::onSetColorLabel,
                Qt::UniqueConnection);
        return frame;
    };
    // Reads one role of all six items, so a tag that reached a wrong item is seen as well as one
    // that is missing.
    const auto values = [&](int role) {
        QList<int> all;
        for (int position = 0; position < 6; ++position)
            all << model.indexForFlatRow(position).data(role).toInt();
        return all;
    };
    const auto labels = [&] {
        QStringList all;
        for (int position = 0; position < 6; ++position)
            all << model.indexForFlatRow(position).data(MediaItemsModel::ColorLabelRole).toString();
        return all;
    };
    ASSERT_NE(view.cellAt(4)->controlFrame(), nullptr);

    // The signal carries the value and not the item, so the view has to find out from the sending
    // frame which thumbnail is meant.
    emit frameOf(4)->setFlag(FlagPicker::FlagPick);
    EXPECT_EQ(values(MediaItemsModel::PickFlagRole), (QList<int>{0, 0, 0, 0, 1, 0})) << "an unselected item alone";
    // Frame 2 is in the selection of 1 and 2, so both get the flag, while item 4 keeps the one it
    // was given alone.
    emit frameOf(2)->setFlag(FlagPicker::FlagPick);
    EXPECT_EQ(values(MediaItemsModel::PickFlagRole), (QList<int>{0, 1, 1, 0, 1, 0})) << "the selection it is in";
    emit frameOf(5)->setRating(3);
    emit frameOf(1)->setRating(4);
    // 3 went to item 5 alone, and 4 from frame 1 to the selected items 1 and 2.
    EXPECT_EQ(values(MediaItemsModel::StarRatingRole), (QList<int>{0, 4, 4, 0, 0, 3}));
    emit frameOf(0)->setColorLabel(ColorLabelPicker::ColorLabelRed);
    emit frameOf(1)->setColorLabel(ColorLabelPicker::ColorLabelBlue);
    const QString red = QStringLiteral("Red"), blue = QStringLiteral("Blue");
    EXPECT_EQ(labels(), (QStringList{red, blue, blue, QString(), QString(), QString()}));

    // Called by anything else: the selection.
    view.onSetFlag(2);
    // Called directly there is no sending frame, and the value goes to 1 and 2; item 4 still has
    // its 1.
    EXPECT_EQ(values(MediaItemsModel::PickFlagRole), (QList<int>{0, 2, 2, 0, 1, 0}));
    // This pool was declared after the view and is destroyed before it, so the view is made to
    // return its frames and forget the pool first.
    view.setFramePool(nullptr, nullptr);
}

// The opposite order of the tests above: the pool is destroyed while the view still shows its
// frames.
TEST_F(ThumbnailGroupViewTest, APoolThatGoesFirstTakesItsFramesWithIt)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 40);
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 300));
    auto pool = std::make_unique<CountingFramePool>();
    view.setFramePool(pool.get(), pool.get());
    ThumbnailGraphicsWidget* cell = view.cellAt(0);
    ASSERT_NE(cell->controlFrame(), nullptr);
    // The cell fetched above stays in use by the view, so the same pointer can be asked below
    // whether it has let go of its frame.
    pool.reset();
    EXPECT_EQ(view.framePool(), nullptr);
    EXPECT_EQ(cell->controlFrame(), nullptr);
    // Scrolling on reaches no pool.
    view.scrollLastPage();
    // The last cell is revealed after the pool has gone. It must come up without a frame, and the
    // view must not ask the old pool for one.
    EXPECT_EQ(view.cellAt(39)->controlFrame(), nullptr);
}

// Photos arriving faster than a slow machine takes them keep the event loop
// busy, and a posted paint and the timers wait until the arrivals posted
// before them are through: the grid is still painted, the newest photo in
// its cell, every tenth of a second or so rather than once the stream ends.
TEST_F(ThumbnailGroupViewTest, PhotosArrivingFasterThanTheyAreTakenStillRepaintTheGrid)
{
    SimpleMediaItemsModel model;
    fillFlat(model, 12);
    ThumbnailGroupView view;
    showView(view, &model, QSize(400, 300));
    // Watches the viewport, because the contents of a scroll area are painted there and not on the
    // view.
    PaintCount paints(view.viewport());
    // Counted in arrivals, not in time: each arrival takes at least 10 ms, so
    // a grid that goes 50 arrivals without a paint or without showing the
    // newest photo first is starved however loaded the machine is.
    const int arrivals = 400;
    // At 10 ms or more per arrival, 50 of them take at least half a second, well above the tenth
    // of a second at which the grid should repaint, which leaves room for slow machines.
    const int mostUnpainted = 50;
    int arrived = 0;
    int paintsSeen = 0;
    int sincePaint = 0;
    int sinceCurrent = 0;
    int longestUnpainted = 0;
    int longestStale = 0;
    // All arrivals are posted before the event loop runs, so a paint posted meanwhile waits behind
    // the whole backlog, at least 4 seconds of it. The view can keep the limit only by painting in
    // between on its own account.
    for (int i = 0; i < arrivals; ++i)
        QMetaObject::invokeMethod(
            &model,
            [&, i] {
                // Measured at the start of an arrival: if no paint came since the previous one,
                // the stretch grows by one, otherwise it starts again at zero.
                sincePaint = paints.count() != paintsSeen ? 0 : sincePaint + 1;
                paintsSeen = paints.count();
                longestUnpainted = std::max(longestUnpainted, sincePaint);
                ThumbnailGraphicsWidget* first = view.cellAt(0);
                // The newest photo is at position 0. The cell may be missing or still show the one
                // that was first before, and both count as stale.
                const bool current = first && first->model() == view.modelList()->at(0);
                sinceCurrent = current ? 0 : sinceCurrent + 1;
                longestStale = std::max(longestStale, sinceCurrent);
                // Inserted after the measuring, so the numbers describe what the earlier arrivals
                // left on screen.
                model.insertMediaItemAtRow(0, browserItem(QStringLiteral("/new/%1.jpg").arg(i)));
                ++arrived;
                // Each takes the slow machine a while.
                QThread::msleep(10);
            },
            Qt::QueuedConnection);
    // The closures refer to this test's locals, so all of them must have run before it returns.
    ASSERT_TRUE(waitFor([&] { return arrived == arrivals; }, 120000));
    EXPECT_LT(longestUnpainted, mostUnpainted);
    EXPECT_LT(longestStale, mostUnpainted);
}

}  // namespace

// Changes the controls in four ways and checks the shown pictures right after each, without
// handling events or answering further renders. The thumbnails have to fit the picture they
// already have to the new area.
TEST_F(ThumbnailGroupViewTest, ThumbnailsInViewTakeTheImageAreaTheControlBarsLeaveAtOnce)
{
    MediaItem::registerMetaType();
    SimpleMediaItemsModel model;
    fillFlat(model, 8);
    FakeRequestServer server;
    RenderManager manager(&model, &server);
    ThumbnailRenderer renderer(&manager);
    ThumbnailGroupView view;
    view.setRenderer(&renderer);
    showView(view, &model);
    int answered = 0;
    auto answerAll = [&] {
        while (answered < server.submitted.size()) {
            const FakeRequestServer::Submitted sent = server.submitted.at(answered++);
            server.finish(sent.client, sent.identifier, QImage(90, 60, QImage::Format_ARGB32));
        }
    };
    // False for an empty view, so the wait cannot end before anything is revealed.
    auto allShown = [&] {
        for (ThumbnailModel* thumbnail : view.revealedThumbnails())
            if (thumbnail->displayPixmap().isNull())
                return false;
        return !view.revealedThumbnails().isEmpty();
    };
    ASSERT_TRUE(waitFor([&] { answerAll(); return allShown(); }, 30000));
    // The picture fills the area's width or its height and stays inside it.
    auto fills = [](const QSize& shown, const QRect& area) {
        // With the aspect ratio kept, one side reaches the area's edge and the other may fall
        // short. A picture left from a larger area fails the first line, one left from a smaller
        // area the second.
        return shown.width() <= area.width() && shown.height() <= area.height()
               && (shown.width() == area.width() || shown.height() == area.height());
    };
    // Applied in order to the same view, each on top of the one before; the last two belong
    // together, since the second restores what the first hides.
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        { "larger controls", [&] { controls.setControlSizeMode(ThumbnailControlState::Regular); } },
        { "smaller controls", [&] { controls.setControlSizeMode(ThumbnailControlState::Mini); } },
        { "no bars", [&] {
              // Triggers just the actions of the controls that are visible, as a trigger toggles
              // and would bring back a hidden one.
              for (int index = 0; index < 5; ++index)
                  if (controls.isControlVisible(index))
                      controls.actions().at(index)->trigger();
          } },
        { "bars again", [&] {
              // All five are hidden at this point, so triggering every action shows them all.
              for (int index = 0; index < 5; ++index)
                  controls.actions().at(index)->trigger();
          } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        // Remembered to prove that the change had an effect; otherwise a control change that did
        // nothing would pass the fitting test.
        const QSize before = view.revealedThumbnails().values().first()->displayPixmap().size();
        change.apply();
        for (ThumbnailModel* thumbnail : view.revealedThumbnails()) {
            const QPixmap shown = thumbnail->displayPixmap();
            // The pixmap is counted in device pixels and the area in logical ones, hence the
            // division by the ratio.
            EXPECT_TRUE(fills(shown.size() / shown.devicePixelRatio(), thumbnail->imageArea()))
                << shown.width() << " x " << shown.height() << " in " << thumbnail->imageArea().width() << " x "
                << thumbnail->imageArea().height();
        }
        EXPECT_NE(view.revealedThumbnails().values().first()->displayPixmap().size(), before);
    }
}

TEST_F(ThumbnailGroupViewTest, APointIsFoundOnlyOnASelectedThumbnailAndWithCurrentOnlyInsideTheCurrentImage)
{
    MediaItem::registerMetaType();
    SimpleMediaItemsModel model;
    fillFlat(model, 8);
    FakeRequestServer server;
    RenderManager manager(&model, &server);
    ThumbnailRenderer renderer(&manager);
    ThumbnailGroupView view;
    view.setRenderer(&renderer);
    showView(view, &model);
    int answered = 0;
    // Cells 0 and 1 are the ones probed below, and both need a picture, since a point is given as
    // a fraction of the shown image.
    ASSERT_TRUE(waitFor([&] {
        while (answered < server.submitted.size()) {
            const FakeRequestServer::Submitted sent = server.submitted.at(answered++);
            server.finish(sent.client, sent.identifier, QImage(90, 60, QImage::Format_ARGB32));
        }
        return view.cellAt(0) && view.cellAt(1) && !view.cellAt(0)->model()->displayPixmap().isNull()
               && !view.cellAt(1)->model()->displayPixmap().isNull();
    }, 30000));
    // The corner is 3 pixels inside the tile, still on the cell but left of and above its image.
    // The result is in screen coordinates, as the view is asked with the position of the pointer.
    const auto global = [&](int position, bool corner) {
        const QRectF cell = view.cellAt(position)->sceneBoundingRect();
        const QPointF at = corner ? cell.topLeft() + QPointF(3, 3) : cell.center();
        return view.viewport()->mapToGlobal(view.mapFromScene(at));
    };
    // What the view returns for no point. A real point beside the image may be negative too, so
    // the corner case below tests the signs and not this pair.
    const QPair<double, double> none(-1.0, -1.0);
    const struct {
        QList<int> selected;
        int position;
        bool corner;
        bool currentOnly;
        bool found;
    } cases[] = {
        {{}, 0, false, false, false},    // nothing selected
        {{0}, 0, false, false, true},    {{0}, 0, false, true, true},
        {{0}, 0, true, false, true},     // beside the image: outside 0..1
        {{0}, 0, true, true, false},     // ... which currentOnly refuses
        {{0, 1}, 1, false, false, true}, {{0, 1}, 1, false, true, false},  // selected, not current
        {{0}, 1, false, false, false},   // not selected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected.size() << " selected, cell " << c.position
                                          << (c.corner ? " corner" : " centre") << (c.currentOnly ? " current only" : ""));
        // Takes away the selection but not the current index, which is set again below where the
        // case selects something.
        model.selectionModel()->clearSelection();
        for (int position : c.selected)
            view.selectPosition(position, QItemSelectionModel::Select);
        // The first position listed becomes the current one. NoUpdate leaves the selection made
        // just before as it is.
        if (!c.selected.isEmpty())
            model.selectionModel()->setCurrentIndex(model.indexForFlatRow(c.selected.first()), QItemSelectionModel::NoUpdate);
        const QPoint at = global(c.position, c.corner);
        const QPair<double, double> point = view.imagePointAt(c.currentOnly, at.x(), at.y());
        if (!c.found) {
            EXPECT_EQ(point, none);
        } else if (c.corner) {
            // Left of or above the image at least one fraction is below zero; the exact value
            // depends on the size of the cell, so it is not tested.
            EXPECT_TRUE(point.first < 0 || point.second < 0) << point.first << ", " << point.second;
        } else {
            // The centre of the cell is that of its image. The tolerance covers the rounding to
            // whole screen pixels on a small picture.
            EXPECT_NEAR(point.first, 0.5, 0.05);
            EXPECT_NEAR(point.second, 0.5, 0.05);
        }
    }
}

// The renderer takes an item with an id, nothing wrong with its files and a
// known size.
TEST(ThumbnailGroupViewRenderable, AnItemIsRenderableWithAnIdAGoodFileAndAKnownSize)
{
    // The bad cases differ from the good one in a single property, so a failure names the
    // condition that was missed.
    struct Case
    {
        const char* what;
        QUuid id;
        QSize size;
        // 0 stands for a file with nothing wrong, and the 1 used below for one that was found
        // wrong.
        int fileValidity;
        bool renderable;
    };
    const Case cases[] = {
        { "a good item", QUuid::createUuid(), QSize(30, 20), 0, true },
        { "no id", QUuid(), QSize(30, 20), 0, false },
        { "a file found wrong", QUuid::createUuid(), QSize(30, 20), 1, false },
        { "no size yet", QUuid::createUuid(), QSize(-1, -1), 0, false },
    };
    for (const Case& c : cases) {
        // Built without a model or view, as the check is static and looks at the item alone.
        ImageMediaItem item(c.id, 1, 1, c.size);
        item.setMediaFileValidity(c.fileValidity);
        EXPECT_EQ(ThumbnailGroupView::isRenderableItem(item), c.renderable) << c.what;
    }
}
