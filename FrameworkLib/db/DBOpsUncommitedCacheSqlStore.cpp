/*
 * Manages one named in-memory SQLite connection for derived stores. open() creates it and runs the
 * set-up statements, prepare() and selectIds() use it, and close() drops it together with its
 * data, whether called by disable(), the destructor or a failed open(). A valid m_database is what
 * marks the store as enabled.
 */
#include "DBOpsUncommitedCacheSqlStore.h"

#include "LogToConsole.h"

#include <QSqlError>
#include <QUuid>
#include <QVariant>

DBOpsUncommitedCacheSqlStore::DBOpsUncommitedCacheSqlStore(const QString& connectionName)
    : m_connectionName(connectionName)
{
}

DBOpsUncommitedCacheSqlStore::~DBOpsUncommitedCacheSqlStore()
{
    // Virtual calls in a destructor stop at this class, so close() runs the empty forgetRows()
    // here, not a derived override.
    close();
}

bool DBOpsUncommitedCacheSqlStore::open(const QStringList& statements)
{
    if (m_database.isValid())
        return true;
    // The name is one per process; a second store must not take over the
    // first one's database.
    if (QSqlDatabase::contains(m_connectionName)) {
        LogToConsole(QStringLiteral("The cache store connection %1 is in use already.").arg(m_connectionName));
        return false;
    }
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_database.setDatabaseName(QStringLiteral(":memory:"));
    bool ok = m_database.open();
    for (int i = 0; ok && i < statements.size(); ++i) {
        // Scoped to the loop so that it is gone before close() removes the connection.
        QSqlQuery query(m_database);
        ok = query.exec(statements.at(i));
        if (!ok)
            LogToConsole(QStringLiteral("Error executing sql. SQL: %1  Error: %2")
                             .arg(statements.at(i), query.lastError().text()));
    }
    if (!ok) {
        LogToConsole(QStringLiteral("The cache store %1 could not be created: %2")
                         .arg(m_connectionName, m_database.lastError().text()));
        close();
        return false;
    }
    forgetRows();
    return true;
}

bool DBOpsUncommitedCacheSqlStore::disable()
{
    close();
    return true;
}

void DBOpsUncommitedCacheSqlStore::close()
{
    if (!m_database.isValid())
        return;
    m_database.close();
    // removeDatabase() expects no handle to the connection to remain, so the member is replaced by
    // an empty one first; queries handed out by prepare() must be gone by then too.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    forgetRows();
}

// A statement that fails to prepare is logged but still returned, so the caller must check its
// exec().
QSqlQuery DBOpsUncommitedCacheSqlStore::prepare(const QString& sql) const
{
    QSqlQuery query(m_database);
    if (!query.prepare(sql))
        LogToConsole(QStringLiteral("Error preparing sql. SQL: %1  Error: %2").arg(sql, query.lastError().text()));
    return query;
}

// An empty list may mean no rows, a failed statement or no open database.
QList<QUuid> DBOpsUncommitedCacheSqlStore::selectIds(const QString& sql) const
{
    QList<QUuid> ids;
    if (!m_database.isValid())
        return ids;
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return ids;
    while (query.next())
        ids << QUuid(query.value(0).toString());
    return ids;
}
