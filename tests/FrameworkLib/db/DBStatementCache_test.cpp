#include "DBDirectStatement.h"
#include "DBStatementCache.h"
#include "DBUtil.h"
#include "DirectStatementFile.h"
#include "InitializeStaticContextDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlResult>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

int liveStatements(sqlite3* connection)
{
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection, nullptr); s; s = sqlite3_next_stmt(connection, s))
        ++count;
    return count;
}

using StatementCacheBound = DirectStatementFile;

// Texts with ids written in, each used once, as searches make them: the
// connection keeps no more statements than the bound, while a text in
// steady use stays prepared and statements lent out all along keep working,
// and come back to be reused.
TEST_F(StatementCacheBound, KeepsTheStatementsOfTextsMadeForOneUseWithinTheBound)
{
    QSqlQuery insert(m_database);
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO T(Id, Way, Int) VALUES (7, 'w', 5)")));
    sqlite3* const connection = DBUtil::sqliteHandle(m_database);
    const int before = liveStatements(connection);
    const int bound = DBStatementCache::kKeptStatements;

    const QString lentText = QStringLiteral("SELECT Id FROM T WHERE Int = :int");
    DBDirectStatement* const lent = m_cache.takeDirect(lentText);
    ASSERT_TRUE(lent);
    bool ok = false;
    QSqlQuery lentQuery = m_cache.prepare(QStringLiteral("SELECT Id FROM T WHERE Way = ?"), &ok);
    ASSERT_TRUE(ok);

    const QString frequent = QStringLiteral("SELECT count(*) FROM T WHERE Way = :way");
    DBDirectStatement* frequentStatement = nullptr;
    const QSqlResult* frequentResult = nullptr;
    for (int i = 0; i < 4 * bound; ++i) {
        const QString once = QStringLiteral("SELECT Id FROM T WHERE Id IN (%1, %2)").arg(i).arg(i + 7);
        DBDirectStatement* direct = m_cache.takeDirect(once);
        ASSERT_TRUE(direct);
        ASSERT_TRUE(direct->exec());
        EXPECT_EQ(direct->hasRow(), i == 0 || i == 7);
        m_cache.releaseDirect(direct);
        QSqlQuery query = m_cache.prepare(once, &ok);
        ASSERT_TRUE(ok && query.exec());
        m_cache.release(query);

        if (i % 8 == 0) {
            DBDirectStatement* count = m_cache.takeDirect(frequent);
            ASSERT_TRUE(count);
            if (!frequentStatement)
                frequentStatement = count;
            EXPECT_EQ(count, frequentStatement) << "prepared again at text " << i;
            const QString way = QStringLiteral("w");
            qint64 rows = 0;
            ASSERT_TRUE(count->bind(1, way) && count->exec() && count->firstColumn(rows));
            EXPECT_EQ(rows, 1);
            m_cache.releaseDirect(count);
            QSqlQuery counting = m_cache.prepare(frequent, &ok);
            ASSERT_TRUE(ok);
            if (!frequentResult)
                frequentResult = counting.result();
            EXPECT_EQ(counting.result(), frequentResult) << "prepared again at text " << i;
            m_cache.release(counting);
        }
        // Each kind of statement within the bound, and the two lent out.
        ASSERT_LE(liveStatements(connection) - before, 2 * bound + 2) << "after text " << i;
    }

    ASSERT_TRUE(lent->bind(1, 5) && lent->exec());
    qint64 id = 0;
    EXPECT_TRUE(lent->firstColumn(id));
    EXPECT_EQ(id, 7);
    m_cache.releaseDirect(lent);
    EXPECT_EQ(m_cache.takeDirect(lentText), lent);
    lentQuery.addBindValue(QStringLiteral("w"));
    ASSERT_TRUE(lentQuery.exec() && lentQuery.next());
    EXPECT_EQ(lentQuery.value(0).toInt(), 7);
}

// A query's statements taken as one set: given back whole, the next query
// of the same texts takes them whole with nothing of the last one's bound;
// a set of other texts takes what the kept one holds of them; a set with a
// text that cannot be prepared is none, and one taken after every statement
// was finalized is prepared anew.
TEST_F(StatementCacheBound, HandsASetGivenBackToTheNextQueryOfTheSameTexts)
{
    const QStringList texts { QStringLiteral("INSERT INTO T(Id, Way) VALUES (:id, :way)"),
                              QStringLiteral("SELECT count(*) FROM T WHERE Way IS NULL") };
    const auto insertAndCount = [](const QVector<DBDirectStatement*>& set, int id, qint64& nulls) {
        return set.size() == 2 && set.at(0)->bind(1, id) && set.at(0)->exec() && set.at(1)->exec()
            && set.at(1)->firstColumn(nulls);
    };

    QVector<DBDirectStatement*> first = m_cache.takeDirectSet(texts);
    ASSERT_EQ(first.size(), 2);
    ASSERT_TRUE(first.at(0)->bind(2, QStringLiteral("w")) && first.at(0)->bind(1, 1) && first.at(0)->exec());
    const QVector<DBDirectStatement*> given = first;
    m_cache.releaseDirectSet(first);
    EXPECT_TRUE(first.isEmpty());

    // The way bound before is gone: the row goes in with none.
    const QStringList same = texts;
    QVector<DBDirectStatement*> second = m_cache.takeDirectSet(same);
    EXPECT_EQ(second, given);
    qint64 nulls = -1;
    ASSERT_TRUE(insertAndCount(second, 2, nulls));
    EXPECT_EQ(nulls, 1);

    // Taken while the first set is out: statements of its own.
    QVector<DBDirectStatement*> third = m_cache.takeDirectSet(texts);
    ASSERT_EQ(third.size(), 2);
    EXPECT_NE(third.at(0), second.at(0));
    ASSERT_TRUE(insertAndCount(third, 3, nulls));
    EXPECT_EQ(nulls, 2);
    m_cache.releaseDirectSet(second);
    m_cache.releaseDirectSet(third);

    // A set of texts that shares one with the kept set, whose statement of
    // it is the only one free, takes that one rather than preparing the text
    // again.
    DBDirectStatement* const lent = m_cache.takeDirect(texts.at(1));
    ASSERT_TRUE(lent);
    sqlite3* const connection = DBUtil::sqliteHandle(m_database);
    const int live = liveStatements(connection);
    const QStringList sharing { texts.at(1), QStringLiteral("SELECT max(Id) FROM T") };
    QVector<DBDirectStatement*> shared = m_cache.takeDirectSet(sharing);
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(liveStatements(connection), live + 1);
    m_cache.releaseDirectSet(shared);
    m_cache.releaseDirect(lent);

    const QStringList broken { texts.at(0), QStringLiteral("SELECT FROM nowhere") };
    EXPECT_TRUE(m_cache.takeDirectSet(broken).isEmpty());

    m_cache.finalizeDirect();
    QVector<DBDirectStatement*> anew = m_cache.takeDirectSet(texts);
    ASSERT_TRUE(insertAndCount(anew, 4, nulls));
    EXPECT_EQ(nulls, 3);
    m_cache.releaseDirectSet(anew);
}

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
