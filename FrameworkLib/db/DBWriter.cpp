#include "DBWriter.h"

#include "CatalogDiskFull.h"
#include "CatalogErrorLog.h"
#include "CatalogRoomWatch.h"
#include "DBConnection.h"
#include "DBSlotTable.h"
#include "DBThread.h"
#include "LogToConsole.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {
const int kChunkSize = 50;
const int kGroupedPriority = 25;
} // namespace

DBWriter::DBWriter(std::shared_ptr<DBThread> thread)
    : DBQueryProcessor(std::move(thread))
{
    start();
}

DBWriter::~DBWriter()
{
    // The connection may outlive the writer; its commits must not ask a
    // writer that is gone.
    auto thread = m_thread.lock();
    if (thread && thread->connection())
        thread->connection()->logLimit().deferWhile({});
}

int DBWriter::insertionPoint(const DBQueryGroup& group) const
{
    if (group.priority == kGroupedPriority) {
        int lastOfId = -1;
        int lastBelow = -1;
        for (int i = 0; i < m_queue.size(); ++i) {
            const DBQueryGroup& queued = m_queue.at(i);
            if (queued.priority == kGroupedPriority && queued.id == group.id)
                lastOfId = i;
            if (queued.priority < kGroupedPriority)
                lastBelow = i;
        }
        return lastOfId >= 0 ? lastOfId + 1 : lastBelow + 1;
    }
    int at = 0;
    while (at < m_queue.size() && m_queue.at(at).priority <= group.priority)
        ++at;
    return at;
}

bool DBWriter::queueQueryGroup(const DBQueryGroup& group)
{
    const QList<DBQueryGroup> chunks = group.split(kChunkSize);
    QMutexLocker lock(&m_queueMutex);
    if (!chunks.isEmpty()) {
        int at = insertionPoint(chunks.first());
        for (const DBQueryGroup& chunk : chunks)
            m_queue.insert(at++, chunk);
    }
    invokeIfIdle();
    return true;
}

bool DBWriter::runStatement(const QString& sql)
{
    DBStatementCache cache = connection();
    bool ok = false;
    QSqlQuery query = cache.prepare(sql, &ok);
    ok = ok && query.exec();
    cache.release(query);
    return ok;
}

bool DBWriter::beginTransaction()
{
    if (m_transactionOpen)
        return false;
    auto thread = m_thread.lock();
    if (!thread || !thread->connection()) {
        m_transactionOpen = false;
        return false;
    }
    CatalogLogLimit& limit = thread->connection()->logLimit();
    // A run of transactions folds the log back once the queue has emptied
    // (onQueueEmptied), not after each; the last one too, so that its
    // watchers hear of their commit before the fold, not after it.
    if (!limit.defers())
        limit.deferWhile([] { return true; });
    m_transactionOpen = thread->connection()->database().transaction();
    return m_transactionOpen;
}

CatalogLogLimit* DBWriter::logLimit()
{
    auto thread = m_thread.lock();
    if (!thread || !thread->connection() || !thread->connection()->isOpen())
        return nullptr;
    return &thread->connection()->logLimit();
}

void DBWriter::onQueueEmptied()
{
    CatalogLogLimit* limit = logLimit();
    if (limit && limit->isBehind())
        catchUpLogIn(kIdleBeforeFoldMs);
}

void DBWriter::catchUpLogIn(int ms)
{
    if (!m_catchUpTimer) {
        m_catchUpTimer = new QTimer(this);
        m_catchUpTimer->setSingleShot(true);
        connect(m_catchUpTimer, &QTimer::timeout, this, &DBWriter::catchUpLog);
    }
    if (!m_catchUpTimer->isActive())
        m_catchUpTimer->start(ms);
}

void DBWriter::catchUpLog()
{
    CatalogLogLimit* limit = logLimit();
    // Busy again: the queue's next emptying asks anew.
    if (!limit || !isIdle()) {
        m_retryMs = kCatchUpFirstMs;
        return;
    }
    // A group that came and went since the queue emptied starts the spell
    // anew: a timer due while it ran fires as soon as it is done.
    const qint64 idle = m_sinceGroup.isValid() ? m_sinceGroup.elapsed() : kIdleBeforeFoldMs;
    if (idle < kIdleBeforeFoldMs) {
        catchUpLogIn(int(kIdleBeforeFoldMs - idle));
        return;
    }
    if (limit->catchUp()) {
        m_retryMs = kCatchUpFirstMs;
        return;
    }
    catchUpLogIn(m_retryMs);
    m_retryMs = std::min(kCatchUpLastMs, m_retryMs * 2);
}

bool DBWriter::commitTransaction()
{
    auto thread = m_thread.lock();
    if (!thread || !thread->connection())
        return false;
    QSqlDatabase database = thread->connection()->database();
    if (database.commit())
        return true;
    if (CatalogDiskFull::isFull(database.lastError(), database))
        m_commitRefusedForRoom = true;
    CatalogErrorLog::statementFailed(database, database.lastError(),
                                     QStringLiteral("DBWriter::execQueryGroup() commit failed: %1")
                                         .arg(database.lastError().text()));
    return false;
}

void DBWriter::fitBatchToLog(int queries)
{
    const CatalogLogLimit* limit = logLimit();
    const int frames = limit ? limit->lastCommitFrames() : 0;
    if (frames <= 0 || queries <= 0)
        return;
    const qint64 fitting = qint64(queries) * std::max(0, kLogFrames - limit->logFrames()) / frames;
    m_batchQueries = int(std::clamp<qint64>(fitting, kFewestBatchQueries, kBatchQueries));
}

bool DBWriter::rollbackTransaction()
{
    auto thread = m_thread.lock();
    return thread && thread->connection() && thread->connection()->database().rollback();
}

bool DBWriter::endTransaction(bool commit)
{
    if (!m_transactionOpen)
        return true;
    const bool done = commit ? commitTransaction() : rollbackTransaction();
    // A commit that failed is rolled back, so the next group never joins a
    // transaction left open.
    if (!done && commit)
        rollbackTransaction();
    m_transactionOpen = false;
    return done;
}

DBQueryGroup DBWriter::takeNextGroup()
{
    DBQueryGroup batch = m_queue.takeFirst();
    // Grown once: a batch joins up to a few thousand queries.
    if (!m_queue.isEmpty())
        batch.queries.reserve(m_batchQueries);
    while (!m_queue.isEmpty() && batch.size() + m_queue.first().size() <= m_batchQueries) {
        const DBQueryGroup next = m_queue.takeFirst();
        batch.queries += next.queries;
    }
    return batch;
}

bool DBWriter::prepareOrFail(DBQuery& query, int& errors)
{
    if (query.prepare(connection()))
        return true;
    ++errors;
    CatalogErrorLog::instance().write(QStringLiteral("DBWriter prepare"),
                                      QStringLiteral("DBWriter::execQueryGroup() could not prepare: %1")
                                          .arg(query.statements().join(QStringLiteral(" ;; "))));
    query.markFailed();
    query.reset();
    return false;
}

bool DBWriter::runWhole(const DBQueryGroup& group, QList<DBQuery>& ran, QSet<const void*>& settled, int& errors)
{
    // The new items' value links go in together after them: at the end of
    // the pass, or before a query of another kind, which may read or change
    // them. When they fail, the pass runs again query by query, where each
    // item inserts its own.
    DBStatementCache cache = connection();
    m_deferredLinks.clear();
    cache.setDeferredLinks(&m_deferredLinks);
    QString linkError;
    bool whole = true;
    for (int i = 0; i < group.queries.size(); ++i) {
        const auto& entry = group.queries.at(i);
        // The next query's values come in while this one runs: they were
        // made on another thread and have long left this one's caches.
        if (i + 1 < group.queries.size()) {
            if (const DBSlotTable* next = DBSlotTable::of(group.queries.at(i + 1).second))
                next->prefetch();
        }
        DBQuery query = entry.first;
        if (!query.isDirect() && !m_deferredLinks.isEmpty() && !m_deferredLinks.write(cache, linkError)) {
            whole = false;
            break;
        }
        if (!prepareOrFail(query, errors)) {
            settled.insert(query.identity());
            continue;
        }
        ran.append(query);
        if (!query.exec(entry.second)) {
            if (query.isCanceled())
                settled.insert(query.identity());
            whole = false;
            break;
        }
    }
    whole = whole && (m_deferredLinks.isEmpty() || m_deferredLinks.write(cache, linkError));
    if (!linkError.isEmpty())
        LogToConsole(QStringLiteral("DBWriter: the new items' links could not go in together (%1); "
                                    "the queries run one by one").arg(linkError));
    cache.setDeferredLinks(nullptr);
    m_deferredLinks.clear();
    return whole;
}

void DBWriter::runEachInSavepoint(const DBQueryGroup& group, const QSet<const void*>& settled, QList<DBQuery>& ran,
                                  QList<bool>& succeeded, int& errors)
{
    for (const auto& entry : group.queries) {
        DBQuery query = entry.first;
        if (settled.contains(query.identity()))
            continue;
        if (!prepareOrFail(query, errors))
            continue;
        runStatement(QStringLiteral("SAVEPOINT dbquery"));
        bool ok = query.exec(entry.second) && query.sealForCommit();
        if (ok) {
            extractResults(query);
            runStatement(QStringLiteral("RELEASE dbquery"));
        } else {
            const auto thread = m_thread.lock();
            const QSqlDatabase database =
                thread && thread->connection() ? thread->connection()->database() : QSqlDatabase();
            if (!query.isCanceled() && CatalogDiskFull::isFull(query.lastError(), database))
                m_refusedForRoom.insert(query.identity());
            if (!query.isCanceled())
                CatalogErrorLog::instance().write(CatalogErrorLog::kindOf(query.lastError()),
                                                  QStringLiteral("DBWriter::execQueryGroup() statement failed: %1")
                                                      .arg(query.errorText()));
            runStatement(QStringLiteral("ROLLBACK TO dbquery"));
            runStatement(QStringLiteral("RELEASE dbquery"));
        }
        ran.append(query);
        succeeded.append(ok);
    }
}

int DBWriter::execQueryGroup(const DBQueryGroup& group)
{
    int errors = 0;
    beginTransaction();
    QList<DBQuery> ran;
    QList<bool> succeeded;
    ran.reserve(group.size());
    succeeded.reserve(group.size());
    QSet<const void*> settled;
    bool whole = runWhole(group, ran, settled, errors);
    // A query canceled after it ran is taken out before the commit, like
    // one canceled while it ran; the rest can be canceled no more.
    for (int i = 0; whole && i < ran.size(); ++i) {
        if (!ran[i].sealForCommit()) {
            settled.insert(ran.at(i).identity());
            whole = false;
        }
    }
    if (whole) {
        for (DBQuery& query : ran) {
            extractResults(query);
            succeeded.append(true);
        }
    } else {
        // One failed: nothing of this pass is kept, and each query runs
        // again in a savepoint of its own, so the others still commit. A
        // canceled one stays canceled.
        endTransaction(false);
        for (DBQuery& query : ran) {
            if (settled.contains(query.identity())) {
                query.markFailed();
                succeeded.append(false);
                continue;
            }
            query.reset();
        }
        QList<DBQuery> canceled;
        for (const DBQuery& query : qAsConst(ran)) {
            if (settled.contains(query.identity()))
                canceled.append(query);
        }
        ran = canceled;
        beginTransaction();
        runEachInSavepoint(group, settled, ran, succeeded, errors);
    }
    const bool wrote = m_transactionOpen;
    const bool committed = endTransaction(true);
    if (wrote && committed)
        fitBatchToLog(group.size());
    // At the end nothing waits: what a full disk refused then fails.
    const bool mayHold = !isQuitting();
    QSet<const void*> held;
    for (int i = 0; i < ran.size(); ++i) {
        DBQuery& query = ran[i];
        const bool refused = !settled.contains(query.identity())
            && (committed ? !succeeded.at(i) && m_refusedForRoom.contains(query.identity())
                          : m_commitRefusedForRoom && (succeeded.at(i) || m_refusedForRoom.contains(query.identity())));
        if (refused && !mayHold)
            ++m_refusedAtEnd;
        if (refused && mayHold)
            held.insert(query.identity());
        else if (committed && succeeded.at(i))
            query.markCommitted();
        else
            query.markFailed();
        query.reset();
    }
    m_refusedForRoom.clear();
    m_commitRefusedForRoom = false;
    if (!held.isEmpty()) {
        DBQueryGroup refused;
        refused.priority = INT_MIN;
        for (const auto& entry : group.queries) {
            if (held.contains(entry.first.identity()))
                refused.queries.append(entry);
        }
        holdForRoom(refused);
    } else if (m_room && committed && m_room->stored()) {
        LogToConsole(QStringLiteral("DBWriter: the catalog's disk has room again; the changes it refused are stored"));
        CatalogDiskFull::roomAgain(m_room->file());
    }
    m_sinceGroup.start();
    if (errors > 0)
        CatalogErrorLog::instance().write(QStringLiteral("DBWriter errors"),
                                          QStringLiteral("DBWriter::execQueryGroup() finished with errors: %1").arg(errors));
    return errors;
}

void DBWriter::holdForRoom(const DBQueryGroup& refused)
{
    if (!m_room)
        m_room = new CatalogRoomWatch([this] { retryForRoom(); }, this);
    const QString file = catalogFile();
    LogToConsole(QStringLiteral("DBWriter: %1; %2 changes wait for room (looked at again within %3 s)")
                     .arg(refusalCause(file))
                     .arg(refused.size())
                     .arg(m_room->waitMs() / 1000));
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.prepend(refused);
        m_waitingForRoom = true;
    }
    m_room->hold(file);
}

QString DBWriter::catalogFile() const
{
    if (auto thread = m_thread.lock(); thread && thread->connection())
        return thread->connection()->filePath();
    return QString();
}

QString DBWriter::refusalCause(const QString& file)
{
    return CatalogDiskFull::isReportedPastSizeLimit(file)
        ? QStringLiteral("the catalog file may not grow past the file-size limit (ulimit -f)")
        : QStringLiteral("the catalog's disk is full");
}

void DBWriter::retryForRoom()
{
    QMutexLocker lock(&m_queueMutex);
    m_waitingForRoom = false;
    invokeIfIdle();
}

void DBWriter::onAboutToFinish()
{
    if (m_room)
        m_room->stop();
    {
        QMutexLocker lock(&m_queueMutex);
        m_waitingForRoom = false;
    }
    QList<DBQueryGroup> left;
    {
        QMutexLocker lock(&m_queueMutex);
        left.swap(m_queue);
    }
    for (const DBQueryGroup& group : qAsConst(left))
        execQueryGroup(group);
    // The error log passes one line of a kind a minute: this one, the last
    // word on what is lost, always goes out.
    if (m_refusedAtEnd > 0)
        LogToConsole(QStringLiteral("DBWriter: %1 catalog changes could not be stored before the end: %2")
                         .arg(m_refusedAtEnd)
                         .arg(refusalCause(catalogFile())));
    if (m_catchUpTimer)
        m_catchUpTimer->stop();
    // The last chance before the connection closes; SQLite folds the rest
    // itself when the last connection to the file closes.
    CatalogLogLimit* limit = logLimit();
    if (limit && !limit->catchUp())
        LogToConsole(QStringLiteral("DBWriter: a reader kept the catalog's log from being folded back at the end"));
}
