/*
 * Drives UndoRedoModel through the notices sent before and after a change to a media item, and
 * checks the list of stored states each item ends up with. The first recorded change stores the
 * state before it and the state after it, and a later one adds a single state, so two changes in a
 * row leave three. Undo and redo take a list of items and move each along its own states without
 * adding any. No test connects the model to the sender of a change: the notices arrive through
 * static functions of AbstractMediaItemHandler.
 */
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaParamsHistory.h"
#include "UndoRedoModel.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The 2 is the same sender number that the notices written out by hand in the last test pass as
// their first argument.
struct ItemModelStandIn : MediaItemHandler<2>
{
};

// The rating is set on the item itself, with no notice, so it is the starting point of a history
// and not a step.
MediaItemPtr newImage(int stars)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setStarRating(stars);
    return item;
}

struct PerItemUndo : ::testing::Test
{
    void rate(const MediaItemPtr& item, int stars)
    {
        MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_StarRating, stars);
    }

    ItemModelStandIn model;
    UndoRedoModel undo;
};

} // namespace

TEST_F(PerItemUndo, EachItemGoesBackThroughItsOwnChanges)
{
    const MediaItemPtr a = newImage(1);
    const MediaItemPtr b = newImage(0);
    rate(a, 3);
    rate(a, 4);
    rate(b, 5);
    // Two changes, three states: 1, 3 and 4.
    EXPECT_EQ(undo.history(a).states.size(), 3);

    EXPECT_TRUE(undo.undo({ a }));
    EXPECT_EQ(a->starRating(), 3);
    EXPECT_TRUE(undo.undo({ a }));
    EXPECT_EQ(a->starRating(), 1);
    // The item is at its oldest state, so there is nothing to restore and the call reports false.
    EXPECT_FALSE(undo.undo({ a }));
    EXPECT_EQ(b->starRating(), 5);
    // The restores were not recorded as changes.
    EXPECT_EQ(undo.history(a).states.size(), 3);

    EXPECT_TRUE(undo.redo({ a }));
    EXPECT_EQ(a->starRating(), 3);
    // A new change drops this item's redoable states only.
    rate(a, 0);
    EXPECT_FALSE(undo.redo({ a }));
    // The states were 1, 3, 4 with 3 current; the new rating drops 4 and appends 0, which makes
    // three again.
    EXPECT_EQ(undo.history(a).states.size(), 3);
    EXPECT_TRUE(undo.undo({ a }));
    EXPECT_EQ(a->starRating(), 3);
    // The new change to the other item left this history whole: it still steps back and forward to
    // 5.
    EXPECT_TRUE(undo.undo({ b }));
    EXPECT_TRUE(undo.redo({ b }));
    EXPECT_EQ(b->starRating(), 5);
}

TEST_F(PerItemUndo, ItemsWithoutHistoryAreSkipped)
{
    const MediaItemPtr changed = newImage(1);
    const MediaItemPtr untouched = newImage(2);
    rate(changed, 2);
    QSignalSpy aboutToUndo(&undo, &UndoRedoModel::aboutToUndo);
    QSignalSpy undone(&undo, &UndoRedoModel::undone);
    // One item with a history is enough for true, and the signals come once per call, not once per
    // listed item.
    EXPECT_TRUE(undo.undo({ untouched, changed }));
    EXPECT_EQ(aboutToUndo.count(), 1);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_FALSE(undo.undo({ untouched }));
    EXPECT_FALSE(undo.undo({}));
    EXPECT_FALSE(undo.redo({ untouched }));
}

TEST_F(PerItemUndo, OnlyRecordedPropertiesStartAHistory)
{
    const MediaItemPtr item = newImage(0);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_Title, QStringLiteral("Harbour"));
    EXPECT_EQ(undo.historyCount(), 0);
    // Changes by the pool's updater are followed but start nothing.
    struct Updater : MediaItemHandler<1>
    {
    } updater;
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&updater, item, MPR_StarRating, 4);
    EXPECT_EQ(undo.historyCount(), 0);
}

TEST_F(PerItemUndo, TheReceiverStoresItsStateWithEachCopy)
{
    int layer = 7;
    // The slot fills the state through the reference, so it has to run during the emit, as it does
    // with a direct connection.
    QObject::connect(&undo, &UndoRedoModel::aboutToPush, [&](UndoRedoModel::ExternalState& state) { state = layer++; });
    const MediaItemPtr item = newImage(0);
    rate(item, 1);
    const UndoRedoModel::History history = undo.history(item);
    ASSERT_EQ(history.states.size(), 2);
    // A single change pushes two copies, so the slot runs twice: 7 goes to the state before the
    // change, 8 to the one after.
    EXPECT_EQ(history.states.at(0).externalState, 7);
    EXPECT_EQ(history.states.at(1).externalState, 8);
    // The stored item is a copy: it still has rating 0 while the live item is at 1.
    EXPECT_EQ(history.states.at(0).item->starRating(), 0);
}

TEST_F(PerItemUndo, BoundedAndKeptThroughDeletion)
{
    undo.setMaximumStates(3);
    const MediaItemPtr item = newImage(0);
    for (int stars = 1; stars <= 5; ++stars)
        rate(item, stars);
    // Ratings 0 to 5 would be six states; the limit of 3 leaves 3, 4 and 5.
    EXPECT_EQ(undo.history(item).states.size(), 3);
    // Deleted and put back (a virtual copy's deletion undone), the item
    // still goes back through its changes.
    AbstractMediaItemHandler::notifyBatch(1, { item }, AbstractMediaItemHandler::CopiesRemoved);
    AbstractMediaItemHandler::notifyBatch(1, { item }, AbstractMediaItemHandler::ItemsRemoved);
    AbstractMediaItemHandler::notifyBatch(1, { item }, AbstractMediaItemHandler::CopiesAdded);
    // The removal notices did not drop the history, and the return of the item did not start a
    // second one.
    EXPECT_EQ(undo.historyCount(), 1);
    // Runs until undo reports false at the oldest state kept, which is rating 3 and not the
    // original 0.
    while (undo.undo({ item })) {
    }
    EXPECT_EQ(item->starRating(), 3);
    EXPECT_TRUE(undo.redo({ item }));
    EXPECT_EQ(item->starRating(), 4);
}

// Making another layer current is a step; another new edit only starts a
// history (the history's commit is the step).
TEST_F(PerItemUndo, ASwitchOfTheCurrentLayerIsAStepOfItsOwn)
{
    auto image = std::static_pointer_cast<ImageMediaItem>(newImage(0));
    MediaParams twoLayers;
    twoLayers.insertLayer(1, false);
    // Set directly on the image, so the second layer exists before anything is recorded, with
    // layer 0 still current.
    image->setHistory(MediaParamsHistory(twoLayers, QStringLiteral("Layer")));
    ASSERT_EQ(image->params().currentLayerIndex(), 0);
    // The item model writes a new edit as its edit, announced as such.
    auto writeEdit = [&](const MediaParams& edit) {
        const QVariant value = QVariant::fromValue(edit);
        // This notice has to come before the write, because the state before the change can only
        // be copied while the image still holds it.
        AbstractMediaItemHandler::notifyPropertyChanged(model.originId(), image, MPR_RenderParams, value);
        MediaItemsUpdaterPrivate::setMediaItemProperty(image, MPR_RenderParams, value);
        AbstractMediaItemHandler::notifyItemsUpdated(model.originId(), { image });
    };
    MediaParams exposed = image->params();
    exposed.setValue(fourCharCode("EXva"), 0.5);
    writeEdit(exposed);
    // The edit stays on layer 0, so only the state that starts the history is stored.
    EXPECT_EQ(undo.history(image).states.size(), 1);
    MediaParams second = image->params();
    second.setCurrentLayer(1);
    writeEdit(second);
    // Going from layer 0 to layer 1 adds the second state, which gives undo something to go back
    // from.
    ASSERT_EQ(undo.history(image).states.size(), 2);

    EXPECT_TRUE(undo.undo({ image }));
    EXPECT_EQ(image->params().currentLayerIndex(), 0);
    EXPECT_TRUE(undo.redo({ image }));
    EXPECT_EQ(image->params().currentLayerIndex(), 1);
    EXPECT_EQ(undo.history(image).states.size(), 2);
}

// The notices about several items at once record as the notices about one:
// a recorded change from the models is a step, a change about to be made
// starts the histories only, and other senders start nothing.
TEST_F(PerItemUndo, NoticesAboutSeveralItemsRecordAsThoseAboutOne)
{
    using H = AbstractMediaItemHandler;
    // Each case sends only the notice before the change; states is the number of stored states
    // expected per item once the change is complete.
    const struct {
        const char* what;
        std::function<void(const MediaList&)> before;
        int states;
    } cases[] = {
        { "a property of the list", [](const MediaList& l) { H::notifyItemsPropertyChanged(2, l, MPR_StarRating, 4); }, 2 },
        { "a property of the list from the clipboard",
          [](const MediaList& l) { H::notifyItemsPropertyChanged(7, l, MPR_StarRating, 4); }, 2 },
        { "values of a property, one per item",
          [](const MediaList& l) { H::notifyItemsPropertyValuesChanged(2, l, MPR_StarRating, { 4, 4 }); }, 2 },
        { "values of the edit history",
          [](const MediaList& l) { H::notifyItemsPropertyValuesChanged(2, l, MPR_EditHistory, { QVariant(), QVariant() }); }, 2 },
        { "an edit value", [](const MediaList& l) { H::notifyItemsEditValueChanged(2, l, 1, 0.5); }, 1 },
        { "one edit parameter", [](const MediaList& l) { H::notifyItemsRenderParamChanged(2, l, 7, 0.5); }, 1 },
        { "several edit parameters",
          [](const MediaList& l) { H::notifyItemsRenderParamValuesChanged(2, l, { 7 }, { 0.5 }); }, 1 },
        { "an edit that keeps the layer",
          [](const MediaList& l) { H::notifyItemsRenderParamsChanged(2, l, MediaParams(), 1); }, 1 },
        { "an edit value of each item",
          [](const MediaList& l) { for (const MediaItemPtr& i : l) H::notifyEditValueChanged(2, i, 1, 0.5); }, 1 },
        { "an edit parameter of each item",
          [](const MediaList& l) { for (const MediaItemPtr& i : l) H::notifyRenderParamChanged(2, i, 7, 0.5); }, 1 },
        { "a property no step restores", [](const MediaList& l) { H::notifyItemsPropertyChanged(2, l, MPR_Title, 4); }, 0 },
        { "a property changed by the pool's updater",
          [](const MediaList& l) { H::notifyItemsPropertyChanged(1, l, MPR_StarRating, 4); }, 0 },
    };
    for (const auto& c : cases) {
        // A new model for each case, so that no count includes states from the case before.
        UndoRedoModel fresh;
        // Different ratings, so an undo that gave both items the same state would show up.
        const MediaList items { newImage(1), newImage(2) };
        c.before(items);
        for (const MediaItemPtr& item : items)
            item->setStarRating(4);
        // Sent as 2 in every case, even where the first notice came from 1 or 7, so the expected
        // count depends on that first notice.
        H::notifyItemsUpdated(2, items);
        for (const MediaItemPtr& item : items)
            EXPECT_EQ(fresh.history(item).states.size(), c.states) << c.what;
        if (c.states < 2)
            continue;
        EXPECT_TRUE(fresh.undo(items)) << c.what;
        // The rating comes back even in the case that announced the edit history, so a step
        // restores more than the property named in its notice.
        EXPECT_EQ(items.at(0)->starRating(), 1) << c.what;
        EXPECT_EQ(items.at(1)->starRating(), 2) << c.what;
    }
}
