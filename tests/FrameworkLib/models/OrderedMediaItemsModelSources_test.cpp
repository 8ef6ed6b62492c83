// Which items the browser's ordered model takes into a source that is not a
// folder: a keyword, a collection or a smart collection.
#include "BrowserTestItems.h"
#include "FilterSortSettings.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsQuery.h"
#include "ScriptedGroupedModel.h"
#include "SearchValue.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using Model = MediaItemsModel;

const VirtualPath kTrip(VirtualPath::CollectionScheme, QStringList { "Trip" });
const VirtualPath kPeople(VirtualPath::KeywordScheme, QStringList { "People" });

// The smart collection of five-star images.
VirtualPath fiveStars()
{
    return MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:5")) } }, 1,
                           QStringLiteral("Best"))
        .toVirtualPath();
}

std::shared_ptr<ImageMediaItem> itemIn(const QString& path, const VirtualPath& source, int stars = 0)
{
    auto item = browserItem(path, stars);
    item->setVirtualPaths(VirtualPaths(VirtualPathList { source }));
    return item;
}

bool shown(const Model& model, const MediaItemPtr& item)
{
    return model.indexOfMediaItem(item).isValid();
}

class OrderedSourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { SharedSettings::updateFilePath(); }
    void TearDown() override { SharedSettings::updateFilePath(); }

    // Items another handler adds to the pool, as new files or new copies.
    void add(const MediaList& items, int kind)
    {
        pool << items;
        AbstractMediaItemHandler::notifyBatch(9, items, kind);
    }

    TemporaryHome home;
    MediaList pool;
};

} // namespace

// A keyword or collection takes a new virtual copy that belongs to it at
// once; a new master (a file just found) joins once it is filled, when its
// keywords and collections are read, even when it comes with a copy.
TEST_F(OrderedSourcesTest, AKeywordOrCollectionTakesNewCopiesAtOnceAndNewMastersOnceFilled)
{
    for (const VirtualPath& source : { kTrip, kPeople }) {
        SCOPED_TRACE(source.toString().toStdString());
        pool.clear();
        const auto first = itemIn("/p/a.jpg", source);
        pool << first;
        ScriptedGroupedModel model(&pool);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.filterSortSettings()->setPathsFilter({ source });
        ASSERT_TRUE(shown(model, first));

        const auto master = itemIn("/p/b.jpg", source);
        add({ master }, AbstractMediaItemHandler::ItemsAdded);
        EXPECT_FALSE(shown(model, master));
        EXPECT_EQ(model.totalMediaItemsCount(), 1);

        const MediaItemPtr copy = first->createVirtualCopy();
        const MediaItemPtr elsewhere = first->createVirtualCopy();
        elsewhere->setVirtualPaths(VirtualPaths());
        ASSERT_TRUE(copy->isVirtualCopy());
        add({ copy, elsewhere }, AbstractMediaItemHandler::CopiesAdded);
        EXPECT_TRUE(shown(model, copy));
        EXPECT_FALSE(shown(model, elsewhere));
        EXPECT_EQ(model.totalMediaItemsCount(), 2);

        // A batch led by a copy lets its masters in no more.
        const MediaItemPtr second = first->createVirtualCopy();
        const auto another = itemIn("/p/c.jpg", source);
        add({ second, another }, AbstractMediaItemHandler::ItemsAdded);
        EXPECT_TRUE(shown(model, second));
        EXPECT_FALSE(shown(model, another));
        EXPECT_EQ(model.totalMediaItemsCount(), 3);

        // The master's fill: the values read place it here.
        const auto read = itemIn("/p/b.jpg", source, 4);
        AbstractMediaItemHandler::notifyMediaItemAboutToBeFilled(9, master, read);
        master->copyFileAndEditData(*read);
        AbstractMediaItemHandler::notifyItemsUpdated(9, { master });
        EXPECT_TRUE(shown(model, master));
        EXPECT_FALSE(shown(model, another));
        EXPECT_EQ(model.totalMediaItemsCount(), 4);
        EXPECT_EQ(model.mediaItemCount(), 4);
    }
}

// A folder takes a new file at once.
TEST_F(OrderedSourcesTest, AFolderTakesANewMasterAtOnce)
{
    pool << browserItem("/p/a.jpg");
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/p/")) });
    const auto master = browserItem("/p/b.jpg");
    add({ master }, AbstractMediaItemHandler::ItemsAdded);
    EXPECT_TRUE(shown(model, master));
    EXPECT_EQ(model.totalMediaItemsCount(), 2);
}

// A smart collection follows the pool's verdicts alone: new images and
// copies its query would take wait for the pool to filter them in.
TEST_F(OrderedSourcesTest, ASmartCollectionTakesItemsInAndLetsThemGoOnlyOnThePoolsVerdicts)
{
    const VirtualPath best = fiveStars();
    const auto five = browserItem("/p/a.jpg", 5);
    pool << five << browserItem("/p/b.jpg", 2);
    ScriptedGroupedModel model(&pool);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.filterSortSettings()->setPathsFilter({ best });
    ASSERT_EQ(model.mediaItemCount(), 1);
    ASSERT_TRUE(shown(model, five));

    const auto master = browserItem("/p/c.jpg", 5);
    add({ master }, AbstractMediaItemHandler::ItemsAdded);
    const MediaItemPtr copy = five->createVirtualCopy();
    add({ copy }, AbstractMediaItemHandler::CopiesAdded);
    EXPECT_EQ(model.mediaItemCount(), 1);
    EXPECT_EQ(model.totalMediaItemsCount(), 1);

    const UniPath path(best, 0);
    model.addFilteredInMediaItems(path, QStringLiteral("/p/"), { master, copy }, QVariant());
    EXPECT_TRUE(shown(model, master));
    EXPECT_TRUE(shown(model, copy));
    EXPECT_EQ(model.totalMediaItemsCount(), 3);
    model.removeFilteredOutMediaItems(path, QStringLiteral("/p/"), { master }, QVariant());
    EXPECT_FALSE(shown(model, master));
    EXPECT_EQ(model.totalMediaItemsCount(), 2);
}

// Sorted by folder, a source without folders of its own is one group keyed
// by its path: a keyword or collection sorted on its virtual paths ('exiy'),
// a smart collection on its query ('exi|'). Other sort fields stay.
TEST_F(OrderedSourcesTest, ASourceWithoutFoldersSortedByFolderIsOneGroupOfItsPath)
{
    const VirtualPath best = fiveStars();
    struct Case
    {
        VirtualPath source;
        int sortField;
        quint32 property;
        bool keyedByPath;
    };
    const Case cases[] = {
        { VirtualPath::parseFolder(QStringLiteral("/p/")), Model::PathRole, 0x65786968, false },
        { kPeople, Model::PathRole, 0x65786979, true },
        { kTrip, Model::PathRole, 0x65786979, true },
        { best, Model::PathRole, 0x6578697C, true },
        { best, Model::StarRatingRole, 0x65786982, false },
    };
    pool << itemIn("/p/a.jpg", kPeople, 5) << itemIn("/p/b.jpg", kTrip, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toString().toStdString() + " by role " + std::to_string(c.sortField));
        ScriptedGroupedModel model(&pool);
        model.filterSortSettings()->setSortField(c.sortField);
        model.filterSortSettings()->setPathsFilter({ c.source });
        const MediaCollectionParams& params = model.collection().params();
        EXPECT_EQ(quint32(params.sortProperty), c.property);
        EXPECT_EQ(params.fixedKeyValue.isValid(), c.keyedByPath);
        if (c.keyedByPath) {
            EXPECT_EQ(params.fixedKeyValue.value<VirtualPath>(), c.source);
            EXPECT_EQ(model.rowCount(), 1);
        }
    }
}
