#include "DBStatementCache.h"
#include "InitializeStaticContextDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlResult>

#include <gtest/gtest.h>

namespace {

// A statement is handed out once until it is released; the next prepare of
// the same text, in any case and spacing, gets it back still prepared.
TEST(DBStatementCache, ReleasedStatementsAreReused)
{
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cache_test"));
        database.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(database.open());
        DBStatementCache cache(database);
        EXPECT_TRUE(cache.isOpen());
        bool ok = false;
        QSqlQuery first = cache.prepare(QStringLiteral("SELECT 1"), &ok);
        EXPECT_TRUE(ok);
        QSqlQuery second = cache.prepare(QStringLiteral("SELECT 1"), &ok);
        EXPECT_TRUE(ok);
        EXPECT_NE(first.result(), second.result());
        ASSERT_TRUE(first.exec() && first.next());
        const QSqlResult* released = first.result();
        cache.release(first);
        QSqlQuery third = cache.prepare(QStringLiteral("  select 1 "), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(third.result(), released);
        ASSERT_TRUE(third.exec() && third.next());
        EXPECT_EQ(third.value(0).toInt(), 1);

        QSqlQuery broken = cache.prepare(QStringLiteral("SELECT FROM nowhere"), &ok);
        EXPECT_FALSE(ok);

        database.close();
        EXPECT_FALSE(cache.isOpen());
        ok = true;
        QSqlQuery closed = cache.prepare(QStringLiteral("SELECT 1"), &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(closed.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cache_test"));
}

TEST(StaticContextDatabase, LeavesNoConnectionBehind)
{
    initializeStaticContextDatabase();
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("InitializeStaticContextDatabase")));
    EXPECT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
}

} // namespace
