// The notice of a catalog that could not be opened names the folder the
// catalog really is in: the application's data folder, here held by another
// program, not the one below a changed "User Folder". A program of its own,
// since a process makes its pool once.
#include "BaseGraphicsApplication.h"
#include "DBManager.h"
#include "LumivaneWindow.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "SingleInstanceLock.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList catalogNotices(NotificationManager& notices)
{
    QStringList texts;
    for (Notification* notification : notices.shownNotifications())
        for (QLabel* label : notification->findChildren<QLabel*>())
            if (label->property("identifier").toString() == QLatin1String("catalogUnavailable"))
                texts << label->text();
    return texts;
}

} // namespace

TEST(LumivaneWindowCatalogUnavailableNamesItsFolder, TheNoticeNamesTheFolderTheCatalogIsIn)
{
    QTemporaryDir userHome;
    ASSERT_TRUE(userHome.isValid());
    QSettings().setValue(QStringLiteral("User Folder"), userHome.path());
    SharedSettings::updateFilePath();
    const QString userCatalog = QDir(userProductFolder()).filePath(QStringLiteral("db"));
    // The application's data folder, where the catalog, the sentinels and the
    // hand-over socket lie whatever the User Folder.
    const QString dataCatalog = QDir(BaseGraphicsApplication::defaultProductDataFolder()).filePath(QStringLiteral("db"));
    ASSERT_NE(QDir::cleanPath(userCatalog), QDir::cleanPath(dataCatalog));
    ASSERT_TRUE(QDir().mkpath(dataCatalog));
    QFile catalog(QDir(dataCatalog).filePath(QStringLiteral("lumivane.db")));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    catalog.close();
    SingleInstanceLock otherProgram(QFile::encodeName(QDir(dataCatalog).filePath("catalog.lock")).toStdString());
    ASSERT_EQ(otherProgram.tryAcquire(), SingleInstanceLock::State::Held);

    EXPECT_FALSE(DBManager::initialize(DBManager::WaitForThreads));
    ASSERT_TRUE(DBManager::openFailed());
    EXPECT_EQ(DBManager::catalogFolder(), dataCatalog);
    {
        WindowOverTheCatalog catalogWindow;
        ASSERT_TRUE(catalogWindow.open());
        NotificationManager* notices = catalogWindow.window.notificationManager();
        ASSERT_NE(notices, nullptr);
        ASSERT_TRUE(waitFor([&] { return !catalogNotices(*notices).isEmpty(); }, 5000));
        const QString shown = catalogNotices(*notices).first();
        // Held by another program: said so, with the folder.
        EXPECT_TRUE(shown.contains(QStringLiteral("another process holds the catalog in %1 locked").arg(dataCatalog)))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(userCatalog)) << shown.toStdString();
        catalogWindow.window.close();
    }
    DBManager::shutdown();
    EXPECT_TRUE(QFileInfo::exists(QDir(dataCatalog).filePath(QStringLiteral("lumivane.db"))));
    EXPECT_FALSE(QFileInfo::exists(userCatalog));
    QSettings().remove(QStringLiteral("User Folder"));
}
