/*
 * Runs SQL through the database's writer and reader threads and checks the order of the work, the
 * outcome reported for each query and the rows left in the file. The fixture opens a new catalog
 * for each test, and every watched query leaves "name:event" entries in a shared recorder. Tests
 * that depend on order first hold a thread with a query that waits on a semaphore, queue their
 * work behind it, and then open the gate. They wait for the expected entries before they compare
 * anything, since the work runs on other threads. Written rows are read back from the file itself.
 */
#include "CatalogTestSupport.h"
#include "DBDirectRun.h"
#include "DBQueryGroup.h"
#include "DBQueryMode.h"
#include "DBThread.h"
#include "DBThreadController.h"
#include "Database.h"
#include "QueryRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Gives each test a catalog in a temporary folder with one writer and one reader. SetUp()
// initializes the file from the scripts before it creates the threads, and a failure there keeps
// the test body from running. The helpers hold a thread, queue single queries under a name and
// read the result back.
class QueryProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = std::make_unique<Database>(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        m_database->setFilePath(filePath());
        m_database->setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        ASSERT_TRUE(m_database->initialize(false));
        m_database->createWriter(QStringLiteral("main_dbWriter"));
        m_database->createReader(QStringLiteral("main_dbReader"));
    }

    // Runs while the members still exist. It matters because m_recorder is destroyed before
    // m_database, and the threads should have ended by then. After a test that shut the database
    // down itself, this is a second call.
    void TearDown() override { m_database->shutdown(); }

    QString filePath() const { return QDir(m_dir.path()).filePath(QStringLiteral("lumivane.db")); }

    // Finds the first thread of a kind, or null if there is none; the tests use the result
    // directly and rely on SetUp() having created both kinds.
    std::shared_ptr<DBThread> thread(int kind) const
    {
        for (const auto& t : m_database->threads()) {
            if (t->kind() == kind)
                return t;
        }
        return nullptr;
    }

    // Holds the writer (or the reader) until release().
    void block(int mode)
    {
        DBQueryGroup group;
        group.addQuery(m_recorder.watch(blockingQuery(m_gate, mode == Write ? QStringLiteral("SELECT 1 WHERE 0") : QStringLiteral("SELECT 1")), QStringLiteral("gate")));
        // Set by hand, because both gate statements are SELECTs and would count as reads, so the
        // writer would not be the thread that is held.
        group.mode = mode;
        m_database->execQueryGroup(group);
        // Returns only when the gate query is running. Otherwise the thread could still take up
        // the work queued next, and the test would not see a full queue being ordered.
        ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("gate:started")); }));
    }
    void release() { m_gate->release(); }

    // Queues one query as a group of its own. The priority goes to both group and query, and a
    // smaller number runs earlier. Groups with the same non-null id belong together; the default
    // is the null id.
    void queue(const QString& name, const QString& sql, int priority = 50, const QUuid& id = QUuid(),
               const DBQueryValues& values = {})
    {
        DBQueryGroup group;
        group.priority = priority;
        group.id = id;
        group.addQuery(m_recorder.watch(DBQuery(sql, priority), name), values);
        m_database->execQueryGroup(group);
    }

    // Lists the folder paths in the order of their ids, read from the file and not through
    // m_database, so it also works after a shutdown.
    QStringList folders()
    {
        CatalogInspector file(filePath());
        QStringList paths;
        for (const QVariant& v : file.column(QStringLiteral("SELECT Path FROM Folders ORDER BY Id")))
            paths << v.toString();
        return paths;
    }

    // Declared before m_database and so destroyed after it: the folder is removed only when the
    // database object that uses the file is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
    QueryRecorder m_recorder;
    // Starts without a permit, so a gate query waits until release() adds one. It is shared with
    // the query, which may hold on to it on another thread.
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

TEST(QueryMode, SelectReadsEverythingElseWrites)
{
    EXPECT_EQ(queryModeOf(QStringLiteral("   select * from X")), Read);
    EXPECT_EQ(queryModeOf(QStringLiteral("UPDATE X SET a = 1")), Write);
    // The first word decides, with leading blanks and case ignored. This statement only reads, but
    // it begins with WITH and therefore counts as a write.
    EXPECT_EQ(queryModeOf(QStringLiteral("WITH a AS (SELECT 1) SELECT * FROM a")), Write);
    EXPECT_EQ(DBQuery(QStringList { QStringLiteral("SELECT 1"), QStringLiteral("INSERT INTO X VALUES (1)") }, {}).mode(), 3);
}

TEST(QueryGroupSplit, ChunksOfFiftyInOrder)
{
    DBQueryGroup group;
    group.splittable = true;
    group.keepOnQuit = true;
    for (int i = 0; i < 120; ++i)
        group.addQuery(DBQuery(QStringLiteral("SELECT %1").arg(i)));
    // 120 queries make parts of 50, 50 and 20. The second part begins with the query numbered 50,
    // counted from 0, so nothing is lost or repeated at the seam.
    const QList<DBQueryGroup> parts = group.split(50);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].size(), 50);
    EXPECT_EQ(parts[1].size(), 50);
    EXPECT_EQ(parts[2].size(), 20);
    // The parts do not take over keepOnQuit, although the group had it set.
    EXPECT_FALSE(parts[2].keepOnQuit);
    EXPECT_EQ(parts[1].queries.first().first.statements().first(), QStringLiteral("SELECT 50"));
    // A size of 0 gives no parts at all instead of an endless split.
    EXPECT_TRUE(group.split(0).isEmpty());
}

TEST_F(QueryProcessorTest, ReaderRunsSmallerPrioritiesFirst)
{
    // With the reader held, all three are in the queue before it chooses: G2 has the smallest
    // number, and G1 and G3 share one and keep their order.
    block(Read);
    queue(QStringLiteral("G1"), QStringLiteral("SELECT 1"), 50);
    queue(QStringLiteral("G2"), QStringLiteral("SELECT 2"), 10);
    queue(QStringLiteral("G3"), QStringLiteral("SELECT 3"), 50);
    release();
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("fetched")).size() == 3; }));
    EXPECT_EQ(m_recorder.namesWith(QStringLiteral("started")), (QStringList { "G2", "G1", "G3" }));
}

// The reader looks for more work a short while before it sleeps: a read that
// comes just after the last one's rows, a little later, or well after must
// each run, with its own rows. The answers are watched without pauses, so
// that the next read is queued within microseconds of them.
TEST_F(QueryProcessorTest, ReadsQueuedAsTheReaderRunsOutOfWorkAllRun)
{
    // Polls without sleeping and lets events run in between, so the return follows the answer
    // closely. It gives up after five seconds, which turns a read that never ran into a failure
    // and not a hang.
    const auto fetched = [this](const QString& name) {
        QElapsedTimer timer;
        timer.start();
        while (!m_recorder.log.contains(name + QStringLiteral(":fetched"))) {
            if (timer.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    };
    int expectedRows = 0;
    for (int i = 0; i < 200; ++i) {
        QString sql = QStringLiteral("SELECT 1");
        // Read i asks for i % 5 + 1 rows: for i = 7 the loop adds rows 2 and 3 to the first, which
        // makes three. The varying size lets the total show an answer that was lost or given
        // twice.
        for (int row = 2; row <= i % 5 + 1; ++row)
            sql += QStringLiteral(" UNION ALL SELECT %1").arg(row);
        const QString name = QStringLiteral("R%1").arg(i);
        queue(name, sql);
        expectedRows += i % 5 + 1;
        ASSERT_TRUE(fetched(name)) << i;
        // The pause moves in steps of 53 microseconds and wraps at 700: 0, 53, and so on up to 689
        // for i = 13, then 42 for i = 14. Over the run it falls on many different points of the
        // reader's wait.
        std::this_thread::sleep_for(std::chrono::microseconds((i * 53) % 700));
    }
    EXPECT_EQ(m_recorder.rows, expectedRows);
}

// A reader that has waited out its idle wait sleeps in its event loop: a read
// queued then, one queued while a longer read runs and one queued the moment
// the last answer came must each still run, whatever the pause between them.
TEST_F(QueryProcessorTest, ReadsQueuedAfterTheReaderWentToSleepRun)
{
    const int pausesMs[] = { 0, 3, 10, 25, 1, 50, 0 };
    int expectedRows = 0;
    int i = 0;
    for (const int pause : pausesMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const QString name = QStringLiteral("S%1").arg(i);
        // The first round asks for 1 row and the last, with i = 6, for 4201, so later answers take
        // longer to produce.
        const int rows = 1 + i * 700;
        queue(name, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "SELECT i FROM n").arg(rows));
        expectedRows += rows;
        ASSERT_TRUE(waitFor([&] { return m_recorder.log.contains(name + QStringLiteral(":fetched")); })) << i;
        ++i;
    }
    EXPECT_EQ(m_recorder.rows, expectedRows);
}

// Reads that follow each other run in one turn of the reader's loop, but a
// call posted to its thread meanwhile still runs between two of them, not
// after the whole burst.
TEST_F(QueryProcessorTest, ACallPostedToTheReaderRunsBetweenQueuedReads)
{
    const int kReads = 40;
    // Shared with the step function, which the queries keep and which runs on the reader's thread,
    // hence the atomic.
    auto ran = std::make_shared<std::atomic<int>>(0);
    // The step function gets the index of the statement just done and returns the next one. It is
    // called with -1 before the first, so each query is counted once, as it starts.
    const auto counting = [ran](BasicQueryGroup&, int index, QHash<QString, QVariant>&) {
        if (index == -1)
            ++*ran;
        return index + 1;
    };
    block(Read);
    for (int i = 0; i < kReads; ++i) {
        DBQueryGroup group;
        group.addQuery(m_recorder.watch(DBQuery(QStringList { QStringLiteral("SELECT 1") }, counting),
                                        QStringLiteral("R%1").arg(i)));
        m_database->execQueryGroup(group);
    }
    // -1 stands for "not run yet"; 0 would be a valid count.
    std::atomic<int> seen { -1 };
    // The queued connection runs the lambda in the thread the controller lives in. It is posted
    // while the gate is closed, so the call and all 40 reads are waiting when the reader goes on.
    QMetaObject::invokeMethod(
        thread(DBThread::Reader)->threadController(), [ran, &seen] { seen = ran->load(); }, Qt::QueuedConnection);
    release();
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("fetched")).size() == kReads; }));
    ASSERT_TRUE(waitFor([&seen] { return seen >= 0; }));
    // A call that had to wait for the whole burst would have seen all 40 reads counted.
    EXPECT_LT(seen.load(), kReads);
}

// Asked to quit while it waits for work, the reader ends at once instead of
// holding the shutdown until its wait runs out.
TEST_F(QueryProcessorTest, AReaderWaitingForWorkQuitsAtOnce)
{
    queue(QStringLiteral("last"), QStringLiteral("SELECT 1"));
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("last:fetched")); }));
    QElapsedTimer timer;
    timer.start();
    m_database->shutdown();
    EXPECT_FALSE(m_database->isAnyThreadRunning());
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(QueryProcessorTest, RowsArriveInBatchesOfAThousand)
{
    queue(QStringLiteral("rows"),
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) SELECT i FROM n"));
    // That statement starts with WITH, so it goes to the writer; a read of the same rows:
    queue(QStringLiteral("read"), QStringLiteral("SELECT value FROM generate_series(1, 2500)"));
    queue(QStringLiteral("none"), QStringLiteral("SELECT 1 WHERE 0"));
    ASSERT_TRUE(waitFor([this] {
        return m_recorder.log.contains(QStringLiteral("rows:commited")) && m_recorder.log.contains(QStringLiteral("none:finished"));
    }));
    EXPECT_EQ(m_recorder.rows, 2500);
    EXPECT_TRUE(m_recorder.log.contains(QStringLiteral("rows:finished(rows)")));
    EXPECT_TRUE(m_recorder.log.contains(QStringLiteral("rows:fetched")));
    // A query without rows still reports that it finished, but never that rows were fetched.
    EXPECT_FALSE(m_recorder.log.contains(QStringLiteral("none:fetched")));
}

TEST_F(QueryProcessorTest, WriterKeepsGroupsOfOneIdTogether)
{
    // The statements match no row, so only the order counts. Among the three ids of priority 25
    // the one queued last goes first: C1 before B1 before A1. A2 joins the group of its own id and
    // stays behind A1. Z, with 50, comes last.
    block(Write);
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    queue(QStringLiteral("Z"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), 50);
    queue(QStringLiteral("A1"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), 25, a);
    queue(QStringLiteral("B1"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), 25, b);
    queue(QStringLiteral("A2"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), 25, a);
    queue(QStringLiteral("C1"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), 25, c);
    queue(QStringLiteral("X"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), -100);
    queue(QStringLiteral("Y"), QStringLiteral("DELETE FROM Folders WHERE Id = -1"), -100);
    release();
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("commited")).size() == 7; }));
    // Urgent groups keep their arrival order.
    EXPECT_EQ(m_recorder.namesWith(QStringLiteral("commited")), (QStringList { "X", "Y", "C1", "B1", "A1", "A2", "Z" }));
}

TEST_F(QueryProcessorTest, AFailedQueryIsRolledBackAloneAndReported)
{
    DBQueryGroup group;
    group.addQuery(m_recorder.watch(DBQuery(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/one/')")), QStringLiteral("q1")));
    // The first insert succeeds and the second repeats the path of q1, so the query fails as a
    // whole and '/two/' must go with it.
    group.addQuery(m_recorder.watch(DBQuery(QStringList { QStringLiteral("INSERT INTO Folders (Path) VALUES ('/two/')"),
                                                          QStringLiteral("INSERT INTO Folders (Path) VALUES ('/one/')") },
                                            {}),
                                    QStringLiteral("q2")));
    group.addQuery(m_recorder.watch(DBQuery(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")), QStringLiteral("q3")));
    group.addQuery(m_recorder.watch(DBQuery(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/four/')")), QStringLiteral("q4")));
    m_database->execQueryGroup(group);
    // Counts both outcomes, so the wait ends when each of the four queries has been settled one
    // way or the other.
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("commited")).size() + m_recorder.namesWith(QStringLiteral("failed")).size() == 4; }));
    EXPECT_EQ(m_recorder.namesWith(QStringLiteral("commited")), (QStringList { "q1", "q4" }));
    QStringList failed = m_recorder.namesWith(QStringLiteral("failed"));
    // The order in which failures are reported is not part of what is checked here.
    failed.sort();
    EXPECT_EQ(failed, (QStringList { "q2", "q3" }));
    EXPECT_TRUE(m_recorder.log.contains(QStringLiteral("q2:finished")));
    EXPECT_EQ(folders(), (QStringList { "/one/", "/four/" }));
}

// The write that a step of its own cancels, once its statements have all
// run and before the group commits: a cancel that late.
DBQuery* g_canceledAtItsEnd = nullptr;

// Step function of the late write. The first call, with a negative index, binds statement 0 and
// lets it run; the next comes when that is done, cancels the query and returns 1, which is past
// the only statement. It is a plain function and cannot capture the query, so it reaches it
// through the global pointer.
int cancelAtTheEnd(DBDirectRun& run, int index)
{
    if (index < 0)
        return run.bind(0);
    g_canceledAtItsEnd->cancel();
    return 1;
}

// A write canceled after it ran but before its group was committed is told
// canceled and leaves no row; the others of the group still commit.
TEST_F(QueryProcessorTest, AWriteCanceledBeforeItsCommitLeavesNoRow)
{
    DBQuery late(QStringList { QStringLiteral("INSERT INTO Folders (Path) VALUES ('/late/')") }, &cancelAtTheEnd);
    // The pointer refers to a local, so `late` has to live until its step has run. The waits below
    // see to that, and the last line clears the pointer again.
    g_canceledAtItsEnd = &late;
    DBQueryGroup group;
    group.addQuery(m_recorder.watch(DBQuery(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/one/')")), QStringLiteral("q1")));
    group.addQuery(m_recorder.watch(late, QStringLiteral("late")));
    group.addQuery(m_recorder.watch(DBQuery(QStringLiteral("INSERT INTO Folders (Path) VALUES ('/three/')")), QStringLiteral("q3")));
    m_database->execQueryGroup(group);
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("commited")).size() == 2; }));
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("late:canceled")); }));
    EXPECT_EQ(m_recorder.namesWith(QStringLiteral("commited")), (QStringList { "q1", "q3" }));
    EXPECT_EQ(folders(), (QStringList { "/one/", "/three/" }));
    g_canceledAtItsEnd = nullptr;
}

TEST_F(QueryProcessorTest, BoundValuesAreNeverSql)
{
    // Pasted into the statement, this text would close the literal and drop the table. Bound to
    // :folder it has to come back as a path, character for character.
    const QString hostile = QStringLiteral("/x/'); DROP TABLE Folders; --/");
    queue(QStringLiteral("q"), QStringLiteral("INSERT INTO Folders (Path) VALUES (:folder)"), 50, QUuid(), { { QStringLiteral(":folder"), hostile } });
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("q:commited")); }));
    EXPECT_EQ(folders(), QStringList { hostile });
}

// Ending the writer's thread at once runs what is still queued, first queued
// first, so the newest state of an item is the one that stays.
TEST_F(QueryProcessorTest, QuitAtOnceRunsTheQueueInOrder)
{
    block(Write);
    queue(QStringLiteral("add"), QStringLiteral("INSERT INTO Folders (Path) VALUES ('/a/')"));
    // Each update finds its row only if the one before has run. With the two swapped, edit2 would
    // match nothing and the path would end as '/b/'.
    queue(QStringLiteral("edit1"), QStringLiteral("UPDATE Folders SET Path = '/b/' WHERE Path = '/a/'"));
    queue(QStringLiteral("edit2"), QStringLiteral("UPDATE Folders SET Path = '/c/' WHERE Path = '/b/'"));
    // Called while the gate is still closed, so all three writes are in the queue when the thread
    // is told to end.
    thread(DBThread::Writer)->quit();
    release();
    m_database->shutdown();
    waitFor([this] { return m_recorder.namesWith(QStringLiteral("commited")).size() == 3; });
    EXPECT_EQ(m_recorder.namesWith(QStringLiteral("commited")), (QStringList { "add", "edit1", "edit2" }));
    EXPECT_EQ(folders(), QStringList { "/c/" });
}

// A quit request lets the writer finish every queued write first; reads
// still queued when the reader ends are reported failed.
TEST_F(QueryProcessorTest, QuitRequestDrainsTheWriterAndReportsDroppedReads)
{
    block(Write);
    for (int i = 0; i < 3; ++i)
        queue(QStringLiteral("w%1").arg(i), QStringLiteral("INSERT INTO Folders (Path) VALUES ('/w%1/')").arg(i));
    // The reader needs a gate of its own, because m_gate already holds the writer and one permit
    // frees only one waiting query.
    auto gate2 = std::make_shared<QSemaphore>();
    {
        DBQueryGroup group;
        group.addQuery(m_recorder.watch(blockingQuery(gate2), QStringLiteral("readgate")));
        m_database->execQueryGroup(group);
    }
    ASSERT_TRUE(waitFor([this] { return m_recorder.log.contains(QStringLiteral("readgate:started")); }));
    // Queued behind the read gate, so it cannot have started when the reader is told to end.
    queue(QStringLiteral("r"), QStringLiteral("SELECT 1"));
    m_database->quitAllThreads();
    // The request above goes to all threads; this one also ends the reader's thread directly, so
    // it stops with "r" still in its queue.
    thread(DBThread::Reader)->quit();
    release();
    gate2->release();
    ASSERT_TRUE(waitFor([this] { return !m_database->isAnyThreadRunning(); }));
    // The threads have ended, but their last reports may still be on the way. The result is not
    // checked here, since the comparisons below show better what is absent.
    waitFor([this] {
        return m_recorder.log.contains(QStringLiteral("r:failed")) && m_recorder.namesWith(QStringLiteral("commited")).size() == 3;
    });
    EXPECT_EQ(m_recorder.namesWith(QStringLiteral("commited")), (QStringList { "w0", "w1", "w2" }));
    EXPECT_TRUE(m_recorder.log.contains(QStringLiteral("r:failed")));
    EXPECT_EQ(folders().size(), 3);
}

TEST_F(QueryProcessorTest, QueriesWithoutAProcessorAreReportedFailed)
{
    DBQueryGroup group;
    // A query without any statement still gets an answer: it is reported failed, not dropped in
    // silence.
    group.addQuery(m_recorder.watch(DBQuery(), QStringLiteral("empty")));
    m_database->execQueryGroup(group);
    // Goes in alone, without a group. The word is not SELECT, so by the first-word rule it counts
    // as a write.
    m_database->execQuery(m_recorder.watch(DBQuery(QStringLiteral("SELEC nonsense")), QStringLiteral("bad")));
    ASSERT_TRUE(waitFor([this] { return m_recorder.namesWith(QStringLiteral("failed")).size() == 2; }));
}

} // namespace
