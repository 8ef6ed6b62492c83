// The catalog window tells of a library file it could not use, which no
// dialog of its own tells: a damaged collections file, kept aside, is named
// over the window with where it was kept. A program of its own, since a
// process makes its pool once.
#include "BaseGraphicsApplication.h"
#include "DBManager.h"
#include "LumivaneWindow.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The texts of the notices of one kind on screen.
QStringList notices(NotificationManager& manager, const QString& kind)
{
    QStringList texts;
    for (Notification* notification : manager.shownNotifications())
        for (QLabel* label : notification->findChildren<QLabel*>())
            if (label->property("identifier").toString() == kind)
                texts << label->text();
    return texts;
}

} // namespace

TEST(LumivaneWindowLibraryFailuresOverTheCatalog, ADamagedCollectionsFileIsToldOverTheWindowWithWhereItWasKept)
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
        ASSERT_TRUE(waitFor([&] { return !notices(*manager, kind).isEmpty(); }, 10000));
        const QString shown = notices(*manager, kind).first();
        const QStringList kept = QDir(folder).entryList({ QStringLiteral("CollectionManager.json.damaged-*") });
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("The collections file could not be read."))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kept.first())) << shown.toStdString();
        for (Notification* notification : manager->shownNotifications())
            UiGrab::of(*notification, QStringLiteral("notice"));
        catalogWindow.window.close();
    }
    DBManager::shutdown();
}
