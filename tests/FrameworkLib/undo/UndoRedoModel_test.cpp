#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaParamsHistory.h"
#include "UndoRedoModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct ItemModelStandIn : MediaItemHandler<2>
{
};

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
    EXPECT_EQ(undo.history(a).states.size(), 3);

    EXPECT_TRUE(undo.undo({ a }));
    EXPECT_EQ(a->starRating(), 3);
    EXPECT_TRUE(undo.undo({ a }));
    EXPECT_EQ(a->starRating(), 1);
    EXPECT_FALSE(undo.undo({ a }));
    EXPECT_EQ(b->starRating(), 5);
    // The restores were not recorded as changes.
    EXPECT_EQ(undo.history(a).states.size(), 3);

    EXPECT_TRUE(undo.redo({ a }));
    EXPECT_EQ(a->starRating(), 3);
    // A new change drops this item's redoable states only.
    rate(a, 0);
    EXPECT_FALSE(undo.redo({ a }));
    EXPECT_EQ(undo.history(a).states.size(), 3);
    EXPECT_TRUE(undo.undo({ a }));
    EXPECT_EQ(a->starRating(), 3);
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
    QObject::connect(&undo, &UndoRedoModel::aboutToPush, [&](UndoRedoModel::ExternalState& state) { state = layer++; });
    const MediaItemPtr item = newImage(0);
    rate(item, 1);
    const UndoRedoModel::History history = undo.history(item);
    ASSERT_EQ(history.states.size(), 2);
    EXPECT_EQ(history.states.at(0).externalState, 7);
    EXPECT_EQ(history.states.at(1).externalState, 8);
    EXPECT_EQ(history.states.at(0).item->starRating(), 0);
}

TEST_F(PerItemUndo, BoundedAndKeptThroughDeletion)
{
    undo.setMaximumStates(3);
    const MediaItemPtr item = newImage(0);
    for (int stars = 1; stars <= 5; ++stars)
        rate(item, stars);
    EXPECT_EQ(undo.history(item).states.size(), 3);
    // Deleted and put back (a virtual copy's deletion undone), the item
    // still goes back through its changes.
    AbstractMediaItemHandler::notifyBatch(1, { item }, AbstractMediaItemHandler::CopiesRemoved);
    AbstractMediaItemHandler::notifyBatch(1, { item }, AbstractMediaItemHandler::ItemsRemoved);
    AbstractMediaItemHandler::notifyBatch(1, { item }, AbstractMediaItemHandler::CopiesAdded);
    EXPECT_EQ(undo.historyCount(), 1);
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
    image->setHistory(MediaParamsHistory(twoLayers, QStringLiteral("Layer")));
    ASSERT_EQ(image->params().currentLayerIndex(), 0);
    // The item model writes a new edit as its edit, announced as such.
    auto writeEdit = [&](const MediaParams& edit) {
        const QVariant value = QVariant::fromValue(edit);
        AbstractMediaItemHandler::notifyPropertyChanged(model.originId(), image, MPR_RenderParams, value);
        MediaItemsUpdaterPrivate::setMediaItemProperty(image, MPR_RenderParams, value);
        AbstractMediaItemHandler::notifyItemsUpdated(model.originId(), { image });
    };
    MediaParams exposed = image->params();
    exposed.setValue(fourCharCode("EXva"), 0.5);
    writeEdit(exposed);
    EXPECT_EQ(undo.history(image).states.size(), 1);
    MediaParams second = image->params();
    second.setCurrentLayer(1);
    writeEdit(second);
    ASSERT_EQ(undo.history(image).states.size(), 2);

    EXPECT_TRUE(undo.undo({ image }));
    EXPECT_EQ(image->params().currentLayerIndex(), 0);
    EXPECT_TRUE(undo.redo({ image }));
    EXPECT_EQ(image->params().currentLayerIndex(), 1);
    EXPECT_EQ(undo.history(image).states.size(), 2);
}
