// Two browser models showing one folder of the process's pool: an edit made
// through one reaches the other, a virtual copy made through one appears in
// the other and goes from both again, and the model that made the edit hears
// its own notice once. Its own program, since the media items pool of a
// process is made once.
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "FilterSortSettings.h"
#include "GroupedMediaItemsModel.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPoolPrivate.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"
#include "TestItems.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Counts the star-rating notices it hears under the models' own origin.
class CountingModel : public GroupedMediaItemsModel
{
public:
    int ownRatingNotices = 0;

protected:
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override
    {
        if (origin == originId() && property == MPR_StarRating)
            ++ownRatingNotices;
        GroupedMediaItemsModel::mediaItemPropertyChanged(origin, item, property, value);
    }
};

QModelIndexList itemIndexes(const GroupedMediaItemsModel& model)
{
    QModelIndexList indexes;
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            indexes << model.index(row, 0, parent);
    }
    return indexes;
}

int copyCount(const GroupedMediaItemsModel& model)
{
    int copies = 0;
    for (const QModelIndex& index : itemIndexes(model))
        copies += index.data(MediaItemsModel::IsVirtualCopyRole).toBool() ? 1 : 0;
    return copies;
}

} // namespace

TEST(TwoModelsOverOnePool, EachHearsTheOthersEditsAndCopiesAndItsOwnOnce)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    ASSERT_TRUE(seedCatalog({ makeItem("/two/", "1.jpg"), makeItem("/two/", "2.jpg") }));
    ASSERT_TRUE(AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread()));

    CountingModel first;
    CountingModel second;
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/two/"));
    first.filterSortSettings()->setPathsFilter({ folder });
    second.filterSortSettings()->setPathsFilter({ folder });
    ASSERT_TRUE(waitFor([&] { return itemIndexes(first).size() == 2 && itemIndexes(second).size() == 2; }));

    // A rating given in the first model.
    const QModelIndex edited = itemIndexes(first).first();
    const MediaItemPtr item = first.mediaItem(edited);
    QSignalSpy secondChanged(&second, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(first.setData(edited, 4, MediaItemsModel::StarRatingRole));
    EXPECT_EQ(first.ownRatingNotices, 1) << "the sender hears its own notice, once";
    EXPECT_EQ(second.ownRatingNotices, 1) << "the other model hears it as well";
    ASSERT_TRUE(waitFor([&] { return !secondChanged.isEmpty(); }));
    const QModelIndex shown = second.indexOfMediaItem(item);
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.data(MediaItemsModel::StarRatingRole).toInt(), 4);
    bool toldOfTheRow = false;
    for (const QList<QVariant>& signal : qAsConst(secondChanged)) {
        const QModelIndex from = signal.at(0).toModelIndex();
        const QModelIndex to = signal.at(1).toModelIndex();
        toldOfTheRow |= from.parent() == shown.parent() && from.row() <= shown.row() && to.row() >= shown.row();
    }
    EXPECT_TRUE(toldOfTheRow);

    // A virtual copy made in the first model shows in both, once each.
    ASSERT_TRUE(first.createVirtualCopy(edited, false));
    ASSERT_TRUE(waitFor([&] { return copyCount(second) == 1; })) << copyCount(second);
    EXPECT_EQ(copyCount(first), 1);
    EXPECT_EQ(itemIndexes(first).size(), 3);
    waitFor([] { return false; }, 200); // any late notice would add a second row
    EXPECT_EQ(itemIndexes(first).size(), 3);
    EXPECT_EQ(itemIndexes(second).size(), 3);

    // Deleted there, it goes from both.
    QModelIndex copy;
    for (const QModelIndex& index : itemIndexes(first))
        if (index.data(MediaItemsModel::IsVirtualCopyRole).toBool())
            copy = index;
    ASSERT_TRUE(first.deleteVirtualCopy(copy));
    ASSERT_TRUE(waitFor([&] { return copyCount(second) == 0; })) << copyCount(second);
    EXPECT_EQ(itemIndexes(first).size(), 2);
    EXPECT_EQ(itemIndexes(second).size(), 2);
    DBManager::shutdown();
}
