/*
 * Two connections to one temporary SQLite file compete for its write lock: the first holds it in
 * an open transaction while DBThread::execQuery runs an insert on the second through a statement
 * cache. Console lines captured around the calls show how often a statement was tried. The lock
 * has to be released before the second insert, which would otherwise fail as busy instead of on
 * the UNIQUE column.
 */
#include "BFDebugUtil.h"
#include "CatalogErrorLog.h"
#include "ConsoleLines.h"
#include "DBStatementCache.h"
#include "DBThread.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

QSqlDatabase openFile(const QString& name, const QString& file, const QString& options = QString())
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Qt applies connect options when the connection opens, so they are set before open().
    database.setConnectOptions(options);
    database.setDatabaseName(file);
    database.open();
    return database;
}

// A catalog file whose writer is busy elsewhere: the statement is tried four
// times, each failure logged, the three retries counted; other failures are
// not retried. Rows reach the row function in order.
TEST(DBThreadExecQuery, BusyStatementsAreRetriedThreeTimes)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("busy.db"));
    {
        QSqlDatabase locker = openFile(QStringLiteral("busy_locker"), file);
        QSqlQuery query(locker);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE T (X INTEGER UNIQUE)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO T VALUES (1), (2), (3)")));
        // With a zero timeout SQLite reports the lock at once; Qt's driver would otherwise wait up
        // to five seconds at each try.
        QSqlDatabase waiter = openFile(QStringLiteral("busy_waiter"), file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        DBStatementCache cache(waiter);

        // IMMEDIATE takes the write lock now rather than at the first write.
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO T VALUES (4)")));
        // Each kind of error is logged once a minute, not at every try.
        CatalogErrorLog::instance().clear();
        ConsoleLines busy;
        EXPECT_FALSE(DBThread::execQuery(nullptr, &cache, QStringLiteral("INSERT INTO T VALUES (5)"), {}, {}));
        EXPECT_EQ(busy.count(QStringLiteral("Error executing query: INSERT INTO T VALUES (5)")), 1);
        EXPECT_EQ(busy.count(QStringLiteral("Native error code: 5")), 1);
        // Retries are numbered from 0: the first try plus retries 0, 1 and 2 make four, and a
        // count of 3 would mean a fifth.
        for (int retry = 0; retry < 3; ++retry)
            EXPECT_EQ(busy.count(QStringLiteral("SQLITE_BUSY: retry count = %1\n").arg(retry)), 1);
        EXPECT_EQ(busy.count(QStringLiteral("SQLITE_BUSY: retry count = 3")), 0);
        // Frees the lock and drops the 4, leaving 1, 2 and 3 in the table.
        ASSERT_TRUE(query.exec(QStringLiteral("ROLLBACK")));

        ConsoleLines clash;
        // 2 is already in the table, so this fails on the constraint, not on a lock.
        EXPECT_FALSE(DBThread::execQuery(nullptr, &cache, QStringLiteral("INSERT INTO T VALUES (:x)"),
                                         [](QSqlQuery& q) { q.bindValue(QStringLiteral(":x"), 2); }, {}));
        EXPECT_EQ(clash.count(QStringLiteral("Error executing query:")), 1);
        EXPECT_EQ(clash.count(QStringLiteral("SQLITE_BUSY")), 0);

        QList<int> rows;
        EXPECT_TRUE(DBThread::execQuery(nullptr, &cache, QStringLiteral("SELECT X FROM T ORDER BY X"), {},
                                        [&](const QSqlRecord& r) { rows << r.value(0).toInt(); }));
        EXPECT_EQ(rows, (QList<int> { 1, 2, 3 }));
        EXPECT_FALSE(DBThread::execQuery(nullptr, nullptr, QStringLiteral("SELECT X FROM T"), {}, {}));
        locker.close();
        waiter.close();
    }
    // Qt wants no handle or query left on a connection when it is removed, hence the block that
    // ends above.
    QSqlDatabase::removeDatabase(QStringLiteral("busy_locker"));
    QSqlDatabase::removeDatabase(QStringLiteral("busy_waiter"));
}

} // namespace
