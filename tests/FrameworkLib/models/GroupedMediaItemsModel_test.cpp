/*
 * Drives a grouped media model through loads, filter and sort changes, item updates and searches,
 * and checks both the rows it shows and the signals it sends. A typical test fills the shared
 * pool, creates a model over it, attaches a model tester and then chooses a folder, which starts
 * the first load. An item change has three stages: the coming value is announced, the value is
 * stored, and an update notice makes the model carry out what it prepared. Many tests end by
 * comparing the rows with those of a second model reset over the same pool, which must be up to
 * date by then.
 */
#include "BrowserTestItems.h"
#include "ConsoleLines.h"
#include "FilterSortSettings.h"
#include "GroupedMediaItemsModel.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsUpdaterPrivate.h"
#include "ScriptedGroupedModel.h"
#include "TemporaryHome.h"
#include "SharedSettings.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace {

using Model = MediaItemsModel;
using Index = OrderedMediaCollection::Index;

// Day 0 is 1 January 2024, and the minute comes from the day as well: day 40 gives 10 February at
// 12:16. Two items made for the same day therefore have equal times, which forces the sort to
// break a tie.
std::shared_ptr<ImageMediaItem> timedItem(const QString& path, int stars, const QString& label, int day)
{
    auto item = browserItem(path, stars, label);
    item->setProperty(MPR_CaptureTime, QDateTime(QDate(2024, 1, 1).addDays(day), QTime(12, day % 24), Qt::UTC));
    return item;
}

// The rows as text: one line per group, its key and its items' names.
QStringList rowsOf(const QAbstractItemModel& model)
{
    // Only the public model interface is used, so the text shows what a view would get. A group
    // with two items reads like "1: /p/a/1.jpg,/p/a/3.jpg"; the folder text already ends in a
    // slash, so the file name is simply appended.
    QStringList lines;
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        QStringList names;
        for (int r = 0; r < model.rowCount(group); ++r)
            names << model.index(r, 0, group).data(Model::PathTextRole).toString()
                    + model.index(r, 0, group).data(Model::FileNameTextRole).toString();
        lines << group.data().toString() + QStringLiteral(": ") + names.join(QLatin1Char(','));
    }
    return lines;
}

// Whether every group lists its items in the collection's item order, asked
// of compareItems pair by pair (a mirrored group shows it reversed).
bool itemsInOrder(const OrderedMediaCollection& collection)
{
    // Equal neighbours fail as well, because each comparison must come out strictly below zero:
    // two items that compare as 0 would leave their order open. Groups with no item or one item
    // pass, and the last item of a group is not compared with the first of the next.
    const MediaCollectionParams& params = collection.params();
    const int sign = params.isMirrored() ? -1 : 1;
    for (int g = 0; g < collection.keyCount(); ++g)
        for (int r = 0; r + 1 < collection.itemCount(g); ++r)
            if (OrderedMediaCollection::compareItems(*collection.at(Index(g, r)), *collection.at(Index(g, r + 1)),
                                                     params.sortProperty)
                    * sign
                >= 0)
                return false;
    return true;
}

// Keywords and search text are not carried over, so freshRows suits a model without a search in
// force; the search tests spell out their rows instead.
void copySettings(const FilterSortSettings& from, FilterSortSettings& to)
{
    to.setSortField(from.sortField());
    to.setGroupBy(from.groupBy());
    to.setSortOrder(from.sortOrder());
    to.setRatingComparison(from.ratingComparison());
    to.setRating(from.rating());
    to.setFlagFilter(from.flagFilter());
    to.setColorLabelFilter(from.colorLabelFilter());
    to.setRecursive(from.recursive());
    to.setPathsFilter(from.pathsFilter());
}

// The fixture owns the item pool. The models are locals of the tests and are handed a pointer to
// it, so they are gone before the pool is.
class GroupedModelTest : public ::testing::Test
{
protected:
    // The test framework calls this after the members are constructed, so home is in place when
    // the settings path is worked out again.
    void SetUp() override { SharedSettings::updateFilePath(); }
    // Members are destroyed after this call, so home still exists here.
    void TearDown() override { SharedSettings::updateFilePath(); }

    // Choosing the folder replaces the whole paths filter and makes the model load, so a test
    // prepares its pool, and a sort field that should hold from the start, before calling it.
    void show(ScriptedGroupedModel& model, const QString& folder = QStringLiteral("/p/"))
    {
        model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(folder) });
    }
    // Builds a second model over the same pool, copies the settings and resets it, so its rows
    // come from one full load with no history of changes. The result is only comparable if the
    // pool already reflects what the tested model was told.
    QStringList freshRows(const ScriptedGroupedModel& model)
    {
        ScriptedGroupedModel fresh(&pool);
        copySettings(*model.filterSortSettings(), *fresh.filterSortSettings());
        // The reset comes after the settings, so the rows are built with the final sort, grouping
        // and filters.
        fresh.resetModel();
        return rowsOf(fresh);
    }
    // The pool grows before the notice goes out, so whatever reads it in response already finds
    // the item.
    void addToPool(const MediaItemPtr& item)
    {
        pool.append(item);
        AbstractMediaItemHandler::notifyBatch(9, { item }, AbstractMediaItemHandler::ItemsAdded);
    }

    // Declared before pool, so it is constructed first and destroyed last.
    TemporaryHome home;
    MediaList pool;
};

TEST_F(GroupedModelTest, AnEmptySourceHasNoRows)
{
    ScriptedGroupedModel model(&pool);
    // Attached before the folder is chosen, so the first load is checked too. In Fatal mode a
    // breach of the item model contract ends the run instead of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasChildren());
    // Flat row 0 is already out of range here; the look-up answers with an invalid index.
    EXPECT_FALSE(model.indexForFlatRow(0).isValid());
    EXPECT_EQ(model.mediaItemCount(), 0);
    EXPECT_FALSE(Model::firstItemIndex(&model).isValid());
}

TEST_F(GroupedModelTest, ItemsAreGroupedByTheirKeyAndAddressedByFlatRow)
{
    // Two subfolders of /p/ supply the shown items, with the recursive setting left as it starts.
    // The fourth item has the highest rating but lies elsewhere, so a group for 5 would show that
    // the folder was ignored.
    pool = { browserItem("/p/b/2.jpg", 3), browserItem("/p/a/1.jpg", 1), browserItem("/p/a/3.jpg", 1),
             browserItem("/elsewhere/x.jpg", 5) };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::StarRatingRole);
    show(model);
    // Only the folder's items; ratings 3 and 1 are the groups, more stars first.
    EXPECT_EQ(rowsOf(model), (QStringList { "3: /p/b/2.jpg", "1: /p/a/1.jpg,/p/a/3.jpg" }));
    EXPECT_EQ(model.totalMediaItemsCount(), 3);
    // Row 2 is one past the end of the one-star group, which holds rows 0 and 1.
    EXPECT_EQ(model.index(2, 0, model.index(1, 0)), QModelIndex());
    // Flat rows count items across the groups and skip the group rows: the three-star group takes
    // flat row 0 and the one-star group 1 and 2, so flat row 2 is row 1 of group 1.
    const QModelIndex third = model.indexForFlatRow(2);
    EXPECT_EQ(third.parent().row(), 1);
    EXPECT_EQ(third.row(), 1);
    EXPECT_EQ(model.positionOf(third), 2);
    EXPECT_EQ(model.flatRowOfGroup(model.index(0, 0)), 0);
    EXPECT_EQ(model.flatRowOfGroup(model.index(1, 0)), 1);
    // The question only makes sense for a group row; an item row is answered with -1.
    EXPECT_EQ(model.flatRowOfGroup(third), -1);
    EXPECT_EQ(model.indexForUuid(pool.at(2)->id()), third);
    EXPECT_EQ(model.indexOfMediaItem(pool.at(2)), third);
    // In the pool but outside the folder, so it has no row.
    EXPECT_FALSE(model.indexOfMediaItem(pool.at(3)).isValid());
    EXPECT_EQ(model.data(third, 13), QVariant());
    // Descending order shows the last group first.
    model.filterSortSettings()->setSortOrder(Qt::DescendingOrder);
    // The groups change places, while the two items inside the one-star group keep their name
    // order.
    EXPECT_EQ(rowsOf(model), (QStringList { "1: /p/a/1.jpg,/p/a/3.jpg", "3: /p/b/2.jpg" }));
    // The two one-star items now take flat rows 0 and 1, so the three-star group begins at 2.
    EXPECT_EQ(model.flatRowOfGroup(model.index(1, 0)), 2);
}

TEST_F(GroupedModelTest, NarrowingRemovesRowsAndWideningBringsThemBackWithoutThePool)
{
    // Numbers are padded to two digits so that name order and number order agree. Ratings run from
    // 0 to 5 twice, which leaves four items, two with 4 and two with 5, once the filter asks for
    // 4.
    for (int i = 0; i < 12; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), i % 6));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    const QStringList all = rowsOf(model);
    // Taken after the first load, so an unchanged count later proves that widening did not load
    // again.
    const int loads = model.loads;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    model.filterSortSettings()->setRating(4);
    EXPECT_EQ(model.mediaItemCount(), 4);
    // Narrowing keeps the order of the remaining rows, so it is told as row removals and needs no
    // layout change.
    EXPECT_EQ(layouts.count(), 0);
    model.filterSortSettings()->setRating(0);
    EXPECT_EQ(rowsOf(model), all);
    EXPECT_EQ(model.loads, loads);
    // A reset would invalidate the persistent indexes and selections that views hold, so neither
    // direction may use one.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.totalMediaItemsCount(), 12);
}

// A narrower filter takes adjacent whole groups away as one removal of
// group rows, and adjacent items of one group as one removal of item rows.
TEST_F(GroupedModelTest, NarrowingRemovesAdjacentGroupsAndItemsInOneRemovalEach)
{
    // Ratings 1 to 5 occur twice, so each of the five groups holds two items.
    for (int i = 0; i < 10; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i), 1 + i % 5));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::StarRatingRole);
    show(model);
    ASSERT_EQ(model.rowCount(), 5); // 5, 4, 3, 2 and 1 stars
    // Created after the first rows are in place, so only the narrowing is counted.
    QSignalSpy removals(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    model.filterSortSettings()->setRating(4);
    ASSERT_EQ(removals.count(), 1);
    // An invalid parent marks the removal of group rows. The groups for 5 and 4 stars stay at rows
    // 0 and 1, and rows 2 to 4 leave together, taking their items with them.
    EXPECT_FALSE(removals.at(0).at(0).value<QModelIndex>().isValid());
    EXPECT_EQ(removals.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removals.at(0).at(2).toInt(), 4);
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

// A group row's persistent index follows its group through a new order;
// inverting twice brings every persistent index back.
TEST_F(GroupedModelTest, GroupRowsKeepTheirPersistentIndexesThroughANewOrder)
{
    // The ratings 1, 2, 3 repeat, giving the groups {2, 5}, {1, 4} and {0, 3} from the top.
    for (int i = 0; i < 6; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i), 1 + i % 3));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::StarRatingRole);
    show(model);
    ASSERT_EQ(model.rowCount(), 3);
    const QPersistentModelIndex first(model.index(0, 0));
    // This is 3.jpg, the second item of the one-star group, so an index below a group that changes
    // its row is followed as well.
    const QPersistentModelIndex item(model.index(1, 0, model.index(2, 0)));
    const QString firstKey = first.data().toString();
    model.filterSortSettings()->setSortOrder(Qt::DescendingOrder);
    ASSERT_TRUE(first.isValid());
    // With three groups reversed, group row 0 becomes row 2; the key compared next shows that the
    // index still means the same group.
    EXPECT_EQ(first.row(), 2);
    EXPECT_EQ(first.data().toString(), firstKey);
    model.filterSortSettings()->setSortOrder(Qt::AscendingOrder);
    EXPECT_EQ(first, model.index(0, 0));
    EXPECT_EQ(item, model.index(1, 0, model.index(2, 0)));
}

TEST_F(GroupedModelTest, WhileTheSourceLoadsWideningTakesWhatThePoolHoldsAndLaterBatchesAreNotShownTwice)
{
    // The rating equals the file number, so a filter for 2 lets exactly one of the three items
    // loaded first through.
    for (int i = 0; i < 6; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i), i));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.answered = 3; // ratings 0, 1, 2 are in memory, the rest on the way
    model.complete = false;
    show(model);
    EXPECT_EQ(model.mediaItemCount(), 3);
    EXPECT_FALSE(model.isSourceComplete());
    // Narrowing needs nothing that is not shown.
    model.filterSortSettings()->setRating(2);
    EXPECT_EQ(model.mediaItemCount(), 1);
    EXPECT_EQ(model.poolAsks, 0);
    // Widening asks the pool, which holds the whole folder by now.
    model.filterSortSettings()->setRating(0);
    EXPECT_EQ(model.poolAsks, 1);
    // All six, including those rated 3 to 5 that the load has not delivered yet.
    EXPECT_EQ(model.mediaItemCount(), 6);
    EXPECT_EQ(model.totalMediaItemsCount(), 6);
    // The load's last batch brings what is shown already.
    model.addMoreMediaItems(VirtualPath::parseFolder(QStringLiteral("/p/")), pool.mid(3), false);
    // The batch repeats the items rated 3 to 5; if items already held were not recognised, the
    // count would be 9.
    EXPECT_EQ(model.mediaItemCount(), 6);
    EXPECT_EQ(model.totalMediaItemsCount(), 6);
    // The last argument of the batch, false, said that no more will follow, which completes the
    // source.
    EXPECT_TRUE(model.isSourceComplete());
    EXPECT_EQ(model.sourceCollection().size(), 6);
    // Complete now: widening is served by the model.
    model.filterSortSettings()->setRating(4);
    model.filterSortSettings()->setRating(0);
    // Still the one question from before: a complete source also holds the items that the filter
    // hides.
    EXPECT_EQ(model.poolAsks, 1);
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

TEST_F(GroupedModelTest, ANewSortFieldIsOneLayoutChangeThatKeepsTheCurrentItem)
{
    // Days run down from 40 to 8 as the file number rises, so sorting by time reverses the name
    // order.
    for (int i = 0; i < 9; ++i)
        pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(i), 5 - i % 5, QString(), 40 - i * 4));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    const MediaItemPtr chosen = pool.at(4);
    // The selection model keeps the current item as a persistent index, so it survives a new order
    // only if the layout change maps such indexes to their new rows.
    model.selectionModel()->setCurrentIndex(model.indexOfMediaItem(chosen), QItemSelectionModel::ClearAndSelect);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.filterSortSettings()->setSortField(Model::CaptureTimeRole);
    // Grouping by 1 gathers the days into months: days 40, 36 and 32 fall in February, the other
    // six in January.
    model.filterSortSettings()->setGroupBy(1);
    model.filterSortSettings()->setSortOrder(Qt::DescendingOrder);
    // One for each of the three settings calls.
    EXPECT_EQ(layouts.count(), 3);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.mediaItem(model.selectionModel()->currentIndex()), chosen);
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

TEST_F(GroupedModelTest, RemovalsAreAnnouncedInRunsFromTheLastRowUp)
{
    for (int i = 0; i < 12; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    // The indexes below assume that all twelve items share one group, here keyed by their folder.
    ASSERT_EQ(model.rowCount(), 1);
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    // The indexes form two runs in group 0: rows 3 to 5, and row 9 alone.
    model.removeMediaItemsAt({ Index(0, 3), Index(0, 4), Index(0, 5), Index(0, 9) });
    ASSERT_EQ(removing.count(), 2);
    // The higher run goes first. If rows 3 to 5 went first, row 9 would shift to row 6 and the
    // remaining number would name another item.
    EXPECT_EQ(removing.at(0).at(1).toInt(), 9);
    EXPECT_EQ(removing.at(0).at(2).toInt(), 9);
    EXPECT_EQ(removing.at(1).at(1).toInt(), 3);
    EXPECT_EQ(removing.at(1).at(2).toInt(), 5);
    EXPECT_EQ(model.mediaItemCount(), 8);
}

TEST_F(GroupedModelTest, WhenTheCurrentItemsRowsGoTheCurrentMovesToANeighbourAndTheSelectionStays)
{
    // Rated 3: a0 … a3; rated 2: b0, b1; rated 1: c0.
    for (const char* name : { "a0", "a1", "a2", "a3" })
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(QLatin1String(name)), 3));
    pool.append(browserItem("/p/b0.jpg", 2));
    pool.append(browserItem("/p/b1.jpg", 2));
    pool.append(browserItem("/p/c0.jpg", 1));
    // Cuts the name at the first dot, so a1.jpg gives a1; an invalid index gives an empty string.
    const auto nameOf = [](const QModelIndex& index) {
        return index.data(Model::FileNameTextRole).toString().section(QLatin1Char('.'), 0, 0);
    };
    // One removal, with the current item before it and the one expected after it. The new current
    // item is the first survivor after the removed run in the same group, else the last one before
    // it, else the first item of the next group. With none of these there is no current item, even
    // if earlier groups still have rows.
    struct Case
    {
        const char* current;
        // Group and item rows as they stand before the removal.
        QVector<Index> removed;
        bool take; // one row, through takeMediaItemAt
        // An item other than the current one and outside the removed rows, so the selection must
        // come through untouched.
        const char* selected;
        const char* expected; // empty: no current item
    };
    const Case cases[] = {
        { "a1", { Index(0, 1), Index(0, 2) }, false, "c0", "a3" }, // the item after the run
        { "a3", { Index(0, 2), Index(0, 3) }, false, "b0", "a1" }, // the group's end: the item before
        { "b1", { Index(1, 0), Index(1, 1) }, false, "a0", "c0" }, // the whole group: the next group's first
        { "c0", { Index(2, 0) }, false, "a0", "" }, // the last group: nothing after it
        { "a3", { Index(0, 0) }, false, "b1", "a3" }, // rows before it in its group
        { "a2", { Index(0, 0), Index(0, 2) }, false, "b0", "a3" }, // two runs, one holding it
        { "b0", { Index(0, 0), Index(0, 1), Index(0, 2), Index(0, 3) }, false, "c0", "b0" }, // a group before
        { "b1", { Index(1, 1) }, true, "a2", "b0" },
        { "c0", { Index(2, 0) }, true, "b1", "" },
    };
    // Each case starts with its own model over the unchanged pool, so a removal does not carry
    // over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " of " + std::to_string(c.removed.size()) + " removed, expecting "
                     + c.expected);
        ScriptedGroupedModel model(&pool);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.filterSortSettings()->setSortField(Model::StarRatingRole);
        show(model);
        // The index pairs in the table only mean the named items if the rows start out like this.
        ASSERT_EQ(rowsOf(model),
                  (QStringList { "3: /p/a0.jpg,/p/a1.jpg,/p/a2.jpg,/p/a3.jpg", "2: /p/b0.jpg,/p/b1.jpg",
                                 "1: /p/c0.jpg" }));
        // Asks the model about one pool item after another and compares names, so a name that is
        // not shown gives an invalid index.
        const auto byName = [&](const char* name) {
            for (const MediaItemPtr& item : pool)
                if (nameOf(model.indexOfMediaItem(item)) == QLatin1String(name))
                    return model.indexOfMediaItem(item);
            return QModelIndex();
        };
        QItemSelectionModel* selection = model.selectionModel();
        // Persistent, because removing rows above it changes its row number; the same index is
        // compared again after the removal.
        const QPersistentModelIndex selected = byName(c.selected);
        selection->select(selected, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current index without touching the selection made just before, so
        // current and selected are two different items.
        selection->setCurrentIndex(byName(c.current), QItemSelectionModel::NoUpdate);
        // Connected after the setup, so its count covers the removal only.
        QSignalSpy selectionChanges(selection, &QItemSelectionModel::selectionChanged);
        if (c.take)
            model.takeMediaItemAt(c.removed.first());
        else
            model.removeMediaItemsAt(c.removed);
        const QModelIndex current = selection->currentIndex();
        // Reads the first character: an empty string means that no current item is expected.
        if (*c.expected) {
            // The current index must be an item row; a group row has no valid parent.
            EXPECT_TRUE(current.parent().isValid());
            EXPECT_EQ(nameOf(current), QLatin1String(c.expected));
        } else {
            EXPECT_FALSE(current.isValid());
        }
        // None of the removed rows was selected, so moving the current item must not report a
        // changed selection either.
        EXPECT_EQ(selectionChanges.count(), 0);
        EXPECT_EQ(selection->selectedIndexes(), (QModelIndexList { selected }));
        EXPECT_EQ(nameOf(selected), QLatin1String(c.selected));
    }
}

TEST_F(GroupedModelTest, OneBatchBothChangesDataAndRemovesRows)
{
    const auto stays = browserItem("/p/a.jpg", 3);
    const auto leaves = browserItem("/p/b.jpg", 3);
    pool = { stays, leaves, browserItem("/p/c.jpg", 5) };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    // All three items pass this filter at first, so the batch alone is responsible for the row
    // that goes.
    model.filterSortSettings()->setRating(2);
    ASSERT_EQ(model.mediaItemCount(), 3);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // One changing/updated pair for both from another handler (ratings read
    // from the catalog): a's new rating keeps it in the filter, b's takes it
    // out. The batch cannot hold both kinds and says so, yet both kinds of
    // change are applied.
    ConsoleLines console;
    RecordingItemHandler catalog;
    // Both values are first announced while the items still hold the old ones. They are stored
    // next, and the update notice comes last, so the rows are brought up to date from values that
    // are already in place.
    AbstractMediaItemHandler::notifyPropertyChanged(catalog.originId(), stays, MPR_StarRating, 4);
    AbstractMediaItemHandler::notifyPropertyChanged(catalog.originId(), leaves, MPR_StarRating, 1);
    MediaItemsUpdaterPrivate::setMediaItemProperty(stays, MPR_StarRating, 4);
    MediaItemsUpdaterPrivate::setMediaItemProperty(leaves, MPR_StarRating, 1);
    AbstractMediaItemHandler::notifyItemsUpdated(catalog.originId(), { stays, leaves });
    EXPECT_EQ(console.count(QStringLiteral("OrderedMediaItemsModel::pushChanges: Mixed change types. ct1: 1 ct2: 3")),
              1);
    EXPECT_EQ(model.mediaItemCount(), 2);
    EXPECT_FALSE(model.indexOfMediaItem(leaves).isValid());
    EXPECT_EQ(removed.count(), 1);
    bool staysAnnounced = false;
    // The change may be spread over several signals, so it is enough that one of them starts at
    // this item.
    for (const auto& args : changed)
        staysAnnounced |= model.mediaItem(args.at(0).toModelIndex()) == stays;
    EXPECT_TRUE(staysAnnounced);
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

TEST_F(GroupedModelTest, AnAttributeChangeWhileAnotherIsPendingIsAnnouncedAndLeavesTheOtherPending)
{
    const auto leaving = browserItem("/p/a.jpg", 3);
    const auto layered = browserItem("/p/b.jpg", 3);
    pool = { leaving, layered };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    model.filterSortSettings()->setRating(2);
    ASSERT_EQ(model.mediaItemCount(), 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // a's new rating takes it out of the filter once stored; meanwhile b's
    // current layer changes and is applied on its own.
    AbstractMediaItemHandler::notifyPropertyChanged(9, leaving, MPR_StarRating, 1);
    // Announcing has only prepared the removal: a keeps its row until its own update arrives.
    ASSERT_EQ(int(model.pendingChanges().pendingType), int(ChangeType::Removed));
    AbstractMediaItemHandler::notifyEditValueChanged(9, layered, 1, 2);
    EXPECT_EQ(int(model.pendingChanges().pendingType), int(ChangeType::AttributeChanged));
    // The prepared removal is set aside here, because the layer change now takes the pending
    // place.
    EXPECT_EQ(model.stashedChanges().size(), 1);
    // Only b is named, so only the layer change may be carried out.
    AbstractMediaItemHandler::notifyItemsUpdated(9, { layered });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(model.mediaItem(changed.at(0).at(0).toModelIndex()), layered);
    // Just the one role, so a view need not refresh anything else of the row.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int> { Model::CurrentLayerRole });
    EXPECT_EQ(removed.count(), 0);
    // The interrupted change is pending again and goes on with a's update.
    EXPECT_TRUE(model.stashedChanges().isEmpty());
    EXPECT_EQ(int(model.pendingChanges().pendingType), int(ChangeType::Removed));
    // The rating is stored only now, between its announcement and its update, with a whole layer
    // change already done in the meantime.
    MediaItemsUpdaterPrivate::setMediaItemProperty(leaving, MPR_StarRating, 1);
    AbstractMediaItemHandler::notifyItemsUpdated(9, { leaving });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(model.indexOfMediaItem(leaving).isValid());
    EXPECT_TRUE(model.indexOfMediaItem(layered).isValid());
    EXPECT_TRUE(model.pendingChanges().isEmpty());
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

// A row move as a spy saw it: source group row and item row, target group
// row and the row it goes before (counted before the move).
QVector<int> moveOf(const QList<QVariant>& args)
{
    // The signal's third argument, the last moved row, is left out, as the tests expect moves of
    // one row. For example, { 0, 2, 1, 0 } takes item row 2 of group 0 to the front of group 1.
    return { args.at(0).toModelIndex().row(), args.at(1).toInt(), args.at(3).toModelIndex().row(), args.at(4).toInt() };
}

// Keeps the order of the signals, because the row numbers of each move count from the state the
// previous move left.
QVector<QVector<int>> movesOf(const QSignalSpy& spy)
{
    QVector<QVector<int>> moves;
    for (const auto& args : spy)
        moves << moveOf(args);
    return moves;
}

// Group rows taken from or put into the top level, as (first, last) pairs.
QVector<QVector<int>> topLevelRows(const QSignalSpy& spy)
{
    // Item rows have a valid parent and are skipped. The tests therefore also compare the spy's
    // plain count, which shows that no item rows were inserted or removed besides.
    QVector<QVector<int>> rows;
    for (const auto& args : spy)
        if (!args.at(0).toModelIndex().isValid())
            rows << QVector<int> { args.at(1).toInt(), args.at(2).toInt() };
    return rows;
}

TEST_F(GroupedModelTest, ABatchOfMovesIsAnnouncedAsRowMovesAndAnEmptiedGroupGoes)
{
    // Ratings 0, 1, 2, 0, 1, 2, sorted by rating: one group per rating,
    // higher ratings first, each by name: {2, 5}, {1, 4}, {0, 3}.
    for (int i = 0; i < 6; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i), i % 3));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::StarRatingRole);
    show(model);
    ASSERT_EQ(model.rowCount(), 3);
    // Follows 3.jpg, which leaves a group that then disappears.
    QPersistentModelIndex current = model.indexOfMediaItem(pool.at(3));
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moving(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const MediaList raised { pool.at(0), pool.at(3), pool.at(4) };
    // The notice gives one value for all three items. Their stored ratings are still the old ones
    // at this point, so the model can note the rows they start from.
    AbstractMediaItemHandler::notifyItemsPropertyChanged(9, raised, MPR_StarRating, 2);
    EXPECT_EQ(int(model.pendingChanges().pendingType), int(ChangeType::Moved));
    EXPECT_EQ(model.pendingChanges().moveFrom.size(), 3);
    for (const MediaItemPtr& item : raised)
        MediaItemsUpdaterPrivate::setMediaItemProperty(item, MPR_StarRating, 2);
    AbstractMediaItemHandler::notifyItemsUpdated(9, raised);
    // One move each, in turn: 0 to the front of {2, 5}; 3, now first of
    // its group, between 2 and 5 of {0, 2, 5}; its group is empty and goes;
    // 4 from {1, 4} before 5 of {0, 2, 3, 5}.
    const QVector<QVector<int>> expected { { 2, 0, 0, 0 }, { 2, 0, 0, 2 }, { 1, 1, 0, 3 } };
    // Both signals of a move must carry the same numbers, or a view would carry out another move
    // than the one it prepared for.
    EXPECT_EQ(movesOf(moving), expected);
    EXPECT_EQ(movesOf(moved), expected);
    // The group for rating 0 loses first 0 and then 3; once it is empty, its group row 2 is
    // removed.
    EXPECT_EQ(topLevelRows(removed), (QVector<QVector<int>> { { 2, 2 } }));
    // Moved items are not told as removed and inserted again, so the emptied group is the only
    // removal and there is no insertion.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(layout.count(), 0);
    // Each moved item is announced once, with the rating among the roles.
    ASSERT_EQ(changed.count(), 3);
    for (const auto& args : changed)
        EXPECT_TRUE(args.at(2).value<QVector<int>>().contains(Model::StarRatingRole));
    ASSERT_EQ(model.rowCount(), 2);
    QStringList names;
    for (int g = 0; g < model.rowCount(); ++g) {
        QStringList group;
        for (int r = 0; r < model.rowCount(model.index(g, 0)); ++r)
            group << model.index(r, 0, model.index(g, 0)).data(Model::FileNameTextRole).toString();
        names << group.join(QLatin1Char(','));
    }
    EXPECT_EQ(names, (QStringList { "0.jpg,2.jpg,3.jpg,4.jpg,5.jpg", "1.jpg" }));
    // The persistent index went along with the item to row 2 of the first group.
    EXPECT_EQ(model.mediaItem(current), pool.at(3));
    EXPECT_TRUE(model.pendingChanges().isEmpty());
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

TEST_F(GroupedModelTest, TwoBatchesOfMovesBeforeOneUpdateMoveOnlyTheirItems)
{
    // Ratings 0, 1, 2, 0, 1, 2 as groups {2, 5}, {1, 4}, {0, 3}.
    for (int i = 0; i < 6; ++i)
        pool.append(browserItem(QStringLiteral("/p/%1.jpg").arg(i), i % 3));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::StarRatingRole);
    show(model);
    ASSERT_EQ(model.rowCount(), 3);
    MediaList movedItems;
    // The signal comes before the rows change, so the source rows still lead to the items about to
    // move.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved,
                     [&](const QModelIndex& parent, int first, int last) {
                         for (int r = first; r <= last; ++r)
                             movedItems << model.mediaItem(model.index(r, 0, parent));
                     });
    const MediaList raised { pool.at(0), pool.at(3) };
    const MediaList lowered { pool.at(1), pool.at(5) };
    AbstractMediaItemHandler::notifyItemsPropertyChanged(9, raised, MPR_StarRating, 2);
    // The second announcement arrives while the first is pending and no value is stored yet, so
    // both sets of moves have to wait side by side for the one update that names all four items.
    AbstractMediaItemHandler::notifyItemsPropertyChanged(9, lowered, MPR_StarRating, 0);
    for (const MediaItemPtr& item : raised)
        MediaItemsUpdaterPrivate::setMediaItemProperty(item, MPR_StarRating, 2);
    for (const MediaItemPtr& item : lowered)
        MediaItemsUpdaterPrivate::setMediaItemProperty(item, MPR_StarRating, 0);
    AbstractMediaItemHandler::notifyItemsUpdated(9, raised + lowered);
    const MediaList changedItems = raised + lowered;
    // Items 2 and 4 keep their ratings and must not be moved just because their neighbours are.
    for (const MediaItemPtr& item : qAsConst(movedItems))
        EXPECT_TRUE(changedItems.contains(item));
    // Ratings 2, 0, 2, 2, 1, 0: {0, 2, 3}, {4}, {1, 5}.
    QStringList names;
    for (int g = 0; g < model.rowCount(); ++g) {
        QStringList group;
        for (int r = 0; r < model.rowCount(model.index(g, 0)); ++r)
            group << model.index(r, 0, model.index(g, 0)).data(Model::FileNameTextRole).toString();
        names << group.join(QLatin1Char(','));
    }
    EXPECT_EQ(names, (QStringList { "0.jpg,2.jpg,3.jpg", "4.jpg", "1.jpg,5.jpg" }));
    EXPECT_TRUE(model.pendingChanges().isEmpty());
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

// One item's new time moves its row: inside its day, to another day, out
// of a day it was alone in (the day's row goes), into a day of its own
// (the day's row comes first).
QDateTime dayAndTime(int day, int hour, int minute = 0)
{
    // The times are fixed to UTC, so they do not depend on the time zone of the machine.
    return QDateTime(QDate(2024, 1, day), QTime(hour, minute), Qt::UTC);
}

// a, b, c on 1 January at 9, 10 and 11, d on the 2nd, e on the 3rd.
MediaList fiveTimedItems()
{
    const MediaList items { browserItem("/p/a.jpg"), browserItem("/p/b.jpg"), browserItem("/p/c.jpg"),
                            browserItem("/p/d.jpg"), browserItem("/p/e.jpg") };
    const QVector<QDateTime> times { dayAndTime(1, 9), dayAndTime(1, 10), dayAndTime(1, 11), dayAndTime(2, 12),
                                     dayAndTime(3, 12) };
    // Times go to items by position. These are the plain capture times; the tests later set the
    // edited capture time instead, and the rows follow that one once it is present.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setProperty(MPR_CaptureTime, times.at(i));
    return items;
}

void showByDay(ScriptedGroupedModel& model)
{
    // Sort field and grouping are set before the paths filter, so the first load already arrives
    // in day groups.
    model.filterSortSettings()->setSortField(Model::CaptureTimeRole);
    model.filterSortSettings()->setGroupBy(MediaCollectionParams::ByDay);
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder("/p/") });
}

TEST_F(GroupedModelTest, AnItemsNewTimeMovesItsRowAndOpensOrEmptiesGroups)
{
    const auto at = [](int day, int hour, int minute = 0) { return dayAndTime(day, hour, minute); };
    pool = fiveTimedItems();
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    showByDay(model);
    ASSERT_EQ(rowsOf(model), (QStringList { "2024-01-01: /p/a.jpg,/p/b.jpg,/p/c.jpg", "2024-01-02: /p/d.jpg",
                                            "2024-01-03: /p/e.jpg" }));
    // The steps run on one model, each starting from the rows the one before left. The expected
    // move and group rows have the forms that moveOf and topLevelRows return.
    struct Step
    {
        int item;
        QDateTime time;
        QVector<int> move;
        QVector<QVector<int>> groupsRemoved;
        QVector<QVector<int>> groupsInserted;
        QStringList rows;
    };
    // Step two takes c from row 2 of the first day to row 0 of the second, since 8:00 comes before
    // d at 12:00. Step three puts e at 9:30 before b at 10:00, and the third day's row 2 is
    // removed once it is empty. Step four needs a group for 5 January, inserted at row 2 before
    // the move so that the move has a target.
    const Step steps[] = {
        // a after b, before c: row 2 as counted before the move.
        { 0, at(1, 10, 30), { 0, 0, 0, 2 }, {}, {},
          { "2024-01-01: /p/b.jpg,/p/a.jpg,/p/c.jpg", "2024-01-02: /p/d.jpg", "2024-01-03: /p/e.jpg" } },
        { 2, at(2, 8), { 0, 2, 1, 0 }, {}, {},
          { "2024-01-01: /p/b.jpg,/p/a.jpg", "2024-01-02: /p/c.jpg,/p/d.jpg", "2024-01-03: /p/e.jpg" } },
        { 4, at(1, 9, 30), { 2, 0, 0, 0 }, { { 2, 2 } }, {},
          { "2024-01-01: /p/e.jpg,/p/b.jpg,/p/a.jpg", "2024-01-02: /p/c.jpg,/p/d.jpg" } },
        { 1, at(5, 7), { 0, 1, 2, 0 }, {}, { { 2, 2 } },
          { "2024-01-01: /p/e.jpg,/p/a.jpg", "2024-01-02: /p/c.jpg,/p/d.jpg", "2024-01-05: /p/b.jpg" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        // New spies for each step, so the counts start at zero.
        QSignalSpy moving(&model, &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        // One call takes the change through announcement, storing and update, so the rows can be
        // checked right after it.
        MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, pool.at(step.item), MPR_EditedCaptureTime,
                                                          step.time);
        EXPECT_EQ(movesOf(moving), QVector<QVector<int>> { step.move });
        EXPECT_EQ(movesOf(moved), QVector<QVector<int>> { step.move });
        EXPECT_EQ(topLevelRows(removed), step.groupsRemoved);
        // An equal count shows that the item's own row was moved and not removed.
        EXPECT_EQ(removed.count(), step.groupsRemoved.size());
        EXPECT_EQ(topLevelRows(inserted), step.groupsInserted);
        EXPECT_EQ(inserted.count(), step.groupsInserted.size());
        EXPECT_EQ(layout.count(), 0);
        EXPECT_EQ(rowsOf(model), step.rows);
        EXPECT_TRUE(model.pendingChanges().isEmpty());
    }
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

// Items added together are inserted in runs: a new group with all its
// items at once, neighbours in a shown group as one insertion.
TEST_F(GroupedModelTest, AddedItemsAreInsertedInRunsPerGroup)
{
    // a and d leave a gap into which b and c fall as neighbours.
    pool = { browserItem("/p/a.jpg", 1), browserItem("/p/d.jpg", 1) };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::StarRatingRole);
    show(model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Given out of name order and with the ratings mixed, so the runs only appear once the items
    // are sorted into their groups.
    const MediaList added { browserItem("/p/f.jpg", 3), browserItem("/p/c.jpg", 1), browserItem("/p/e.jpg", 3),
                            browserItem("/p/b.jpg", 1) };
    pool << added;
    AbstractMediaItemHandler::notifyBatch(9, added, AbstractMediaItemHandler::ItemsAdded);
    // Three stars first: its group row with e and f; then b and c between
    // a and d, rows 1 to 2 of the one-star group, now group row 1.
    ASSERT_EQ(inserted.count(), 2);
    // The group row brings e and f along; they get no insertion of their own, which is why two
    // signals cover four items and a new group.
    EXPECT_FALSE(inserted.at(0).at(0).toModelIndex().isValid());
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    // The parent's row already counts the group inserted above it.
    EXPECT_EQ(inserted.at(1).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 2);
    EXPECT_EQ(rowsOf(model), (QStringList { "3: /p/e.jpg,/p/f.jpg", "1: /p/a.jpg,/p/b.jpg,/p/c.jpg,/p/d.jpg" }));
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

// Items whose values changed unheard go where their values put them, one
// row move each; a later entry follows the rows the moves before it shifted.
TEST_F(GroupedModelTest, RepositionedItemsMoveToWhereTheirValuesPutThem)
{
    pool = fiveTimedItems();
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    showByDay(model);
    // The values are written straight to the items without a notice, so the model still has both
    // at their old rows.
    pool.at(0)->setProperty(MPR_EditedCaptureTime, dayAndTime(1, 11, 30));
    // c already holds this time when a is placed: a at 11:30 goes before it, at row 2, although
    // c's earlier 11:00 would have put a behind it.
    pool.at(2)->setProperty(MPR_EditedCaptureTime, dayAndTime(3, 13));
    QSignalSpy moving(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    // a between b and c (row 2 before the move); c, then at row 2 still,
    // after e.
    const MediaList moved = model.repositionMediaItems({ Index(0, 0), Index(0, 2) });
    // The moved items come back in the order of the indexes passed in.
    EXPECT_EQ(moved, (MediaList { pool.at(0), pool.at(2) }));
    EXPECT_EQ(movesOf(moving), (QVector<QVector<int>> { { 0, 0, 0, 2 }, { 0, 2, 2, 1 } }));
    EXPECT_EQ(rowsOf(model), (QStringList { "2024-01-01: /p/b.jpg,/p/a.jpg", "2024-01-02: /p/d.jpg",
                                            "2024-01-03: /p/e.jpg,/p/c.jpg" }));
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

// The updater tells a file move as a batch and a rename as a file change;
// the rows follow both.
TEST_F(GroupedModelTest, FilesMovedOrRenamedByTheUpdaterLeaveOrMoveTheirRows)
{
    pool = { browserItem("/p/a.jpg"), browserItem("/p/b.jpg"), browserItem("/p/c.jpg") };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    ASSERT_EQ(model.mediaItemCount(), 3);
    MediaItemsUpdaterPrivate updater;
    const MediaItemPtr moved = pool.at(1);
    // The updater asks through this signal which items the file belongs to, and the lambda fills
    // the list by reference. A lambda connected without a receiver is called directly, so the list
    // is ready when the signal returns.
    QObject::connect(&updater, &MediaItemsUpdaterPrivate::doPrepareMediaItemsFilePath,
                     [&](FilePathString, FilePathString, MediaList& items) { items = { moved }; });
    // /q/ is outside the folder shown, so the row goes and the total falls from three to two.
    updater.moveMediaItemsFile(FilePathString("/p/", "b.jpg"), FilePathString("/q/", "b.jpg"));
    EXPECT_FALSE(model.indexOfMediaItem(moved).isValid());
    EXPECT_EQ(model.totalMediaItemsCount(), 2);
    // The updater is not given the pool, so the test takes the item out of it before comparing.
    pool.removeOne(moved);
    EXPECT_EQ(rowsOf(model), freshRows(model));

    // With b gone, position 1 is c.jpg; renamed to 0.jpg it sorts before a.jpg.
    const MediaItemPtr renamed = pool.at(1);
    updater.setMediaFile(renamed, MediaFile(FilePathString("/p/", "0.jpg")));
    EXPECT_EQ(rowsOf(model), (QStringList { "/p/: /p/0.jpg,/p/a.jpg" }));
    EXPECT_EQ(rowsOf(model), freshRows(model));
    EXPECT_TRUE(model.pendingChanges().isEmpty());
}

// One virtual-paths value per item: one item stays in the collection shown
// with changed data, the other leaves it. The batch holds both without a
// mixed-kinds line: the data change is announced, the other row goes.
TEST_F(GroupedModelTest, ABatchOfVirtualPathsKeepsOneItemAndTakesAnotherOutOfTheCollection)
{
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringList { "Trip" });
    const VirtualPath home(VirtualPath::CollectionScheme, QStringList { "Home" });
    // All three begin in Trip, so the filter for that collection shows them as one group.
    for (const char* name : { "/p/a.jpg", "/p/b.jpg", "/p/c.jpg" }) {
        const auto item = browserItem(name);
        item->setVirtualPaths(VirtualPaths(VirtualPathList { trip }));
        pool.append(item);
    }
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setPathsFilter({ trip });
    ASSERT_EQ(model.mediaItemCount(), 3);
    // The collection's group row shows its name as text.
    EXPECT_EQ(model.index(0, 0).data(), QVariant(QStringLiteral("Trip")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ConsoleLines console;
    const MediaList both { pool.at(0), pool.at(1) };
    // Matched to the items by position: a stays in Trip and joins Home as well, b is left with
    // Home only.
    const QVector<VirtualPaths> values { VirtualPaths(VirtualPathList { trip, home }),
                                         VirtualPaths(VirtualPathList { home }) };
    AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(
        9, both, MPR_VirtualPaths, { QVariant::fromValue(values.at(0)), QVariant::fromValue(values.at(1)) });
    // The whole batch is filed as a removal although only b leaves. Both items are still listed,
    // and a's data change is announced after the update.
    EXPECT_EQ(int(model.pendingChanges().pendingType), int(ChangeType::Removed));
    EXPECT_EQ(model.pendingChanges().pendingFromList.size(), 2);
    EXPECT_EQ(model.pendingChanges().pendingFromSorted.size(), 1);
    for (int i = 0; i < 2; ++i)
        both.at(i)->setVirtualPaths(values.at(i));
    AbstractMediaItemHandler::notifyItemsUpdated(9, both);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(model.indexOfMediaItem(pool.at(1)).isValid());
    bool keptAnnounced = false;
    for (const auto& args : changed)
        keptAnnounced |= model.mediaItem(args.at(0).toModelIndex()) == pool.at(0);
    EXPECT_TRUE(keptAnnounced);
    // The two separate rating notices with such a mixed outcome, tested above, do write this line;
    // a batch of virtual paths must not.
    EXPECT_EQ(console.count(QStringLiteral("Mixed change types")), 0);
    EXPECT_EQ(model.totalMediaItemsCount(), 2);
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

TEST_F(GroupedModelTest, BatchesOfAnEarlierSourceAreDropped)
{
    pool = { browserItem("/p/a.jpg") };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Choosing /p/ directly afterwards turns /old/ into an earlier source whose batches may still
    // arrive.
    show(model, "/old/");
    show(model, "/p/");
    ASSERT_EQ(model.mediaItemCount(), 1);
    model.addMoreMediaItems(VirtualPath::parseFolder("/old/"), { browserItem("/old/stale.jpg") }, false);
    EXPECT_EQ(model.mediaItemCount(), 1);
    // A batch for the folder now shown is taken, even though its item is not in the pool.
    model.addMoreMediaItems(VirtualPath::parseFolder("/p/"), { browserItem("/p/new.jpg") }, false);
    EXPECT_EQ(model.mediaItemCount(), 2);
}

TEST_F(GroupedModelTest, CoarserDateGroupsKeepTheDateOrderForLaterInserts)
{
    // Days in reverse name order: merging days into one month must order by
    // time, not by name, or later look-ups miss items.
    for (int day = 0; day < 6; ++day)
        pool.append(timedItem(QStringLiteral("/p/%1.jpg").arg(char('z' - day)), 0, QString(), day));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setSortField(Model::CaptureTimeRole);
    show(model);
    EXPECT_EQ(model.rowCount(), 6);
    // Six day groups become one month, with z.jpg of 1 January first and u.jpg of 6 January last.
    model.filterSortSettings()->setGroupBy(1);
    ASSERT_EQ(model.rowCount(), 1);
    // Day 3 gives the same time as w.jpg has, so the tie goes to the name and a.jpg belongs
    // between x.jpg and w.jpg. Ordering by name alone would put it first.
    const auto late = timedItem("/p/a.jpg", 0, QString(), 3);
    addToPool(late);
    EXPECT_EQ(rowsOf(model), freshRows(model));
    // Finding each item again shows that the order the look-up relies on held through both the
    // merge and the insertion.
    for (const MediaItemPtr& item : qAsConst(pool))
        EXPECT_TRUE(model.indexOfMediaItem(item).isValid());
}

// Any sequence of arrivals, removals, changes and settings changes leaves
// the rows a freshly reset model shows for the same items.
TEST_F(GroupedModelTest, AfterRandomChangesTheRowsEqualAFreshReset)
{
    // /q/ lies outside the folder shown, so arrivals and path changes also concern items the model
    // must not show, and moves can lead into and out of view.
    const QStringList folders { "/p/", "/p/sub/", "/q/" };
    const QStringList labels { "", "Red", "Blue" };
    const int sortFields[] = { 260, 278, 279, 281, 288 };
    for (unsigned seed : { 1u, 7u, 42u }) {
        // Fixed seeds let a sequence be run again, and the traces for seed and step tell where a
        // failure began.
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1. n must be above zero, so an empty pool or an empty model is checked
        // for before it is called.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        pool.clear();
        for (int i = 0; i < 20; ++i)
            pool.append(timedItem(folders.at(pick(3)) + QStringLiteral("%1.jpg").arg(i), pick(6), labels.at(pick(3)),
                                  pick(90)));
        ScriptedGroupedModel model(&pool);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        show(model);
        // New files are numbered from 100, clear of the 0 to 19 made above. A number is used once,
        // so no two items share a path even after moving between folders, and the strict
        // comparison in itemsInOrder can hold.
        int next = 100;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(step);
            FilterSortSettings* settings = model.filterSortSettings();
            // Null when removals have emptied the pool; the cases that need an item then do
            // nothing.
            const MediaItemPtr any = pool.isEmpty() ? MediaItemPtr() : pool.at(pick(pool.size()));
            switch (pick(9)) {
            case 0:
                addToPool(timedItem(folders.at(pick(3)) + QStringLiteral("%1.jpg").arg(next++), pick(6),
                                    labels.at(pick(3)), pick(90)));
                break;
            case 1:
                // The pool loses the item before the notice goes out, just as addToPool adds it
                // before.
                if (any) {
                    pool.removeOne(any);
                    AbstractMediaItemHandler::notifyBatch(9, { any }, AbstractMediaItemHandler::ItemsRemoved);
                }
                break;
            case 2:
                if (any)
                    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, any, MPR_StarRating, pick(6));
                break;
            case 3:
                // The edited time is 9:00 whatever the day, so two items edited to the same day
                // tie and fall back on folder and name.
                if (any)
                    MediaItemsUpdaterPrivate::updateMediaItemProperty(
                        nullptr, any, MPR_EditedCaptureTime,
                        QDateTime(QDate(2024, 1, 1).addDays(pick(90)), QTime(9, 0), Qt::UTC));
                break;
            case 4: {
                // Up to three flat rows, possibly the same one twice; the list stays empty when
                // the filter shows nothing.
                QModelIndexList some;
                for (int i = 0; i < 3 && model.mediaItemCount() > 0; ++i)
                    some << model.indexForFlatRow(pick(model.mediaItemCount()));
                model.setIndexesData(some, labels.at(pick(3)), Model::ColorLabelRole);
                break;
            }
            // Only the folder is drawn and the name stays, so the item may also be told the path
            // it already has.
            case 5:
                if (any)
                    MediaItemsUpdaterPrivate::updateMediaItemProperty(
                        nullptr, any, MPR_FilePath,
                        QVariant::fromValue(FilePathString(folders.at(pick(3)), any->filePath().fileName())));
                break;
            // The settings stay in place for later steps, so item changes are tried under changing
            // sorts and filters.
            case 6:
                settings->setSortField(sortFields[pick(5)]);
                settings->setGroupBy(pick(3));
                break;
            case 7:
                settings->setSortOrder(pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
                settings->setRatingComparison(pick(3));
                settings->setRating(pick(6));
                break;
            case 8: {
                // Each of 0, 1 and 4 is put in by its own draw, so the set can be anything from
                // empty to all three.
                QSet<int> chosen;
                for (int label = 0; label <= 2; ++label)
                    if (pick(2))
                        chosen.insert(label == 0 ? 0 : (label == 1 ? 1 : 4));
                settings->setColorLabelFilter(chosen);
                break;
            }
            }
            // Checked after each single step, and with ASSERT, so the run stops at the step that
            // broke the rows and not at a later symptom.
            ASSERT_EQ(rowsOf(model), freshRows(model));
            // The fresh model could share a wrong order, so the order is also tested against the
            // comparison itself.
            ASSERT_TRUE(itemsInOrder(model.collection()));
        }
    }
}

// Changes told as batches (one value for all, a value each), renames, and
// layer changes nested inside another pending change, in any sequence, leave
// the rows a freshly reset model shows, with nothing left pending.
TEST_F(GroupedModelTest, AfterRandomBatchAndNestedChangesTheRowsEqualAFreshReset)
{
    const QStringList folders { "/p/", "/p/sub/", "/q/" };
    const QStringList labels { "", "Red", "Blue" };
    const int sortFields[] = { 258, 260, 278, 279, 281 };
    // Takes a batch through announcement, storing and update, in that order. values holds either
    // one value for all items or one for each item; a batch of a single item goes the first way in
    // both cases.
    auto tell = [](const MediaList& items, int property, const QVector<QVariant>& values) {
        if (values.size() == 1)
            AbstractMediaItemHandler::notifyItemsPropertyChanged(9, items, property, values.at(0));
        else
            AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(9, items, property, values);
        for (int i = 0; i < items.size(); ++i)
            MediaItemsUpdaterPrivate::setMediaItemProperty(items.at(i), property, values.at(values.size() == 1 ? 0 : i));
        AbstractMediaItemHandler::notifyItemsUpdated(9, items);
    };
    MediaItemsUpdaterPrivate updater;
    for (unsigned seed : { 3u, 11u, 58u }) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        pool.clear();
        for (int i = 0; i < 16; ++i)
            pool.append(timedItem(folders.at(pick(3)) + QStringLiteral("%1.jpg").arg(i), pick(6), labels.at(pick(3)),
                                  pick(60)));
        ScriptedGroupedModel model(&pool);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        show(model);
        model.filterSortSettings()->setRecursive(true);
        int next = 100;
        for (int step = 0; step < 100; ++step) {
            SCOPED_TRACE(step);
            MediaList some;
            // Draws one to four times and skips repeats, so some may end up shorter but is never
            // empty, and the cases that use its first item rely on that. Nothing leaves the pool
            // in this test, so there is always an item to draw.
            for (int i = 1 + pick(4); i > 0; --i) {
                const MediaItemPtr item = pool.at(pick(pool.size()));
                if (!some.contains(item))
                    some.append(item);
            }
            QVector<QVariant> each;
            FilterSortSettings* settings = model.filterSortSettings();
            switch (pick(7)) {
            case 0:
                tell(some, MPR_StarRating, { pick(6) });
                break;
            case 1: {
                // Drawn once for the whole batch, since the values of one notice belong to one
                // property.
                const bool stars = pick(2);
                for (int i = 0; i < some.size(); ++i)
                    each << (stars ? QVariant(pick(6)) : QVariant(labels.at(pick(3))));
                tell(some, stars ? MPR_StarRating : MPR_ColorLabel, each);
                break;
            }
            case 2:
                // The minute is the position in the batch, so items sent to the same day by one
                // batch still differ in time.
                for (int i = 0; i < some.size(); ++i)
                    each << QVariant::fromValue(QDateTime(QDate(2024, 1, 1).addDays(pick(60)), QTime(8, i), Qt::UTC));
                tell(some, MPR_EditedCaptureTime, each);
                break;
            case 3:
                // The values differ from the old paths only in the folder, so one batch can hold
                // items that enter, leave and stay.
                for (const MediaItemPtr& item : some)
                    each << QVariant::fromValue(FilePathString(folders.at(pick(3)), item->filePath().fileName()));
                tell(some, MPR_FilePath, each);
                break;
            case 4:
                // A new number each time keeps the file names unique, while the folder may change
                // together with the name.
                updater.setMediaFile(some.at(0), MediaFile(FilePathString(folders.at(pick(3)),
                                                                          QStringLiteral("%1.jpg").arg(next++))));
                break;
            case 5: {
                // A layer change arrives between another item's changing and
                // updated notices.
                const MediaItemPtr rated = some.at(0);
                // Drawn from the whole pool, so it can be the rated item itself.
                const MediaItemPtr layered = pool.at(pick(pool.size()));
                const int stars = pick(6);
                // The rating change is announced first but stored and finished last, with a
                // complete layer change in between. The model has to put the first change aside
                // and take it up again once the layer change is done.
                AbstractMediaItemHandler::notifyPropertyChanged(9, rated, MPR_StarRating, stars);
                AbstractMediaItemHandler::notifyEditValueChanged(9, layered, 1, pick(3));
                AbstractMediaItemHandler::notifyItemsUpdated(9, { layered });
                MediaItemsUpdaterPrivate::setMediaItemProperty(rated, MPR_StarRating, stars);
                AbstractMediaItemHandler::notifyItemsUpdated(9, { rated });
                break;
            }
            case 6:
                settings->setSortField(sortFields[pick(5)]);
                settings->setSortOrder(pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
                settings->setRatingComparison(pick(3));
                settings->setRating(pick(6));
                break;
            }
            ASSERT_EQ(rowsOf(model), freshRows(model));
            ASSERT_TRUE(itemsInOrder(model.collection()));
            // The rows alone could look right while a prepared change lingers and disturbs a later
            // step, so the pending change and the stash must both be empty.
            ASSERT_TRUE(model.pendingChanges().isEmpty());
            ASSERT_TRUE(model.stashedChanges().isEmpty());
        }
    }
}

TEST_F(GroupedModelTest, SearchResultsNarrowTheRowsAndStayWhileAnySearchRuns)
{
    pool = { browserItem("/p/a.jpg"), browserItem("/p/b.jpg"), browserItem("/p/c.jpg") };
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(model);
    // A keyword search alone: nothing passes until the results arrive.
    model.filterSortSettings()->setKeywords({ VirtualPath(VirtualPath::KeywordScheme, QStringList { "beach" }) });
    EXPECT_EQ(model.mediaItemCount(), 0);
    // The results are given as item ids; a and c are among them, so b stays hidden.
    model.applySearchResults(UniPath(), { pool.at(0)->id(), pool.at(2)->id() });
    EXPECT_EQ(rowsOf(model), (QStringList { "/p/: /p/a.jpg,/p/c.jpg" }));
    // Another filter change keeps the results in force.
    model.filterSortSettings()->setRating(1);
    model.filterSortSettings()->setRating(0);
    // Still the two results: a change of another filter must not fall back to the state before
    // they arrived, in which nothing passed.
    EXPECT_EQ(model.mediaItemCount(), 2);
    // Without a search the results no longer restrict anything, and all three items return.
    model.filterSortSettings()->setKeywords({});
    EXPECT_EQ(model.mediaItemCount(), 3);
}

// A search left in the filter bar at the last quit is in force when the next
// model is made: its result filter starts empty, made from a set that exists
// by then. The model is built over memory that is not zero, as a heap block
// may be, so a set read before its construction is seen.
TEST_F(GroupedModelTest, ASearchStoredAtTheLastQuitStartsTheModelOverNoResultsYet)
{
    // Written before the model exists, because the search text has to be there when the model's
    // settings are constructed.
    SharedSettings().setValue(QStringLiteral("FilterSortSettings/searchText"), QStringLiteral("beach"));
    pool = { browserItem("/p/a.jpg"), browserItem("/p/b.jpg") };
    // Storage for placement new needs the alignment of the type as well as its size; a plain byte
    // array would not ensure that.
    alignas(ScriptedGroupedModel) unsigned char block[sizeof(ScriptedGroupedModel)];
    // A set read too early would meet this pattern instead of zero bytes, which might pass for an
    // empty set.
    std::fill(std::begin(block), std::end(block), 0xa5);
    auto* model = new (block) ScriptedGroupedModel(&pool);
    EXPECT_EQ(model->filterSortSettings()->searchText(), QStringLiteral("beach"));
    EXPECT_TRUE(model->searchResultIds().isEmpty());
    show(*model);
    // A search text is in force and no result has arrived, so neither item passes.
    EXPECT_EQ(model->mediaItemCount(), 0);
    model->applySearchResults(UniPath(), { pool.at(1)->id() });
    EXPECT_EQ(rowsOf(*model), (QStringList { "/p/: /p/b.jpg" }));
    model->filterSortSettings()->setSearchText(QString());
    EXPECT_EQ(model->mediaItemCount(), 2);
    // An object made by placement new in a local block must not be deleted, so its destructor is
    // called by hand. Only EXPECT checks stand before it, so it is reached even when one of them
    // fails.
    model->~ScriptedGroupedModel();
}

TEST_F(GroupedModelTest, AVirtualPathSourceThatCannotBeLoadedShowsNothing)
{
    pool = { browserItem("/p/a.jpg") };
    // The plain model without a scripted source. It is not given the pool, so the item above must
    // not turn up in it.
    GroupedMediaItemsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setPathsFilter({ VirtualPath(VirtualPath::CollectionScheme, QStringList { "Trip" }) });
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.totalMediaItemsCount(), 0);
}

TEST_F(GroupedModelTest, TheFirstItemsOfANewFolderSwitchToFolderOrderOnce)
{
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FilterSortSettings* settings = model.filterSortSettings();
    settings->setSortField(Model::StarRatingRole);
    settings->setSortOrder(Qt::DescendingOrder);
    // /seen/ holds nothing yet; having been chosen once is enough to make it a folder shown
    // before.
    show(model, "/seen/");
    show(model, "/new/");
    addToPool(browserItem("/new/1.jpg", 2));
    // The switch is written to the settings themselves, so sort field, grouping and direction can
    // all be read back from there.
    EXPECT_EQ(settings->sortField(), int(Model::PathRole));
    EXPECT_EQ(settings->groupBy(), 0);
    EXPECT_EQ(settings->sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(rowsOf(model), (QStringList { "/new/: /new/1.jpg" }));
    // A folder shown before keeps the order chosen.
    settings->setSortField(Model::StarRatingRole);
    show(model, "/seen/");
    // This is the first item of its folder too, yet the star sort stays because the folder was
    // shown earlier.
    addToPool(browserItem("/seen/1.jpg", 2));
    EXPECT_EQ(settings->sortField(), int(Model::StarRatingRole));
    EXPECT_EQ(model.mediaItemCount(), 1);
}

// Day keys met in another order than their own while sorting, times that
// tie (broken by folder, then name) and a time that goes before names.
TEST_F(GroupedModelTest, ASortByDayOrdersKeysTimesAndTiesAsWorkedOutByHand)
{
    // The days arrive as 2, 3, 2 and 4 January and so on, and files of /p/ and /p/sub/ alternate,
    // so the input is in order by neither day nor folder.
    pool = { timedItem("/p/sub/b.jpg", 0, QString(), 1), timedItem("/p/c.jpg", 4, QString(), 2),
             timedItem("/p/a.jpg", 5, QString(), 1), timedItem("/p/0.jpg", 0, QString(), 3),
             timedItem("/p/d.jpg", 0, QString(), 1), timedItem("/p/sub/a.jpg", 3, QString(), 2),
             timedItem("/p/b.jpg", 0, QString(), 2), timedItem("/p/z.jpg", 0, QString(), 2) };
    // Sets z to 6:00 on 3 January, ahead of the 12:02 that the day's other items have, so the time
    // has to win over a name that comes last.
    pool.last()->setProperty(MPR_CaptureTime, QDateTime(QDate(2024, 1, 3), QTime(6, 0), Qt::UTC));
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FilterSortSettings* settings = model.filterSortSettings();
    show(model);
    settings->setSortField(Model::CaptureTimeRole);
    // On 2 January all three times are 12:01, so the folder decides first, /p/ before /p/sub/, and
    // then the name.
    const QStringList byDay { "2024-01-02: /p/a.jpg,/p/d.jpg,/p/sub/b.jpg",
                              "2024-01-03: /p/z.jpg,/p/b.jpg,/p/c.jpg,/p/sub/a.jpg", "2024-01-04: /p/0.jpg" };
    EXPECT_EQ(rowsOf(model), byDay);
    // Narrowed to three stars and more, then widened: the newcomers merge
    // back in their places.
    settings->setRating(3);
    // Ratings 5, 4 and 3 remain; 4 January loses its only item and with it its group row.
    EXPECT_EQ(rowsOf(model), (QStringList { "2024-01-02: /p/a.jpg", "2024-01-03: /p/c.jpg,/p/sub/a.jpg" }));
    settings->setRating(0);
    EXPECT_EQ(rowsOf(model), byDay);
    settings->setSortOrder(Qt::DescendingOrder);
    // The groups and the items inside them are both reversed, ties included, unlike the star sort,
    // which keeps the name order within a group when descending.
    EXPECT_EQ(rowsOf(model), (QStringList { "2024-01-04: /p/0.jpg", "2024-01-03: /p/sub/a.jpg,/p/c.jpg,/p/b.jpg,/p/z.jpg",
                                            "2024-01-02: /p/sub/b.jpg,/p/d.jpg,/p/a.jpg" }));
    settings->setSortOrder(Qt::AscendingOrder);
    settings->setGroupBy(1);
    // The month's key shows as its first day, and the items follow each other by time across the
    // former day borders.
    EXPECT_EQ(rowsOf(model),
              (QStringList { "2024-01-01: /p/a.jpg,/p/d.jpg,/p/sub/b.jpg,/p/z.jpg,/p/b.jpg,/p/c.jpg,/p/sub/a.jpg,/p/0.jpg" }));
    EXPECT_EQ(rowsOf(model), freshRows(model));
}

} // namespace
