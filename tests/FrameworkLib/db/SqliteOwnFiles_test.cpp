// The catalog's files where another user (the stand-in 65534) has planted a
// link to a database of theirs, open to everyone: the attacker would read the
// photographer's folders, file names and keywords from it. Neither SQLite's
// own opens nor the catalog's start go through such a link.
#include "CatalogTestSupport.h"
#include "Database.h"
#include "DBOperationParams.h"
#include "OpenWatch.h"
#include "OtherUsersLinks.h"
#include "SqliteOwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SqliteOwnFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OtherUsersLinks::canPlayAnotherUser())
            GTEST_SKIP() << OtherUsersLinks::skipReason();
        ASSERT_TRUE(SqliteOwnFiles::isInstalled());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("theirs"));
    }

    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // A database of the attacker's, in WAL mode, that everyone may write.
    QString attackersDatabase(const QString& name)
    {
        const QString file = path("theirs/" + name);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE bait(x); INSERT INTO bait VALUES (1);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ::chmod(QFile::encodeName(file).constData(), 0666);
        OtherUsersLinks::giveAway(file);
        return file;
    }

    // SQLite's own open and first statement on the file; whether both went.
    bool useWithSqlite(const QString& file, const char* statement)
    {
        sqlite3* db = nullptr;
        bool used = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                    nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return used;
    }

    std::unique_ptr<Database> openCatalog(const QString& file)
    {
        auto database = std::make_unique<Database>(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        database->setFilePath(file);
        database->setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        m_opened = database->initialize(false);
        return database;
    }

    QTemporaryDir m_dir;
    bool m_opened = false;
};

} // namespace

// The database itself, its write-ahead log and its rollback journal, each
// a link of another user's: SQLite never opens the file behind it, for a
// read or a write, and never changes it.
TEST_F(SqliteOwnFilesTest, NoDatabaseJournalOrLogIsOpenedThroughALink)
{
    struct Case
    {
        const char* what;
        const char* linked; // the companion that is a link; empty: the file itself
        const char* mode;
    };
    const Case cases[] = {
        {"the database", "", "PRAGMA journal_mode=WAL"},
        {"its write-ahead log", "-wal", "PRAGMA journal_mode=WAL"},
        {"its rollback journal", "-journal", "PRAGMA journal_mode=DELETE"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("own%1.db").arg(++n));
        const QString theirs = attackersDatabase(QStringLiteral("bait%1.db").arg(n));
        const QByteArray before = bytesOf(theirs);
        if (*c.linked) {
            ASSERT_TRUE(useWithSqlite(file, c.mode));
            ASSERT_TRUE(useWithSqlite(file, "CREATE TABLE mine(x)"));
            ASSERT_TRUE(OtherUsersLinks::plant(file + c.linked, theirs));
        } else {
            ASSERT_TRUE(OtherUsersLinks::plant(file, theirs));
        }
        OpenWatch watch(theirs);
        ASSERT_TRUE(watch.isWatching());
        EXPECT_FALSE(useWithSqlite(file, "INSERT INTO mine VALUES ('/home/victim/private/IMG_0001.jpg')"));
        EXPECT_FALSE(useWithSqlite(file, "SELECT * FROM bait"));
        EXPECT_EQ(watch.events(), 0);
        EXPECT_EQ(bytesOf(theirs), before);
        EXPECT_TRUE(SqliteOwnFiles::lastRefusal().startsWith(file + c.linked + " is a link to " + theirs))
            << SqliteOwnFiles::lastRefusal().toStdString();
    }
}

// The catalog's start: a catalog file that is another user's link is set
// aside (the link kept as it is under the backup name) and a new catalog of
// the user's own takes its place; a log that is one is set aside alone and
// the catalog keeps its rows.
TEST_F(SqliteOwnFilesTest, TheCatalogSetsAsideALinkInItsPlaceAndStartsAFileOfItsOwn)
{
    const QString catalog = path("lumivane.db");
    const QString theirs = attackersDatabase("bait.db");
    const QByteArray before = bytesOf(theirs);
    ASSERT_TRUE(OtherUsersLinks::plant(catalog, theirs));
    OpenWatch watch(theirs);
    {
        auto database = openCatalog(catalog);
        ASSERT_TRUE(m_opened);
        EXPECT_TRUE(database->created());
        EXPECT_EQ(database->backupReason(),
                  "is a link to " + theirs + ", which the catalog is never read or written through");
        EXPECT_EQ(QFileInfo(database->backupPath()).symLinkTarget(), theirs);
        database->shutdown();
    }
    EXPECT_EQ(watch.events(), 0);
    EXPECT_EQ(bytesOf(theirs), before);
    watch.events(); // the read just now
    struct stat status;
    ASSERT_EQ(::lstat(QFile::encodeName(catalog).constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, ::geteuid());

    {
        CatalogInspector file(catalog);
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), {QStringLiteral("/photos/")}));
    }
    ASSERT_TRUE(OtherUsersLinks::plant(catalog + "-wal", theirs));
    {
        auto database = openCatalog(catalog);
        ASSERT_TRUE(m_opened);
        EXPECT_FALSE(database->created());
        database->shutdown();
    }
    EXPECT_EQ(watch.events(), 0);
    EXPECT_EQ(bytesOf(theirs), before);
    CatalogInspector file(catalog);
    EXPECT_EQ(file.value(QStringLiteral("SELECT Path FROM Folders")).toString(), QStringLiteral("/photos/"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"lumivane backup *.db-wal"}, QDir::Files | QDir::System).size(), 1);
}
