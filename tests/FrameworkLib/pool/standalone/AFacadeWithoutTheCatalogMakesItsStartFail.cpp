// A facade made before the catalog opens, in a run that does not need the
// catalog, gives the process the pool without one; the catalog start then
// reports failure instead of running beside a pool that never writes to it.
// Its own program, since the pool of a process is made once.
#include "DBManager.h"
#include "MediaItemsPool.h"
#include "TemporaryHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(ProcessPool, AFacadeMadeFirstWithoutTheCatalogMakesTheCatalogStartFail)
{
    int argc = 1;
    char name[] = "FrameworkMediaItems_AFacadeWithoutTheCatalogMakesItsStartFail";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;

    MediaItemsPool early(QStringLiteral("Default"));
    const auto pool = early.pool();
    ASSERT_TRUE(pool);
    EXPECT_TRUE(AbstractMediaItemsPoolPrivate::hasNoDatabase());

    EXPECT_FALSE(DBManager::initialize(DBManager::WaitForThreads));
    EXPECT_EQ(AbstractMediaItemsPoolPrivate::instance(), pool);
    EXPECT_TRUE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
    DBManager::shutdown();
}
