/*
 * Drives an updater through broadcast item notices and records what it hands on. A path change
 * comes in two steps: a notice sent before the item changes, when the updater keeps the item with
 * a copy of its old paths, and an updated notice after it, which releases what was kept as one
 * batch. Tests therefore send notice, change and updated in that order and then read the fixture's
 * lists. Others call the updater's own edit methods and check the returned items, the resulting
 * paths and the notices another handler hears. The last one queues a request and waits for it to
 * come out.
 */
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
        // Connected without a context object, the lambdas run inside the emit itself, so the lists
        // are already filled when a notify call returns and the tests can check them without
        // turning events.
        QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doUpdateVPSForChanged,
                         [this](VirtualPathsUpdaterPrivate::ChangedItems mis) { changed << mis; });
        QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doUpdateVPSForAdded, [this](MediaList mis) { added << mis; });
        QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doUpdateVPSForDeleted, [this](MediaList mis) { deleted << mis; });
    }

    // A change another handler (origin 2, the item model) makes and announces.
    static void changeAsModel(const MediaItemPtr& item, int property, const VirtualPaths& paths)
    {
        // Has to come before setVirtualPaths: the copy is taken from the item as it stands at this
        // notice, so after the change it would hold the new paths.
        AbstractMediaItemHandler::notifyPropertyChanged(2, item, property, QVariant::fromValue(paths));
        if (property == MPR_VirtualPaths)
            item->setVirtualPaths(paths);
        // Nothing is handed on until this notice; it ends the change and releases the pending
        // pairs.
        AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    }

    VirtualPathsUpdaterPrivate updater;
    // One entry per emission, and each entry is a batch of pairs: the live item first, the copy
    // with its old paths second.
    QList<VirtualPathsUpdaterPrivate::ChangedItems> changed;
    QList<MediaList> added;
    QList<MediaList> deleted;
};

TEST_F(VirtualPathsUpdaterTest, OnlyPathChangesOfOthersAreHandedOn)
{
    // The accepted codes end between '{' and '|', which are neighbouring characters, so both sides
    // of the upper edge are checked.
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
    // The item's paths were never touched here, yet a batch follows: an announced path property
    // counts without a comparison, unlike a fill.
    AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    // Counts batches since the start of the test: one from the keyword change above and one from
    // here.
    EXPECT_EQ(changed.size(), 2);
    // A finished change with nothing pending says nothing.
    AbstractMediaItemHandler::notifyItemsUpdated(2, { item });
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(VirtualPathsUpdaterTest, AFillFromTheCatalogHandsOnTheItemWhenItsPathsDiffer)
{
    // The pool fills an item in place: notice, copy, updated.
    const MediaItemPtr item = makeItem("/f/", "1.jpg", { kw("old") });
    // The last field is compared with the number of batches; with a single item, a batch holds one
    // pair.
    const struct { const char* name; VirtualPathList paths; int pairs; } cases[] = {
        { "the same paths", { kw("old") }, 0 },
        { "a keyword more", { kw("old"), kw("new") }, 1 },
    };
    // The order of the cases matters, as both fill the same item. The first leaves it at "old",
    // which the second needs as its starting point; swapped, the item would hold "old" and "new"
    // when "the same paths" ran, and that case would give one batch instead of none.
    for (const auto& c : cases) {
        changed.clear();
        const MediaItemPtr source = makeItem("/f/", "1.jpg", {});
        source->setVirtualPaths(VirtualPaths(c.paths));
        // Sent while the item still has its old paths, so that they can be compared with those of
        // the source.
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
    // Naming a alone still releases b: the loop below expects two pairs in this batch as well.
    AbstractMediaItemHandler::notifyItemUpdated(2, a);
    // Not a path, or its own: nothing.
    AbstractMediaItemHandler::notifyItemsPropertyChanged(2, { a, b }, fourCharCode("exir"), 3);
    // Keywords are a path property, so it is the origin, the updater's own id, that keeps this one
    // out.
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
    // Items and virtual copies count alike: one batch from origin 1 and one from origin 8, and the
    // same for removals.
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(deleted.size(), 2);
}

TEST_F(VirtualPathsUpdaterTest, ItsOwnEditsAreNotCollectedAgain)
{
    const MediaItemPtr holder = makeItem("/u/", "1.jpg", { kw("a"), coll("c") });
    const MediaItemPtr other = makeItem("/u/", "2.jpg", { kw("b") });
    const MediaItemPtr cased = makeItem("/u/", "3.jpg", { kw("A") });

    // The result names the items that were changed; other holds "b" but not "a", so it is left
    // out.
    EXPECT_EQ(updater.removeVirtualPathFromItems(kw("a"), { holder, other }), MediaList { holder });
    EXPECT_EQ(holder->virtualPaths().toSet(), VirtualPathSet { coll("c") });

    // The target is given also to an item that lacks the source.
    EXPECT_EQ(updater.moveVirtualPathOnItems(kw("b"), kw("x"), { other, holder }).size(), 2);
    EXPECT_EQ(other->virtualPaths().keywords(), KeywordPaths { kw("x") });
    EXPECT_EQ(holder->virtualPaths().keywords(), KeywordPaths { kw("x") });

    // Only an exact holder is left out; another letter case gets the path beside it.
    EXPECT_EQ(updater.copyVirtualPathToItems(kw("a"), { cased, other }), (MediaList { cased, other }));
    EXPECT_EQ(cased->virtualPaths().keywords(), (KeywordPaths { kw("A"), kw("a") }));
    // The call before gave cased the exact path "a", so now there is nothing to add and no item is
    // returned.
    EXPECT_TRUE(updater.copyVirtualPathToItems(kw("a"), { cased }).isEmpty());
    EXPECT_TRUE(changed.isEmpty());
}

// What another handler hears of the updater's item edits.
struct NoticeLog : MediaItemHandler<-1>
{
    // The last two numbers are flags: "6 property a.jpg 1 1" means the property was the virtual
    // paths and the announced value still differed from the item's. An announcement made after the
    // change would end in 0.
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override
    {
        // Announced before the item changes.
        notices << QStringLiteral("%1 property %2 %3 %4")
                       .arg(origin)
                       .arg(item->filePath().fileName())
                       .arg(property == MPR_VirtualPaths)
                       .arg(value.value<VirtualPaths>() != item->virtualPaths());
    }
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override
    {
        // "6 values 2 1 2" reads as origin 6, two items, the virtual paths property, two values,
        // one for each item.
        notices << QStringLiteral("%1 values %2 %3 %4")
                       .arg(origin)
                       .arg(items.size())
                       .arg(property == MPR_VirtualPaths)
                       .arg(values.size());
    }
    void mediaItemUpdated(int origin, const MediaItemPtr& item) override
    {
        notices << QStringLiteral("%1 updated %2").arg(origin).arg(item->filePath().fileName());
    }
    void mediaItemsUpdated(int origin, const MediaList& items) override
    {
        notices << QStringLiteral("%1 updated %2 items").arg(origin).arg(items.size());
    }
    QStringList notices;
};

// A removal is one change of several items; a move or copy announces each
// item it changes, and leaves alone one whose paths stay as they are. All
// come from the updater's own origin 6.
TEST_F(VirtualPathsUpdaterTest, ItsItemEditsAreAnnouncedWithItsOwnOrigin)
{
    const MediaItemPtr a = makeItem("/u/", "a.jpg", { kw("p"), kw("q") });
    const MediaItemPtr b = makeItem("/u/", "b.jpg", { kw("p") });
    const MediaItemPtr c = makeItem("/u/", "c.jpg", { kw("x") });
    NoticeLog log;
    EXPECT_EQ(updater.removeVirtualPathFromItems(kw("p"), { a, b, c }), (MediaList { a, b }));
    // c does not hold "p", so it is missing from both counts.
    EXPECT_EQ(log.notices, (QStringList { "6 values 2 1 2", "6 updated 2 items" }));
    EXPECT_EQ(a->virtualPaths().keywords(), KeywordPaths { kw("q") });
    EXPECT_TRUE(b->virtualPaths().keywords().isEmpty());

    log.notices.clear();
    // c is returned although it has no "q" and already has "x". Its paths stay as they are, so the
    // log below names a alone.
    EXPECT_EQ(updater.moveVirtualPathOnItems(kw("q"), kw("x"), { a, c }), (MediaList { a, c }));
    EXPECT_EQ(log.notices, (QStringList { "6 property a.jpg 1 1", "6 updated a.jpg" }));
    EXPECT_EQ(a->virtualPaths().keywords(), KeywordPaths { kw("x") });

    log.notices.clear();
    // Unlike a move, a copy also leaves the unchanged item out of its result: a already holds "x",
    // while b had no keywords left after the removal.
    EXPECT_EQ(updater.copyVirtualPathToItems(kw("x"), { a, b }), MediaList { b });
    EXPECT_EQ(log.notices, (QStringList { "6 property b.jpg 1 1", "6 updated b.jpg" }));

    log.notices.clear();
    EXPECT_TRUE(updater.removeVirtualPathFromItems(kw("gone"), { a, b }).isEmpty());
    // With no holder of the path there is not even a notice with an empty list.
    EXPECT_TRUE(log.notices.isEmpty());
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(VirtualPathsUpdaterTest, APathRequestIsHandedOnOnItsThread)
{
    int requests = 0;
    QObject::connect(&updater, &VirtualPathsUpdaterPrivate::doProcessRequest, [&](PoolRequestPrivate& request) {
        EXPECT_EQ(request.type(), PoolRequestPrivate::DeleteVirtualPath);
        ++requests;
    });
    // The slot is found by name and its argument is copied into the queued event, so the name and
    // the type's registration are checked at run time; a mismatch shows up as the wait below
    // failing.
    QMetaObject::invokeMethod(&updater, "prepareProcessRequest", Qt::QueuedConnection,
                              Q_ARG(PoolRequestPrivate, PRPVirtualPath::deletion(kw("a"))));
    // The updater lives on the test's thread, so the queued call runs while this wait turns
    // events, not before.
    EXPECT_TRUE(waitFor([&] { return requests == 1; }));
}

} // namespace
