/*
 * Runs undo steps over media items held in memory and checks what undo and redo restore, how steps
 * are named and what the stored states contain. Changes reach the undoable as handler notices: the
 * notice goes out while the item still has its old state, the change follows, and commit closes
 * the step. After a commit the last undo state is the one before the step and the last redo state
 * the one after it, and several tests read their fragments directly. The last test does the same
 * for a selection model, with an undoer of its own.
 */
#include "EditParameterKeys.h"
#include "FourCharCode.h"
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
// Its origin differs from the model's, so the undoable must ignore changes made through it.
struct UpdaterStandIn : MediaItemHandler<1>
{
};

// Every call gives a new id, so two images with equal stars remain separate entries in the
// undoable's maps.
MediaItemPtr newImage(int stars)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setStarRating(stars);
    return item;
}

// Keeps the order of the items, so one list comparison checks each rating against its own item.
QList<int> ratings(const MediaList& items)
{
    QList<int> out;
    for (const MediaItemPtr& item : items)
        out << item->starRating();
    return out;
}

// Every test gets a new undoer with empty stacks and one registered undoable, so counts and stack
// ends start from a known state.
struct ItemUndo : ::testing::Test
{
    ItemUndo() { ensureUndoTestApplication(); }

    // One user edit through the model: each item changed, then one step.
    void edit(const MediaList& items, int property, const QVariant& value)
    {
        // All changes come before the single commit, so they form one step however many items
        // there are.
        for (const MediaItemPtr& item : items)
            MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, property, value);
        undoer.commit(undoable.id());
    }

    // The declaration order matters: the registration below uses the undoer and the undoable, so
    // both must be initialized before it.
    Undoer undoer;
    MediaItemsUndoable undoable;
    ItemModelStandIn model;
    // The value is never read; the initializer exists to register the undoable during
    // construction, before any test body can make a change.
    bool registered = [this] {
        undoer.registerUndoable(&undoable);
        return true;
    }();
};

} // namespace

TEST_F(ItemUndo, ARatingChangeOnThreeItemsIsUndoneAndRedone)
{
    // The starting ratings differ and include 0, so an undo that wrote one common value to all
    // items would fail.
    const MediaList items { newImage(1), newImage(2), newImage(0) };
    edit(items, MPR_StarRating, 5);
    ASSERT_EQ(ratings(items), QList<int>({ 5, 5, 5 }));

    // The spies are attached after the edit and so see only the undo: one signal of each kind for
    // the step, not one for each of the three items.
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
    // The step starts at 2 stars and Red and passes through 4 stars. Undoing it must give 2, not
    // 4, since the second rating change may not replace the copy already taken.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_StarRating, 4);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_StarRating, 5);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_ColorLabel, QStringLiteral("Blue"));
    undoer.commit(undoable.id());
    // A second step on top: undoing it must bring back the end of the first step, 5 stars, and
    // only the next undo its beginning.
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
    // The part of the entry text before ";;" is the panel, so undoing this edit reports "Basic"
    // and not the whole text.
    after.addEntry(10, QStringLiteral("Basic;;Exposure"));
    edit({ item }, MPR_EditHistory, QVariant::fromValue(after));
    EXPECT_EQ(item->property(MPR_EditHistory).value<MediaParamsHistory>().description(),
              QStringLiteral("Basic;;Exposure"));
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Basic"));
    EXPECT_EQ(item->property(MPR_EditHistory).value<MediaParamsHistory>().description(), before.description());
}

// Every notice the models send before a new edit, for one item or several,
// takes the copies the step goes back to, and the step is named by the
// panel of the edit's history.
TEST_F(ItemUndo, EveryEditNoticeOfTheModelsIsAStepNamedByTheHistory)
{
    using H = AbstractMediaItemHandler;
    const int exposure = fourCharCode("EXva");
    const int origin = model.originId();
    // Each row announces the same kind of edit through another notice. The first two notices take
    // a single item and are therefore sent once per item.
    const struct {
        const char* notice;
        std::function<void(const MediaList&)> send;
    } cases[] = {
        { "one item's edit", [&](const MediaList& l) { for (const auto& i : l) H::notifyRenderParamsChanged(origin, i, MediaParams(), 0); } },
        { "one item's key", [&](const MediaList& l) { for (const auto& i : l) H::notifyRenderParamChanged(origin, i, exposure, 0.5); } },
        { "the items' edit", [&](const MediaList& l) { H::notifyItemsRenderParamsChanged(origin, l, MediaParams(), 0); } },
        { "the items' key", [&](const MediaList& l) { H::notifyItemsRenderParamChanged(origin, l, exposure, 0.5); } },
        { "the items' keys", [&](const MediaList& l) { H::notifyItemsRenderParamValuesChanged(origin, l, { exposure }, { 0.5 }); } },
        { "the items' attribute", [&](const MediaList& l) { H::notifyItemsEditValueChanged(origin, l, 2, 0.5); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        const MediaList items { newImage(0), newImage(0) };
        // Sent before the items are touched, because the undoable takes its copies on the notice;
        // sent later, it would copy the new values and the undo would restore nothing.
        c.send(items);
        for (const MediaItemPtr& item : items) {
            // The notices only announce the edit, so the test writes the new history and
            // parameters itself, as the second half of the change.
            auto image = std::static_pointer_cast<ImageMediaItem>(item);
            MediaParamsHistory history = image->history();
            history.setValue(exposure, 0.5);
            history.addEntry(0, QStringLiteral("Basic;;Exposure"));
            image->setHistory(history);
            image->setParams(history.params());
        }
        H::notifyItemsRenderParamsUpdated(origin, items);
        ASSERT_TRUE(undoer.commit(undoable.id()));
        EXPECT_EQ(undoer.undoDescription(), QStringLiteral("Basic"));
        ASSERT_TRUE(undoer.undo());
        // An invalid value means the key is absent again, which is stricter than a value reset to
        // 0.
        for (const MediaItemPtr& item : items)
            EXPECT_FALSE(std::static_pointer_cast<ImageMediaItem>(item)->params().value(exposure).isValid());
    }
}

// Changes by other handlers (the pool's updater) and properties outside the
// restored set record nothing; the undoable's own restores neither.
TEST_F(ItemUndo, OnlyTheModelsChangesAreRecorded)
{
    UpdaterStandIn updater;
    const MediaItemPtr item = newImage(1);
    // Neither change is recorded: the first has another origin, the second comes from the model
    // but concerns the title, which is not restored. The commit still makes a step, so the undo
    // below succeeds, leaves the 3 stars and has no message.
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&updater, item, MPR_StarRating, 3);
    MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_Title, QStringLiteral("Sea"));
    undoer.commit(undoable.id());
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(item->starRating(), 3);
    EXPECT_TRUE(undoer.lastMessage().isEmpty());

    // Undo, redo and undo write the rating through the same items. Had one of these restores been
    // recorded as a change, the undo count would not be back at 0.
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
    // The undo itself succeeds, since there is a step to leave; only the undoable's own signal
    // must stay away.
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ItemUndo, DeletedItemsAreForgottenByTheStoredSteps)
{
    const MediaItemPtr kept = newImage(1);
    const MediaItemPtr deleted = newImage(2);
    edit({ kept, deleted }, MPR_StarRating, 5);
    // The notice arrives after the step was stored, so the copies have to be taken out of existing
    // states. The undo then resets the kept item to 1 and leaves the deleted one at 5.
    AbstractMediaItemHandler::notifyBatch(3, { deleted }, AbstractMediaItemHandler::ItemsRemoved);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(kept->starRating(), 1);
    EXPECT_EQ(deleted->starRating(), 5);
    // The cast relies on the fragment being stored under this undoable's id. The raw pointer stays
    // usable while the stack keeps the state.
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
    // One step is seen from both sides: going back to the earlier state has to delete the copy,
    // going forward to the later one has to create it.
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

// A master removed outside the program takes its copies' pending re-creation
// and deletion with it; removing another item leaves them.
TEST_F(ItemUndo, RemovingAMasterForgetsTheStepsOnItsVirtualCopies)
{
    const auto fragmentIn = [this](const Undoer::State& state) {
        return static_cast<const MediaItemsUndoable::MediaItemsUndoStateFragmentData*>(
            state.fragments.value(undoable.id()).constData());
    };
    struct Case {
        const char* name;
        bool removeMaster;
        bool stepsKept;
    };
    // The control row comes first. Both rows use the same undoer, so the second also finds the
    // states of the first, but the counts look only for the id of their own copy.
    for (const Case& row : { Case { "other item removed", false, true }, Case { "master removed", true, false } }) {
        SCOPED_TRACE(row.name);
        const MediaItemPtr master = newImage(0);
        master->setMasterId(master->id());
        const MediaItemPtr copy = master->createVirtualCopy();
        ASSERT_FALSE(copy->isNull());
        ASSERT_NE(copy->id(), master->id());
        // Adding and then removing the copy, as two steps, puts its id into both the create and
        // the delete lists of the stored states.
        AbstractMediaItemHandler::notifyBatch(model.originId(), { copy }, AbstractMediaItemHandler::CopiesAdded);
        ASSERT_TRUE(undoer.commit(undoable.id()));
        AbstractMediaItemHandler::notifyBatch(model.originId(), { copy }, AbstractMediaItemHandler::CopiesRemoved);
        ASSERT_TRUE(undoer.commit(undoable.id()));

        const MediaItemPtr removed = row.removeMaster ? master : newImage(0);
        AbstractMediaItemHandler::notifyBatch(1, { removed }, AbstractMediaItemHandler::ItemsRemoved);
        // Every stored state, to undo or redo, still names the copy or none does:
        // undo would not bring back a copy of a vanished master.
        int toCreate = 0;
        int toDelete = 0;
        // Both stacks are searched, since a leftover entry on either side would still act on the
        // copy at some later undo or redo.
        for (const QVector<Undoer::State>* stack : { &undoer.undoStack(), &undoer.redoStack() }) {
            for (const Undoer::State& state : *stack) {
                const auto* fragment = fragmentIn(state);
                // A state may hold no fragment for this undoable; the lookup then yields a null
                // pointer.
                if (!fragment)
                    continue;
                toCreate += fragment->virtualCopiesToCreate.contains(copy->id()) ? 1 : 0;
                toDelete += fragment->virtualCopiesToDelete.contains(copy->id()) ? 1 : 0;
            }
        }
        EXPECT_EQ(toCreate > 0, row.stepsKept);
        EXPECT_EQ(toDelete > 0, row.stepsKept);
    }
}

// The item model makes another layer current as it writes any new edit:
// the edit announced, stored, the items updated.
TEST_F(ItemUndo, ACurrentLayerChangeIsAStepOfItsOwn)
{
    auto image = std::static_pointer_cast<ImageMediaItem>(newImage(0));
    MediaParams twoLayers;
    twoLayers.insertLayer(1, false);
    image->setHistory(MediaParamsHistory(twoLayers, QStringLiteral("Layer")));
    ASSERT_EQ(image->params().currentLayerIndex(), 0);
    // A step before the layer change: undoing the layer must leave these 2 stars alone.
    edit({ image }, MPR_StarRating, 2);
    // The notice goes first because the new parameters can only be compared with the item's
    // current ones until they are stored.
    const auto writeEdit = [&](const MediaParams& edit) {
        const QVariant value = QVariant::fromValue(edit);
        AbstractMediaItemHandler::notifyPropertyChanged(model.originId(), image, MPR_RenderParams, value);
        MediaItemsUpdaterPrivate::setMediaItemProperty(image, MPR_RenderParams, value);
        AbstractMediaItemHandler::notifyItemsUpdated(model.originId(), { image });
    };
    // A new edit on the same layer is no step of its own.
    MediaParams exposed = image->params();
    exposed.setValue(fourCharCode("EXva"), 0.5);
    writeEdit(exposed);
    ASSERT_TRUE(undoer.commit(undoable.id()));
    // The commit succeeds, yet the description is empty: only the exposure value differed, and the
    // layer index was 0 before and after.
    EXPECT_TRUE(undoer.undoDescription().isEmpty());

    // Built from the parameters just written, so the layer index is the only difference from the
    // item's state.
    MediaParams second = image->params();
    second.setCurrentLayer(1);
    writeEdit(second);
    ASSERT_TRUE(undoer.commit(undoable.id()));
    EXPECT_EQ(undoer.undoDescription(), QStringLiteral("current layer change"));

    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("current layer change"));
    EXPECT_EQ(image->params().currentLayerIndex(), 0);
    EXPECT_EQ(image->starRating(), 2);
    ASSERT_TRUE(undoer.redo());
    EXPECT_EQ(image->params().currentLayerIndex(), 1);
}

// A change of several properties with the edit history is known by its
// first property; a new history, one that changes only the crop too, by
// the panel name of its history.
TEST_F(ItemUndo, TheFirstPropertyOfAChangeNamesIt)
{
    const auto image = std::static_pointer_cast<ImageMediaItem>(newImage(0));
    const MediaParamsHistory start = image->history();
    // Starts from the image's present history, so each case adds one entry to those of the cases
    // before; the image itself is not changed here.
    const auto historyWith = [&](int key, const QVariant& value, const QString& text) {
        MediaParamsHistory history = image->history();
        history.setValue(key, value);
        history.addEntry(0, text);
        return QVariant::fromValue(history);
    };
    // The list order decides the name. With the orientation first, the fourth row is "orientation
    // changed" although its history says "Basic"; with the history first, the panel is used, so
    // the second row is "Crop".
    const struct {
        QVector<int> properties;
        int key;
        QVariant value;
        const char* historyText;
        const char* description;
    } cases[] = {
        { { MPR_EditHistory }, EditKey::CropAndRotation, QStringLiteral("0.1 0.1 0.8 0.8 0"), "Crop;;Straighten", "Crop" },
        { { MPR_EditHistory, MPR_RenderParams }, EditKey::AspectRatio, QStringLiteral("3x2"), "Crop;;Aspect", "Crop" },
        { { MPR_EditHistory }, fourCharCode("EXva"), 0.5, "Basic;;Something", "Basic" },
        { { MPR_Orientation, MPR_UncroppedSize, MPR_EditHistory }, fourCharCode("EXva"), 0.7, "Basic;;Something", "orientation changed" },
        { { MPR_Dimensions, MPR_EditHistory }, EditKey::CropAndRotation, QStringLiteral("0.2 0.2 0.6 0.6 0"), "Crop;;Straighten", "cropping" },
    };
    for (const auto& c : cases) {
        const QVariant history = historyWith(c.key, c.value, QString::fromLatin1(c.historyText));
        QVector<QVariant> values;
        // The values have to match the properties index by index, because the notice and the
        // writing loop below pair them by position.
        for (int property : c.properties) {
            if (property == MPR_EditHistory)
                values << history;
            else if (property == MPR_RenderParams)
                values << QVariant::fromValue(history.value<MediaParamsHistory>().params());
            else if (property == MPR_Orientation)
                values << 6;
            else
                values << QSize(10, 10);
        }
        AbstractMediaItemHandler::notifyPropertiesChanged(model.originId(), image, c.properties, values);
        for (int i = 0; i < c.properties.size(); ++i)
            MediaItemsUpdaterPrivate::setMediaItemProperty(image, c.properties.at(i), values.at(i));
        AbstractMediaItemHandler::notifyItemsUpdated(model.originId(), { image });
        ASSERT_TRUE(undoer.commit(undoable.id()));
        EXPECT_EQ(undoer.undoDescription(), QString::fromLatin1(c.description)) << c.description;
    }
    // Undoes until nothing is left, which takes back the steps of all cases in reverse order.
    while (undoer.undo()) {
    }
    // Stronger than equal contents: the image must have the very history data it began with. The
    // orientation, set to 6 by the fourth case, must be 1 again.
    EXPECT_TRUE(image->history().sharesDataWith(start));
    EXPECT_EQ(image->orientation(), 1);
}

// Each item copy of a stored step is a line of its own below the base text.
TEST(MediaItemsUndoable, DebugTextPutsEveryCopyOnItsOwnLine)
{
    const MediaItemPtr red = newImage(1);
    red->setProperty(MPR_ColorLabel, QStringLiteral("Red"));
    // Without copies or info the text is the label followed by three spaces and no further line.
    const MediaItemsUndoable::MediaItemsUndoStateFragmentData none({}, {}, 0);
    EXPECT_EQ(none.debugText(), QStringLiteral("Info:   "));
    // The item is passed in both maps, yet the text has a single line for it, which shows its
    // color label.
    MediaItemsUndoable::MediaItemsUndoStateFragmentData one({ { red->id(), red } }, { { red->id(), red } }, 0);
    one.info = QStringLiteral("label change");
    EXPECT_EQ(one.debugText(), QStringLiteral("Info:label change   \n\rRed"));
}

// An undo writes only the items it changes: the others keep their edit
// time and owe no sidecar.
TEST_F(ItemUndo, AnUndoStampsOnlyTheItemsItChanges)
{
    const MediaItemPtr first = newImage(1);
    const MediaItemPtr second = newImage(1);
    const QDateTime earlier = QDateTime::fromString(QStringLiteral("2020-05-01T10:00:00Z"), Qt::ISODate);
    first->setProperty(MPR_EditTime, earlier);
    second->setProperty(MPR_EditTime, earlier);
    edit({ first }, MPR_StarRating, 4);
    edit({ second }, MPR_StarRating, 5);

    // Counts the updates of origin 8 that contain the first item; the undo of the second item's
    // step must not cause one.
    int written = 0;
    struct Counter : MediaItemHandler<-1>
    {
        const MediaItemPtr* watched = nullptr;
        int* count = nullptr;
        void mediaItemsUpdated(int origin, const MediaList& items) override
        {
            if (origin == 8 && items.contains(*watched))
                ++*count;
        }
    } counter;
    // The pointers are set before the undo, as the handler follows them without a null check once
    // an update of origin 8 arrives.
    counter.watched = &first;
    counter.count = &written;
    // The edits may have moved the edit time, so it is set back; a stamp by the undo would then
    // show as a later time.
    first->setProperty(MPR_EditTime, earlier);
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(second->starRating(), 1);
    EXPECT_GT(second->property(MPR_EditTime).toDateTime(), earlier);
    EXPECT_EQ(first->starRating(), 4);
    EXPECT_EQ(first->property(MPR_EditTime).toDateTime(), earlier);
    EXPECT_EQ(written, 0);
    // Now the first item's own step is undone, and its rating and its edit time must both change.
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(first->starRating(), 1);
    EXPECT_GT(first->property(MPR_EditTime).toDateTime(), earlier);
}

// A step copies no item: the copies of items that the step left alone are
// the very copies of the step before.
TEST_F(ItemUndo, StepsShareTheCopiesOfItemsTheyLeaveAlone)
{
    const MediaItemPtr first = newImage(1);
    const MediaItemPtr second = newImage(1);
    edit({ first }, MPR_StarRating, 4);
    edit({ second }, MPR_StarRating, 5);
    // Returns the map by value, so the result does not depend on the fragment pointer used to get
    // it.
    const auto copiesIn = [this](const Undoer::State& state) {
        return static_cast<const MediaItemsUndoable::MediaItemsUndoStateFragmentData*>(
                   state.fragments.value(undoable.id()).constData())
            ->itemCopies;
    };
    // The last undo state is the one after the first edit, the last redo state the one after the
    // second. The first item has 4 stars in both.
    const MediaItemPtr afterFirst = copiesIn(undoer.undoStack().last()).value(first->id());
    const MediaItemPtr now = copiesIn(undoer.redoStack().last()).value(first->id());
    ASSERT_TRUE(afterFirst);
    // Compares addresses, not contents: an equal but separate copy would fail, since each step
    // would then cost a copy of every item.
    EXPECT_EQ(afterFirst.get(), now.get());
    EXPECT_EQ(afterFirst->starRating(), 4);
    EXPECT_EQ(copiesIn(undoer.redoStack().last()).value(second->id())->starRating(), 5);
    EXPECT_EQ(copiesIn(undoer.undoStack().last()).value(second->id())->starRating(), 1);
}

TEST(MediaItemsSelectionUndoable, SelectionStepsRestoreCurrentAndSelectedItems)
{
    ensureUndoTestApplication();
    const MediaList items { newImage(0), newImage(0), newImage(0) };
    QStandardItemModel model(3, 1);
    // Each row carries its media item under role 257, so that an index of the selection can be
    // turned into an item.
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 0), QVariant::fromValue(items.at(row)), 257);
    QItemSelectionModel selection(&model);
    auto* undoable = new MediaItemsSelectionUndoable(&selection);
    Undoer undoer;
    undoer.registerUndoable(undoable);
    QList<std::pair<QUuid, int>> restored;
    // The handler reads the id through the pointer, so a deleted current item must arrive as an
    // empty item with a null id, not as a null pointer.
    QObject::connect(undoable, &MediaItemsSelectionUndoable::undoableStateChanged,
                     [&](MediaItemPtr current, MediaList selected) { restored << std::make_pair(current->id(), int(selected.size())); });

    // The first commit has row 0 current and selected, the second rows 0 and 1 selected. The third
    // has rows 0 and 2: still two items with the same current one.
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
    // Acts on the states already stored; the selection model keeps its rows.
    undoer.invalidate(&reason);
    ASSERT_TRUE(undoer.undo());
    ASSERT_EQ(restored.size(), 1);
    EXPECT_TRUE(restored.last().first.isNull());
    // The undo returns to the state with rows 0 and 1 selected. The item of row 0 was deleted, so
    // one selected item is left.
    EXPECT_EQ(restored.last().second, 1);
}
