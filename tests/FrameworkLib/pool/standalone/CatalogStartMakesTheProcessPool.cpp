// Opening the catalog makes the process's pool over it, which every facade
// made afterwards shares, and closing the catalog writes the edits that were
// still waiting for the pending-updates timer. Its own program, since the
// pool of a process is made once.
#include "WaitFor.h"
#include "CatalogEditTimes.h"
#include "CatalogFolderFile.h"
#include "DBManager.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsUpdaterPrivate.h"
#include "PoolRequest.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

TEST(ProcessPool, TheCatalogStartMakesThePoolAndItsCloseWritesWhatIsPending)
{
    int argc = 1;
    char name[] = "FrameworkMediaItems_CatalogStartMakesTheProcessPool";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    TemporaryHome home;
    qputenv("TZ", "UTC");

    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    const auto pool = AbstractMediaItemsPoolPrivate::instance();
    ASSERT_TRUE(pool);
    EXPECT_FALSE(AbstractMediaItemsPoolPrivate::hasNoDatabase());
    EXPECT_TRUE(pool->isDBThreadRunning());
    MediaItemsPool facade(QStringLiteral("Default"));
    EXPECT_EQ(facade.pool(), pool);

    auto* catalogPool = dynamic_cast<MediaItemsPoolPrivate*>(pool.get());
    ASSERT_TRUE(catalogPool);
    // The timer would write only long after the catalog closes.
    catalogPool->setPendingUpdatesInterval(600000);
    const MediaList items = addCatalogFolderFile(facade, *pool, QStringLiteral("/shots/"), QStringLiteral("a.jpg"));
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(waitFor([] { return catalogEditTimes().size() == 1; }));
    // The facade hands requests to the same pool.
    PoolRequest* request = facade.submitRequest(items.first());
    ASSERT_TRUE(request);
    bool done = false;
    QObject::connect(request, &PoolRequest::done, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));

    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, items.first(), MPR_EditTime,
                                                      QDateTime(QDate(2031, 5, 6), QTime(7, 8), Qt::UTC));
    EXPECT_TRUE(pool->hasPendingChanges());
    DBManager::shutdown();
    EXPECT_FALSE(pool->isDBThreadRunning());
    const QStringList times = catalogEditTimes();
    ASSERT_EQ(times.size(), 1);
    EXPECT_TRUE(times.first().startsWith(QStringLiteral("2031-05-06T07:08"))) << times.first().toStdString();
}
