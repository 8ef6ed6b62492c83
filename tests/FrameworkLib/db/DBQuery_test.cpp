#include "DBQuery.h"
#include "DBQueryWatcher.h"
#include "InMemoryConnectionTest.h"
#include "UserEventCounter.h"
#include "DBUtil.h"
#include "QueryRecorder.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>

namespace {

// One query driven by hand on an in-memory database, as a processor drives
// it, with its watchers' signals delivered in between.
class DBQueryTest : public InMemoryConnectionTest
{
protected:
    DBQueryTest()
        : InMemoryConnectionTest(QStringLiteral("query_test"))
    {
    }

    static void deliver() { QCoreApplication::processEvents(); }

    void run(const QString& sql)
    {
        QSqlQuery query(m_database);
        ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text());
    }

    // Runs a query as a reader does and answers the rows its watcher took;
    // ok tells whether it ran through.
    QVector<QList<QVariant>> read(DBQuery query, const QHash<QString, QVariant>& values, bool* ok = nullptr)
    {
        QVector<QList<QVariant>> rows;
        DBQueryWatcher watcher(query);
        QObject::connect(&watcher, &DBQueryWatcher::resultsAvailable,
                         [&rows](const QVector<QList<QVariant>>& batch) { rows += batch; });
        const bool ran = query.prepare(m_cache) && query.exec(values);
        if (ok)
            *ok = ran;
        if (ran && query.beginExtraction()) {
            while (query.fetch(DBQuery::FetchBatch)) {
            }
            query.endExtraction();
        }
        deliver();
        query.reset();
        return rows;
    }

    // The statements of this text the connection holds prepared.
    int preparedCount(const QString& sql) const
    {
        sqlite3* handle = DBUtil::sqliteHandle(m_database);
        int count = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
            count += QString::fromUtf8(sqlite3_sql(s)) == sql;
        return count;
    }

    QueryRecorder m_recorder;
};

// The step function decides where a query ends: at the statement count it
// ends normally, having run nothing; any other index out of range is an
// error. Neither reports rows.
TEST_F(DBQueryTest, TheStepFunctionEndsTheQuery)
{
    struct Case {
        const char* name;
        int end;
        bool ok;
    };
    for (const Case& c : { Case { "at count", 1, true }, Case { "below", -2, false }, Case { "above", 2, false } }) {
        SCOPED_TRACE(c.name);
        m_recorder.log.clear();
        const int end = c.end;
        DBQuery query = m_recorder.watch(
            DBQuery(QStringList { QStringLiteral("SELECT 1") }, [end](BasicQueryGroup&, int, QHash<QString, QVariant>&) {
                return end;
            }),
            QStringLiteral("q"));
        ASSERT_TRUE(query.prepare(m_cache));
        EXPECT_EQ(query.exec({}), c.ok);
        EXPECT_EQ(query.hasError(), !c.ok);
        EXPECT_FALSE(query.hasRows());
        deliver();
        EXPECT_EQ(m_recorder.log, (QStringList { "q:started", "q:finished" }));
        EXPECT_TRUE(query.reset());
    }
}

using Rows = QVector<QList<QVariant>>;

// A read is prepared once on its connection: each new query of the same
// text runs the same statement with its own values, and a name left without
// a value matches as NULL.
TEST_F(DBQueryTest, AReadIsPreparedOnceAndRunsAgainWithNewValues)
{
    run(QStringLiteral("CREATE TABLE P(Grp INTEGER, Name TEXT)"));
    run(QStringLiteral("INSERT INTO P VALUES (1, 'b'), (1, 'a'), (2, 'c'), (NULL, 'd')"));
    const QString sql = QStringLiteral("SELECT Name FROM P WHERE Grp = :grp OR (Grp IS NULL AND :grp IS NULL) ORDER BY Name");
    struct Case {
        const char* name;
        QHash<QString, QVariant> values;
        Rows expected;
    };
    const QList<Case> cases {
        { "two rows", { { ":grp", 1 } }, { { "a" }, { "b" } } },
        { "another value", { { ":grp", 2 } }, { { "c" } } },
        { "no row", { { ":grp", 3 } }, {} },
        { "no value", {}, { { "d" } } },
        { "the first again", { { ":grp", qint64(1) } }, { { "a" }, { "b" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        EXPECT_EQ(read(DBQuery(sql), c.values, &ok), c.expected);
        EXPECT_TRUE(ok);
        EXPECT_EQ(preparedCount(sql), 1);
    }
}

// A prepared read follows the table it reads as the table changes, fails
// while the table is gone, saying so, and reads it again once it is back.
TEST_F(DBQueryTest, AReadFollowsChangesOfTheSchema)
{
    const QString sql = QStringLiteral("SELECT * FROM S");
    run(QStringLiteral("CREATE TABLE S(A INTEGER)"));
    run(QStringLiteral("INSERT INTO S VALUES (1)"));
    EXPECT_EQ(read(DBQuery(sql), {}), (Rows { { qint64(1) } }));
    run(QStringLiteral("ALTER TABLE S ADD COLUMN B TEXT DEFAULT 'x'"));
    EXPECT_EQ(read(DBQuery(sql), {}), (Rows { { qint64(1), QStringLiteral("x") } }));

    run(QStringLiteral("DROP TABLE S"));
    DBQuery gone(sql);
    m_recorder.watch(gone, QStringLiteral("gone"));
    ASSERT_TRUE(gone.prepare(m_cache));
    EXPECT_FALSE(gone.exec({}));
    EXPECT_TRUE(gone.hasError());
    EXPECT_TRUE(gone.errorText().contains(QStringLiteral("no such table: S"))) << qPrintable(gone.errorText());
    EXPECT_EQ(gone.lastError().nativeErrorCode(), QString::number(SQLITE_ERROR));
    deliver();
    EXPECT_EQ(m_recorder.log, (QStringList { "gone:started", "gone:finished" }));
    EXPECT_TRUE(gone.reset());

    run(QStringLiteral("CREATE TABLE S(C TEXT)"));
    run(QStringLiteral("INSERT INTO S VALUES ('back')"));
    EXPECT_EQ(read(DBQuery(sql), {}), (Rows { { QStringLiteral("back") } }));
    EXPECT_EQ(preparedCount(sql), 1);
}

// A row that fails to be made ends the rows: those before it reach the
// watchers, the query tells SQLite's reason, and it runs again afterwards.
TEST_F(DBQueryTest, ARowThatFailsEndsTheRows)
{
    const QString sql = QStringLiteral(
        "SELECT abs(V) FROM (SELECT 1 AS V UNION ALL SELECT 2 UNION ALL SELECT :third UNION ALL SELECT 4)");
    DBQuery query = m_recorder.watch(DBQuery(sql), QStringLiteral("q"));
    query.setBatchSize(1);
    ASSERT_TRUE(query.prepare(m_cache));
    ASSERT_TRUE(query.exec({ { QStringLiteral(":third"), std::numeric_limits<qint64>::min() } }));
    ASSERT_TRUE(query.beginExtraction());
    while (query.fetch(DBQuery::FetchBatch)) {
    }
    EXPECT_TRUE(query.endExtraction());
    deliver();
    EXPECT_EQ(m_recorder.rows, 2);
    EXPECT_EQ(m_recorder.log, (QStringList { "q:started", "q:finished(rows)", "q:fetched" }));
    EXPECT_TRUE(query.lastError().text().contains(QStringLiteral("integer overflow"))) << qPrintable(query.errorText());
    EXPECT_TRUE(query.reset());

    EXPECT_EQ(read(DBQuery(sql), { { QStringLiteral(":third"), -3 } }),
              (Rows { { qint64(1) }, { qint64(2) }, { qint64(3) }, { qint64(4) } }));
}

// A queued query cannot be canceled; a watcher that comes late hears what
// has happened so far, without the rows; a reset query replays nothing.
TEST_F(DBQueryTest, CancelAndLateWatchers)
{
    DBQuery query(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
    query.cancel();
    EXPECT_EQ(query.state(), int(DBQuery::Created));
    ASSERT_TRUE(query.prepare(m_cache));
    ASSERT_TRUE(query.exec({}));
    ASSERT_TRUE(query.hasRows());

    m_recorder.watch(query, QStringLiteral("late"));
    deliver();
    EXPECT_EQ(m_recorder.log, (QStringList { "late:started", "late:finished" }));

    ASSERT_TRUE(query.beginExtraction());
    EXPECT_FALSE(query.reset());
    EXPECT_FALSE(query.fetch(DBQuery::FetchBatch));
    ASSERT_TRUE(query.endExtraction());
    deliver();
    EXPECT_EQ(m_recorder.rows, 2);
    EXPECT_EQ(m_recorder.log.last(), QStringLiteral("late:fetched"));
    ASSERT_TRUE(query.reset());

    m_recorder.log.clear();
    m_recorder.watch(query, QStringLiteral("after reset"));
    deliver();
    EXPECT_TRUE(m_recorder.log.isEmpty());
}

// A watcher moved to another query hears nothing more of the first; moved to
// the same query it hears nothing twice.
TEST_F(DBQueryTest, AWatcherFollowsOnlyItsCurrentQuery)
{
    DBQuery first(QStringLiteral("SELECT 1"));
    DBQuery second(QStringLiteral("SELECT 2"));
    DBQueryWatcher watcher(first);
    QStringList heard;
    QObject::connect(&watcher, &DBQueryWatcher::started, [&] { heard << QStringLiteral("started"); });
    QObject::connect(&watcher, &DBQueryWatcher::finished, [&](bool rows) {
        heard << (rows ? QStringLiteral("finished(rows)") : QStringLiteral("finished"));
    });
    ASSERT_TRUE(first.prepare(m_cache));
    ASSERT_TRUE(first.exec({}));
    watcher.setQuery(second);
    watcher.setQuery(second);
    deliver();
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(second.prepare(m_cache));
    ASSERT_TRUE(second.exec({}));
    deliver();
    EXPECT_EQ(heard, (QStringList { "started", "finished(rows)" }));
}

// A watcher of the outcome alone hears how the query ended and nothing of
// its run, whether it watched from the start or came late; one of every
// signal beside it hears the whole run.
TEST_F(DBQueryTest, AWatcherOfTheOutcomeHearsOnlyTheEnd)
{
    struct Case {
        const char* name;
        bool cancel;
        bool late;
        QStringList outcome;
        QStringList everything;
    };
    const QList<Case> cases {
        { "committed", false, false, { "commited" }, { "started", "finished", "commited" } },
        { "committed, watched late", false, true, { "commited" }, { "started", "finished", "commited" } },
        { "canceled after its run", true, false, { "canceled" }, { "started", "finished", "canceled" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBQuery query(QStringLiteral("CREATE TABLE IF NOT EXISTS T(x)"));
        QStringList outcome;
        QStringList everything;
        auto listen = [](DBQueryWatcher& watcher, QStringList& heard) {
            QObject::connect(&watcher, &DBQueryWatcher::started, [&] { heard << QStringLiteral("started"); });
            QObject::connect(&watcher, &DBQueryWatcher::finished, [&](bool) { heard << QStringLiteral("finished"); });
            QObject::connect(&watcher, &DBQueryWatcher::canceled, [&] { heard << QStringLiteral("canceled"); });
            QObject::connect(&watcher, &DBQueryWatcher::commited, [&] { heard << QStringLiteral("commited"); });
            QObject::connect(&watcher, &DBQueryWatcher::failed, [&] { heard << QStringLiteral("failed"); });
        };
        std::unique_ptr<DBQueryWatcher> outcomeWatcher;
        std::unique_ptr<DBQueryWatcher> everyWatcher;
        auto watch = [&] {
            outcomeWatcher = std::make_unique<DBQueryWatcher>(query, DBQueryWatcher::OutcomesOnly);
            everyWatcher = std::make_unique<DBQueryWatcher>(query);
            listen(*outcomeWatcher, outcome);
            listen(*everyWatcher, everything);
        };
        if (!c.late)
            watch();
        ASSERT_TRUE(query.prepare(m_cache));
        ASSERT_TRUE(query.exec({}));
        if (c.cancel)
            query.cancel();
        else
            ASSERT_TRUE(query.markCommitted());
        if (c.late)
            watch();
        deliver();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(everything, c.everything);
        EXPECT_TRUE(query.reset());
    }
}

// Steps held by the thread that runs the query reach each watcher in one
// event, in the order they were taken, once sent: a short read wakes the
// thread of a watcher that does not listen to the start once. The start
// reaches those that listen at once; rows with more to come, or a step from
// another thread, send what is held at once.
TEST_F(DBQueryTest, HeldStepsReachTheWatcherTogetherInOrder)
{
    struct Case {
        const char* name;
        int batchSize;
        bool cancelElsewhere;
        QStringList beforeSend;
        QStringList afterSend;
        int eventsAfterSend;
    };
    const QList<Case> cases {
        { "a short read", 1000, false, { "q:started" }, { "q:started", "q:finished(rows)", "q:fetched" }, 1 },
        { "rows in batches", 2, false, { "q:started", "q:finished(rows)" },
          { "q:started", "q:finished(rows)", "q:fetched" }, 2 },
        { "canceled from another thread", 1000, true, { "q:started", "q:finished(rows)", "q:canceled" },
          { "q:started", "q:finished(rows)", "q:canceled" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.log.clear();
        m_recorder.rows = 0;
        DBQuery query = m_recorder.watch(DBQuery(QStringLiteral("SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3")),
                                         QStringLiteral("q"));
        UserEventCounter counter;
        DBQueryWatcher watcher(query);
        watcher.installEventFilter(&counter);
        query.setBatchSize(c.batchSize);
        query.holdCallOuts();
        ASSERT_TRUE(query.prepare(m_cache));
        ASSERT_TRUE(query.exec({}));
        if (c.cancelElsewhere) {
            std::thread([query]() mutable { query.cancel(); }).join();
        } else {
            ASSERT_TRUE(query.beginExtraction());
            while (query.fetch(DBQuery::FetchBatch)) {
            }
            ASSERT_TRUE(query.endExtraction());
        }
        deliver();
        EXPECT_EQ(m_recorder.log, c.beforeSend);
        query.sendCallOuts();
        deliver();
        EXPECT_EQ(m_recorder.log, c.afterSend);
        EXPECT_EQ(m_recorder.rows, c.cancelElsewhere ? 0 : 3);
        EXPECT_EQ(counter.events, c.eventsAfterSend);
        query.reset();
    }
}

// A watcher whose start receiver is connected while the query runs hears
// the start once, whether the query started before the watcher was made
// or between that and the connection.
TEST_F(DBQueryTest, AStartReceiverConnectedWhileTheQueryRunsHearsTheStartOnce)
{
    for (const bool madeBeforeTheStart : { true, false }) {
        SCOPED_TRACE(madeBeforeTheStart ? "made before the start" : "made after the start");
        std::unique_ptr<DBQueryWatcher> watcher;
        QStringList heard;
        const auto listen = [&] {
            QObject::connect(watcher.get(), &DBQueryWatcher::started, [&] { heard << QStringLiteral("started"); });
        };
        DBQuery query(QStringList { QStringLiteral("SELECT 1") }, [&](BasicQueryGroup&, int index, QHash<QString, QVariant>&) {
            if (index < 0) {
                if (!watcher)
                    watcher = std::make_unique<DBQueryWatcher>(query);
                listen();
            }
            return index + 1;
        });
        if (madeBeforeTheStart)
            watcher = std::make_unique<DBQueryWatcher>(query);
        ASSERT_TRUE(query.prepare(m_cache));
        ASSERT_TRUE(query.exec({}));
        deliver();
        EXPECT_EQ(heard, (QStringList { "started" }));
        watcher.reset();
        query.reset();
    }
}

// A watcher deleted by a slot of one of the steps of an event hears none of
// the steps after it; a watcher beside it hears them all. A use of the
// freed watcher shows only under the address sanitizer: this is meant for
// that run.
TEST_F(DBQueryTest, AWatcherDeletedByItsOwnSlotHearsNoMore)
{
    DBQuery query(QStringLiteral("SELECT 1"));
    auto doomed = new DBQueryWatcher(query);
    QStringList heard;
    QObject::connect(doomed, &DBQueryWatcher::started, [&] { heard << QStringLiteral("started"); });
    QObject::connect(doomed, &DBQueryWatcher::finished, [&](bool) {
        heard << QStringLiteral("finished");
        delete doomed;
    });
    QObject::connect(doomed, &DBQueryWatcher::resultsFetched, [&] { heard << QStringLiteral("fetched"); });
    m_recorder.watch(query, QStringLiteral("beside"));
    query.holdCallOuts();
    ASSERT_TRUE(query.prepare(m_cache));
    ASSERT_TRUE(query.exec({}));
    ASSERT_TRUE(query.beginExtraction());
    while (query.fetch(DBQuery::FetchBatch)) {
    }
    ASSERT_TRUE(query.endExtraction());
    query.sendCallOuts();
    deliver();
    EXPECT_EQ(heard, (QStringList { "started", "finished" }));
    EXPECT_EQ(m_recorder.log, (QStringList { "beside:started", "beside:finished(rows)", "beside:fetched" }));
    query.reset();
}

// A watcher that a receiver of the rows moves to another query hands those
// rows to no receiver of their value lists, and hears nothing more of the
// query it left.
TEST_F(DBQueryTest, AWatcherMovedByARowsReceiverHandsThemNoFurther)
{
    DBQuery query(QStringLiteral("SELECT 1"));
    DBQuery other(QStringLiteral("SELECT 2"));
    DBQueryWatcher watcher(query);
    QStringList heard;
    QObject::connect(&watcher, &DBQueryWatcher::rowsAvailable, [&](const DBRows&) {
        heard << QStringLiteral("rows");
        watcher.setQuery(other);
    });
    QObject::connect(&watcher, &DBQueryWatcher::resultsAvailable,
                     [&](const QVector<QList<QVariant>>&) { heard << QStringLiteral("results"); });
    QObject::connect(&watcher, &DBQueryWatcher::resultsFetched, [&] { heard << QStringLiteral("fetched"); });
    query.holdCallOuts();
    ASSERT_TRUE(query.prepare(m_cache));
    ASSERT_TRUE(query.exec({}));
    ASSERT_TRUE(query.beginExtraction());
    while (query.fetch(DBQuery::FetchBatch)) {
    }
    ASSERT_TRUE(query.endExtraction());
    query.sendCallOuts();
    deliver();
    EXPECT_EQ(heard, QStringList { QStringLiteral("rows") });
    query.reset();
}

} // namespace
