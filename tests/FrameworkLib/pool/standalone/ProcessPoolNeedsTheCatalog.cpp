// A run that needs the catalog (a standalone one) never falls back to the
// pool without it: a facade made before the catalog opens waits for it and
// then works on the catalog's pool. Its own program, since the pool of a
// process is made once.
#include "DBManager.h"
#include "MediaItemsPool.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

TEST(ProcessPool, AStandaloneRunGetsTheCatalogPoolWhateverIsMadeFirst)
{
    int argc = 1;
    char name[] = "FrameworkMediaItems_ProcessPoolNeedsTheCatalog";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    AbstractMediaItemsPoolPrivate::setCatalogRequired(true);

    MediaItemsPool early(QStringLiteral("Default"));
    EXPECT_FALSE(early.pool());
    EXPECT_TRUE(early.folderMediaItems(QStringLiteral("/a/"), false).isEmpty());
    EXPECT_FALSE(AbstractMediaItemsPoolPrivate::instance());

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    const auto pool = AbstractMediaItemsPoolPrivate::instance();
    ASSERT_TRUE(pool);
    EXPECT_FALSE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
    EXPECT_TRUE(pool->isDBThreadRunning());
    EXPECT_EQ(early.pool(), pool);
    bool more = false;
    early.folderMediaItems(QStringLiteral("/a/"), false, &more);
    EXPECT_TRUE(more);
    DBManager::shutdown();
    EXPECT_FALSE(pool->isDBThreadRunning());
}
