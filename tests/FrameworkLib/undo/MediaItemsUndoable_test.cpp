#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsSelectionUndoable.h"
#include "MediaItemsUndoable.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaParamsHistory.h"
#include "UndoableInvalidateReason.h"
#include "Undoer.h"
#include "UndoTestApplication.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// The browser's item model as a change handler (origin 2), and a handler of
// another origin.
struct ItemModelStandIn : MediaItemHandler<2>
{
};
struct UpdaterStandIn : MediaItemHandler<1>
{
};

MediaItemPtr newImage(int stars)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setStarRating(stars);
    return item;
}

QList<int> ratings(const MediaList& items)
{
    QList<int> out;
    for (const MediaItemPtr& item : items)
        out << item->starRating();
    return out;
}

struct ItemUndo : ::testing::Test
{
    ItemUndo() { ensureUndoTestApplication(); }

    // One user edit through the model: each item changed, then one step.
    void edit(const MediaList& items, int property, const QVariant& value)
    {
        for (const MediaItemPtr& item : items)
            MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, property, value);
        undoer.commit(undoable.id());
    }

    Undoer undoer;
    MediaItemsUndoable undoable;
    ItemModelStandIn model;
    bool registered = [this] {
        undoer.registerUndoable(&undoable);
        return true;
    }();
};

} // namespace

TEST_F(ItemUndo, ARatingChangeOnThreeItemsIsUndoneAndRedone)
{
    const MediaList items { newImage(1), newImage(2), newImage(0) };
    edit(items, MPR_StarRating, 5);
    ASSERT_EQ(ratings(items), QList<int>({ 5, 5, 5 }));

    QSignalSpy about(&undoable, &MediaItemsUndoable::undoableStateAboutToChange);
    QSignalSpy changed(&undoable, &MediaItemsUndoable::undoableStateChanged);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(ratings(items), QList<int>({ 1, 2, 0 }));
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("rating change"));
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(undoer.redo());
    EXPECT_EQ(ratings(items), QList<int>({ 5, 5, 5 }));
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("rating change"));
}

// Within one step the copy taken before the first change wins; the step is
// named after the last change.
TEST_F(ItemUndo, TwoChangesInOneStepKeepTheFirstCopy)
{
    const MediaItemPtr item = newImage(2);
    item->setColorLabel(QStringLiteral("Red"));
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_StarRating, 4);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_StarRating, 5);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_ColorLabel, QStringLiteral("Blue"));
    undoer.commit(undoable.id());
    edit({ item }, MPR_PickFlag, 1);

    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("pick change"));
    EXPECT_EQ(item->pickFlag(), 0);
    EXPECT_EQ(item->starRating(), 5);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("label change"));
    EXPECT_EQ(item->starRating(), 2);
    EXPECT_EQ(item->colorLabel(), QStringLiteral("Red"));
}

TEST_F(ItemUndo, AnEditIsNamedByItsPanel)
{
    const MediaItemPtr item = newImage(0);
    const MediaParamsHistory before = item->property(MPR_EditHistory).value<MediaParamsHistory>();
    MediaParamsHistory after = before;
    after.addEntry(10, QStringLiteral("Basic;;Exposure"));
    edit({ item }, MPR_EditHistory, QVariant::fromValue(after));
    EXPECT_EQ(item->property(MPR_EditHistory).value<MediaParamsHistory>().description(),
              QStringLiteral("Basic;;Exposure"));
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Basic"));
    EXPECT_EQ(item->property(MPR_EditHistory).value<MediaParamsHistory>().description(), before.description());
}

// Changes by other handlers (the pool's updater) and properties outside the
// restored set record nothing; the undoable's own restores neither.
TEST_F(ItemUndo, OnlyTheModelsChangesAreRecorded)
{
    UpdaterStandIn updater;
    const MediaItemPtr item = newImage(1);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&updater, item, MPR_StarRating, 3);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_Title, QStringLiteral("Sea"));
    undoer.commit(undoable.id());
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(item->starRating(), 3);
    EXPECT_TRUE(undoer.lastMessage().isEmpty());

    edit({ item }, MPR_StarRating, 4);
    ASSERT_TRUE(undoer.undo());
    ASSERT_TRUE(undoer.redo());
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(item->starRating(), 3);
    EXPECT_EQ(undoer.undoCount(), 0);
}

// A step of another participant holds no item copies: applying it writes
// nothing and tells nothing.
TEST_F(ItemUndo, AStateWithoutCopiesIsNotApplied)
{
    QSignalSpy changed(&undoable, &MediaItemsUndoable::undoableStateChanged);
    undoer.commit(undoable.id());
    undoer.commit(undoable.id());
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ItemUndo, DeletedItemsAreForgottenByTheStoredSteps)
{
    const MediaItemPtr kept = newImage(1);
    const MediaItemPtr deleted = newImage(2);
    edit({ kept, deleted }, MPR_StarRating, 5);
    AbstractMediaItemHandler::notifyBatch(3, { deleted }, AbstractMediaItemHandler::ItemsRemoved);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(kept->starRating(), 1);
    EXPECT_EQ(deleted->starRating(), 5);
    const auto* fragment = static_cast<const MediaItemsUndoable::MediaItemsUndoStateFragmentData*>(
        undoer.redoStack().first().fragments.value(undoable.id()).constData());
    ASSERT_TRUE(fragment);
    EXPECT_FALSE(fragment->items.contains(deleted->id()));
    EXPECT_TRUE(fragment->items.contains(kept->id()));
}

TEST_F(ItemUndo, VirtualCopiesAreRecordedBothWays)
{
    const MediaItemPtr copy = newImage(0);
    AbstractMediaItemHandler::notifyBatch(2, { copy }, AbstractMediaItemHandler::CopiesAdded);
    ASSERT_TRUE(undoer.commit(undoable.id()));
    const auto fragmentIn = [this](const Undoer::State& state) {
        return static_cast<const MediaItemsUndoable::MediaItemsUndoStateFragmentData*>(
            state.fragments.value(undoable.id()).constData());
    };
    const auto* before = fragmentIn(undoer.undoStack().last());
    const auto* after = fragmentIn(undoer.redoStack().last());
    EXPECT_TRUE(before->virtualCopiesToDelete.contains(copy->id()));
    EXPECT_TRUE(after->virtualCopiesToCreate.contains(copy->id()));
    EXPECT_EQ(after->info, QStringLiteral("Create Virtual Copy"));
    // The next step does not repeat them.
    ASSERT_TRUE(undoer.commit(undoable.id()));
    EXPECT_TRUE(fragmentIn(undoer.redoStack().last())->virtualCopiesToCreate.isEmpty());
    EXPECT_FALSE(fragmentIn(undoer.undoStack().last())->virtualCopiesToCreate.isEmpty());
}

TEST(MediaItemsSelectionUndoable, SelectionStepsRestoreCurrentAndSelectedItems)
{
    ensureUndoTestApplication();
    const MediaList items { newImage(0), newImage(0), newImage(0) };
    QStandardItemModel model(3, 1);
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 0), QVariant::fromValue(items.at(row)), 257);
    QItemSelectionModel selection(&model);
    auto* undoable = new MediaItemsSelectionUndoable(&selection);
    Undoer undoer;
    undoer.registerUndoable(undoable);
    QList<std::pair<QUuid, int>> restored;
    QObject::connect(undoable, &MediaItemsSelectionUndoable::undoableStateChanged,
                     [&](MediaItemPtr current, MediaList selected) { restored << std::make_pair(current->id(), int(selected.size())); });

    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    undoer.commit(undoable->id());
    EXPECT_EQ(undoer.redoStack().last().fragments.value(undoable->id())->info, QStringLiteral("current changed"));
    selection.select(model.index(1, 0), QItemSelectionModel::Select);
    undoer.commit(undoable->id());
    EXPECT_EQ(undoer.redoStack().last().fragments.value(undoable->id())->info, QStringLiteral("selection changed"));
    // Same current item and count: the description stays as it was.
    selection.select(model.index(1, 0), QItemSelectionModel::Deselect);
    selection.select(model.index(2, 0), QItemSelectionModel::Select);
    undoer.commit(undoable->id());
    EXPECT_EQ(undoer.redoStack().last().fragments.value(undoable->id())->info, QStringLiteral("selection changed"));

    // The current item is deleted: stored states restore an empty current item.
    UIRMediaFilesDeleted reason({ items.at(0) });
    undoer.invalidate(&reason);
    ASSERT_TRUE(undoer.undo());
    ASSERT_EQ(restored.size(), 1);
    EXPECT_TRUE(restored.last().first.isNull());
    EXPECT_EQ(restored.last().second, 1);
}
