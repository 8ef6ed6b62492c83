#include "CatalogTestSupport.h"
#include "ConsoleLines.h"
#include "DBManager.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "DBStatus.h"
#include "DBThread.h"
#include "Database.h"
#include "ProductFolders.h"
#include "QueryRecorder.h"
#include "SmallDisk.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <limits>
#include <thread>

namespace {

class DBManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { QDir(folder()).removeRecursively(); }
    void TearDown() override
    {
        DBManager::shutdown();
        QDir(folder()).removeRecursively();
    }

    static QString folder() { return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")); }
    static QString file(const QString& name) { return QDir(folder()).filePath(name); }
    static int status() { return static_cast<DBStatus*>(DBManager::status())->status(); }

    static QStringList threadNames()
    {
        QStringList names;
        for (Database* database : { DBManager::mainDatabase(), DBManager::extraDatabase() }) {
            for (const auto& thread : database->threads())
                names << thread->objectName();
        }
        names.sort();
        return names;
    }

    void addFolder(const QString& path)
    {
        DBQuery query(QStringLiteral("INSERT INTO Folders (Path) VALUES (:path)"));
        m_recorder.watch(query, path);
        DBQueryGroup group;
        group.addQuery(query, { { QStringLiteral(":path"), path } });
        DBManager::execQueryGroup(group);
    }

    QueryRecorder m_recorder;
};

const int kFlags = DBManager::NoMediaItemsPool | DBManager::WaitForThreads;

TEST_F(DBManagerTest, FirstStartCreatesBothFilesAndTheirThreads)
{
    EXPECT_EQ(DBManager::state(), QStringLiteral("Closed"));
    ASSERT_TRUE(DBManager::initialize(kFlags));
    EXPECT_EQ(status(), 0x1 | 0x8 | 0x4 | 0x2);
    EXPECT_TRUE(DBManager::isOpen());
    EXPECT_EQ(threadNames(), (QStringList { "extra_dbReader", "extra_dbWriter", "main_dbReader", "main_dbWriter" }));
    EXPECT_TRUE(waitFor([] { return DBManager::state() == QStringLiteral("Idle"); }));
    EXPECT_EQ(DBManager::details().first(), QStringLiteral("Threads running: 4"));
    EXPECT_TRUE(DBManager::initialize(kFlags));
    EXPECT_TRUE(DBManager::shutdown());
    EXPECT_FALSE(DBManager::isOpen());
    EXPECT_TRUE(DBManager::shutdown());
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("lumivane.db"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("extra.db"))));
}

// A busy thread shows in the state by its kind's word and in the details by
// its state line.
TEST_F(DBManagerTest, StateNamesTheBusyThreads)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    ASSERT_TRUE(waitFor([] { return DBManager::state() == QStringLiteral("Idle"); }));
    auto gate = std::make_shared<QSemaphore>();
    DBQueryGroup group;
    group.addQuery(m_recorder.watch(blockingQuery(gate, QStringLiteral("SELECT 1 WHERE 0")), QStringLiteral("gate")));
    group.mode = 2;
    DBManager::execQueryGroup(group);
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("gate:started")); }));
    EXPECT_EQ(DBManager::state(), QStringLiteral("Writing"));
    EXPECT_TRUE(DBManager::details().contains(
        QStringLiteral("Thread: main_dbWriter Status: Executing query group. Size: 1 Queue size: 0. ")));
    gate->release();
    EXPECT_TRUE(waitFor([] { return DBManager::state() == QStringLiteral("Idle"); }));
}

TEST(DBStatusBits, OnlyChangesAreAnnounced)
{
    DBStatus status;
    int announced = 0;
    QObject::connect(&status, &DBStatus::statusChanged, [&] { ++announced; });
    status.addStatus(0x2);
    status.addStatus(0x2);
    EXPECT_EQ(announced, 1);
    status.setStatus(0x2);
    EXPECT_EQ(announced, 1);
    status.setStatus(0x1002);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(status.status(), 0x1002);
}

// An item of the main file with a keyword of the extra file, as the writer
// leaves them: its link row, its cached path ids and its sidecar's time.
void addItemWithKeyword(const QString& mainFile, const QString& extraFile)
{
    CatalogInspector extra(extraFile);
    ASSERT_TRUE(extra.exec(QStringLiteral("INSERT INTO VirtualPaths (Id, Path) VALUES (7, 'kywd:||animals|lion')")));
    CatalogInspector main(mainFile);
    ASSERT_TRUE(main.exec(QStringLiteral("INSERT INTO Folders (Id, Path) VALUES (1, '/kept/')")));
    ASSERT_TRUE(main.exec(QStringLiteral("INSERT INTO MediaFiles (Id, FileName, FileType, LastModified, SidecarLastModified, "
                                         "Validity, SidecarValidity) VALUES (1, 'a.jpg', 3, '2024-01-01', '2024-01-02', 0, 0)")));
    ASSERT_TRUE(main.exec(QStringLiteral("INSERT INTO Edits (Id, Master, Deleted, UncroppedWidth, UncroppedHeight, Width, "
                                         "Height, MediaFileId, SearchId, CachedVirtualPaths) VALUES ('e1', 'e1', 0, 1, 1, 1, 1, "
                                         "1, 1, '7')")));
    ASSERT_TRUE(main.exec(QStringLiteral("INSERT INTO FolderEdits (EditId, FolderId, SeqNo) VALUES ('e1', 1, 0)")));
    ASSERT_TRUE(main.exec(QStringLiteral("INSERT INTO VirtualPathEdits (EditId, VirtualPathId, SeqNo) VALUES ('e1', 7, 0)")));
    ASSERT_TRUE(main.exec(QStringLiteral("INSERT INTO EditsSearch (rowid, EditId, Path, FileName, Attributes, VirtualPaths) "
                                         "VALUES (1, 'e1', '/kept/', 'a.jpg', '', 'lion')")));
}

// The extra file is lost (deleted, or damaged and set aside) while the main
// file is whole: only the extra file is made anew. The main file keeps its
// items, and drops their links to the lost paths, whose ids the new file
// would give to other paths; their sidecars count as unread, so the next
// scan brings the keywords back from them.
TEST_F(DBManagerTest, ALostExtraFileIsMadeAnewAndTheMainFileKept)
{
    for (const char* loss : { "deleted", "damaged" }) {
        SCOPED_TRACE(loss);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(DBManager::initialize(kFlags));
        DBManager::shutdown();
        addItemWithKeyword(file(QStringLiteral("lumivane.db")), file(QStringLiteral("extra.db")));
        if (qstrcmp(loss, "deleted") == 0) {
            ASSERT_TRUE(QFile::remove(file(QStringLiteral("extra.db"))));
        } else {
            QFile extra(file(QStringLiteral("extra.db")));
            ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
            extra.write(QByteArray(8192, 'x'));
        }

        ASSERT_TRUE(DBManager::initialize(kFlags));
        EXPECT_EQ(status() & 0xC, 0x8);
        const QStringList backups = DBManager::backups();
        DBManager::shutdown();
        if (qstrcmp(loss, "damaged") == 0) {
            ASSERT_EQ(backups.size(), 1);
            EXPECT_TRUE(QFileInfo(backups.first()).fileName().startsWith(QStringLiteral("extra backup "))) << backups.first().toStdString();
        } else {
            EXPECT_TRUE(backups.isEmpty()) << backups.join(QLatin1Char(' ')).toStdString();
        }
        CatalogInspector main(file(QStringLiteral("lumivane.db")));
        EXPECT_EQ(main.column(QStringLiteral("SELECT Path FROM Folders")), QVariantList { QStringLiteral("/kept/") });
        EXPECT_EQ(main.value(QStringLiteral("SELECT COUNT(*) FROM Edits")).toInt(), 1);
        EXPECT_EQ(main.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPathEdits")).toInt(), 0);
        EXPECT_TRUE(main.value(QStringLiteral("SELECT CachedVirtualPaths FROM Edits")).isNull());
        EXPECT_TRUE(main.value(QStringLiteral("SELECT SidecarLastModified FROM MediaFiles")).isNull());
        EXPECT_EQ(main.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch WHERE EditsSearch MATCH 'lion'")).toInt(), 0);
        EXPECT_EQ(main.value(QStringLiteral("SELECT COUNT(*) FROM EditsSearch WHERE EditId = 'e1'")).toInt(), 1);
        CatalogInspector extra(file(QStringLiteral("extra.db")));
        EXPECT_EQ(extra.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPaths")).toInt(), 0);
    }
}

// The catalog's folder and lock are the user's alone, also when an earlier
// run left the folder open to everyone.
TEST_F(DBManagerTest, TheCatalogFolderIsTheUsersAlone)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(DBManager::initialize(kFlags));
    EXPECT_EQ(QFile::permissions(folder()) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFile::permissions(file(QStringLiteral("catalog.lock"))) & 0x0FFF,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFile::permissions(QDir(defaultProductDataFolder()).absolutePath()) & 0x0FFF,
              QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// A query that meets damage while the catalog runs marks the manager's
// status; the window says so from it.
TEST_F(DBManagerTest, DamageFoundInUseShowsInTheStatus)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    DBManager::shutdown();
    ASSERT_TRUE(fillWithFolders(file(QStringLiteral("lumivane.db")), 5000));
    ASSERT_TRUE(DBManager::initialize(kFlags));
    ASSERT_TRUE(overwritePageStarts(file(QStringLiteral("lumivane.db")), 40));
    DBQuery query(QStringLiteral("SELECT COUNT(*), SUM(LENGTH(Path)) FROM Folders"));
    m_recorder.watch(query, QStringLiteral("read"));
    DBQueryGroup group;
    group.addQuery(query);
    group.mode = 1;
    DBManager::execQueryGroup(group);
    EXPECT_TRUE(waitFor([] { return status() & DBStatus::Damaged; }, 30000));
    EXPECT_EQ(DBManager::damagedFiles(), QStringList { file(QStringLiteral("lumivane.db")) });
    DBManager::shutdown();

    ASSERT_TRUE(DBManager::initialize(kFlags));
    EXPECT_EQ(status() & 0x104, 0x104);
    EXPECT_TRUE(DBManager::damagedFiles().isEmpty());
    ASSERT_EQ(DBManager::backupReasons().size(), 1);
}

// hold_at(value, at) gives value, after waiting on the semaphore in its
// user data when value is at.
void holdAt(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_int64(args[0]) == sqlite3_value_int64(args[1]))
        static_cast<QSemaphore*>(sqlite3_user_data(context))->acquire();
    sqlite3_result_value(context, args[0]);
}

// Each watcher of a read on the catalog file hears each step of it once, in
// order, all the steps after the start in one go once the read has ended,
// but for rows with more to come; a read canceled while its rows come
// hears no rows after the cancel, nor that they were all fetched.
TEST_F(DBManagerTest, EachWatcherHearsEachStepOfAReadOnceInOrder)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    for (int i = 0; i < 5; ++i)
        addFolder(QStringLiteral("/batch %1/").arg(i));
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("commited")).size() == 5; }));

    // The reader's connection learns hold_at on its own thread.
    QSemaphore gate;
    DBQuery learn(QStringList { QStringLiteral("SELECT 1") },
                  [&gate](BasicQueryGroup& statements, int, QHash<QString, QVariant>&) {
                      const QVariant handle = statements.first().driver()->handle();
                      sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
                      sqlite3_create_function_v2(connection, "hold_at", 2, SQLITE_UTF8, &gate, holdAt, nullptr,
                                                 nullptr, nullptr);
                      return 1;
                  });
    m_recorder.watch(learn, QStringLiteral("learn"));
    DBManager::execQuery(learn);
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("learn:finished")); }));

    struct Case {
        const char* name;
        QString sql;
        QHash<QString, QVariant> values;
        int batchSize;
        QStringList steps;
        int rows;
    };
    const QList<Case> cases {
        { "rows in batches", QStringLiteral("SELECT Path FROM Folders WHERE Path LIKE '/batch %' ORDER BY Path"), {}, 2,
          { "started", "finished(rows)", "fetched" }, 5 },
        { "no rows", QStringLiteral("SELECT Path FROM Folders WHERE Path = :path"),
          { { QStringLiteral(":path"), QStringLiteral("/nowhere/") } }, 1000, { "started", "finished" }, 0 },
        { "not prepared", QStringLiteral("SELECT NoSuchColumn FROM Folders"), {}, 1000, { "failed" }, 0 },
        { "failing as it runs", QStringLiteral("SELECT abs(:value)"),
          { { QStringLiteral(":value"), std::numeric_limits<qint64>::min() } }, 1000, { "started", "finished", "failed" },
          0 },
        { "canceled", QStringLiteral("SELECT hold_at(X, 3) FROM (SELECT 1 AS X UNION ALL SELECT 2 UNION ALL SELECT 3 "
                                     "UNION ALL SELECT 4)"),
          {}, 1, { "started", "finished(rows)", "canceled" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.log.clear();
        m_recorder.rows = 0;
        DBQuery query(c.sql);
        query.setBatchSize(c.batchSize);
        m_recorder.watch(query, QStringLiteral("a"));
        m_recorder.watch(query, QStringLiteral("b"));
        DBQueryGroup group;
        group.addQuery(query, c.values);
        DBManager::execQueryGroup(group);
        if (c.steps.contains(QStringLiteral("canceled"))) {
            // The reader waits in the third row; the first has come.
            ASSERT_TRUE(waitFor([this] { return m_recorder.rows == 1; }));
            query.cancel();
            gate.release();
        }
        const QString last = c.steps.last();
        ASSERT_TRUE(waitFor([this, &last] { return m_recorder.namesWith(last).size() == 2; }));
        ASSERT_TRUE(waitFor([] { return DBManager::state() == QStringLiteral("Idle"); }));
        QCoreApplication::processEvents();
        for (const QString& name : { QStringLiteral("a"), QStringLiteral("b") }) {
            QStringList heard;
            for (const QString& entry : qAsConst(m_recorder.log)) {
                if (entry.startsWith(name + QLatin1Char(':')))
                    heard << entry.mid(name.size() + 1);
            }
            EXPECT_EQ(heard, c.steps) << qPrintable(name);
        }
        EXPECT_EQ(m_recorder.rows, c.rows);
    }
}

TEST_F(DBManagerTest, ANewMainFileKeepsTheExtraFile)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    DBManager::shutdown();
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("lumivane.db"))));
    ASSERT_TRUE(DBManager::initialize(kFlags));
    EXPECT_EQ(status() & 0xC, 0x4);
    EXPECT_TRUE(DBManager::backups().isEmpty());
}

TEST_F(DBManagerTest, CloneAndReset)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    addFolder(QStringLiteral("/original/"));
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("/original/:commited")); }));
    DBManager::shutdown();

    ASSERT_TRUE(DBManager::initialize(kFlags | DBManager::UseClone));
    EXPECT_EQ(DBManager::mainDatabase()->filePath(), file(QStringLiteral("lumivane clone.db")));
    EXPECT_EQ(status() & 0xC, 0);
    addFolder(QStringLiteral("/in clone/"));
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("/in clone/:commited")); }));
    DBManager::shutdown();

    ASSERT_TRUE(DBManager::initialize(kFlags | DBManager::UseClone | DBManager::ResetOnStartup));
    EXPECT_EQ(status() & 0xC, 0xC);
    DBManager::shutdown();
    CatalogInspector original(file(QStringLiteral("lumivane.db")));
    EXPECT_EQ(original.column(QStringLiteral("SELECT Path FROM Folders")), QVariantList { QStringLiteral("/original/") });
}

TEST_F(DBManagerTest, OneProgramAtATimeHoldsTheCatalog)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    const int fd = ::open(QFile::encodeName(file(QStringLiteral("catalog.lock"))).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    DBManager::shutdown();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

// Pending item writes are handed to the writers before the threads are told
// to end, and every queued write runs before they do.
TEST_F(DBManagerTest, CancelThenShutdownLosesNoWrites)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    DBManager::addPendingWritesFlush([this] {
        for (int i = 0; i < 120; ++i)
            addFolder(QStringLiteral("/pending %1/").arg(i));
    });
    DBManager::cancelAllProcessing();
    DBManager::shutdown();
    CatalogInspector catalog(file(QStringLiteral("lumivane.db")));
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 120);
    EXPECT_EQ(catalog.value(QStringLiteral("SELECT Path FROM Folders ORDER BY Id DESC")).toString(), QStringLiteral("/pending 119/"));
}

// While one lives, SQLite refuses every connection to a file in the folder
// that the thread which made it opens (the auto extension runs in each new
// connection, on the thread that opens it).
class ThreadOpensNoCatalogFile
{
public:
    explicit ThreadOpensNoCatalogFile(const QString& folder)
    {
        s_folder = QDir(folder).absolutePath().toStdString() + '/';
        s_refusing = std::this_thread::get_id();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&refuse));
    }
    ~ThreadOpensNoCatalogFile()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&refuse));
        s_refusing = std::thread::id();
    }

    static int refused() { return s_refused; }

private:
    static int refuse(sqlite3* db, const char** error, const sqlite3_api_routines*)
    {
        const char* name = sqlite3_db_filename(db, "main");
        if (std::this_thread::get_id() != s_refusing || !name || std::string(name).rfind(s_folder, 0) != 0)
            return SQLITE_OK;
        ++s_refused;
        *error = sqlite3_mprintf("a catalog file opened on the main thread");
        return SQLITE_ERROR;
    }

    static inline std::string s_folder;
    static inline std::atomic<std::thread::id> s_refusing;
    static inline std::atomic<int> s_refused { 0 };
};

// A catalog whose disk has no room at start is kept as it is, never set
// aside, and opens with its rows once the disk has room, without a restart;
// its files are opened, checked and carried over on another thread than the
// main one, which never waits on them. A catalog of the schema before whose
// files SQLite can read (another connection holds their shared-memory
// index) has its step refused by the full disk: it stays at that schema
// until then. On a small disk of the test's own (SmallDisk; root only).
TEST_F(DBManagerTest, ACatalogOnAFullDiskAtStartOpensWithItsRowsOnceThereIsRoom)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun =
            SmallDisk::rerun(QStringLiteral("DBManagerTest.ACatalogOnAFullDiskAtStartOpensWithItsRowsOnceThereIsRoom"), 4096);
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    TemporaryHome::enter(SmallDisk::folder());
    const QString fill = QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"));
    for (const bool schemaBefore : { false, true }) {
        SCOPED_TRACE(schemaBefore ? "schema 58" : "schema 59");
        const ConsoleLines log;
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(DBManager::initialize(kFlags));
        DBManager::shutdown();
        ASSERT_TRUE(fillWithFolders(file(QStringLiteral("lumivane.db")), 200));
        std::unique_ptr<CatalogInspector> mainHolder;
        std::unique_ptr<CatalogInspector> extraHolder;
        if (schemaBefore) {
            extraHolder = std::make_unique<CatalogInspector>(file(QStringLiteral("extra.db")));
            ASSERT_TRUE(extraHolder->value(QStringLiteral("SELECT COUNT(*) FROM VirtualPaths")).isValid());
            mainHolder = std::make_unique<CatalogInspector>(file(QStringLiteral("lumivane.db")));
            ASSERT_TRUE(mainHolder->exec(QStringLiteral("ALTER TABLE Media DROP COLUMN CaptureOffset")));
            ASSERT_TRUE(mainHolder->exec(QStringLiteral("PRAGMA user_version = 58")));
            ASSERT_TRUE(mainHolder->value(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).isValid());
        }
        SmallDisk::fill(SmallDisk::folder());

        EXPECT_FALSE(DBManager::initialize(kFlags));
        EXPECT_TRUE(DBManager::openFailed());
        EXPECT_TRUE(DBManager::backups().isEmpty()) << DBManager::backups().join(' ').toStdString();
        if (mainHolder) {
            EXPECT_EQ(mainHolder->value(QStringLiteral("PRAGMA user_version")).toInt(), 58);
        }
        {
            const ThreadOpensNoCatalogFile mainThread(folder());
            ASSERT_TRUE(QFile::remove(fill));
            EXPECT_TRUE(waitFor([] { return DBManager::isOpen(); }, 20000));
            EXPECT_EQ(ThreadOpensNoCatalogFile::refused(), 0);
        }
        EXPECT_TRUE(DBManager::backups().isEmpty()) << DBManager::backups().join(' ').toStdString();
        EXPECT_EQ(status() & 0x10E, 0x2);
        DBManager::shutdown();
        mainHolder.reset();
        extraHolder.reset();
        EXPECT_TRUE(QDir(folder()).entryList({ QStringLiteral("* backup *") }, QDir::Files).isEmpty());
        CatalogInspector kept(file(QStringLiteral("lumivane.db")));
        EXPECT_EQ(kept.value(QStringLiteral("SELECT COUNT(*) FROM Folders")).toInt(), 200);
        EXPECT_EQ(kept.value(QStringLiteral("PRAGMA user_version")).toInt(), 59);
        // The step ran in the late try, not at start.
        EXPECT_EQ(log.count(QStringLiteral("is full; the catalog opens once it has room")), 1) << log.text().toStdString();
        EXPECT_EQ(log.count(QStringLiteral("was carried over to schema 59")), schemaBefore ? 1 : 0) << log.text().toStdString();
    }
}

// A file set aside as damaged at a start whose disk has no room for the new
// one is told at once, and still once the catalog has opened in its place:
// the late opening keeps what the try before set aside. On a small disk of
// the test's own (SmallDisk; root only).
TEST_F(DBManagerTest, AFileSetAsideOnAFullDiskIsToldBeforeAndAfterTheCatalogOpens)
{
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun =
            SmallDisk::rerun(QStringLiteral("DBManagerTest.AFileSetAsideOnAFullDiskIsToldBeforeAndAfterTheCatalogOpens"), 4096);
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    TemporaryHome::enter(SmallDisk::folder());
    ASSERT_TRUE(DBManager::initialize(kFlags));
    DBManager::shutdown();
    addItemWithKeyword(file(QStringLiteral("lumivane.db")), file(QStringLiteral("extra.db")));
    {
        QFile extra(file(QStringLiteral("extra.db")));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write(QByteArray(8192, 'x'));
    }
    SmallDisk::fill(SmallDisk::folder());

    EXPECT_FALSE(DBManager::initialize(kFlags));
    ASSERT_EQ(DBManager::backups().size(), 1);
    const QString backup = DBManager::backups().first();
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("extra backup "))) << backup.toStdString();
    EXPECT_EQ(DBManager::backupReasons(), QStringList { QStringLiteral("is unreadable or corrupt") });
    EXPECT_EQ(status() & 0x100, 0x100);

    ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"))));
    ASSERT_TRUE(waitFor([] { return DBManager::isOpen(); }, 20000));
    EXPECT_EQ(DBManager::backups(), QStringList { backup });
    EXPECT_EQ(status() & 0x10C, 0x108);
    DBManager::shutdown();
    EXPECT_EQ(QFileInfo(backup).size(), 8192);
    // The main file is kept, without its links to the lost file's paths.
    CatalogInspector main(file(QStringLiteral("lumivane.db")));
    EXPECT_EQ(main.value(QStringLiteral("SELECT COUNT(*) FROM Edits")).toInt(), 1);
    EXPECT_EQ(main.value(QStringLiteral("SELECT COUNT(*) FROM VirtualPathEdits")).toInt(), 0);
}

TEST_F(DBManagerTest, QueriesAfterShutdownAreReportedFailed)
{
    addFolder(QStringLiteral("/late/"));
    EXPECT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("/late/:failed")); }));
}

} // namespace
