/*
 * Gives each test a fresh on-disk database with table T and a cache over its connection.
 */
#include "DirectStatementFile.h"

#include <QSqlQuery>

void DirectStatementFile::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct_test"));
    m_database.setDatabaseName(m_dir.filePath(QStringLiteral("direct.db")));
    ASSERT_TRUE(m_database.open());
    QSqlQuery create(m_database);
    ASSERT_TRUE(create.exec(QStringLiteral(
        "CREATE TABLE T(Id INTEGER PRIMARY KEY, Way TEXT, Plain, Real REAL, Text TEXT, Int INTEGER, UNIQUE(Way, Int))")));
    m_cache = DBStatementCache(m_database);
}

// Statements and the cache go before the close, since SQLite refuses to close under unfinalized
// statements; Qt wants no handle left at removal.
void DirectStatementFile::TearDown()
{
    m_cache.finalizeDirect();
    m_cache = DBStatementCache();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("direct_test"));
}
