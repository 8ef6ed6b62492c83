// The catalog window says once when the catalog could not be used: the
// damaged file set aside at this start, and damage found while it runs. A
// program of its own, since a process makes its pool once.
#include "CatalogDamage.h"
#include "DBManager.h"
#include "DBStatus.h"
#include "Database.h"
#include "LumivaneWindow.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The texts of the catalog notices on screen.
QStringList catalogNotices(NotificationManager& notices)
{
    QStringList texts;
    for (Notification* notification : notices.shownNotifications()) {
        for (QLabel* label : notification->findChildren<QLabel*>()) {
            if (label->property("identifier").toString() == QLatin1String("catalog"))
                texts << label->text();
        }
    }
    return texts;
}

} // namespace

TEST(LumivaneWindowCatalogNoticeOverTheCatalog, ADamagedCatalogIsNoticedOnceAtStartAndAgainWhenFoundInUse)
{
    SharedSettings::updateFilePath();
    const QString folder = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(QDir(folder).filePath(QStringLiteral("lumivane.db")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    ASSERT_EQ(DBManager::backups().size(), 1);

    {
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        LumivaneWindow& window = catalogWindow.window;
        NotificationManager* notices = window.notificationManager();
        ASSERT_NE(notices, nullptr);
        ASSERT_TRUE(waitFor([&] { return !catalogNotices(*notices).isEmpty(); }, 5000));
        const QStringList shown = catalogNotices(*notices);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("The catalog could not be used (it is unreadable or corrupt)")))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QFileInfo(DBManager::backups().first()).fileName())) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().endsWith(QStringLiteral("A new catalog is built from your folders and sidecars.")));
        // Other news of the catalog leave the notice as it is.
        auto* status = qobject_cast<DBStatus*>(DBManager::status());
        ASSERT_NE(status, nullptr);
        status->addStatus(0x40);
        QApplication::processEvents();
        EXPECT_EQ(catalogNotices(*notices), shown);

        CatalogDamage::report(DBManager::mainDatabase()->filePath(), QStringLiteral("database disk image is malformed"));
        EXPECT_TRUE(waitFor([&] {
            const QStringList now = catalogNotices(*notices);
            return now.size() == 1 && now.first().contains(QStringLiteral("is damaged."));
        }, 5000)) << catalogNotices(*notices).join('|').toStdString();
        window.close();
    }
    CatalogDamage::removeMark(DBManager::mainDatabase()->filePath());
    DBManager::shutdown();
}
