// Selecting an item once its listing has brought it: at once, late, never,
// or not at all when the selector goes first.
#include "BrowserTestItems.h"
#include "ListedItemSelector.h"
#include "SimpleMediaItemsModel.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Starts each test with one listed item that is current and selected. A selector that does nothing
// can then be recognised by that selection being unchanged.
class ListedItemSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.appendMediaItem(other);
        selection()->setCurrentIndex(model.indexForUuid(other->id()), QItemSelectionModel::ClearAndSelect);
    }
    QItemSelectionModel* selection() const { return model.selectionModel(); }
    // True only if the item is listed, current and the sole selected one. An item added to an
    // existing selection does not pass.
    bool selectedAlone(const MediaItemPtr& item) const
    {
        const QModelIndex index = model.indexForUuid(item->id());
        return index.isValid() && selection()->currentIndex() == index
               && selection()->selectedIndexes() == QModelIndexList{ index };
    }

    SimpleMediaItemsModel model;
    const MediaItemPtr other = browserItem("/jump/other.jpg");
    // Exists from the start but is not in the model until a test appends it.
    const MediaItemPtr wanted = browserItem("/jump/wanted.jpg");
};

TEST_F(ListedItemSelectorTest, AnItemListedAlreadyIsSelectedAtOnce)
{
    model.appendMediaItem(wanted);
    // The selector deletes itself when it is done, so the test holds it in a QPointer, which turns
    // null at that moment.
    QPointer<ListedItemSelector> selector = new ListedItemSelector(&model, wanted->id());
    // Connected before start(), because the signal can be emitted inside that call.
    QSignalSpy selected(selector.data(), &ListedItemSelector::selected);
    selector->start();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(selectedAlone(wanted));
    // Deferred deletions normally wait for the event loop, which does not run in this test, so
    // they are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(selector.isNull());
}

// The listing comes well after a short fixed wait would have looked.
TEST_F(ListedItemSelectorTest, AnItemListedLateIsSelectedWhenItComes)
{
    QPointer<ListedItemSelector> selector = new ListedItemSelector(&model, wanted->id());
    QSignalSpy selected(selector.data(), &ListedItemSelector::selected);
    selector->start();
    EXPECT_TRUE(selectedAlone(other));
    QTimer::singleShot(300, &model, [this] { model.appendMediaItem(wanted); });
    // Runs the event loop, which the timer above needs in order to list the item. The 10000 ms are
    // an upper limit, and the wait ends with the signal.
    ASSERT_TRUE(selected.wait(10000));
    EXPECT_TRUE(selectedAlone(wanted));
    // Later listings leave the user's next choice alone.
    selection()->setCurrentIndex(model.indexForUuid(other->id()), QItemSelectionModel::ClearAndSelect);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(selector.isNull());
    // With the selector gone, another listing must not move the selection again.
    model.appendMediaItem(browserItem("/jump/third.jpg"));
    EXPECT_TRUE(selectedAlone(other));
}

TEST_F(ListedItemSelectorTest, AnItemNeverListedIsGivenUpAndNothingIsSelected)
{
    // The short limit of 50 lets the selector give up well within the wait below.
    QPointer<ListedItemSelector> selector = new ListedItemSelector(&model, wanted->id(), 50);
    QSignalSpy selected(selector.data(), &ListedItemSelector::selected);
    QSignalSpy gaveUp(selector.data(), &ListedItemSelector::gaveUp);
    selector->start();
    ASSERT_TRUE(gaveUp.wait(10000));
    EXPECT_EQ(selected.count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(selector.isNull());
    // The item arrives after all, but too late to be selected.
    model.appendMediaItem(wanted);
    EXPECT_TRUE(selectedAlone(other));
}

// The user picks another image while the wanted one is still coming: the
// late listing leaves that choice, quietly.
TEST_F(ListedItemSelectorTest, AnotherCurrentItemChosenMeanwhileIsKept)
{
    const MediaItemPtr picked = browserItem("/jump/picked.jpg");
    model.appendMediaItem(picked);
    QPointer<ListedItemSelector> selector = new ListedItemSelector(&model, wanted->id());
    QSignalSpy selected(selector.data(), &ListedItemSelector::selected);
    QSignalSpy gaveUp(selector.data(), &ListedItemSelector::gaveUp);
    selector->start();
    selection()->setCurrentIndex(model.indexForUuid(picked->id()), QItemSelectionModel::ClearAndSelect);
    // Giving up happens within the change of the current item, without any wait.
    EXPECT_EQ(gaveUp.count(), 1);
    // The selector still exists here, since its deferred deletion has not run yet. It must
    // therefore ignore the listing by itself.
    model.appendMediaItem(wanted);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_TRUE(selectedAlone(picked));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(selector.isNull());
}

// A later jump deletes the waiting one: its item, listed then, stays unselected.
TEST_F(ListedItemSelectorTest, ASelectorDeletedBeforeTheListingSelectsNothing)
{
    // A plain pointer is enough, because the test deletes the selector itself before it has
    // finished.
    auto* selector = new ListedItemSelector(&model, wanted->id());
    selector->start();
    delete selector;
    model.appendMediaItem(wanted);
    EXPECT_TRUE(selectedAlone(other));
}

} // namespace
