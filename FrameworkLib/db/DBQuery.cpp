#include "DBQuery.h"

#include "CatalogDamage.h"
#include "CatalogDiskFull.h"
#include "DBDirectRun.h"
#include "DBDirectStatement.h"
#include "DBQueryCallOutEvent.h"
#include "DBQueryMode.h"
#include "DBQueryOutcomes.h"
#include "DBUtil.h"

#include <QAtomicInt>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {
// The connection of a query not prepared: one for all of them, never
// changed, so that making or resetting a query allocates none.
const DBStatementCache& closedCache()
{
    static const DBStatementCache closed;
    return closed;
}
} // namespace

class DBQueryData
{
public:
    QStringList statements;
    BasicQueryGroup prepared;
    DBQuery::QueryLogic queryLogic;
    DBQuery::DirectLogic directLogic = nullptr;
    QVector<DBDirectStatement*> direct;
    // A plain read: its statements are direct ones and its rows are read
    // from the last of them.
    bool readsDirect = false;
    DBDirectStatement* rowSource = nullptr;
    QString errorText;
    int errorCode = 0;
    int currentIndex = -1;
    QHash<QString, QVariant> values;
    QSqlQuery current;
    // Each watcher with the kinds of call-out it takes (bits of 1 << Kind),
    // and kStartSent once the start was posted to it.
    QList<QPair<QObject*, int>> watchers;
    static constexpr int kStartSent = 1 << 30;
    mutable QMutex mutex;
    int state = DBQuery::Created;
    int priority = 50;
    int batchSize = 1000;
    std::atomic<bool> fetching { false };
    // Set with Canceled, for the statement loop to read between statements.
    std::atomic<bool> cancelSeen { false };
    // Sealed for the writer's commit: canceling it no more.
    bool sealed = false;
    DBStatementCache connection = closedCache();
    int mode = 0;
    DBRows pendingRows;
    QMutex rowsMutex;
    QAtomicInt ref { 1 };
    // The thread whose steps wait in held until released (null: none).
    QThread* holder = nullptr;
    struct HeldStep
    {
        QObject* watcher;
        DBQueryCallOutEvent::Kind kind;
        bool hasResults;
    };
    QVector<HeldStep> held;
    std::shared_ptr<DBQueryOutcomes::Queue> outcomes;
    int outcomeTag = 0;

    void setStatements(const QStringList& list)
    {
        statements = list;
        mode = 0;
        for (const QString& statement : list)
            mode |= queryModeOf(statement);
    }

    // Mutex held. The start, which tells that the query is under way, and a
    // step from another thread than the holder's (a cancel) go out at once,
    // after the held ones.
    void post(DBQueryCallOutEvent::Kind kind, bool hasResults = false)
    {
        if (outcomes && isOutcome(kind))
            outcomes->add(outcomeTag, kind);
        // A writer's query heard through outcomes alone: walking the empty
        // list for writing would give it storage of its own at each step.
        if (watchers.isEmpty() && held.isEmpty())
            return;
        const bool now = !holder || holder != QThread::currentThread() || kind == DBQueryCallOutEvent::Started;
        // Nothing waits before it: each watcher is posted its step alone,
        // with no list built on this thread for the watcher's to free.
        if (now && held.isEmpty()) {
            for (auto& watcher : watchers) {
                if (watcher.second & (1 << kind)) {
                    DBQueryCallOutEvent::post(this, watcher.first, kind, hasResults);
                    if (kind == DBQueryCallOutEvent::Started)
                        watcher.second |= kStartSent;
                }
            }
            return;
        }
        for (auto& watcher : watchers) {
            if (watcher.second & (1 << kind)) {
                held.append({ watcher.first, kind, hasResults });
                if (kind == DBQueryCallOutEvent::Started)
                    watcher.second |= kStartSent;
            }
        }
        if (now)
            sendHeld();
    }

    static bool isOutcome(DBQueryCallOutEvent::Kind kind)
    {
        return kind == DBQueryCallOutEvent::Commited || kind == DBQueryCallOutEvent::Failed ||
               kind == DBQueryCallOutEvent::Canceled;
    }

    // Mutex held. Each watcher's steps in one event.
    void sendHeld()
    {
        while (!held.isEmpty()) {
            QObject* const watcher = held.first().watcher;
            QVector<DBQueryCallOutEvent::Step> steps;
            for (const HeldStep& step : qAsConst(held)) {
                if (step.watcher == watcher)
                    DBQueryCallOutEvent::appendStep(steps, step.kind, step.hasResults);
            }
            DBQueryCallOutEvent::post(this, watcher, std::move(steps));
            held.erase(std::remove_if(held.begin(), held.end(),
                                      [watcher](const HeldStep& step) { return step.watcher == watcher; }),
                       held.end());
        }
    }

    // Runs the direct statements as the logic picks them; false when one
    // failed or the query was canceled.
    bool runDirect(const QHash<QString, QVariant>& given, bool& canceled)
    {
        DBDirectRun run(direct, given);
        run.setDeferredLinks(connection.deferredLinks());
        const int count = direct.size();
        for (;;) {
            currentIndex = directLogic(run, currentIndex);
            if (currentIndex < 0 || currentIndex >= count)
                return true;
            DBDirectStatement& statement = *direct.at(currentIndex);
            if (!run.bound() || !statement.exec()) {
                errorText = QStringLiteral("%1  Error: %2").arg(statement.sql(), statement.errorText());
                errorCode = statement.errorCode();
                return false;
            }
            // Read without the lock: a write takes a dozen statements.
            canceled = cancelSeen.load(std::memory_order_acquire);
            if (canceled)
                return false;
        }
    }

    // A failed statement that SQLite found the file damaged for tells so.
    void checkForDamage(const QSqlError& error) const
    {
        CatalogDamage::reportIfDamage(DBUtil::filePath(connection.database()), error);
        CatalogDiskFull::reportIfFull(connection.database(), error);
    }

    void releaseDirect()
    {
        // Kept whole for the next query of the same texts; the list goes
        // with them, so that none is freed on the thread that sent the
        // query, which would wait on this thread's allocator lock.
        connection.releaseDirectSet(direct);
        direct = QVector<DBDirectStatement*>();
        rowSource = nullptr;
        // The statements bound text in place from these values.
        values = QHash<QString, QVariant>();
    }

    void noteFailure(const DBDirectStatement& statement)
    {
        errorText = QStringLiteral("%1  Error: %2").arg(statement.sql(), statement.errorText());
        errorCode = statement.errorCode();
    }

    // Binds each parameter by its name, NULL for a name without a value.
    bool bindByName(DBDirectStatement& statement)
    {
        const QVector<QString>& names = statement.parameterNames();
        static const QVariant null;
        for (int i = 0; i < names.size(); ++i) {
            const auto found = values.constFind(names.at(i));
            if (!statement.bind(i + 1, found != values.constEnd() ? found.value() : null))
                return false;
        }
        return true;
    }

    // Runs the statements in order; false when one failed or the query was
    // canceled.
    bool runReads(bool& canceled)
    {
        const int count = direct.size();
        for (currentIndex = 0; currentIndex < count; ++currentIndex) {
            DBDirectStatement& statement = *direct.at(currentIndex);
            if (!bindByName(statement) || !statement.exec()) {
                noteFailure(statement);
                return false;
            }
            // Only the last statement's rows are read; an earlier one's
            // open cursor would slow every later one.
            if (currentIndex + 1 < count)
                statement.finish();
            QMutexLocker lock(&mutex);
            canceled = state & DBQuery::Canceled;
            if (canceled)
                return false;
        }
        return true;
    }

    void postTo(QObject* watcher, DBQueryCallOutEvent::Kind kind, bool hasResults = false)
    {
        DBQueryCallOutEvent::post(this, watcher, kind, hasResults);
    }
};

DBQuery::DBQuery()
    : d(new DBQueryData)
{
}

DBQuery::DBQuery(const QString& sql, int priority)
    : d(new DBQueryData)
{
    d->setStatements(QStringList { sql });
    d->priority = priority;
}

DBQuery::DBQuery(const QStringList& statements, QueryLogic logic, int priority)
    : d(new DBQueryData)
{
    d->setStatements(statements);
    d->queryLogic = std::move(logic);
    d->priority = priority;
}

DBQuery::DBQuery(const QStringList& statements, DirectLogic logic, int priority)
    : d(new DBQueryData)
{
    d->setStatements(statements);
    d->directLogic = logic;
    d->priority = priority;
}

DBQuery::DBQuery(const DBQuery& other)
    : d(other.d)
{
    d->ref.ref();
}

DBQuery::DBQuery(DBQuery&& other) noexcept
    : d(other.d)
{
    d->ref.ref();
}

DBQuery& DBQuery::operator=(const DBQuery& other)
{
    if (d != other.d) {
        other.d->ref.ref();
        if (!d->ref.deref())
            delete d;
        d = other.d;
    }
    return *this;
}

DBQuery& DBQuery::operator=(DBQuery&& other) noexcept
{
    return *this = static_cast<const DBQuery&>(other);
}

DBQuery::~DBQuery()
{
    if (!d->ref.deref())
        delete d;
}

int DBQuery::state() const
{
    QMutexLocker lock(&d->mutex);
    return d->state;
}

bool DBQuery::isCanceled() const { return state() & Canceled; }
bool DBQuery::hasRows() const { return state() & HasRows; }
bool DBQuery::hasError() const { return state() & Error; }
int DBQuery::priority() const { return d->priority; }
int DBQuery::mode() const { return d->mode; }
int DBQuery::batchSize() const { return d->batchSize; }
void DBQuery::setBatchSize(int size) { d->batchSize = size; }
bool DBQuery::isEmpty() const { return d->statements.isEmpty(); }
bool DBQuery::isMultiStatement() const { return d->statements.size() > 1; }
QSqlQuery DBQuery::currentQuery() const { return d->current; }
QStringList DBQuery::statements() const { return d->statements; }

QString DBQuery::errorText() const
{
    if (d->directLogic || d->readsDirect)
        return d->errorText;
    return QStringLiteral("%1  Error: %2").arg(d->current.lastQuery(), d->current.lastError().text());
}

QSqlError DBQuery::lastError() const
{
    if (!d->directLogic && !d->readsDirect)
        return d->current.lastError();
    if (d->errorCode == 0)
        return QSqlError();
    return QSqlError(QString(), d->errorText, QSqlError::StatementError, QString::number(d->errorCode));
}

bool DBQuery::isDirect() const
{
    return d->directLogic != nullptr;
}

bool DBQuery::prepare(const DBStatementCache& connection)
{
    if (!connection.isOpen() || d->statements.isEmpty())
        return false;
    QMutexLocker lock(&d->mutex);
    if (!(d->state & Created))
        return false;
    DBStatementCache cache = connection;
    d->connection = cache;
    d->readsDirect = !d->directLogic && !d->queryLogic && d->mode == Read;
    if (d->directLogic || d->readsDirect) {
        d->direct = cache.takeDirectSet(d->statements);
        if (d->direct.isEmpty()) {
            d->connection = closedCache();
            return false;
        }
        d->state = (d->state & ~Created) | Prepared;
        return true;
    }
    for (const QString& statement : qAsConst(d->statements)) {
        bool ok = false;
        QSqlQuery query = cache.prepare(statement, &ok);
        if (!ok) {
            d->prepared.clear();
            d->connection = closedCache();
            return false;
        }
        d->prepared.append(query);
    }
    d->state = (d->state & ~Created) | Prepared;
    return true;
}

bool DBQuery::exec(const QHash<QString, QVariant>& values)
{
    {
        QMutexLocker lock(&d->mutex);
        if (!(d->state & Prepared) || (d->state & (Executing | Finished | Canceled)))
            return false;
        d->state = (d->state & ~Prepared) | Executing | Started;
        d->post(DBQueryCallOutEvent::Started);
    }
    if (d->directLogic)
        return execDirect(values);
    if (d->readsDirect)
        return execReads(values);
    d->values = values;
    const int count = d->prepared.size();
    bool lastResult = true;
    bool canceled = false;
    int ranIndex = -1;
    for (;;) {
        if (d->queryLogic) {
            d->currentIndex = d->queryLogic(d->prepared, d->currentIndex, d->values);
        } else {
            if (d->currentIndex < count)
                ++d->currentIndex;
            if (d->currentIndex >= 0 && d->currentIndex < count && !d->values.isEmpty()) {
                QSqlQuery& statement = d->prepared[d->currentIndex];
                for (auto it = d->values.cbegin(); it != d->values.cend(); ++it)
                    statement.bindValue(it.key(), it.value());
            }
        }
        if (d->currentIndex < 0 || d->currentIndex >= count)
            break;
        d->current = d->prepared[d->currentIndex];
        ranIndex = d->currentIndex;
        lastResult = d->current.exec();
        {
            QMutexLocker lock(&d->mutex);
            canceled = d->state & Canceled;
        }
        if (canceled || !lastResult)
            break;
    }
    // The values are freed on the thread that ran the query, which made
    // their copy: the caller's own copy still holds what it shared.
    d->values = QHash<QString, QVariant>();
    QMutexLocker lock(&d->mutex);
    d->state = (d->state & ~Executing) | Finished;
    if (canceled || (d->state & Canceled))
        return false;
    const bool complete = d->currentIndex == count;
    bool success = false;
    if (!lastResult || !complete) {
        d->state |= Error;
        if (!lastResult)
            d->checkForDamage(d->current.lastError());
    } else {
        success = true;
        if (d->current.next())
            d->state |= HasRows;
    }
    // Statements left active keep their cursors open until the query is
    // reset, and every cursor the connection opens walks all open ones: a
    // transaction of many queries would grow quadratically. Only the one
    // whose rows are still to be fetched stays active.
    for (int i = 0; i < count; ++i) {
        if (i != ranIndex || !(d->state & HasRows))
            d->prepared[i].finish();
    }
    // A query that ran through and has no rows to read needs its statements
    // no more: they go back to the connection's cache at once, so the next
    // query of a long transaction takes them instead of preparing its own.
    // A failed one keeps them until its reset, for its error.
    if (success && !(d->state & HasRows)) {
        for (QSqlQuery& statement : d->prepared)
            d->connection.release(statement);
        d->prepared.clear();
        d->current = QSqlQuery();
    }
    d->post(DBQueryCallOutEvent::Finished, d->state & HasRows);
    return success;
}

bool DBQuery::execDirect(const QHash<QString, QVariant>& values)
{
    bool canceled = false;
    const bool ran = d->runDirect(values, canceled);
    const bool complete = d->currentIndex == d->direct.size();
    // The statements have no rows to read: they go back to the cache at
    // once, for the next query of the transaction.
    d->releaseDirect();
    QMutexLocker lock(&d->mutex);
    d->state = (d->state & ~Executing) | Finished;
    // Canceled after the last statement: its work must not be committed.
    if (canceled || (d->state & Canceled))
        return false;
    const bool success = ran && complete;
    if (!success) {
        d->state |= Error;
        if (d->errorCode != 0)
            d->checkForDamage(lastError());
    }
    d->post(DBQueryCallOutEvent::Finished, false);
    return success;
}

bool DBQuery::execReads(const QHash<QString, QVariant>& values)
{
    // Kept until the statements are released: text is bound in place.
    d->values = values;
    d->errorCode = 0;
    d->errorText.clear();
    bool canceled = false;
    const bool ran = d->runReads(canceled);
    DBDirectStatement* last = d->direct.isEmpty() ? nullptr : d->direct.last();
    const bool rows = ran && last && last->hasRow();
    if (rows)
        d->rowSource = last;
    else
        d->releaseDirect();
    QMutexLocker lock(&d->mutex);
    d->state = (d->state & ~Executing) | Finished;
    if (canceled)
        return false;
    if (!ran) {
        d->state |= Error;
        d->checkForDamage(lastError());
    } else if (rows) {
        d->state |= HasRows;
    }
    d->post(DBQueryCallOutEvent::Finished, rows);
    return ran;
}

bool DBQuery::fetch(FetchMode mode)
{
    {
        QMutexLocker lock(&d->mutex);
        if (!(d->state & Extracting) || (d->state & Canceled))
            return false;
        d->fetching = true;
    }
    // Rows are read straight into the block the watcher gets: one buffer for
    // the values of all of them, no list or variant per row.
    DBDirectStatement* const source = d->rowSource;
    const int columns = source ? source->columnCount() : d->current.record().count();
    DBRows batch(columns);
    bool more = false;
    auto deliver = [this, &batch, &more, columns] {
        QMutexLocker lock(&d->mutex);
        // Rows read while the query was canceled reach nobody: its watchers
        // have heard that it ended.
        if (d->state & Canceled) {
            batch.clear();
            return;
        }
        QMutexLocker rowsLock(&d->rowsMutex);
        if (d->pendingRows.isEmpty())
            d->pendingRows = batch;
        else
            d->pendingRows.append(batch);
        batch = DBRows(columns);
        d->post(DBQueryCallOutEvent::ResultsAvailable);
        // A batch with more to come goes out at once; the last one waits
        // for the end of the extraction.
        if (more)
            d->sendHeld();
    };
    bool failed = false;
    int count = 0;
    for (;;) {
        if (!d->fetching.exchange(true)) {
            failed = true;
            break;
        }
        if (columns == 0) {
            failed = true;
            break;
        }
        // Past the last row: nothing more to read.
        if (source ? !source->hasRow() : !d->current.isValid())
            break;
        if (source) {
            source->appendRow(batch);
            more = source->next();
            // The rows end early where a page of the file is damaged.
            if (source->stepFailed()) {
                d->noteFailure(*source);
                d->checkForDamage(lastError());
            }
        } else {
            for (int i = 0; i < columns; ++i)
                batch.appendValue(d->current.value(i));
            more = d->current.next();
            if (!more && d->current.lastError().isValid())
                d->checkForDamage(d->current.lastError());
        }
        ++count;
        if (mode == FetchOne) {
            deliver();
            break;
        }
        if (mode == FetchBatch && count >= d->batchSize) {
            deliver();
            break;
        }
        if (!more)
            break;
    }
    if (!failed && mode != FetchOne && !batch.isEmpty())
        deliver();
    d->fetching = false;
    if (failed)
        return false;
    return mode == FetchOne ? true : more;
}

bool DBQuery::beginExtraction()
{
    QMutexLocker lock(&d->mutex);
    if ((d->state & HasRows) && !(d->state & (Canceled | Extracting))) {
        d->state |= Extracting;
        return true;
    }
    return false;
}

bool DBQuery::endExtraction()
{
    QMutexLocker lock(&d->mutex);
    if (!(d->state & Extracting))
        return false;
    if (d->state & Canceled) {
        // The rows left unread are dropped and the cursor closed: an open
        // one would hold the connection's snapshot, and with it every frame
        // written to the catalog's log since, for as long as anyone keeps
        // the query.
        d->state &= ~(HasRows | Extracting);
        d->current.finish();
        if (d->rowSource)
            d->rowSource->finish();
        return false;
    }
    d->state = (d->state & ~(HasRows | Extracting)) | Fetched;
    d->post(DBQueryCallOutEvent::ResultsFetched);
    return true;
}

bool DBQuery::markCommitted()
{
    QMutexLocker lock(&d->mutex);
    if (d->state & Committed)
        return true;
    if ((d->state & Finished) && !(d->state & (Canceled | Extracting | Error | Failed))) {
        d->state |= Committed;
        d->post(DBQueryCallOutEvent::Commited);
        return true;
    }
    return false;
}

bool DBQuery::sealForCommit()
{
    QMutexLocker lock(&d->mutex);
    if (d->state & Canceled)
        return false;
    d->sealed = true;
    return true;
}

bool DBQuery::markFailed()
{
    QMutexLocker lock(&d->mutex);
    if (d->state & (Committed | Canceled | Failed))
        return false;
    d->state |= Failed | Error;
    d->post(DBQueryCallOutEvent::Failed);
    return true;
}

bool DBQuery::reset()
{
    QMutexLocker lock(&d->mutex);
    if (d->state & (Executing | Extracting))
        return false;
    if (d->state == Created)
        return true;
    d->releaseDirect();
    if (!d->connection.isOpen()) {
        if (!d->prepared.isEmpty())
            return false;
        // Never prepared (dropped or failed before): nothing to give back.
        d->state = Created;
        d->cancelSeen = false;
        d->sealed = false;
        d->currentIndex = -1;
        return true;
    }
    for (QSqlQuery& statement : d->prepared)
        d->connection.release(statement);
    d->prepared.clear();
    d->current = QSqlQuery();
    d->connection = closedCache();
    d->currentIndex = -1;
    d->state = Created;
    d->cancelSeen = false;
    d->sealed = false;
    return true;
}

void DBQuery::cancel()
{
    QMutexLocker lock(&d->mutex);
    if (d->state == Created || (d->state & Canceled) || d->sealed)
        return;
    const int s = d->state;
    if (((s & Executing) && (s & Extracting)) || ((s & HasRows) && (s & Extracting) && !(s & Fetched)))
        d->fetching = false;
    d->state |= Canceled;
    d->cancelSeen.store(true, std::memory_order_release);
    d->post(DBQueryCallOutEvent::Canceled);
}

void DBQuery::addWatcher(QObject* watcher, int kinds, int caughtUp)
{
    if (caughtUp < 0)
        caughtUp = kinds;
    const auto post = [&](DBQueryCallOutEvent::Kind kind, bool hasResults) {
        if (caughtUp & (1 << kind))
            d->postTo(watcher, kind, hasResults);
    };
    QMutexLocker lock(&d->mutex);
    const int s = d->state;
    if ((s & Started) && (caughtUp & (1 << DBQueryCallOutEvent::Started)))
        kinds |= DBQueryData::kStartSent;
    if (s & Started)
        post(DBQueryCallOutEvent::Started, false);
    if (s & Canceled)
        post(DBQueryCallOutEvent::Canceled, false);
    if (s & Finished)
        post(DBQueryCallOutEvent::Finished, false);
    bool pending = false;
    {
        QMutexLocker rowsLock(&d->rowsMutex);
        pending = !d->pendingRows.isEmpty();
    }
    if ((s & Extracting) && pending)
        post(DBQueryCallOutEvent::ResultsAvailable, false);
    else if (s & Fetched)
        post(DBQueryCallOutEvent::ResultsFetched, false);
    else if (s & Committed)
        post(DBQueryCallOutEvent::Commited, false);
    else if (s & Failed)
        post(DBQueryCallOutEvent::Failed, false);
    d->watchers.append({ watcher, kinds });
}

void DBQuery::removeWatcher(QObject* watcher)
{
    QMutexLocker lock(&d->mutex);
    for (int i = d->watchers.size() - 1; i >= 0; --i) {
        if (d->watchers.at(i).first == watcher)
            d->watchers.removeAt(i);
    }
    for (int i = d->held.size() - 1; i >= 0; --i) {
        if (d->held.at(i).watcher == watcher)
            d->held.removeAt(i);
    }
}

void DBQuery::setOutcomes(const DBQueryOutcomes& outcomes, int tag)
{
    QMutexLocker lock(&d->mutex);
    d->outcomes = outcomes.queue();
    d->outcomeTag = tag;
    // In the order a watcher that comes late hears them.
    const int s = d->state;
    if (s & Canceled)
        d->outcomes->add(tag, DBQueryCallOutEvent::Canceled);
    if (s & Committed)
        d->outcomes->add(tag, DBQueryCallOutEvent::Commited);
    else if (s & Failed)
        d->outcomes->add(tag, DBQueryCallOutEvent::Failed);
}

void DBQuery::setWatcherKinds(QObject* watcher, int kinds)
{
    QMutexLocker lock(&d->mutex);
    const int started = 1 << DBQueryCallOutEvent::Started;
    for (auto& entry : d->watchers) {
        if (entry.first != watcher)
            continue;
        int sent = entry.second & DBQueryData::kStartSent;
        // A watcher that starts to listen while the query runs still hears
        // that it started, once.
        if ((kinds & started) && !sent && (d->state & Started) && !(d->state & Finished)) {
            d->postTo(watcher, DBQueryCallOutEvent::Started);
            sent = DBQueryData::kStartSent;
        }
        entry.second = kinds | sent;
    }
}

void DBQuery::holdCallOuts()
{
    QMutexLocker lock(&d->mutex);
    d->sendHeld();
    d->holder = QThread::currentThread();
}

void DBQuery::sendCallOuts()
{
    QMutexLocker lock(&d->mutex);
    d->holder = nullptr;
    d->sendHeld();
}

DBRows DBQuery::takeRows()
{
    QMutexLocker lock(&d->rowsMutex);
    DBRows rows = d->pendingRows;
    d->pendingRows = DBRows();
    return rows;
}
