/*
 * Runs a thread that owns its database connections. The constructor and attachSecondaryDatabase()
 * only copy paths and settings; run() makes and opens the connections on the thread itself, each
 * with a statement cache, and releases them when the event loop ends. If an open fails, the loop
 * does not start. The static execQuery() and execQueryRows() carry one statement from prepare to
 * release on the cache they are given.
 */
#include "DBThread.h"

#include "AbstractDBThreadController.h"
#include "CatalogErrorLog.h"
#include "DBConnection.h"
#include "DBThreadController.h"
#include "DBUtil.h"
#include "LogToConsole.h"
#include "SearchIndexRebuild.h"
#include "ThreadHeapReserve.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QSqlError>

#include <algorithm>

DBThread::DBThread(int kind, DBConnection* connection, const QString& name, QObject* parent)
    : QThread(parent)
    , m_kind(kind)
    , m_name(name)
{
    if (connection) {
        m_template.filePath = connection->filePath();
        m_template.params = connection->params();
        m_template.name = name;
        m_template.present = true;
    }
    // The DBThread object itself belongs to the thread that made it. This helper is moved over so
    // that calls queued to it run in the new thread's event loop.
    m_threadController = new DBThreadController(this);
    m_threadController->moveToThread(this);
    setObjectName(name);
}

DBThread::~DBThread()
{
    releaseConnections();
    delete m_threadController;
}

void DBThread::setController(AbstractDBThreadController* controller)
{
    if (!isRunning())
        m_controller = controller;
}

// Quits without asking the controller. The flag goes up first, so execQueryRows() starts no
// further statement for this thread while the loop winds down.
void DBThread::quit()
{
    m_quitting = true;
    QThread::quit();
}

// Quits only when the controller agrees or there is none. Otherwise the request is queued instead
// of repeated in a loop here, so events already posted get their turn before it.
void DBThread::internalQuit()
{
    if (m_quitting)
        return;
    if (m_controller) {
        bool ready = true;
        m_controller->readyToQuit(ready);
        if (!ready) {
            QMetaObject::invokeMethod(m_threadController, "quit", Qt::QueuedConnection);
            return;
        }
    }
    m_quitting = true;
    QThread::quit();
}

// Must come before the thread starts, since run() reads the template once. The first connection
// given counts, and later calls are ignored.
void DBThread::attachSecondaryDatabase(DBConnection* connection, const QString& name)
{
    if (m_secondaryTemplate.present || !connection)
        return;
    m_secondaryTemplate.filePath = connection->filePath();
    m_secondaryTemplate.params = connection->params();
    m_secondaryTemplate.name = name;
    m_secondaryTemplate.present = true;
}

namespace {

// How far the connection's page cache may grow: a cache size in pages, or
// with a minus sign in KiB, and no more pages than the file has. Each page
// carries SQLite's own header besides.
size_t pageCacheBytes(QSqlDatabase& database, int cacheSize, const QString& filePath)
{
    int pageSize = 0;
    if (!DBUtil::getDBOperationParam(database, QStringLiteral("page_size"), pageSize) || pageSize <= 0)
        return 0;
    // A cache size of -2000 with pages of 4096 bytes is 2000 * 1024 / 4096 = 500 pages, while 500
    // is taken as pages directly. Widening before the minus sign keeps the smallest int from
    // overflowing.
    const size_t limit = cacheSize >= 0 ? size_t(cacheSize) : size_t(-qint64(cacheSize)) * 1024 / size_t(pageSize);
    const size_t filePages = size_t(QFileInfo(filePath).size()) / size_t(pageSize);
    // With 500 pages allowed and a file of 100, this is 100 * (4096 + 512) = 460800 bytes.
    return std::min(limit, filePages) * (size_t(pageSize) + 512);
}

} // namespace

void DBThread::run()
{
    if (!m_template.present)
        return;
    // Qt ties a connection to the thread that made it: the clones are made here.
    m_connection = new DBConnection(m_template.name, m_template.params);
    m_connection->setFilePath(m_template.filePath);
    m_statementCache = std::make_unique<DBStatementCache>(m_connection->database());
    if (m_secondaryTemplate.present) {
        m_secondaryConnection = new DBConnection(m_secondaryTemplate.name, m_secondaryTemplate.params);
        m_secondaryConnection->setFilePath(m_secondaryTemplate.filePath);
        m_secondaryStatementCache = std::make_unique<DBStatementCache>(m_secondaryConnection->database());
    }
    bool opened = m_connection->open();
    if (opened && m_secondaryConnection)
        opened = m_secondaryConnection->open();
    if (opened) {
        // The threads that read fill their page cache from the whole file.
        if (m_kind != Writer)
            ThreadHeapReserve::reserve(
                pageCacheBytes(m_connection->database(), m_template.params.cache_size, m_template.filePath));
        // Before any write: a row indexed the old way must not be changed.
        if (m_kind == Writer)
            SearchIndexRebuild::run(DBUtil::sqliteHandle(m_connection->database()));
        exec();
    }
    // Emitted while the connections and caches still exist, for receivers that are called
    // directly.
    emit aboutToFinish();
    releaseConnections();
}

// Called at the end of run() and again by the destructor, where the null checks leave nothing to
// do if run() has released them. Direct statements are finalized before the close, which SQLite
// would otherwise refuse. The caches hold kept queries, so they go before the connection objects.
void DBThread::releaseConnections()
{
    if (m_statementCache)
        m_statementCache->finalizeDirect();
    if (m_secondaryStatementCache)
        m_secondaryStatementCache->finalizeDirect();
    if (m_connection)
        m_connection->close();
    if (m_secondaryConnection)
        m_secondaryConnection->close();
    m_statementCache.reset();
    m_secondaryStatementCache.reset();
    delete m_connection;
    m_connection = nullptr;
    delete m_secondaryConnection;
    m_secondaryConnection = nullptr;
}

namespace {

// A thread with no open connection has no cache: its statements fail.
QSqlQuery prepareIn(DBStatementCache* cache, const QString& sql, bool* ok)
{
    if (!cache) {
        if (ok)
            *ok = false;
        return QSqlQuery(QSqlDatabase());
    }
    return cache->prepare(sql, ok);
}

void releaseTo(DBStatementCache* cache, QSqlQuery& query)
{
    if (cache)
        cache->release(query);
}

} // namespace

QSqlQuery DBThread::prepare(const QString& sql, bool* ok)
{
    return prepareIn(m_statementCache.get(), sql, ok);
}

void DBThread::release(QSqlQuery& query)
{
    releaseTo(m_statementCache.get(), query);
}

// The query has to go back through releaseSecondary(): a cache files queries by text alone, so the
// main one would later lend it out for the wrong database.
QSqlQuery DBThread::prepareSecondary(const QString& sql, bool* ok)
{
    return prepareIn(m_secondaryStatementCache.get(), sql, ok);
}

void DBThread::releaseSecondary(QSqlQuery& query)
{
    releaseTo(m_secondaryStatementCache.get(), query);
}

bool DBThread::execQuery(DBThread* thread, DBStatementCache* connection, const QString& sql,
                         const std::function<void(QSqlQuery&)>& bind,
                         const std::function<void(const QSqlRecord&)>& onRow)
{
    // An empty callback is passed on as null: wrapped in the lambda it would look set, and calling
    // it would throw.
    if (!onRow)
        return execQueryRows(thread, connection, sql, bind, nullptr);
    return execQueryRows(thread, connection, sql, bind, [&onRow](const QSqlQuery& query) { onRow(query.record()); });
}

// Returns whether the statement executed. While onRow runs, the query is out of the cache, so a
// callback may run the same text on the same cache and gets another statement.
bool DBThread::execQueryRows(DBThread* thread, DBStatementCache* connection, const QString& sql,
                             const std::function<void(QSqlQuery&)>& bind,
                             const std::function<void(const QSqlQuery&)>& onRow)
{
    if (thread && thread->isQuitting())
        return false;
    if (!connection)
        return false;
    bool ok = false;
    QSqlQuery query = connection->prepare(sql, &ok);
    if (!ok)
        return false;
    if (bind)
        bind(query);
    bool executed = false;
    // Code 5 is SQLITE_BUSY: the statement is tried up to three more times, four runs in all, with
    // the values bound once. Any other error ends the loop at once, and each failure is logged.
    for (int retries = 0;; ++retries) {
        executed = query.exec();
        if (executed)
            break;
        const QSqlError error = query.lastError();
        CatalogErrorLog::statementFailed(connection->database(), error,
                                         QStringLiteral("Error executing query: %1 Database error: %2 Driver error: %3 "
                                                        "Native error code: %4")
                                             .arg(query.executedQuery(), error.databaseText(), error.driverText(),
                                                  error.nativeErrorCode()));
        if (error.nativeErrorCode() != QLatin1String("5") || retries >= 3)
            break;
        LogToConsole(QStringLiteral("SQLITE_BUSY: retry count = %1").arg(retries));
    }
    if (executed && onRow) {
        while (query.next())
            onRow(query);
        // The rows end early where a page of the file is damaged.
        if (query.lastError().isValid())
            CatalogErrorLog::statementFailed(connection->database(), query.lastError(),
                                             QStringLiteral("Error reading the rows of query: %1 Database error: %2")
                                                 .arg(query.executedQuery(), query.lastError().databaseText()));
    }
    // Given back after a failed run too: the statement is still prepared and can serve the next
    // caller.
    connection->release(query);
    return executed;
}
