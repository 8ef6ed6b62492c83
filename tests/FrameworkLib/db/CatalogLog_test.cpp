// The catalog's write-ahead log over a long run of writes while other
// connections keep reading, as the pool and the browser do during a scan.
#include "CatalogLogLimit.h"
#include "CatalogTestSupport.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "DBStatementCache.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A new main catalog file at path with its writer.
bool openWithWriter(Database& database, const QString& path)
{
    database.setFilePath(path);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    if (!database.initialize(false))
        return false;
    database.createWriter(QStringLiteral("main_dbWriter"));
    return true;
}

TEST(CatalogLog, StaysBoundedWhileReadersComeAndGo)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    ASSERT_TRUE(openWithWriter(database, path));

    // Short reads one after another on a connection of their own: at almost
    // any moment one of them holds a snapshot.
    std::atomic<bool> reading{true};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Folders", -1, &count, nullptr);
        while (reading) {
            while (sqlite3_step(count) == SQLITE_ROW) {
            }
            sqlite3_reset(count);
            ++reads;
        }
        sqlite3_finalize(count);
        sqlite3_close(db);
    });

    const QString newest = QStringLiteral("SELECT MAX(rowid) FROM Folders");
    const qint64 before = CatalogInspector(path).value(newest).toLongLong();
    // About 90 MB of rows and as much of their index in groups of 50
    // queries; the writer joins waiting groups into transactions of a few MB.
    const QString padding(300, QLatin1Char('p'));
    const int kGroups = 3000;
    const int kRowsPerGroup = 50;
    for (int g = 0; g < kGroups; ++g) {
        DBQueryGroup group;
        for (int r = 0; r < kRowsPerGroup; ++r) {
            DBQuery insert(QStringLiteral("INSERT INTO Folders(Path) VALUES ('/%1/%2/%3')").arg(g).arg(r).arg(padding));
            group.addQuery(insert);
        }
        database.execQueryGroup(group);
    }
    qint64 largest = 0;
    // As long as the writer keeps adding rows: its pace is the machine's.
    // The newest row is found without a scan: a count of the whole table
    // over and over would be a long reader of its own on a loaded machine,
    // holding the log back longer than a commit waits for it.
    qint64 rows = 0;
    EXPECT_TRUE(waitWhileProgressing(
        [&] {
            largest = std::max(largest, QFileInfo(path + QStringLiteral("-wal")).size());
            rows = CatalogInspector(path).value(newest).toLongLong() - before;
            if (rows == kGroups * kRowsPerGroup)
                return true;
            QThread::msleep(20);
            return false;
        },
        [&] { return rows; }, 30000))
        << rows << " rows";
    EXPECT_EQ(CatalogInspector(path).value(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%'")).toInt(),
              kGroups * kRowsPerGroup);
    reading = false;
    reader.join();
    database.shutdown();
    EXPECT_GT(reads.load(), 100);
    // The log is emptied past 16 MB, or at the next step when a reader held
    // it then; without that it grows while any reader is inside it (70 to
    // 115 MB here).
    EXPECT_LT(largest, qint64(40) << 20) << "largest log: " << largest;
}

// Rows that each write many pages (a long path in the table and again in its
// index, as random keys touch pages all over a large catalog): a full batch
// of them in one transaction would take the log to about 55 MB. The writer
// cuts its transactions by what the last one added to the log.
TEST(CatalogLog, TransactionsOfManyPagesPerRowKeepTheLogBounded)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    ASSERT_TRUE(openWithWriter(database, path));
    const QString padding(10000, QLatin1Char('p'));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%'");
    // One group that may be split, as a scan's: the writer could take 2000
    // of its queries into one transaction.
    auto queue = [&](int from, int to) {
        DBQueryGroup group;
        group.splittable = true;
        for (int i = from; i < to; ++i)
            group.addQuery(DBQuery(QStringLiteral("INSERT INTO Folders(Path) VALUES ('/%1/%2')").arg(i).arg(padding)));
        database.execQueryGroup(group);
    };
    // A first few, so the writer has seen such rows' frames.
    queue(0, 20);
    ASSERT_TRUE(waitFor([&] { return CatalogInspector(path).value(count).toInt() == 20; }, 30000));
    const int kRows = 2500;
    queue(20, kRows);
    qint64 largest = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            largest = std::max(largest, QFileInfo(path + QStringLiteral("-wal")).size());
            return CatalogInspector(path).value(count).toInt() == kRows;
        },
        120000));
    database.shutdown();
    EXPECT_LT(largest, qint64(40) << 20) << "largest log: " << largest;
}

// Whether the catalog's file alone, copied without its log, holds `rows`
// folders under "/": the file has caught up with its log.
bool fileAloneHolds(const QString& path, int rows)
{
    QTemporaryDir copyDir;
    const QString copy = QDir(copyDir.path()).filePath(QStringLiteral("alone.db"));
    if (!QFile::copy(path, copy))
        return false;
    return CatalogInspector(copy).value(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%'")).toInt() ==
           rows;
}

// Queues `groups` groups of 50 inserts of about `rowBytes` each at once, so
// that the writer runs them as a run of transactions.
void queueBurst(Database& database, int groups, const QString& tag, int rowBytes = 1000)
{
    const QString padding(rowBytes, QLatin1Char('p'));
    for (int g = 0; g < groups; ++g) {
        DBQueryGroup group;
        for (int r = 0; r < 50; ++r)
            group.addQuery(DBQuery(QStringLiteral("INSERT INTO Folders(Path) VALUES ('/%1/%2/%3/%4')")
                                       .arg(tag)
                                       .arg(g)
                                       .arg(r)
                                       .arg(padding)));
        database.execQueryGroup(group);
    }
}

// A run of transactions leaves the log's checkpoint to its end; once the
// writer has nothing queued the catalog's file itself holds every row. Both
// while short reads come and go during the run (each can hold a checkpoint
// back), and after a reader held its snapshot across a run long enough that
// the log's restart had to wait for it and gave up: once that reader lets
// go, the idle writer folds the log back without another write.
TEST(CatalogLog, TheFileCatchesUpWithItsLogOnceTheWriterIsIdle)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    ASSERT_TRUE(openWithWriter(database, path));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%'");

    // About 6 MB, polled by a reader while it runs.
    queueBurst(database, 120, QStringLiteral("a"));
    const int first = 120 * 50;
    ASSERT_TRUE(waitFor([&] { return CatalogInspector(path).value(count).toInt() == first; }, 60000));
    EXPECT_TRUE(waitFor([&] { return fileAloneHolds(path, first); }, 10000));

    // A reader inside a read transaction across about 35 MB (rows and their
    // index), past the size at which a commit waits for the log's readers,
    // and for longer than that wait (SQLite's busy timeout, 5 s) lasts.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM Folders", nullptr, nullptr, nullptr), SQLITE_OK);
    queueBurst(database, 120, QStringLiteral("b"));
    const int second = first + 120 * 50;
    ASSERT_TRUE(waitFor([&] { return CatalogInspector(path).value(count).toInt() == second; }, 120000));
    QThread::sleep(6);
    // Held back by the reader: nothing it may still read is overwritten.
    EXPECT_FALSE(fileAloneHolds(path, second));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_TRUE(waitFor([&] { return fileAloneHolds(path, second); }, 30000));
    database.shutdown();
}

// A run of writes whose last commit is short and comes just after the log
// started again: the file still catches up once the run ends, though that
// commit stays below the size at which a commit folds the log itself.
TEST(CatalogLog, AShortCommitRightAfterTheLogStartedAgainIsFoldedOnceTheRunEnds)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("run.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE T(b BLOB)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    CatalogLogLimit limit;
    ASSERT_TRUE(limit.install(db));
    limit.deferWhile([] { return true; });

    // Rows of about a page each: one commit past the run's restart size.
    const int bigRows = CatalogLogLimit::kRunRestartFrames + 500;
    const QByteArray fill = "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            QByteArray::number(bigRows) + ") INSERT INTO T SELECT zeroblob(4000) FROM n; COMMIT";
    ASSERT_EQ(sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(limit.logFrames(), 0) << "the log should have started again at that commit";
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; INSERT INTO T VALUES (x'01'), (x'02'), (x'03'); COMMIT", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);

    EXPECT_TRUE(limit.isBehind());
    EXPECT_TRUE(limit.catchUp());
    QTemporaryDir copyDir;
    const QString copy = QDir(copyDir.path()).filePath(QStringLiteral("alone.db"));
    ASSERT_TRUE(QFile::copy(path, copy));
    sqlite3* alone = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &alone, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(alone, "SELECT COUNT(*) FROM T", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), bigRows + 3);
    sqlite3_finalize(count);
    sqlite3_close(alone);
    limit.forget();
    sqlite3_close(db);
}

// A reader that holds its snapshot in a thread of its own until told to let
// go.
class HeldReader
{
public:
    explicit HeldReader(const QString& path)
        : m_thread([this, path] { run(path); })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding || m_gone; });
    }
    ~HeldReader()
    {
        letGo();
        m_thread.join();
    }
    bool holding() const { return m_holding; }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_release = true;
        m_changed.notify_all();
    }
    bool gone() const { return m_gone; }

private:
    void run(const QString& path)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN; SELECT COUNT(*) FROM T", nullptr, nullptr, nullptr) == SQLITE_OK) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_release; });
            lock.unlock();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gone = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_gone{false};
    bool m_release = false;
    std::thread m_thread;
};

// The writer's wait for the log's readers once the reader held it past the
// first restart: the first wait tells the reader to let go, and it lasts
// until the reader has gone, as a reader's short hold does.
struct RetryWait
{
    HeldReader* reader;
    const CatalogLogLimit* limit;
    int framesAtRetry = -1;

    static int wait(void* self, int tries)
    {
        auto& retry = *static_cast<RetryWait*>(self);
        if (tries == 0 && retry.framesAtRetry < 0) {
            retry.framesAtRetry = retry.limit->logFrames();
            retry.reader->letGo();
        }
        if (retry.reader->gone())
            return 1;
        QThread::msleep(1);
        return tries < 60000 ? 1 : 0;
    }
};

// A reader holds its snapshot across the log's restart during a run of
// writes, for longer than the restart waits for it, then lets go soon
// after: the restart is tried again before the log outgrows its 40 MB
// bound, and that try, waiting for the reader, keeps it within it. Every
// row written meanwhile is in the catalog. Rows of about a page each, in
// commits of a writer's size.
TEST(CatalogLog, ARestartHeldUpByAReaderIsTriedAgainWithinTheLogsBound)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("held.db"));
    const QString logPath = path + QStringLiteral("-wal");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE T(b BLOB); INSERT INTO T VALUES (x'01')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CatalogLogLimit limit;
    ASSERT_TRUE(limit.install(db));
    limit.deferWhile([] { return true; });
    int rows = 1;
    qint64 largest = 0;
    const auto commit = [&](int count) {
        const QByteArray fill = "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                QByteArray::number(count) + ") INSERT INTO T SELECT zeroblob(4000) FROM n; COMMIT";
        const bool done = sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        rows += done ? count : 0;
        largest = std::max(largest, QFileInfo(logPath).size());
        return done;
    };

    HeldReader reader(path);
    ASSERT_TRUE(reader.holding());
    // The first restart waits 100 ms for the reader and gives up.
    sqlite3_busy_timeout(db, 100);
    for (int i = 0; i < 20 && limit.logFrames() < CatalogLogLimit::kRunRestartFrames; ++i)
        ASSERT_TRUE(commit(1000));
    ASSERT_GE(limit.logFrames(), int(CatalogLogLimit::kRunRestartFrames))
        << "the restart should have waited for the reader in vain";

    RetryWait retry{&reader, &limit};
    sqlite3_busy_handler(db, &RetryWait::wait, &retry);
    for (int i = 0; i < 40 && retry.framesAtRetry < 0; ++i)
        ASSERT_TRUE(commit(250));
    ASSERT_GE(retry.framesAtRetry, 0) << "no restart was tried again; largest log " << largest;
    EXPECT_EQ(limit.logFrames(), 0) << "the log should have started again once the reader let go";
    ASSERT_TRUE(commit(250));
    EXPECT_LT(limit.logFrames(), 1000) << "the next commit should have written the log from its beginning";
    EXPECT_LE(largest, qint64(40) << 20) << "tried again at " << retry.framesAtRetry << " frames";

    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM T", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), rows);
    sqlite3_finalize(count);
    limit.forget();
    sqlite3_close(db);
}

// A write too small for a checkpoint of its own, made after the log was
// folded back and so starting it again: the idle writer folds it back too,
// or the file would stay behind until some later large write.
TEST(CatalogLog, AFewRowsAfterAFoldAreFoldedBackOnceTheWriterIsIdle)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    ASSERT_TRUE(openWithWriter(database, path));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%'");
    const int first = 120 * 50;
    queueBurst(database, 120, QStringLiteral("a"));
    ASSERT_TRUE(waitFor([&] { return fileAloneHolds(path, first); }, 60000));
    queueBurst(database, 1, QStringLiteral("b"));
    ASSERT_TRUE(waitFor([&] { return CatalogInspector(path).value(count).toInt() == first + 50; }, 60000));
    EXPECT_TRUE(waitFor([&] { return fileAloneHolds(path, first + 50); }, 30000));
    database.shutdown();
}

// The checkpoint sequence in a log's header (bytes 12 to 15), which the
// writer raises each time it starts the log again from its beginning; -1
// while the log has no header. Read from the file's bytes, so that looking
// holds no snapshot back.
qint64 logSequence(const QString& logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = log.read(32);
    if (header.size() < 32)
        return -1;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(header.constData()) + 12);
}

// A reader holds its snapshot across the point where the log should start
// again, for longer than a commit waits for it, then lets go while the
// writes go on: the log starts again at the next commit, not a step later.
// Nothing reads the catalog between the release and that start, so only
// the transaction under way can add to the log meanwhile: its rows are
// short (a 1 kB path overflows its index entry onto a page of its own, and
// a transaction of them writes more than half a step).
TEST(CatalogLog, StartsAgainOnceAReaderThatHeldItUpLetsGo)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    ASSERT_TRUE(openWithWriter(database, path));
    const QString logPath = path + QStringLiteral("-wal");
    // The writer's commits come as a run: the log starts again at the longer step.
    const qint64 step = qint64(CatalogLogLimit::kRunRestartFrames) * 4096;

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM Folders", nullptr, nullptr, nullptr), SQLITE_OK);
    // About 40 MB of rows and their index: more than two steps of the log,
    // in transactions of a few MB.
    const int kGroups = 2000;
    queueBurst(database, kGroups, QStringLiteral("h"), 150);
    qint64 largest = 0;
    const auto logSize = [&] {
        largest = std::max(largest, QFileInfo(logPath).size());
        return largest;
    };
    // A few MB past the step: the commit there waited for the reader and
    // gave up.
    ASSERT_TRUE(waitFor([&] { return logSize() > step + (4 << 20); }, 120000)) << "log " << logSize();
    const qint64 heldSequence = logSequence(logPath);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    const qint64 atRelease = largest;
    EXPECT_TRUE(waitWhileProgressing([&] { return logSequence(logPath) != heldSequence; }, logSize, 30000))
        << "the log did not start again; at release " << atRelease << ", largest " << largest;
    // What the transaction under way when the reader let go added, well
    // short of the next step.
    EXPECT_LT(logSize(), atRelease + step / 2) << "at release " << atRelease;

    const QString newest = QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/h/%'");
    int rows = 0;
    EXPECT_TRUE(waitWhileProgressing(
        [&] {
            QThread::msleep(20);
            rows = CatalogInspector(path).value(newest).toInt();
            return rows == kGroups * 50;
        },
        [&] { return qint64(rows); }, 30000))
        << rows << " rows";
    database.shutdown();
}

// The frames of a catalog's log a passive checkpoint through a connection
// of its own could not fold back into the file; -1 when it could not
// checkpoint at all.
int framesLeftInLog(const QString& path)
{
    sqlite3* db = nullptr;
    int log = -1;
    int folded = -1;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A connection opens the log on its first read; before that a
    // checkpoint has nothing to look at.
    sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
    sqlite3_close(db);
    return rc == SQLITE_OK ? log - folded : -1;
}

// A read whose rows were being fetched when it was canceled closes its
// cursor: its connection holds no snapshot, so the rows written after it
// fold back into the file. An open cursor would keep every later frame in
// the log for as long as anyone holds the query.
TEST(CatalogLog, ACanceledReadLetsTheLogFoldBack)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("log.db"));
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("log_reader"));
        reader.setDatabaseName(path);
        ASSERT_TRUE(reader.open());
        QSqlQuery setup(reader);
        ASSERT_TRUE(setup.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        setup.finish();
        ASSERT_TRUE(setup.exec(QStringLiteral("CREATE TABLE Rows(Id INTEGER PRIMARY KEY, Text TEXT)")));
        ASSERT_TRUE(setup.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < 200) INSERT INTO Rows(Text) SELECT 'row' FROM n")));
        setup.finish();
        DBStatementCache cache(reader);

        // As a reader thread drives it: a batch of rows, then the cancel.
        DBQuery read(QStringLiteral("SELECT Id, Text FROM Rows"));
        read.setBatchSize(10);
        ASSERT_TRUE(read.prepare(cache));
        ASSERT_TRUE(read.exec({}));
        ASSERT_TRUE(read.beginExtraction());
        EXPECT_TRUE(read.fetch(DBQuery::FetchBatch));
        read.cancel();
        EXPECT_FALSE(read.fetch(DBQuery::FetchBatch));
        read.endExtraction();
        EXPECT_TRUE(read.reset());

        // Written through another connection while the canceled query is
        // still held.
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO Rows(Text) SELECT Text FROM Rows", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(writer);
        EXPECT_EQ(framesLeftInLog(path), 0);

        // The connection's cache got the statement back, ready for the next read.
        bool ok = false;
        QSqlQuery again = cache.prepare(QStringLiteral("SELECT Id, Text FROM Rows"), &ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(again.exec());
        int rows = 0;
        while (again.next())
            ++rows;
        EXPECT_EQ(rows, 400);
        again.finish();
        cache = DBStatementCache();
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("log_reader"));
}

} // namespace
