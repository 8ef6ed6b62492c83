/*
 * Follows the filtered, total and selected counts and the active-filter flag that a model's count
 * tracker reports. GroupsModel stands for both a grouped and a flat model; its helpers change the
 * group sizes inside the proper begin and end calls, and the tracker's numbers are read right
 * afterwards. A spy on countChanged checks that one change gives one signal. The tracker comes
 * from the model itself through countTracker().
 */
#include "FilterSortSettings.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

namespace {

// The filters these tests choose are saved with each model: they go to a
// shared settings file of their own, not to the next test's.
class MediaItemsCountTrackerTest : public ::testing::Test
{
protected:
    // The home member is constructed before SetUp runs, so the temporary home is in place when the
    // settings path is updated.
    void SetUp() override { SharedSettings::updateFilePath(); }

    TemporaryHome home;
};

// Groups of items: with `grouped` the top-level rows are groups holding item
// rows, otherwise the items of all groups are one flat list.
class GroupsModel : public MediaItemsModel
{
public:
    explicit GroupsModel(bool grouped)
        : grouped_(grouped)
    {
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (row < 0 || column != 0 || row >= rowCount(parent))
            return QModelIndex();
        // The internal id tells where a row belongs: 0 for a top-level row, the group's row + 1
        // for an item row. Items of group 0 carry 1 and items of group 3 carry 4; without the + 1,
        // group 0's items would look like top-level rows.
        return createIndex(row, 0, quintptr(parent.isValid() ? parent.row() + 1 : 0));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        // Undoes the coding of index(): id 4 leads back to top-level row 3, and id 0 means there
        // is no parent.
        return child.internalId() == 0 ? QModelIndex() : createIndex(int(child.internalId()) - 1, 0, quintptr(0));
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // In the flat form the group sizes are summed into one list: sizes 2 and 5 give 7
        // top-level rows without children.
        if (!grouped_)
            return parent.isValid() ? 0 : mediaItemCount();
        if (!parent.isValid())
            return groups_.size();
        // A top-level row has its group's items as children. An item row, whose id is not 0, has
        // none.
        return parent.internalId() == 0 ? groups_.value(parent.row()) : 0;
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    bool isGrouped() const override { return grouped_; }
    // This and the lookups below are stubs, since the tests look at counts and never at an item.
    QModelIndex indexForFlatRow(int) const override { return QModelIndex(); }
    int mediaItemCount() const override
    {
        int n = 0;
        for (int g : groups_)
            n += g;
        return n;
    }
    QModelIndex indexForUuid(const QUuid&) const override { return QModelIndex(); }
    QModelIndex indexForMediaItem(const MediaItemPtr&) const override { return QModelIndex(); }
    MediaItemPtr mediaItem(const QModelIndex&) const override { return MediaItemPtr(); }
    QModelIndex indexOfMediaItem(const MediaItemPtr&) const override { return QModelIndex(); }
    void reload() override {}
    void addMoreMediaItems(const VirtualPath&, const MediaList&, bool) override {}
    void addMediaItems(const MediaList&) override {}
    void removeMediaItems(const MediaList&) override {}

    // A group that holds its items already when its row comes.
    void insertGroup(int row, int items)
    {
        // The size is stored before endInsertRows, so a listener on rowsInserted already finds the
        // new group's children.
        beginInsertRows(QModelIndex(), row, row);
        groups_.insert(row, items);
        endInsertRows();
    }
    void removeGroup(int row)
    {
        // A listener on rowsAboutToBeRemoved can still ask for the group's size; by rowsRemoved it
        // is gone.
        beginRemoveRows(QModelIndex(), row, row);
        groups_.remove(row);
        endRemoveRows();
    }
    // Flat rows (first group) from `first` to `last`.
    void insertItems(int first, int last)
    {
        // Without a first group, groups_[0] below would be out of range.
        if (groups_.isEmpty())
            groups_ << 0;
        beginInsertRows(QModelIndex(), first, last);
        // Both ends are included: rows 3 to 7 are 5 items.
        groups_[0] += last - first + 1;
        endInsertRows();
    }
    void resetTo(const QVector<int>& groups, int total)
    {
        beginResetModel();
        groups_ = groups;
        // Set inside the reset, so whoever reacts to its end reads the new total together with the
        // new groups.
        setTotalMediaItemsCount(total);
        endResetModel();
    }

private:
    bool grouped_;
    QVector<int> groups_;
};

TEST_F(MediaItemsCountTrackerTest, GroupRowsCountTheirItems)
{
    GroupsModel model(true);
    MediaItemsCountTracker* tracker = model.countTracker();
    model.resetTo({ 2 }, 10);
    EXPECT_EQ(tracker->numFiltered(), 2);
    EXPECT_EQ(tracker->numTotal(), 10);

    QSignalSpy changed(tracker, &MediaItemsCountTracker::countChanged);
    model.insertGroup(1, 5);
    // Items count, group rows do not: 2 + 5 = 7, and 5 once the group of 2 has gone. The total of
    // 10 is set apart from the rows.
    EXPECT_EQ(tracker->numFiltered(), 7);
    model.removeGroup(0);
    EXPECT_EQ(tracker->numFiltered(), 5);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(MediaItemsCountTrackerTest, FlatRowsAndSelectionsCountOneByOne)
{
    GroupsModel model(false);
    MediaItemsCountTracker* tracker = model.countTracker();
    model.resetTo({ 3 }, 3);
    model.insertItems(3, 7);
    EXPECT_EQ(tracker->numFiltered(), 8);

    QSignalSpy changed(tracker, &MediaItemsCountTracker::countChanged);
    QItemSelectionModel* selection = model.selectionModel();
    // Rows 1 to 3 are selected in one step and row 2 is taken out again, leaving 2. The signal's
    // first argument carries this selected count.
    selection->select(QItemSelection(model.index(1, 0), model.index(3, 0)), QItemSelectionModel::Select);
    selection->select(model.index(2, 0), QItemSelectionModel::Deselect);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(tracker->numSelected(), 2);
    EXPECT_EQ(changed.last().at(0).toInt(), 2);

    // A reset counts afresh.
    model.resetTo({ 4 }, 9);
    // Compared with the selection model instead of a fixed number: what matters is that both agree
    // after the reset.
    EXPECT_EQ(tracker->numSelected(), int(selection->selectedIndexes().size()));
    EXPECT_EQ(tracker->numFiltered(), 4);
    EXPECT_EQ(tracker->numTotal(), 9);
}

TEST_F(MediaItemsCountTrackerTest, AnnouncesOnlyChangesOfTheActiveFilter)
{
    GroupsModel model(false);
    FilterSortSettings* settings = model.filterSortSettings();
    // Puts the filter settings into a state that filters nothing, so that the first rating change
    // is what activates the filter.
    settings->setThumbnailTaggingAllowed(true);
    settings->setFlagFilter({});
    settings->setColorLabelFilter({});
    settings->setKeywords({});
    settings->setSearchText(QString());
    settings->setRatingComparison(FilterSortSettings::ComparisonAtLeast);
    settings->setRating(0);
    MediaItemsCountTracker* tracker = model.countTracker();
    ASSERT_FALSE(tracker->activeFilter());

    QSignalSpy changed(tracker, &MediaItemsCountTracker::countChanged);
    // Going from 0 to 3 activates the filter and is announced. Repeating 3 or moving to 4 leaves
    // it active, so one signal is expected; its argument 3 holds the active flag.
    settings->setRating(3);
    settings->setRating(3);
    settings->setRating(4);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.first().at(3).toBool());
    // Disallowing thumbnail tagging makes the filter inactive although the rating is still 4.
    settings->setThumbnailTaggingAllowed(false);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(tracker->activeFilter());
}

} // namespace
