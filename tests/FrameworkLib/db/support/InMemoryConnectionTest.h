#pragma once

#include "DBQuery.h"
#include "DBStatementCache.h"

#include <QSqlDatabase>
#include <QString>

#include <gtest/gtest.h>

// A test on an in-memory SQLite connection through the Qt driver, with the
// statement cache over it; each suite names its own connection.
class InMemoryConnectionTest : public ::testing::Test
{
protected:
    explicit InMemoryConnectionTest(const QString& name)
        : m_name(name)
    {
    }

    void SetUp() override
    {
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_database.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_database.open());
        m_cache = DBStatementCache(m_database);
    }

    void TearDown() override
    {
        m_cache = DBStatementCache();
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // A write run through, ready to be committed, failed or canceled.
    DBQuery ranWrite()
    {
        DBQuery query(QStringLiteral("CREATE TABLE IF NOT EXISTS T(x)"));
        EXPECT_TRUE(query.prepare(m_cache));
        EXPECT_TRUE(query.exec({}));
        return query;
    }

    const QString m_name;
    QSqlDatabase m_database;
    DBStatementCache m_cache;
};
