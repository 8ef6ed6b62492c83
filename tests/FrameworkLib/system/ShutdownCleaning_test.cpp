// The clean-up at the end of a run over real folders: what each step
// removes, what it must leave, and that links never take it outside a root.
#include "OtherUsersLinks.h"
#include "ShutdownCleaning.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ShutdownCleaning, TheCatalogGoesWithItsJournalsAndTheCacheOnlyItsImages)
{
    QTemporaryDir root;
    ShutdownCleaningOptions options;
    options.databaseFolder = root.filePath("db");
    options.diskCacheFolder = root.filePath("cache");
    for (const char* name : {"lumivane.db", "lumivane.db-wal", "lumivane.db-shm", "keywords.db",
                             "keywords.db-journal", "notes.txt"})
        touch(options.databaseFolder + "/" + name);
    for (const char* name : {"a.dng", "b.dng", "index.json", "sub/c.dng"})
        touch(options.diskCacheFolder + "/" + name);

    EXPECT_TRUE(runShutdownCleaning(options).isEmpty()) << "nothing chosen, nothing done";
    EXPECT_EQ(filesIn(options.databaseFolder).size(), 6);

    options.deleteDatabase = true;
    options.deleteDiskCache = true;
    EXPECT_EQ(runShutdownCleaning(options), (QStringList{"database", "disk cache"}));
    // A log left beside a removed catalog would be played into the next one.
    EXPECT_EQ(filesIn(options.databaseFolder), QStringList{"notes.txt"});
    EXPECT_EQ(filesIn(options.diskCacheFolder), QStringList{"index.json"});
    EXPECT_TRUE(QFile::exists(options.diskCacheFolder + "/sub/c.dng"));
}

TEST(ShutdownCleaning, SidecarFoldersBecomeBackupsAtEveryDepthWithoutLeavingTheRoot)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    const QString x7 = QStringLiteral("Lumivane Software/Lumivane X7/");
    const QString x4 = QStringLiteral("Brackenfold/Lumivane X4/");
    const QString photos = root.filePath("photos");
    touch(photos + "/" + x7 + "top.xmp");
    touch(photos + "/2026/" + x7 + "deep.xmp");
    touch(photos + "/2026/" + x7.chopped(1) + "_bak/older.xmp");
    touch(photos + "/2026/" + x4 + "old.xmp");
    // A link inside the root to a folder outside it, holding a sidecar folder,
    // and a sidecar folder that is itself a link.
    touch(outside.filePath(x7 + "theirs.xmp"));
    ASSERT_TRUE(QFile::link(outside.path(), photos + "/linked"));
    QDir().mkpath(photos + "/2025/Lumivane Software");
    ASSERT_TRUE(QFile::link(outside.filePath(x7.chopped(1)), photos + "/2025/" + x7.chopped(1)));

    ShutdownCleaningOptions options;
    options.sidecarFolderNames = {{7, x7}, {4, x4}};
    options.sidecarRootFolders = QStringList{photos};
    EXPECT_TRUE(runShutdownCleaning(options).isEmpty()) << "roots without versions skip the step";
    options.sidecarVersions = {7};
    EXPECT_EQ(runShutdownCleaning(options), QStringList{"sidecars"});

    const QString x7Bak = x7.chopped(1) + "_bak/";
    EXPECT_TRUE(QFile::exists(photos + "/" + x7Bak + "top.xmp"));
    EXPECT_TRUE(QFile::exists(photos + "/2026/" + x7Bak + "deep.xmp"));
    EXPECT_FALSE(QFile::exists(photos + "/2026/" + x7Bak + "older.xmp")) << "the older backup is replaced";
    EXPECT_FALSE(QDir(photos + "/" + x7).exists());
    EXPECT_TRUE(QFile::exists(photos + "/2026/" + x4 + "old.xmp")) << "other versions stay";
    EXPECT_TRUE(QFile::exists(outside.filePath(x7 + "theirs.xmp"))) << "nothing outside the root moves";
    EXPECT_FALSE(QDir(outside.filePath(x7Bak)).exists());
}

// In a photo folder others may write in, another user (the stand-in 65534,
// root only) put a link under the name of the folder the sidecar folder is
// in, to a private folder holding folders of the sidecar folders' names:
// nothing there is renamed or removed.
TEST(ShutdownCleaning, AnotherUsersLinkOnTheWayToASidecarFolderIsNotEntered)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    QTemporaryDir root;
    const QString photos = root.filePath("photos");
    const QString victim = root.filePath("victim/private");
    touch(victim + "/Lumivane X7/mine.xmp");
    touch(victim + "/Lumivane X7_bak/older.xmp");
    ASSERT_TRUE(QDir().mkpath(photos));
    ASSERT_TRUE(OtherUsersLinks::share(photos));
    ASSERT_TRUE(OtherUsersLinks::plant(photos + "/Lumivane Software", victim));

    ShutdownCleaningOptions options;
    options.sidecarFolderNames = {{7, QStringLiteral("Lumivane Software/Lumivane X7/")}};
    options.sidecarRootFolders = QStringList{photos};
    options.sidecarVersions = {7};
    EXPECT_EQ(runShutdownCleaning(options), QStringList{"sidecars"});
    EXPECT_TRUE(QFile::exists(victim + "/Lumivane X7/mine.xmp"));
    EXPECT_TRUE(QFile::exists(victim + "/Lumivane X7_bak/older.xmp"));
}

TEST(ShutdownCleaning, BookmarksAndDebugSettingsAreForgotten)
{
    QSettings settings;
    settings.setValue("VolumeManager/RootFolders", QStringList{"/photos"});
    settings.setValue("Debug/threadCount", 3);
    settings.setValue("FilterDialog/Ram Cache Size", 1024);
    settings.sync();
    ShutdownCleaningOptions options;
    options.deleteBookmarks = true;
    options.clearDebugSettings = true;
    EXPECT_EQ(runShutdownCleaning(options), (QStringList{"bookmarks", "debug settings"}));
    QSettings after;
    EXPECT_FALSE(after.contains("VolumeManager/RootFolders"));
    EXPECT_FALSE(after.contains("Debug/threadCount"));
    EXPECT_EQ(after.value("FilterDialog/Ram Cache Size").toInt(), 1024);
    after.remove("FilterDialog/Ram Cache Size");
}

TEST(ShutdownCleaning, TheProductsFoldersAndSidecarNames)
{
    const ShutdownCleaningOptions options = ShutdownCleaningOptions::forThisProduct();
    EXPECT_TRUE(options.databaseFolder.endsWith("/Lumivane Software/Lumivane X7/db"));
    EXPECT_TRUE(options.diskCacheFolder.endsWith("/Lumivane Software/Lumivane X7/cache"));
    EXPECT_EQ(options.sidecarFolderNames.value(7), "Lumivane Software/Lumivane X7/");
    EXPECT_EQ(options.sidecarFolderNames.value(5), "Lumivane Software/Lumivane X5/");
    EXPECT_EQ(options.sidecarFolderNames.value(4), "Brackenfold/Lumivane X4/");
    EXPECT_EQ(options.sidecarFolderNames.value(1), "Brackenfold/Lumivane X/");
    EXPECT_FALSE(options.deleteDatabase || options.deleteDiskCache || options.restart);

    // Under a changed User Folder the catalog's folder and the disk cache's
    // stay in the application data folder, where the catalog and the cache are.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QSettings().setValue("User Folder", elsewhere.path());
    const ShutdownCleaningOptions moved = ShutdownCleaningOptions::forThisProduct();
    QSettings().remove("User Folder");
    EXPECT_EQ(moved.databaseFolder, options.databaseFolder);
    EXPECT_EQ(moved.databaseFolder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                        "/Lumivane Software/Lumivane X7/db");
    EXPECT_EQ(moved.diskCacheFolder, options.diskCacheFolder);
}

} // namespace
