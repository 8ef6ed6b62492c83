#include "DBOpsUncommitedCache.h"
#include "DBOpsUncommitedCacheFilter.h"
#include "ImageMediaItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

MediaItemPtr makeItem(const QString& folder, const QString& name, const QUuid& id = QUuid::createUuid())
{
    auto item = std::make_shared<ImageMediaItem>(id, 1, 1, QSize(100, 100));
    item->setMasterId(id);
    item->setMediaFile(MediaFile(FilePathString(folder, name)));
    return item;
}

MediaItemPtr movedTo(const MediaItemPtr& item, const QString& folder)
{
    auto copy = std::make_shared<ImageMediaItem>(*std::static_pointer_cast<ImageMediaItem>(item));
    copy->setMediaFile(MediaFile(FilePathString(folder, item->mediaFile().path().fileName())));
    return copy;
}

QSet<QUuid> idsOf(const MediaList& items)
{
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : items)
        ids.insert(item->id());
    return ids;
}

QSet<QUuid> spiedIds(const QSignalSpy& spy)
{
    QSet<QUuid> ids;
    for (const QList<QVariant>& call : spy)
        ids += idsOf(call.at(1).value<MediaList>());
    return ids;
}

class UncommitedCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(cache.setEnabled(true)); }

    DBOpsUncommitedCache cache { DBOpsUncommitedCache::MemoryStore };
};

TEST(UncommitedCache, StartsDisabledAndOnlyTheMemoryStoreEnables)
{
    DBOpsUncommitedCache cache(DBOpsUncommitedCache::MemoryStore);
    EXPECT_FALSE(cache.isEnabled());
    EXPECT_FALSE(cache.cacheMediaItemsChange(DBOpAdd, { makeItem("/a/", "1.jpg") }));
    EXPECT_TRUE(cache.setEnabled(true));
    EXPECT_TRUE(cache.isEnabled());
    EXPECT_TRUE(cache.setEnabled(true));
    EXPECT_TRUE(cache.setEnabled(false));
    EXPECT_FALSE(cache.isEnabled());
    DBOpsUncommitedCache sql(DBOpsUncommitedCache::DatabaseStore);
    EXPECT_FALSE(sql.setEnabled(true));
}

TEST_F(UncommitedCacheTest, CountsEveryOperationThatCarriesAnItem)
{
    MediaList many;
    for (int i = 0; i < 160000; ++i)
        many << std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem);
    ASSERT_TRUE(cache.cacheMediaItemsChange(DBOpAdd, many));
    EXPECT_EQ(cache.referenceCounts().size(), 160000);
    const QList<QUuid> counted = cache.referenceCounts().keys();
    EXPECT_EQ(QSet<QUuid>(counted.begin(), counted.end()), idsOf(many));
    ASSERT_TRUE(cache.discardMediaItemsChange(DBOpAdd, many));
    EXPECT_TRUE(cache.referenceCounts().isEmpty());
    EXPECT_TRUE(cache.cachedItemIds().isEmpty());

    const MediaItemPtr item = makeItem("/a/", "1.jpg");
    cache.cacheMediaItemsChange(DBOpAdd, { item });
    cache.cacheMediaItemsChange(DBOpUpdateEdit, { item });
    cache.discardMediaItemsChange(DBOpAdd, { item });
    EXPECT_EQ(cache.cachedItemIds(), QList<QUuid> { item->id() });
    cache.discardMediaItemsChange(DBOpUpdateEdit, { item });
    EXPECT_TRUE(cache.cachedItemIds().isEmpty());

    EXPECT_TRUE(cache.discardMediaItemsChange(DBOpAdd, { makeItem("/a/", "never.jpg") }));
    for (DBOperationType kind : { DBOpUpdateSidecar, DBOpUpdateFile, DBOpDeletePaths }) {
        EXPECT_TRUE(cache.cacheMediaItemsChange(kind, { item }));
        EXPECT_TRUE(cache.referenceCounts().isEmpty());
    }
    EXPECT_FALSE(cache.cacheMediaItemsChange(DBOperationType(12), { item }));
    EXPECT_FALSE(cache.discardMediaItemsChange(DBOperationType(12), { item }));
}

// A search scoped to a folder and everything below it: items moving out and
// back in are reported once per batch; installation answers only through
// the lists. Folders compare as the file system names them.
TEST_F(UncommitedCacheTest, FolderSearchFollowsItemsOutAndBackIn)
{
    const MediaList items { makeItem("/photos/trip/day1/", "1.jpg"), makeItem("/photos/trip/", "2.jpg"),
                            makeItem("/photos/Trip/", "3.jpg") };
    cache.cacheMediaItemsChange(DBOpAdd, items);
    QSignalSpy ins(&cache, &DBOpsUncommitedCache::filteredIns);
    QSignalSpy outs(&cache, &DBOpsUncommitedCache::filteredOuts);
    MediaList firstIns, firstOuts;
    const QUuid searchId = QUuid::createUuid();
    cache.addSearchFilter(UniPath::fromFolder("/photos/trip/", 1), {}, {}, {}, &firstIns, &firstOuts, searchId);
    EXPECT_EQ(idsOf(firstIns), (QSet<QUuid> { items[0]->id(), items[1]->id() }));
    EXPECT_EQ(idsOf(firstOuts), QSet<QUuid> { items[2]->id() });
    EXPECT_EQ(ins.count() + outs.count(), 0);

    MediaList away;
    for (const MediaItemPtr& item : items)
        away << movedTo(item, "/elsewhere/");
    cache.cacheMediaItemsChange(DBOpAdd, away);
    EXPECT_EQ(ins.count(), 0);
    ASSERT_EQ(outs.count(), 1);
    EXPECT_EQ(spiedIds(outs), idsOf(items));
    EXPECT_EQ(outs.at(0).at(2).toUuid(), searchId);

    outs.clear();
    cache.cacheMediaItemsChange(DBOpAdd, { items[0], items[1] });
    EXPECT_EQ(outs.count(), 0);
    ASSERT_EQ(ins.count(), 1);
    EXPECT_EQ(spiedIds(ins), (QSet<QUuid> { items[0]->id(), items[1]->id() }));
}

// Of two versions of one item in one batch, the later verdict is the one
// reported.
TEST_F(UncommitedCacheTest, TheLatestVerdictOfABatchWins)
{
    const MediaItemPtr item = makeItem("/in/", "1.jpg");
    cache.addSearchFilter(UniPath::fromFolder("/in/", 0), {}, {}, {}, nullptr, nullptr, QUuid::createUuid());
    QSignalSpy ins(&cache, &DBOpsUncommitedCache::filteredIns);
    QSignalSpy outs(&cache, &DBOpsUncommitedCache::filteredOuts);
    cache.cacheMediaItemsChange(DBOpAdd, { movedTo(item, "/out/"), item });
    EXPECT_EQ(outs.count(), 0);
    EXPECT_EQ(spiedIds(ins), QSet<QUuid> { item->id() });
    ins.clear();
    cache.cacheMediaItemsChange(DBOpAdd, { item, movedTo(item, "/out/") });
    EXPECT_EQ(ins.count(), 0);
    EXPECT_EQ(spiedIds(outs), QSet<QUuid> { item->id() });
}

TEST_F(UncommitedCacheTest, SearchWordsAndVirtualPaths)
{
    auto lenses = makeItem("/gear/", "lenses blue sky.jpg");
    auto apart = makeItem("/gear/", "blue cloudy sky.jpg");
    const VirtualPath family(QStringLiteral("kywd:||People|family|"));
    apart->setVirtualPaths(VirtualPaths(VirtualPathList { family }));
    cache.cacheMediaItemsChange(DBOpAdd, { lenses, apart });
    struct Case
    {
        QStringList tokens;
        QStringList exact;
        VirtualPathSet paths;
        QSet<QUuid> in;
    };
    const Case cases[] = {
        { { "lens" }, {}, {}, { lenses->id() } },
        { {}, { "Blue SKY" }, {}, { lenses->id() } },
        { { "sky" }, {}, {}, { lenses->id(), apart->id() } },
        { {}, {}, { VirtualPath(QStringLiteral("kywd:||People|")) }, { apart->id() } },
        { { "family" }, {}, {}, { apart->id() } },
        { {}, {}, {}, { lenses->id(), apart->id() } },
    };
    for (const Case& c : cases) {
        cache.removeSearchFilter();
        MediaList ins;
        cache.addSearchFilter(UniPath(), c.tokens, c.exact, c.paths, &ins, nullptr, QUuid::createUuid());
        EXPECT_EQ(idsOf(ins), c.in) << c.tokens.join(',').toStdString() << c.exact.join(',').toStdString();
    }
    auto item = makeItem("/x/", "A#b*c d.jpg");
    EXPECT_EQ(DBOpsUncommitedCacheFilter::searchWords(*item).mid(0, 2), (QStringList { "x", "a" }));
}

// Removed items are reported out by every filter; a receiver may call back
// into the cache from its slot.
TEST_F(UncommitedCacheTest, RemovalsReachEveryFilterAndReceiversMayCallBack)
{
    const VirtualPath family(QStringLiteral("kywd:||People|family|"));
    cache.watchDynamicVirtualPath(family);
    cache.watchDynamicVirtualPath(family);
    cache.addSearchFilter(UniPath::fromFolder("/a/", 1), {}, {}, {}, nullptr, nullptr, QUuid::createUuid());
    QSignalSpy outs(&cache, &DBOpsUncommitedCache::filteredOuts);
    QObject::connect(&cache, &DBOpsUncommitedCache::filteredOuts, [this] { cache.removeSearchFilter(); });
    cache.cacheMediaItemsChange(DBOpMarkDeleted, { makeItem("/b/", "1.jpg") });
    // The watched path once, the search once before it removed itself.
    EXPECT_EQ(outs.count(), 2);

    QSignalSpy ins(&cache, &DBOpsUncommitedCache::filteredIns);
    auto tagged = makeItem("/c/", "1.jpg");
    tagged->setVirtualPaths(VirtualPaths(VirtualPathList { family }));
    cache.cacheMediaItemsChange(DBOpUpdateEdit, { tagged, makeItem("/c/", "2.jpg") });
    ASSERT_EQ(ins.count(), 1);
    EXPECT_EQ(spiedIds(ins), QSet<QUuid> { tagged->id() });
    EXPECT_TRUE(ins.at(0).at(2).isNull());
}

} // namespace
