// The catalog closed and opened again in one process (another catalog, a
// second run of a batch): a facade and a keyword client made over the first
// opening move to the pool of the second, which answers them. A pool whose
// thread has stopped while its catalog is still open (as a close stops it
// first) stays: nothing starts that thread again. Its own program, since
// the pool of a process is made with its first catalog.
#include "CatalogFolderFile.h"
#include "DBManager.h"
#include "MediaItemsPool.h"
#include "TemporaryHome.h"
#include "VirtualPathsPool.h"
#include "WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(CatalogOpenedAgain, AFacadeMovesToItsPoolAndNoPoolIsMadeWhileTheOneBeforeStops)
{
    int argc = 1;
    char name[] = "FrameworkPool_ACatalogOpenedAgainHasItsOwnPool";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    MediaItemsPool facade(QStringLiteral("Default"));
    const AbstractMediaItemsPoolPrivate::Ptr first = facade.pool();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->isDBThreadRunning());
    int replaced = 0;
    QObject::connect(&facade, &MediaItemsPool::poolReplaced, [&] { ++replaced; });
    // A keyword or collection client made over the first opening.
    VirtualPathsPool paths;
    QList<QUuid> refusals;
    QObject::connect(&paths, &VirtualPathsPool::virtualPathDeleteFailed,
                     [&](QUuid request, VirtualPath) { refusals << request; });

    DBManager::cancelAllProcessing();
    ASSERT_TRUE(waitFor([&] { return !first->isDBThreadRunning(); }));
    EXPECT_EQ(AbstractMediaItemsPoolPrivate::instance(), first);
    EXPECT_EQ(facade.pool(), first);
    EXPECT_FALSE(first->isDBThreadRunning());
    // The ended thread is not handed out for a pool again.
    EXPECT_EQ(DBManager::mediaItemsPoolThread(), nullptr);
    DBManager::shutdown();

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    const AbstractMediaItemsPoolPrivate::Ptr second = AbstractMediaItemsPoolPrivate::instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isDBThreadRunning());
    EXPECT_EQ(facade.pool(), second);
    EXPECT_TRUE(waitFor([&] { return replaced == 1; }));
    const MediaList items = addCatalogFolderFile(facade, *second, QStringLiteral("/shots/"), QStringLiteral("a.jpg"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->filePath().fileName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(replaced, 1);
    // The client's requests are answered by the second opening's pool: a
    // folder is refused as a virtual path.
    const QUuid refused = paths.deleteVirtualPath(VirtualPath::parseFolder(QStringLiteral("/shots/")));
    ASSERT_FALSE(refused.isNull());
    EXPECT_TRUE(waitFor([&] { return refusals.contains(refused); }));
    DBManager::shutdown();
}
