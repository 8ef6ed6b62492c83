// The catalog window tells of files it could not use, which no dialog of its
// own tells: a damaged collections file, kept aside, is named over the window
// with where it was kept; a catalog whose disk is full, once, with what is
// kept, and when it has room again. A program of its own, since a process makes its pool once.
#include "BaseGraphicsApplication.h"
#include "CatalogDiskFull.h"
#include "DBManager.h"
#include "DBStatus.h"
#include "Database.h"
#include "LumivaneWindow.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "NoticeTexts.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

TEST(LumivaneWindowLibraryFailuresOverTheCatalog, ADamagedCollectionsFileAndAFullCatalogDiskAreToldOverTheWindow)
{
    SharedSettings::updateFilePath();
    const QString folder = BaseGraphicsApplication::userProductFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(QDir(folder).filePath(QStringLiteral("CollectionManager.json")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"collections\":[[\"Trip\"],");
    damaged.close();
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    {
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        NotificationManager* manager = catalogWindow.window.notificationManager();
        ASSERT_NE(manager, nullptr);
        const QString kind = QStringLiteral("collectionsDamaged");
        ASSERT_TRUE(waitFor([&] { return !shownNoticeTexts(*manager, kind).isEmpty(); }, 10000));
        const QString shown = shownNoticeTexts(*manager, kind).first();
        const QStringList kept = QDir(folder).entryList({ QStringLiteral("CollectionManager.json.damaged-*") });
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The collections file could not be read;"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kept.first())) << shown.toStdString();
        for (Notification* notification : manager->shownNotifications())
            UiGrab::of(*notification, QStringLiteral("notice"));

        // The catalog's disk fills while the window runs: said once, naming
        // the cause and what is kept.
        const QString catalog = DBManager::mainDatabase()->filePath();
        CatalogDiskFull::report(catalog);
        CatalogDiskFull::report(catalog);
        const QString full = QStringLiteral("catalogFull");
        ASSERT_TRUE(waitFor([&] { return !shownNoticeTexts(*manager, full).isEmpty(); }, 10000));
        EXPECT_EQ(shownNoticeTexts(*manager, full).size(), 1);
        const QString told = shownNoticeTexts(*manager, full).first();
        EXPECT_TRUE(told.startsWith(QStringLiteral("The disk holding the catalog is full (%1).")
                                        .arg(QFileInfo(catalog).absolutePath())))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("not stored in the catalog"))) << told.toStdString();
        for (Notification* notification : manager->shownNotifications())
            if (!notification->findChildren<QLabel*>().isEmpty()
                && notification->findChildren<QLabel*>().first()->property("identifier").toString() == full)
                UiGrab::of(*notification, QStringLiteral("catalog-full"));

        // Room again: the writer stored what waited, and the window says so.
        CatalogDiskFull::roomAgain(catalog);
        const QString room = QStringLiteral("catalogRoomAgain");
        ASSERT_TRUE(waitFor([&] { return !shownNoticeTexts(*manager, room).isEmpty(); }, 10000));
        EXPECT_TRUE(shownNoticeTexts(*manager, room).first().startsWith(QStringLiteral("The disk holding the catalog has room again")))
            << shownNoticeTexts(*manager, room).first().toStdString();
        EXPECT_TRUE(waitFor([&] { return shownNoticeTexts(*manager, full).isEmpty(); }, 10000));
        auto* status = qobject_cast<DBStatus*>(DBManager::status());
        ASSERT_TRUE(status);
        EXPECT_TRUE(waitFor([&] { return !(status->status() & DBStatus::DiskFull); }, 10000));
        catalogWindow.window.close();
    }
    DBManager::shutdown();
}
