// Before the folder tree moves or copies a folder, the pool writes the edits
// it still holds back for the catalog, so that none is written under the
// folder's old path afterwards. Its own program, since the pool of a
// process is made once.
#include "CatalogEditTimes.h"
#include "CatalogFolderFile.h"
#include "DBManager.h"
#include "FolderItemsModel.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsUpdaterPrivate.h"
#include "ProductFolders.h"
#include "TemporaryHome.h"
#include "WaitFor.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

TEST(FolderMoveWritesPendingEdits, TheTreeHasThePoolWriteBeforeAFolderMoves)
{
    TemporaryHome home;
    qputenv("TZ", "UTC");
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    const auto pool = AbstractMediaItemsPoolPrivate::instance();
    auto* catalogPool = dynamic_cast<MediaItemsPoolPrivate*>(pool.get());
    ASSERT_TRUE(catalogPool);
    // Left to its timer, the edit would wait far longer than the test.
    catalogPool->setPendingUpdatesInterval(600000);
    MediaItemsPool facade(QStringLiteral("Default"));
    const MediaList items = addCatalogFolderFile(facade, *pool, QStringLiteral("/shots/"), QStringLiteral("a.jpg"));
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(waitFor([] { return catalogEditTimes().size() == 1; }));

    MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, items.first(), MPR_EditTime,
                                                      QDateTime(QDate(2031, 5, 6), QTime(7, 8), Qt::UTC));
    ASSERT_TRUE(pool->hasPendingChanges());
    FolderItemsModel tree(nullptr, FolderItemsModel::ScanningOff);
    emit tree.flushChangesForFolder(QStringLiteral("/shots/"));
    EXPECT_TRUE(waitFor([] { return catalogEditTimes().value(0).startsWith(QStringLiteral("2031-05-06T07:08")); }, 5000))
        << catalogEditTimes().join(' ').toStdString();
    DBManager::shutdown();
}
