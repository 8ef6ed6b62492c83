#include "CatalogTestSupport.h"
#include "DBManager.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "DBStatus.h"
#include "DBThread.h"
#include "Database.h"
#include "ProductFolders.h"
#include "QueryRecorder.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

TEST_F(DBManagerTest, ANewExtraFileMovesTheOldMainFileAside)
{
    ASSERT_TRUE(DBManager::initialize(kFlags));
    addFolder(QStringLiteral("/kept/"));
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("/kept/:commited")); }));
    DBManager::shutdown();
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("extra.db"))));

    ASSERT_TRUE(DBManager::initialize(kFlags));
    EXPECT_EQ(status() & 0x10C, 0x10C);
    ASSERT_EQ(DBManager::backups().size(), 1);
    const QString backup = DBManager::backups().first();
    DBManager::shutdown();
    CatalogInspector old(backup);
    EXPECT_EQ(old.value(QStringLiteral("SELECT Path FROM Folders")).toString(), QStringLiteral("/kept/"));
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

TEST_F(DBManagerTest, QueriesAfterShutdownAreReportedFailed)
{
    addFolder(QStringLiteral("/late/"));
    EXPECT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("/late/:failed")); }));
}

} // namespace
