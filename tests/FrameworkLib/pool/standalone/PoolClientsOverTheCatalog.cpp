// Client pools start keyword and collection edits through the process's
// media items pool over a real catalog in a temporary home, and complete
// them in the store when the catalog edit succeeds. Its own program, since
// the pool of a process is made once.
#include "CatalogMemberships.h"
#include "CollectionsPool.h"
#include "DBManager.h"
#include "KeywordsPool.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsWatcher.h"
#include "StoreEventLog.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "VirtualPaths.h"
#include "VirtualPathsPoolPrivate.h"


#include <gtest/gtest.h>

namespace {

// The encoded texts of the catalog's paths that some edit still carries.
QStringList catalogPaths(const MediaList& items)
{
    QStringList paths;
    for (const QString& row : catalogMemberships(items)) {
        const QString path = row.section(QLatin1Char(' '), 1);
        if (!paths.contains(path))
            paths << path;
    }
    paths.sort();
    return paths;
}

} // namespace

TEST(PoolClients, EditsGoThroughTheCatalogAndThenTheStore)
{
    int argc = 1;
    char name[] = "FrameworkVirtualPaths_PoolClientsOverTheCatalog";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    qputenv("TZ", "UTC");
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));

    const VirtualPath converted = kw("iPhoto Converted");
    const VirtualPath collection(VirtualPath::CollectionScheme, QStringLiteral("collection"));
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringLiteral("trip"));
    const MediaList items { makeItem("/k/", "1.jpg", { converted, collection }),
                            makeItem("/k/", "2.jpg", { kw("keep"), trip }) };
    ASSERT_TRUE(seedCatalog(items));
    ASSERT_EQ(catalogPaths(items).size(), 4);
    const auto pool = AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
    ASSERT_TRUE(pool);
    auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
    bool loaded = false;
    QObject::connect(watcher, &MediaItemsWatcher::virtualPathLoaded, [&](VirtualPath, bool, MediaList, bool more) {
        loaded = loaded || !more;
    });
    if (pool->folderMediaItems(QStringLiteral("/k/"), false, false, watcher).second) {
        ASSERT_TRUE(waitFor([&] { return loaded; }));
    }

    // The store learnt the catalog's paths as the pool started; one of them
    // goes into a keyword set.
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(converted, QString()));
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(kw("keep"), QString()));
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(collection, QString()));
    VirtualPathsPoolPrivate::insertPreset(VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Set")));
    VirtualPathsPoolPrivate::addVirtualPath(converted, QStringLiteral("Set"));

    KeywordsPool keywords;
    CollectionsPool collections;
    StoreEventLog keywordLog(&keywords);
    StoreEventLog collectionLog(&collections);
    keywordLog.take();
    collectionLog.take();

    // A keyword given to an item in memory (as the browser's model does)
    // reaches the store and its clients.
    const MediaItemPtr second = pool->folderMediaItems(QStringLiteral("/k/"), false, false, nullptr).first.value(1);
    ASSERT_TRUE(second);
    AbstractMediaItemHandler::notifyPropertyChanged(2, second, MPR_Keywords, QVariant());
    second->setVirtualPaths(VirtualPaths(VirtualPathList { kw("keep"), kw("fresh"), trip }));
    AbstractMediaItemHandler::notifyItemsUpdated(2, { second });
    ASSERT_TRUE(waitFor([&] { return keywordLog.lines.contains(QStringLiteral("added fresh")); }))
        << keywordLog.lines.join('\n').toStdString();
    keywordLog.take();

    const VirtualPath target = kw("iPhoto|Converted");
    const QUuid move = keywords.moveVirtualPath(converted, target);
    ASSERT_FALSE(move.isNull());
    ASSERT_TRUE(waitFor([&] { return keywordLog.lines.contains(QStringLiteral("moved iPhoto Converted>iPhoto|Converted")); }));
    EXPECT_EQ(keywordLog.lastRequest, move);
    EXPECT_TRUE(keywordLog.lines.contains(QStringLiteral("renamed[Set] iPhoto Converted>iPhoto|Converted")))
        << keywordLog.lines.join('\n').toStdString();
    EXPECT_TRUE(VirtualPathsPoolPrivate::contains(target, QStringLiteral("Set")));
    EXPECT_FALSE(VirtualPathsPoolPrivate::contains(converted, QString()));

    const QUuid deletion = collections.deleteVirtualPath(collection);
    ASSERT_FALSE(deletion.isNull());
    ASSERT_TRUE(waitFor([&] { return collectionLog.lines.contains(QStringLiteral("deleted collection")); }));
    EXPECT_EQ(collectionLog.lastRequest, deletion);
    EXPECT_FALSE(VirtualPathsPoolPrivate::contains(collection, QString()));
    // The keyword client heard nothing of the collection.
    EXPECT_FALSE(keywordLog.take().join(' ').contains(QStringLiteral("collection")));

    ASSERT_TRUE(pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] {
        return catalogPaths(items)
            == QStringList { QStringLiteral("coll:||trip|"), QStringLiteral("kywd:||fresh|"),
                             QStringLiteral("kywd:||iPhoto|Converted|"), QStringLiteral("kywd:||keep|") };
    })) << catalogPaths(items).join(' ').toStdString();

    // Refused before they start: into the source's own branch, the empty root.
    EXPECT_TRUE(keywords.moveVirtualPath(target, kw("iPhoto|Converted|x")).isNull());
    EXPECT_TRUE(keywords.moveVirtualPath(kw("iPhoto"), kw("IPHOTO|x")).isNull());
    EXPECT_TRUE(keywords.deleteVirtualPath(VirtualPath(QStringLiteral("kywd:||"))).isNull());

    // A rename that changes only the letter case goes through, and a move
    // onto the path itself ends done without changing anything.
    const struct {
        VirtualPathsPool* client;
        StoreEventLog* log;
        VirtualPath from, to;
    } renames[] = {
        { &keywords, &keywordLog, kw("fresh"), kw("Fresh") },
        { &collections, &collectionLog, trip, VirtualPath(VirtualPath::CollectionScheme, QStringLiteral("Trip")) },
        { &keywords, &keywordLog, kw("keep"), kw("keep") },
    };
    for (const auto& rename : renames) {
        const QString moved = "moved " + StoreEventLog::name(rename.from) + '>' + StoreEventLog::name(rename.to);
        rename.log->take();
        ASSERT_FALSE(rename.client->moveVirtualPath(rename.from, rename.to).isNull()) << moved.toStdString();
        ASSERT_TRUE(waitFor([&] { return rename.log->lines.contains(moved); }))
            << moved.toStdString() << ": " << rename.log->lines.join('\n').toStdString();
        EXPECT_TRUE(StoreEventLog::names(VirtualPathsPoolPrivate::paths(rename.to.schemeType(), QString()))
                        .split(' ')
                        .contains(StoreEventLog::name(rename.to)))
            << moved.toStdString();
    }
    ASSERT_TRUE(pool->waitForFlush(5000));
    EXPECT_TRUE(waitFor([&] {
        return catalogPaths(items)
            == QStringList { QStringLiteral("coll:||Trip|"), QStringLiteral("kywd:||Fresh|"),
                             QStringLiteral("kywd:||iPhoto|Converted|"), QStringLiteral("kywd:||keep|") };
    })) << catalogPaths(items).join(' ').toStdString();
    keywordLog.take();

    // The catalog pool refuses to delete a folder as a virtual path: the
    // failure comes back as a signal, and the store is left as it was.
    VirtualPathsPool plain;
    StoreEventLog plainLog(&plain);
    const QUuid refused = plain.deleteVirtualPath(VirtualPath::parseFolder(QStringLiteral("/k/")));
    ASSERT_FALSE(refused.isNull());
    ASSERT_TRUE(waitFor([&] { return plainLog.lines.contains(QStringLiteral("deleteFailed |k")); }))
        << plainLog.lines.join('\n').toStdString();
    EXPECT_EQ(plainLog.lastRequest, refused);

    // A copy gives the target to the items and the store announces it as added.
    const QUuid copy = keywords.copyVirtualPath(kw("keep"), kw("kept"));
    ASSERT_FALSE(copy.isNull());
    ASSERT_TRUE(waitFor([&] { return keywordLog.lines.contains(QStringLiteral("added kept")); }))
        << keywordLog.lines.join('\n').toStdString();
    int carrying = 0;
    for (const MediaItemPtr& item : pool->folderMediaItems(QStringLiteral("/k/"), false, false, nullptr).first)
        carrying += item->virtualPaths().contains(kw("kept")) ? 1 : 0;
    EXPECT_EQ(carrying, 1);

    DBManager::shutdown();
}
