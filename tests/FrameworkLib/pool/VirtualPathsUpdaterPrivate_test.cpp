#include "FourCharCode.h"
#include "MediaItemPropertyID.h"
#include "StoreEventLog.h"
#include "TestItems.h"
#include "VirtualPathsUpdaterPrivate.h"

#include <gtest/gtest.h>

namespace {

class VirtualPathsUpdaterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override
    {
        QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doUpdateVPSForChanged,
                         [this](VirtualPathsUpdaterPrivate::ChangedItems mis) { changed << mis; });
        QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doUpdateVPSForAdded, [this](MediaList mis) { added << mis; });
        QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doUpdateVPSForDeleted, [this](MediaList mis) { deleted << mis; });
    }

    // A change another handler (origin 2, the item model) makes and announces.
    static void changeAsModel(const MediaItemPtr& item, int property, const VirtualPaths& paths)
    {
        AbstractMediaItemHandler::notifyPropertyChanged(2, item, property, QVariant::fromValue(paths));
        if (property == MPR_VirtualPaths)
            item->setVirtualPaths(paths);
        AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    }

    VirtualPathsUpdaterPrivate updater;
    QList<VirtualPathsUpdaterPrivate::ChangedItems> changed;
    QList<MediaList> added;
    QList<MediaList> deleted;
};

TEST_F(VirtualPathsUpdaterTest, OnlyPathChangesOfOthersAreHandedOn)
{
    EXPECT_TRUE(VirtualPathsUpdaterPrivate::isVirtualPathProperty(fourCharCode("exiz")));
    EXPECT_TRUE(VirtualPathsUpdaterPrivate::isVirtualPathProperty(fourCharCode("exi{")));
    EXPECT_FALSE(VirtualPathsUpdaterPrivate::isVirtualPathProperty(fourCharCode("exix")));
    EXPECT_FALSE(VirtualPathsUpdaterPrivate::isVirtualPathProperty(fourCharCode("exi|")));

    const MediaItemPtr item = makeItem("/u/", "1.jpg", { kw("old") });
    // A rating change says nothing.
    AbstractMediaItemHandler::notifyPropertyChanged(2, item, fourCharCode("exir"), 3);
    AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    EXPECT_TRUE(changed.isEmpty());

    changeAsModel(item, MPR_VirtualPaths, VirtualPaths(VirtualPathList { kw("old"), kw("new") }));
    ASSERT_EQ(changed.size(), 1);
    ASSERT_EQ(changed.at(0).size(), 1);
    EXPECT_EQ(changed.at(0).at(0).first, item);
    // The copy still holds the paths from before the change.
    EXPECT_EQ(changed.at(0).at(0).second->virtualPaths().keywords(), KeywordPaths { kw("old") });
    EXPECT_EQ(item->virtualPaths().keywords().size(), 2);

    // Several properties of one item, one of them the paths: one pair.
    AbstractMediaItemHandler::notifyPropertiesChanged(2, item, { fourCharCode("exir"), MPR_VirtualPaths }, { 1, QVariant() });
    AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    EXPECT_EQ(changed.size(), 2);
    // A finished change with nothing pending says nothing.
    AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(VirtualPathsUpdaterTest, AFillFromTheCatalogHandsOnTheItemWhenItsPathsDiffer)
{
    // The pool fills an item in place: notice, copy, updated.
    const MediaItemPtr item = makeItem("/f/", "1.jpg", { kw("old") });
    const struct { const char* name; VirtualPathList paths; int pairs; } cases[] = {
        { "the same paths", { kw("old") }, 0 },
        { "a keyword more", { kw("old"), kw("new") }, 1 },
    };
    for (const auto& c : cases) {
        changed.clear();
        const MediaItemPtr source = makeItem("/f/", "1.jpg", {});
        source->setVirtualPaths(VirtualPaths(c.paths));
        AbstractMediaItemHandler::notifyMediaItemAboutToBeFilled(1, item, source);
        item->setVirtualPaths(source->virtualPaths());
        AbstractMediaItemHandler::notifyItemsUpdated(1, { item });
        ASSERT_EQ(changed.size(), c.pairs) << c.name;
        if (c.pairs) {
            EXPECT_EQ(changed.at(0).at(0).first, item) << c.name;
            EXPECT_EQ(changed.at(0).at(0).second->virtualPaths().keywords(), KeywordPaths { kw("old") }) << c.name;
        }
    }
}

TEST_F(VirtualPathsUpdaterTest, APathChangeOfSeveralItemsHandsOnEachItem)
{
    const MediaItemPtr a = makeItem("/u/", "1.jpg", { kw("old") });
    const MediaItemPtr b = makeItem("/u/", "2.jpg", { kw("old") });
    const QVariant keywords = QVariant::fromValue(KeywordPaths { kw("new") });
    // One value for all, one value each, and the end of a one-item change.
    AbstractMediaItemHandler::notifyItemsPropertyChanged(2, { a, b }, MPR_Keywords, keywords);
    AbstractMediaItemHandler::notifyItemsUpdated(2, { a, b });
    AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(2, { a, b }, MPR_Collections, { QVariant(), QVariant() });
    AbstractMediaItemHandler::notifyItemUpdated(2, a);
    // Not a path, or its own: nothing.
    AbstractMediaItemHandler::notifyItemsPropertyChanged(2, { a, b }, fourCharCode("exir"), 3);
    AbstractMediaItemHandler::notifyItemsPropertyChanged(VirtualPathsUpdaterPrivate::kHandlerId, { a }, MPR_Keywords,
                                                         keywords);
    AbstractMediaItemHandler::notifyItemsUpdated(2, { a, b });
    ASSERT_EQ(changed.size(), 2);
    for (const auto& batch : qAsConst(changed)) {
        ASSERT_EQ(batch.size(), 2);
        EXPECT_EQ(batch.at(0).first, a);
        EXPECT_EQ(batch.at(1).first, b);
        EXPECT_EQ(batch.at(1).second->virtualPaths().keywords(), KeywordPaths { kw("old") });
    }
}

TEST_F(VirtualPathsUpdaterTest, ItemsEnteringAndLeavingThePoolAreHandedOnWhoeverSentThem)
{
    const MediaList items { makeItem("/u/", "1.jpg") };
    AbstractMediaItemHandler::notifyBatch(1, items, AbstractMediaItemHandler::ItemsAdded);
    AbstractMediaItemHandler::notifyBatch(8, items, AbstractMediaItemHandler::CopiesAdded);
    AbstractMediaItemHandler::notifyBatch(1, items, AbstractMediaItemHandler::ItemsRemoved);
    AbstractMediaItemHandler::notifyBatch(8, items, AbstractMediaItemHandler::CopiesRemoved);
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(deleted.size(), 2);
}

TEST_F(VirtualPathsUpdaterTest, ItsOwnEditsAreNotCollectedAgain)
{
    const MediaItemPtr holder = makeItem("/u/", "1.jpg", { kw("a"), coll("c") });
    const MediaItemPtr other = makeItem("/u/", "2.jpg", { kw("b") });
    const MediaItemPtr cased = makeItem("/u/", "3.jpg", { kw("A") });

    EXPECT_EQ(updater.removeVirtualPathFromItems(kw("a"), { holder, other }), MediaList { holder });
    EXPECT_EQ(holder->virtualPaths().toSet(), VirtualPathSet { coll("c") });

    // The target is given also to an item that lacks the source.
    EXPECT_EQ(updater.moveVirtualPathOnItems(kw("b"), kw("x"), { other, holder }).size(), 2);
    EXPECT_EQ(other->virtualPaths().keywords(), KeywordPaths { kw("x") });
    EXPECT_EQ(holder->virtualPaths().keywords(), KeywordPaths { kw("x") });

    // Only an exact holder is left out; another letter case gets the path beside it.
    EXPECT_EQ(updater.copyVirtualPathToItems(kw("a"), { cased, other }), (MediaList { cased, other }));
    EXPECT_EQ(cased->virtualPaths().keywords(), (KeywordPaths { kw("A"), kw("a") }));
    EXPECT_TRUE(updater.copyVirtualPathToItems(kw("a"), { cased }).isEmpty());
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(VirtualPathsUpdaterTest, APathRequestIsHandedOnOnItsThread)
{
    int requests = 0;
    QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doProcessRequest, [&](PoolRequestPrivate& request) {
        EXPECT_EQ(request.type(), PoolRequestPrivate::DeleteVirtualPath);
        ++requests;
    });
    QMetaObject::invokeMethod(&updater, "prepareProcessRequest", Qt::QueuedConnection,
                              Q_ARG(PoolRequestPrivate, PRPVirtualPath::deletion(kw("a"))));
    EXPECT_TRUE(waitFor([&] { return requests == 1; }));
}

} // namespace
