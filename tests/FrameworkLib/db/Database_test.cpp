#include "CatalogDamage.h"
#include "CatalogFileSet.h"
#include "CatalogTestSupport.h"
#include "ConsoleLines.h"
#include "DBConnection.h"
#include "DBQuery.h"
#include "Database.h"
#include "FileSizeLimit.h"
#include "SmallDisk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sqlite3.h>

#include <sys/resource.h>

namespace {

class DatabaseFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    std::unique_ptr<Database> openMain(const QString& name = QStringLiteral("lumivane.db"), bool reset = false)
    {
        return openMainFile(path(name), reset);
    }

    std::unique_ptr<Database> openMainFile(const QString& file, bool reset = false)
    {
        auto database = std::make_unique<Database>(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        database->setFilePath(file);
        database->setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        m_opened = database->initialize(reset);
        return database;
    }

    QStringList backups() const
    {
        return QDir(m_dir.path()).entryList({ QStringLiteral("* backup *") }, QDir::Files);
    }

    QTemporaryDir m_dir;
    bool m_opened = false;
};

TEST_F(DatabaseFileTest, NewMainFileHasTheSchemaSettingsAndAttributeRows)
{
    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_TRUE(database->created());
    const DBOperationParams params = database->connection()->readParams();
    EXPECT_EQ(params.user_version, 59);
    EXPECT_EQ(params.cache_size, 10000);
    EXPECT_EQ(params.synchronous, 1);
    EXPECT_EQ(params.journal_mode, QStringLiteral("wal"));
    EXPECT_TRUE(params.foreign_keys);
    EXPECT_EQ(params.auto_vacuum, QStringLiteral("0"));
    database->shutdown();

    CatalogInspector file(path(QStringLiteral("lumivane.db")));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM Attributes")).toInt(), 22);
    EXPECT_EQ(file.value(QStringLiteral("SELECT Name FROM Attributes WHERE Id = 15")).toString(),
              QStringLiteral("MPR_35mmFocalLength"));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'EditsSearch_%'")).toInt(),
              12);
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")).toInt(), 19);
}

TEST_F(DatabaseFileTest, NewExtraFileHoldsNoRows)
{
    Database extra(QStringLiteral("extra_db"), DBOperationParams::catalogParams());
    extra.setFilePath(path(QStringLiteral("extra.db")));
    extra.setScripts(QStringLiteral(":/sql/extra_init.sql"), QStringLiteral(":/sql/extra_preload.sql"));
    ASSERT_TRUE(extra.initialize(false));
    EXPECT_TRUE(extra.created());
    EXPECT_EQ(extra.connection()->readUserVersion(), 1);
    extra.shutdown();
    CatalogInspector file(path(QStringLiteral("extra.db")));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPaths")).toInt(), 0);
    // Keyword and collection paths are no file names: letter case does not
    // tell them apart, with or without the index.
    EXPECT_TRUE(file.exec(QStringLiteral("INSERT INTO VirtualPaths (Path) VALUES (?)"), { QStringLiteral("keyword:/Dog") }));
    EXPECT_TRUE(file.exec(QStringLiteral("INSERT INTO VirtualPaths (Path) VALUES (?)"), { QStringLiteral("keyword:/cat") }));
    for (const QString& lookup : { QStringLiteral("SELECT Id FROM VirtualPaths WHERE Path = ?"),
                                   QStringLiteral("SELECT Id FROM VirtualPaths INDEXED BY VirtualPaths_PathIdx WHERE Path = ?") })
        EXPECT_EQ(file.column(lookup, { QStringLiteral("KEYWORD:/dog") }).size(), 1) << lookup.toStdString();
}

TEST_F(DatabaseFileTest, ReopeningKeepsTheRows)
{
    openMain()->shutdown();
    {
        CatalogInspector file(path(QStringLiteral("lumivane.db")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/photos/") }));
    }
    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_FALSE(database->created());
    EXPECT_TRUE(database->backupPath().isEmpty());
    database->shutdown();
    CatalogInspector file(path(QStringLiteral("lumivane.db")));
    EXPECT_EQ(file.value(QStringLiteral("SELECT Path FROM Folders")).toString(), QStringLiteral("/photos/"));
}

// A file of a newer schema, of an older one that no steps lead from, or one
// that is no database at all, is moved aside with its rows; a new file takes
// its place.
TEST_F(DatabaseFileTest, UnusableFilesAreMovedToABackupWithTheirRows)
{
    struct Case {
        const char* what;
        int version; // -1: not a database
    };
    for (const Case& c : { Case { "newer", 60 }, Case { "older", 57 }, Case { "first release", 1 }, Case { "corrupt", -1 } }) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("lumivane.db"));
        CatalogFileSet::remove(file);
        for (const QString& old : backups())
            QFile::remove(path(old));
        if (c.version < 0) {
            QFile garbage(file);
            ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(8192, 'x'));
        } else {
            openMain()->shutdown();
            CatalogInspector inspector(file);
            ASSERT_TRUE(inspector.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/kept/") }));
            ASSERT_TRUE(inspector.exec(QStringLiteral("PRAGMA user_version = %1").arg(c.version)));
        }
        auto database = openMain();
        ASSERT_TRUE(m_opened);
        EXPECT_TRUE(database->created());
        ASSERT_FALSE(database->backupPath().isEmpty());
        EXPECT_EQ(database->connection()->readUserVersion(), 59);
        const QString backup = database->backupPath();
        database->shutdown();
        EXPECT_EQ(backups().size(), 1);
        CatalogInspector fresh(file);
        EXPECT_EQ(fresh.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 0);
        if (c.version >= 0) {
            CatalogInspector moved(backup);
            EXPECT_EQ(moved.value(QStringLiteral("SELECT Path FROM Folders")).toString(), QStringLiteral("/kept/"));
            EXPECT_EQ(moved.value(QStringLiteral("PRAGMA user_version")).toInt(), c.version);
        }
    }
}

// A catalog of schema 58, the one before the capture clock's offset, is
// carried over in place: its rows stay and its captures have no offset yet.
// A step that fails leaves the file as it was before the step, moved aside.
TEST_F(DatabaseFileTest, ACatalogOfTheSchemaBeforeIsCarriedOverWithItsRows)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    const auto makeSchema58 = [&](bool withTheNewColumn) {
        CatalogFileSet::remove(file);
        openMain()->shutdown();
        CatalogInspector inspector(file);
        ASSERT_TRUE(inspector.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/kept/") }));
        ASSERT_TRUE(inspector.exec(QStringLiteral("INSERT INTO MediaFiles (Id, FileName, FileType, LastModified, "
                                                  "Validity, SidecarValidity) VALUES (7, 'a.jpg', 3, ?, 0, 0)"),
                                   { QStringLiteral("2024-06-13T08:02:00.000Z") }));
        ASSERT_TRUE(inspector.exec(QStringLiteral("INSERT INTO Media (MediaFileId, CaptureTime) VALUES (7, ?)"),
                                   { QStringLiteral("2024-06-13T08:02:00.000Z") }));
        if (!withTheNewColumn) {
            ASSERT_TRUE(inspector.exec(QStringLiteral("ALTER TABLE Media DROP COLUMN CaptureOffset")));
        }
        ASSERT_TRUE(inspector.exec(QStringLiteral("PRAGMA user_version = 58")));
    };

    makeSchema58(false);
    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_FALSE(database->created());
    EXPECT_TRUE(database->backupPath().isEmpty());
    EXPECT_EQ(database->connection()->readUserVersion(), 59);
    database->shutdown();
    {
        CatalogInspector carried(file);
        EXPECT_EQ(carried.value(QStringLiteral("SELECT Path FROM Folders")).toString(), QStringLiteral("/kept/"));
        EXPECT_EQ(carried.value(QStringLiteral("SELECT CaptureTime FROM Media")).toString(),
                  QStringLiteral("2024-06-13T08:02:00.000Z"));
        EXPECT_TRUE(carried.value(QStringLiteral("SELECT CaptureOffset FROM Media")).isNull());
        EXPECT_TRUE(carried.exec(QStringLiteral("UPDATE Media SET CaptureOffset = 7200")));
    }
    EXPECT_TRUE(backups().isEmpty());

    // The column is there already: the step fails and is rolled back.
    makeSchema58(true);
    auto failed = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_TRUE(failed->created());
    const QString backup = failed->backupPath();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(failed->backupReason().contains(QStringLiteral("the step to schema 59 failed"))) << failed->backupReason().toStdString();
    failed->shutdown();
    CatalogInspector moved(backup);
    EXPECT_EQ(moved.value(QStringLiteral("PRAGMA user_version")).toInt(), 58);
    EXPECT_EQ(moved.value(QStringLiteral("SELECT Path FROM Folders")).toString(), QStringLiteral("/kept/"));
}

// The partner file was created anew: the old file goes to a backup, never
// deleted.
TEST_F(DatabaseFileTest, ResetMovesTheFileAside)
{
    openMain()->shutdown();
    auto database = openMain(QStringLiteral("lumivane.db"), true);
    ASSERT_TRUE(m_opened);
    EXPECT_TRUE(database->created());
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(DatabaseFileTest, AFailingSchemaLeavesNoFileBehind)
{
    const QString script = path(QStringLiteral("broken.sql"));
    QFile out(script);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("#Version 3\nCREATE TABLE A (X integer);;;\nCREATE TABLE B (;;;\n");
    out.close();
    Database database(QStringLiteral("broken_db"), DBOperationParams::catalogParams());
    database.setFilePath(path(QStringLiteral("broken.db")));
    database.setScripts(script, QString());
    EXPECT_FALSE(database.initialize(false));
    database.shutdown();
    EXPECT_FALSE(CatalogFileSet::exists(path(QStringLiteral("broken.db"))));
}

TEST_F(DatabaseFileTest, SchemaScriptVersionLine)
{
    struct Case {
        QByteArray text;
        int version;
        int statements;
    };
    const Case cases[] = {
        { "#Version 58\nA;;;B;;;\n\n", 58, 3 },
        { "#Version x\nA;;;", 0, 1 },
        { "-- no version\nA;;;", -1, 0 },
        { "  #Version 7  \n", 7, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        const QString script = path(QStringLiteral("script.sql"));
        QFile out(script);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.text);
        out.close();
        int version = 99;
        const QStringList statements = Database::readSchemaScript(script, version);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(statements.size(), c.statements);
    }
}

// Paths compare as the file system does: two folders that differ in case are
// two rows.
TEST_F(DatabaseFileTest, FolderPathsAreCaseSensitive)
{
    openMain()->shutdown();
    CatalogInspector file(path(QStringLiteral("lumivane.db")));
    EXPECT_TRUE(file.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/x/Trip/") }));
    EXPECT_TRUE(file.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/x/trip/") }));
    EXPECT_FALSE(file.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/x/trip/") }));
    EXPECT_EQ(file.column(QStringLiteral("SELECT Path FROM Folders WHERE Path = ?"), { QStringLiteral("/x/trip/") }).size(), 1);
}

} // namespace

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned modeOf(const QString& path)
{
    return unsigned(QFile::permissions(path)) & 0xFFFF;
}

} // namespace

// Forty overwritten blocks inside a catalog that still opens and reads its
// version: SQLite's quick check at opening finds them, the file is kept
// aside as it is for the user, and a new one takes its place.
TEST_F(DatabaseFileTest, AFileWithDamagedPagesIsSetAsideAtOpening)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    openMain()->shutdown();
    ASSERT_TRUE(fillWithFolders(file, 5000));
    ASSERT_TRUE(overwritePageStarts(file, 40));
    const QByteArray damaged = bytesOf(file);

    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_TRUE(database->created());
    EXPECT_TRUE(database->backupReason().startsWith(QStringLiteral("is damaged ("))) << database->backupReason().toStdString();
    const QString backup = database->backupPath();
    database->shutdown();
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(bytesOf(backup), damaged);
    CatalogInspector fresh(file);
    EXPECT_EQ(fresh.value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(fresh.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 0);
}

// A file that a run found damaged while using it carries a mark: the next
// start sets it aside even where the quick check finds nothing (an index
// out of step with its table), and the new file has no mark.
TEST_F(DatabaseFileTest, AFileMarkedDamagedInUseIsSetAsideAtTheNextOpening)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    openMain()->shutdown();
    ASSERT_TRUE(fillWithFolders(file, 10));
    CatalogDamage::report(file, QStringLiteral("database disk image is malformed"));
    ASSERT_TRUE(CatalogDamage::isMarked(file));

    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_TRUE(database->created());
    EXPECT_EQ(database->backupReason(), QStringLiteral("was found damaged while it was in use"));
    EXPECT_FALSE(CatalogDamage::isMarked(file));
    EXPECT_FALSE(CatalogDamage::wasReported(file));
    const QString backup = database->backupPath();
    database->shutdown();
    CatalogInspector kept(backup);
    EXPECT_EQ(kept.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 10);
}

// A catalog that cannot be opened because a write went past the process's
// file-size limit ("ulimit -f", here below the 32 kB of SQLite's
// shared-memory index, which the first read makes) is kept as it is, never
// set aside as unreadable, and opens with its rows under a higher limit.
TEST_F(DatabaseFileTest, ACatalogRefusedByTheFileSizeLimitIsKeptAndOpensWithItsRowsLater)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    openMain()->shutdown();
    ASSERT_TRUE(m_opened);
    ASSERT_TRUE(fillWithFolders(file, 200));
    const int rows = CatalogInspector(file).value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt();
    ASSERT_GE(rows, 200);
    QFile::remove(file + QStringLiteral("-shm"));
    ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal")));

    struct sigaction before {};
    ::sigaction(SIGXFSZ, nullptr, &before);
    FileSizeLimit::failWritesPastIt();
    struct rlimit unlimited {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    struct rlimit limit = unlimited;
    limit.rlim_cur = 16 * 1024;
    const ConsoleLines log;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    auto refused = openMain();
    const bool opened = m_opened;
    const QString backup = refused->backupPath();
    refused->shutdown();
    setrlimit(RLIMIT_FSIZE, &unlimited);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(backup.isEmpty());
    EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();
    // SQLite says only "disk I/O error": the cause is named, and no disk
    // room is waited for, which would never open it.
    EXPECT_TRUE(refused->refusedPastSizeLimit());
    EXPECT_FALSE(refused->refusedForRoom());
    EXPECT_EQ(log.count(QStringLiteral("The catalog file %1 could not be read: a write went past the file-size limit "
                                       "of this process (ulimit -f)")
                            .arg(file)),
              1)
        << log.text().toStdString();

    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_FALSE(database->created());
    EXPECT_FALSE(database->refusedPastSizeLimit());
    database->shutdown();
    EXPECT_TRUE(backups().isEmpty());
    CatalogInspector kept(file);
    EXPECT_EQ(kept.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), rows);
}

// The catalog holds the user's folder paths and file names: its files are
// the user's alone, a new one from the start and one of an earlier run
// once it is opened.
TEST_F(DatabaseFileTest, CatalogFilesAreTheUsersAlone)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    const unsigned owner = unsigned(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                    | QFileDevice::WriteUser);
    {
        auto database = openMain();
        ASSERT_TRUE(m_opened);
        for (const char* companion : { "", "-wal", "-shm" })
            EXPECT_EQ(modeOf(file + QLatin1String(companion)), owner) << companion;
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    auto database = openMain();
    ASSERT_TRUE(m_opened);
    EXPECT_FALSE(database->created());
    EXPECT_EQ(modeOf(file), owner);
}

// A file that is no database is moved aside; when the new file in its place
// cannot be made either (the disk has no room for one more file), the start
// says which catalog failed, with its path, and the old file stays kept. On
// a small disk of the test's own (SmallDisk; root only).
TEST_F(DatabaseFileTest, ANewFileThatCannotBeMadeInPlaceOfAnUnusableOneNamesTheCatalog)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun(
            QStringLiteral("DatabaseFileTest.ANewFileThatCannotBeMadeInPlaceOfAnUnusableOneNamesTheCatalog"), 256,
            QStringLiteral("nr_inodes=8"));
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const QDir disk(SmallDisk::folder());
    const QString file = disk.filePath(QStringLiteral("lumivane.db"));
    {
        QFile garbage(file);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
    }
    // Every file the disk has room for is taken.
    int taken = 0;
    while (taken < 100) {
        QFile filler(disk.filePath(QStringLiteral("taken-%1").arg(taken)));
        if (!filler.open(QIODevice::WriteOnly))
            break;
        ++taken;
    }
    ASSERT_LT(taken, 100);

    const ConsoleLines log;
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(file);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    EXPECT_FALSE(database.initialize(false));
    database.shutdown();
    EXPECT_EQ(log.count(QStringLiteral("Init DB %1 Failed.").arg(file)), 1) << log.text().toStdString();
    EXPECT_EQ(log.count(QStringLiteral("%1 Failed")), 0);
    const QStringList backups = disk.entryList({ QStringLiteral("* backup *") }, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(QFileInfo(disk.filePath(backups.first())).size(), 8192);
}

// A disk with no room says nothing of the catalog on it: the file is kept as
// it is, never set aside, and opens with its rows once the disk has room.
// Filled to its last byte, the disk has no room for SQLite's shared-memory
// index, so the version cannot be read. A file of the schema before whose
// index is there already (another connection holds it) is read and checked,
// and its step is refused at the commit: the step is rolled back, and the
// file stays at its schema until the next try. On a small disk of the test's
// own (SmallDisk; root only).
TEST_F(DatabaseFileTest, ACatalogOnAFullDiskIsKeptAndOpensWithItsRowsOnceThereIsRoom)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun =
            SmallDisk::rerun(QStringLiteral("DatabaseFileTest.ACatalogOnAFullDiskIsKeptAndOpensWithItsRowsOnceThereIsRoom"), 4096);
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const QDir disk(SmallDisk::folder());
    const QString file = disk.filePath(QStringLiteral("lumivane.db"));
    for (const bool schemaBefore : { false, true }) {
        SCOPED_TRACE(schemaBefore ? "schema 58" : "schema 59");
        CatalogFileSet::remove(file);
        openMainFile(file)->shutdown();
        ASSERT_TRUE(m_opened);
        ASSERT_TRUE(fillWithFolders(file, 200));
        std::unique_ptr<CatalogInspector> holder;
        if (schemaBefore) {
            holder = std::make_unique<CatalogInspector>(file);
            ASSERT_TRUE(holder->exec(QStringLiteral("ALTER TABLE Media DROP COLUMN CaptureOffset")));
            ASSERT_TRUE(holder->exec(QStringLiteral("PRAGMA user_version = 58")));
            ASSERT_TRUE(holder->value(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isValid());
        }
        SmallDisk::fill(disk.path());

        const ConsoleLines log;
        auto refused = openMainFile(file);
        EXPECT_FALSE(m_opened);
        EXPECT_EQ(refused->refusedForRoom(), schemaBefore);
        EXPECT_TRUE(refused->backupPath().isEmpty());
        refused->shutdown();
        EXPECT_TRUE(disk.entryList({ QStringLiteral("* backup *") }, QDir::Files).isEmpty());
        EXPECT_EQ(log.count(QStringLiteral("it is kept as it is")), 1) << log.text().toStdString();
        if (holder) {
            EXPECT_EQ(holder->value(QStringLiteral("PRAGMA user_version")).toInt(), 58);
        }

        ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral("fill"))));
        auto database = openMainFile(file);
        ASSERT_TRUE(m_opened);
        EXPECT_FALSE(database->created());
        EXPECT_TRUE(database->backupPath().isEmpty());
        EXPECT_EQ(database->connection()->readUserVersion(), 59);
        database->shutdown();
        holder.reset();
        EXPECT_TRUE(disk.entryList({ QStringLiteral("* backup *") }, QDir::Files).isEmpty());
        CatalogInspector kept(file);
        EXPECT_EQ(kept.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 200);
    }
}

namespace {

// The entries of a folder with their bytes and times of last change: equal
// lists, nothing was written, made, renamed or removed there.
QStringList entriesOf(const QString& folder)
{
    QStringList entries;
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : infos)
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(info.fileName())
                       .arg(modeOf(info.filePath()), 0, 8)
                       .arg(info.lastModified().toMSecsSinceEpoch())
                       .arg(QString::fromLatin1(QCryptographicHash::hash(bytesOf(info.filePath()), QCryptographicHash::Sha1).toHex()));
    return entries;
}

// Adds a folder row as a run that was killed leaves it: in the log of
// changes (-wal) beside its index (-shm), not folded into the file.
bool addFolderLeftInTheLog(const QString& file, const QString& folder)
{
    sqlite3* connection = nullptr;
    bool done = sqlite3_open_v2(QFile::encodeName(file).constData(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK
        && sqlite3_exec(connection, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) == SQLITE_OK;
    const QByteArray insert = "INSERT INTO Folders (Path) VALUES ('" + folder.toUtf8() + "')";
    done = done && sqlite3_exec(connection, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(connection);
    return done && QFileInfo(file + QStringLiteral("-wal")).size() > 0;
}

} // namespace

// A catalog file opened only to read (its folder cannot be written): what
// it holds is read, with the changes a killed run left in its log when the
// log's index is there too, and without them when it is not (said so);
// writes to it fail, and nothing in its folder changes, the log and its
// index included, nor is anything made beside it.
TEST_F(DatabaseFileTest, AFileOnlyReadShowsWhatItHoldsAndChangesNothingBesideIt)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    struct Case {
        const char* what;
        bool leftInTheLog;
        bool indexKept;
        QStringList folders;
    };
    for (const Case& c : { Case { "a file alone", false, false, { "/kept/" } },
                           Case { "with a killed run's log and its index", true, true, { "/kept/", "/logged/" } },
                           Case { "with a log whose index is gone", true, false, { "/kept/" } } }) {
        SCOPED_TRACE(c.what);
        CatalogFileSet::remove(file);
        openMain()->shutdown();
        {
            CatalogInspector inspector(file);
            ASSERT_TRUE(inspector.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES (?)"), { QStringLiteral("/kept/") }));
        }
        if (c.leftInTheLog) {
            ASSERT_TRUE(addFolderLeftInTheLog(file, QStringLiteral("/logged/")));
        }
        if (!c.indexKept)
            QFile::remove(file + QStringLiteral("-shm"));
        const QStringList before = entriesOf(m_dir.path());

        auto database = std::make_unique<Database>(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        database->setFilePath(file);
        database->setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        ASSERT_TRUE(database->initializeReadOnly()) << database->readOnlyRefusal().toStdString();
        EXPECT_TRUE(database->isReadOnly());
        EXPECT_FALSE(database->created());
        EXPECT_EQ(database->logLeftUnread(), c.leftInTheLog && !c.indexKept);
        QSqlQuery read(database->connection()->database());
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT Path FROM Folders ORDER BY Id")));
        QStringList folders;
        while (read.next())
            folders << read.value(0).toString();
        EXPECT_EQ(folders, c.folders);
        QSqlQuery write(database->connection()->database());
        EXPECT_FALSE(write.exec(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/new/')")));
        // A change handed to the catalog fails at once: there is no writer.
        DBQuery change(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/queued/')"));
        database->execQuery(change);
        EXPECT_TRUE(change.state() & DBQuery::Failed);
        database->createWriter(QStringLiteral("main_dbWriter"));
        EXPECT_TRUE(database->threads().isEmpty());
        database->shutdown();
        EXPECT_EQ(entriesOf(m_dir.path()), before);
    }
}

// A file only read that could only be used after a change (another
// schema, a damage mark, damaged pages, no database) is not opened, with
// the reason, and left as it is: nothing is moved aside or made anew.
TEST_F(DatabaseFileTest, AFileOnlyReadThatCouldOnlyBeUsedChangedIsNotOpenedAndLeftAsItIs)
{
    const QString file = path(QStringLiteral("lumivane.db"));
    struct Case {
        const char* what;
        std::function<bool()> make;
        QString reason;
    };
    const auto schema = [&](int version) {
        return [&, version] {
            CatalogInspector inspector(file);
            return inspector.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        };
    };
    const Case cases[] = {
        { "newer", schema(60), QStringLiteral("was written by a newer version of the program (schema 60, this one 59)") },
        { "older", schema(58),
          QStringLiteral("has an older schema (58, this one 59), which cannot be carried over where it cannot be written") },
        { "marked", [&] { CatalogDamage::report(file, QStringLiteral("database disk image is malformed"));
                          return CatalogDamage::isMarked(file); },
          QStringLiteral("was found damaged while it was in use") },
        { "damaged pages", [&] { return fillWithFolders(file, 5000) && overwritePageStarts(file, 40); },
          QStringLiteral("is damaged (") },
        { "no database", [&] {
              QFile garbage(file);
              return garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(8192, 'x')) == 8192;
          },
          QStringLiteral("could not be read (") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogFileSet::remove(file);
        CatalogDamage::removeMark(file);
        openMain()->shutdown();
        ASSERT_TRUE(c.make());
        const QStringList before = entriesOf(m_dir.path());
        Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        database.setFilePath(file);
        database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        EXPECT_FALSE(database.initializeReadOnly());
        EXPECT_FALSE(database.isReadOnly());
        EXPECT_EQ(database.connection(), nullptr);
        EXPECT_TRUE(database.readOnlyRefusal().startsWith(c.reason)) << database.readOnlyRefusal().toStdString();
        database.shutdown();
        EXPECT_EQ(entriesOf(m_dir.path()), before);
        EXPECT_TRUE(backups().isEmpty());
    }
    CatalogDamage::removeMark(file);
}
