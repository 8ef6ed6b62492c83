/*
 * Plants catalog files in an old folder, lets CatalogFolderMove choose the folder to open, and
 * then compares what lies at both places. The first two tests work on plain bytes in temporary
 * folders, since there only the handling of files matters. The last goes through DBManager with a
 * real SQLite catalog, and so touches the stored "User Folder" setting and the default product
 * data folder, both shared with whatever else runs under the same settings. It therefore clears
 * that folder before and after, and puts the setting back at the end.
 */
#include "CatalogFolderMove.h"
#include "DBManager.h"
#include "ProductFolders.h"
#include "SingleInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creates the parent folders too, so planting a single file also brings its folder into being. The
// assertions need a void function, and a failed one leaves just this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that can't be opened gives a marker text rather than empty bytes, so it can't pass for an
// empty file in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The files of a folder, with their bytes; the lock file that guards the
// catalog aside.
QMap<QString, QByteArray> contents(const QString& folder)
{
    // A folder that does not exist gives an empty map, just as an empty one does, so an expected
    // {} fits both. Hidden files are listed as well, and an unexpected one left behind fails the
    // comparison.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (entry.fileName() != QLatin1String("catalog.lock"))
            files.insert(entry.fileName(), readFile(entry.filePath()));
    return files;
}

// Two databases with their SQLite companions. A -wal file can hold committed changes not yet in
// its database, so the files must travel together. Each has bytes of its own, so a missing or
// swapped file shows.
const QMap<QString, QByteArray> kCatalog = {
    {QStringLiteral("lumivane.db"), "main"},       {QStringLiteral("lumivane.db-wal"), "main wal"},
    {QStringLiteral("lumivane.db-shm"), "main shm"}, {QStringLiteral("extra.db"), "extra"},
    {QStringLiteral("extra.db-wal"), "extra wal"},   {QStringLiteral("extra.db-shm"), "extra shm"},
};

void plantCatalog(const QString& folder, const QMap<QString, QByteArray>& files = kCatalog)
{
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        writeFile(QDir(folder).filePath(it.key()), it.value());
}

} // namespace

// Where the catalog ends up and what stays at either place, for the states
// the two folders can be in at start.
TEST(CatalogFolderMove, TheCatalogComesOverOnceAndNothingIsOverwritten)
{
    // plant builds the state of the two folders, opensOld says which one run() must return, and
    // the maps give the exact files expected afterwards. A lone lumivane.db at the new place is
    // enough to open there, while a lone extra.db-wal there keeps the old folder in use.
    const struct {
        const char* what;
        std::function<void(const QString& oldFolder, const QString& newFolder)> plant;
        bool opensOld;
        QMap<QString, QByteArray> oldAfter;
        QMap<QString, QByteArray> newAfter;
    } cases[] = {
        {"only the old place holds one: renamed over", [](const QString& o, const QString&) { plantCatalog(o); },
         false, {}, kCatalog},
        {"an empty folder at the new place: renamed over",
         [](const QString& o, const QString& n) { plantCatalog(o); QDir().mkpath(n); }, false, {}, kCatalog},
        {"other files at the new place: copied, then the old removed",
         [](const QString& o, const QString& n) { plantCatalog(o); writeFile(QDir(n).filePath("notes.txt"), "n"); },
         false, {}, [] { auto all = kCatalog; all.insert("notes.txt", "n"); return all; }()},
        {"a catalog at the new place: both stay",
         [](const QString& o, const QString& n) { plantCatalog(o); plantCatalog(n, {{"lumivane.db", "new"}}); },
         false, kCatalog, {{"lumivane.db", "new"}}},
        {"a left-over file of the same name at the new place: nothing moves, the old opens",
         [](const QString& o, const QString& n) { plantCatalog(o); writeFile(QDir(n).filePath("extra.db-wal"), "stale"); },
         true, kCatalog, {{"extra.db-wal", "stale"}}},
        {"no catalog at the old place: the new place", [](const QString&, const QString&) {}, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Fresh folders for each case, so no state carries over. The catalog paths lie several
        // levels down and nothing creates them in advance: in the first case even the parents of
        // the new folder are absent when run() starts.
        QTemporaryDir oldHome;
        QTemporaryDir newHome;
        const QString oldFolder = oldHome.filePath(QStringLiteral("Lumivane Software/Lumivane X7/db"));
        const QString newFolder = newHome.filePath(QStringLiteral("Lumivane Software/Lumivane X7/db"));
        c.plant(oldFolder, newFolder);
        const QString opened = CatalogFolderMove(oldFolder, newFolder).run();
        EXPECT_EQ(opened, c.opensOld ? oldFolder : newFolder) << c.what;
        EXPECT_EQ(contents(oldFolder), c.oldAfter) << c.what;
        EXPECT_EQ(contents(newFolder), c.newAfter) << c.what;
    }
}

TEST(CatalogFolderMove, ACatalogInUseStaysWhereItIs)
{
    QTemporaryDir oldHome;
    QTemporaryDir newHome;
    const QString oldFolder = oldHome.filePath(QStringLiteral("db"));
    const QString newFolder = newHome.filePath(QStringLiteral("db"));
    plantCatalog(oldFolder);
    // Planting comes first because the lock file needs its folder. The lock lives to the end of
    // the test and is thus held throughout run(); contents() leaves its file out, so the old
    // folder still compares equal to kCatalog.
    SingleInstanceLock other(QFile::encodeName(QDir(oldFolder).filePath("catalog.lock")).toStdString());
    ASSERT_EQ(other.tryAcquire(), SingleInstanceLock::State::Held);
    EXPECT_EQ(CatalogFolderMove(oldFolder, newFolder).run(), oldFolder);
    // Not even an empty folder may appear at the new place.
    EXPECT_FALSE(QFileInfo::exists(newFolder));
    EXPECT_EQ(contents(oldFolder), kCatalog);
}

// A user who had changed the "User Folder" kept the catalog below it: the
// next start opens that same catalog, now in the product data folder, and
// says where it is.
TEST(CatalogFolderMove, TheCatalogBelowAChangedUserFolderOpensFromTheDataFolder)
{
    const QString dataCatalog = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
    // A catalog left here by another test would be opened in place of the one under test.
    QDir(dataCatalog).removeRecursively();
    QTemporaryDir userHome;
    ASSERT_TRUE(userHome.isValid());
    // Read before the setting is overwritten; an invalid value means that the key was not set.
    const QVariant previous = QSettings().value(QStringLiteral("User Folder"));
    QSettings().setValue(QStringLiteral("User Folder"), userHome.path());
    // Asked for after the setting has changed, since the path must lie below the new user folder.
    // The assertion makes sure that there are two places to move between.
    const QString oldCatalog = QDir(userProductFolder()).filePath(QStringLiteral("db"));
    ASSERT_NE(QDir::cleanPath(oldCatalog), QDir::cleanPath(dataCatalog));

    // A real catalog at the old place, with a row of the user's.
    const int flags = DBManager::NoMediaItemsPool | DBManager::WaitForThreads;
    {
        // This first start creates the catalog in the data folder. It is shut down before the row
        // is added over a separate connection and the folder is moved.
        ASSERT_TRUE(DBManager::initialize(flags));
        ASSERT_TRUE(DBManager::isOpen());
        DBManager::shutdown();
        {
            // The inner scope ends the database handle and the query before removeDatabase(),
            // which Qt requires: a connection must not be removed while either still uses it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("move-test"));
            db.setDatabaseName(QDir(dataCatalog).filePath(QStringLiteral("lumivane.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/photos/kept')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("move-test"));
        // Where an earlier build left it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(oldCatalog).absolutePath()));
        // The rename needs the parent of the target to exist, but not the target itself, so
        // mkpath() stops one level above.
        ASSERT_TRUE(QDir().rename(dataCatalog, oldCatalog));
    }
    // With nothing left in the data folder, the second start can find the row only by bringing the
    // old catalog over.
    ASSERT_FALSE(CatalogFolderMove::holdsCatalog(dataCatalog));

    ASSERT_TRUE(DBManager::initialize(flags));
    EXPECT_TRUE(DBManager::isOpen());
    EXPECT_EQ(QDir::cleanPath(DBManager::catalogFolder()), QDir::cleanPath(dataCatalog));
    DBManager::shutdown();
    EXPECT_FALSE(QFileInfo::exists(oldCatalog));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("move-test"));
        db.setDatabaseName(QDir(dataCatalog).filePath(QStringLiteral("lumivane.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path = '/photos/kept'")));
        ASSERT_TRUE(query.next());
        // A newly created catalog would open just as well but count 0; the 1 shows that it is the
        // same catalog.
        EXPECT_EQ(query.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("move-test"));

    QDir(dataCatalog).removeRecursively();
    // A key that was not set before is removed rather than stored with an empty value.
    if (previous.isValid())
        QSettings().setValue(QStringLiteral("User Folder"), previous);
    else
        QSettings().remove(QStringLiteral("User Folder"));
}
