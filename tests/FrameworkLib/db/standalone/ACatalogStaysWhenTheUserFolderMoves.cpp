// The catalog is the machine's own: one run writes an edit, the user points
// the "User Folder" at another (shared) folder without copying, and the next
// run opens the same catalog file with the edit in it; nothing of the catalog
// appears below the new user folder, and a copy of the user's content leaves
// the catalog behind. The first run is this program started
// again on the same home.
#include "CatalogTestSupport.h"
#include "DBManager.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "Database.h"
#include "ProductFolders.h"
#include "QueryRecorder.h"
#include "TemporaryHome.h"
#include "UserFolderCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char kHomeVariable[] = "LV_TEST_HOME";
const int kFlags = DBManager::NoMediaItemsPool | DBManager::WaitForThreads;

// The first run: opens the catalog where the program does, writes one
// edited photograph and says where the catalog file is.
void writeAnEditInAFirstRun(const QString& home)
{
    TemporaryHome::enter(home);
    ASSERT_TRUE(DBManager::initialize(kFlags));
    QueryRecorder recorder;
    DBQueryGroup group;
    group.addQuery(recorder.watch(DBQuery(QStringLiteral("INSERT INTO MediaFiles (Id, FileName, FileType, LastModified, "
                                                         "Validity, SidecarValidity) VALUES (7, 'a.jpg', 3, 0, 0, 0)")),
                                  QStringLiteral("file")));
    group.addQuery(recorder.watch(
        DBQuery(QStringLiteral("INSERT INTO Edits (Id, Master, Deleted, HasEdits, EditTime, UncroppedWidth, "
                               "UncroppedHeight, Width, Height, MediaFileId, SearchId) "
                               "VALUES ('e7', 'e7', 0, 1, '2026-05-01T10:00:00', 60, 40, 60, 40, 7, 7)")),
        QStringLiteral("edit")));
    DBManager::execQueryGroup(group);
    ASSERT_TRUE(waitFor([&] { return recorder.namesWith(QStringLiteral("commited")).size() == 2; }, 60000))
        << recorder.log.join(QLatin1Char(' ')).toStdString();
    std::printf("catalog=%s\n", qPrintable(DBManager::mainDatabase()->filePath()));
    ASSERT_TRUE(DBManager::shutdown());
}

} // namespace

TEST(UserFolderMoved, TheNextRunOpensTheSameCatalogWithItsEdit)
{
    const QString firstRunHome = qEnvironmentVariable(kHomeVariable);
    if (!firstRunHome.isEmpty())
        return writeAnEditInAFirstRun(firstRunHome);

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHomeVariable), QDir::homePath());
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=UserFolderMoved.TheNextRunOpensTheSameCatalogWithItsEdit")});
    ASSERT_TRUE(first.waitForFinished(120000));
    const QByteArray output = first.readAll();
    ASSERT_EQ(first.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    const int at = output.indexOf("catalog=");
    ASSERT_GE(at, 0) << output.toStdString();
    const QString written = QString::fromLocal8Bit(output.mid(at + 8).split('\n').first());
    EXPECT_EQ(written, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Lumivane Software/Lumivane X7/db/lumivane.db"));

    // "Don't Copy" in the preferences: only the setting changes.
    const QString synced = QDir::homePath() + QStringLiteral("/Synced");
    ASSERT_TRUE(QDir().mkpath(synced));
    QSettings().setValue(QStringLiteral("User Folder"), synced);
    ASSERT_EQ(userFolder(), synced);

    ASSERT_TRUE(DBManager::initialize(kFlags));
    EXPECT_EQ(DBManager::mainDatabase()->filePath(), written);
    EXPECT_FALSE(DBManager::mainDatabase()->created());
    ASSERT_TRUE(DBManager::shutdown());
    CatalogInspector catalog(written);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT EditTime FROM Edits WHERE Id = 'e7'")).toString(),
              QStringLiteral("2026-05-01T10:00:00"));
    EXPECT_FALSE(QFileInfo::exists(synced + QStringLiteral("/Lumivane Software/Lumivane X7/db")));

    // "Copy" from the default user folder, which is where the catalog lies:
    // the user's content goes, the catalog stays.
    const QString dataFolder = defaultProductDataFolder();
    QFile preset(dataFolder + QStringLiteral("Favourite.r1o"));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("preset");
    preset.close();
    const QString newProduct = synced + QStringLiteral("/Lumivane Software/Lumivane X7");
    const UserFolderCopy::Result copied = UserFolderCopy(QDir::cleanPath(dataFolder), newProduct)
                                              .run([](const QString&, bool) { return UserFolderCopy::Replace; });
    EXPECT_TRUE(copied.succeeded());
    EXPECT_TRUE(QFileInfo::exists(newProduct + QStringLiteral("/Favourite.r1o")));
    EXPECT_FALSE(QFileInfo::exists(newProduct + QStringLiteral("/db")));
    EXPECT_TRUE(QFileInfo::exists(written));
}
