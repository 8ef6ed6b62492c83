// The catalog closed and opened again in one process (another catalog, a
// second run of a batch): a facade made over the first opening moves to the
// pool of the second, whose loads it gets answered. A pool whose thread has
// stopped while its catalog is still open (as a close stops it first) stays:
// nothing starts that thread again. Its own program, since the pool of a
// process is made with its first catalog.
#include "CatalogFolderFile.h"
#include "DBManager.h"
#include "MediaItemsPool.h"
#include "TemporaryHome.h"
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

    DBManager::cancelAllProcessing();
    ASSERT_TRUE(waitFor([&] { return !first->isDBThreadRunning(); }));
    EXPECT_EQ(AbstractMediaItemsPoolPrivate::instance(), first);
    EXPECT_EQ(facade.pool(), first);
    EXPECT_FALSE(first->isDBThreadRunning());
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
    DBManager::shutdown();
}
