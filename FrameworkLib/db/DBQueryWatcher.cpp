/*
 * Turns the events a DBQuery posts into Qt signals on the watcher's own thread. The constructors
 * that take a query and setQuery() register the watcher under two masks, the kinds it hears and
 * those it is sent as they happen; connectNotify() widens the second once started() gains a
 * receiver. event() checks that an event belongs to the current query, then works through its
 * steps in order, taking rows from the query itself because the event carries none.
 */
#include "DBQueryWatcher.h"

#include "DBQueryCallOutEvent.h"

#include <QMetaMethod>
#include <QPointer>
#include <QThread>

DBQueryWatcher::DBQueryWatcher(QObject* parent)
    : QObject(parent)
    , m_liveKinds(m_kinds & ~(1 << DBQueryCallOutEvent::Started))
{
}

namespace {

int kindsHeard(DBQueryWatcher::Hearing hearing)
{
    if (hearing == DBQueryWatcher::EverySignal)
        return DBQuery::kEveryCallOut;
    // Bits 2, 5 and 6, so 4 + 32 + 64 = 100; with the Started bit absent, connecting to started()
    // changes nothing.
    return (1 << DBQueryCallOutEvent::Canceled) | (1 << DBQueryCallOutEvent::Commited) |
           (1 << DBQueryCallOutEvent::Failed);
}

} // namespace

DBQueryWatcher::DBQueryWatcher(const DBQuery& query, QObject* parent)
    : DBQueryWatcher(query, EverySignal, parent)
{
}

DBQueryWatcher::DBQueryWatcher(const DBQuery& query, Hearing hearing, QObject* parent)
    : QObject(parent)
    , m_kinds(kindsHeard(hearing))
    , m_liveKinds(m_kinds & ~(1 << DBQueryCallOutEvent::Started))
    , m_query(query)
{
    m_query.addWatcher(this, m_liveKinds, m_kinds);
}

DBQueryWatcher::~DBQueryWatcher()
{
    // Ends the registration while the object still exists; events already queued for it are
    // discarded by QObject's destructor.
    m_query.removeWatcher(this);
}

void DBQueryWatcher::setQuery(const DBQuery& query)
{
    if (query == m_query)
        return;
    m_query.removeWatcher(this);
    m_query = query;
    // m_liveKinds carries over, so a started() connected earlier counts for the new query too.
    m_query.addWatcher(this, m_liveKinds, m_kinds);
}

void DBQueryWatcher::connectNotify(const QMetaMethod& signal)
{
    const int started = 1 << DBQueryCallOutEvent::Started;
    if (signal != QMetaMethod::fromSignal(&DBQueryWatcher::started) || !(m_kinds & started) || (m_liveKinds & started))
        return;
    // The bit is not cleared again: disconnecting started() leaves the kind switched on.
    m_liveKinds |= started;
    m_query.setWatcherKinds(this, m_liveKinds);
}

bool DBQueryWatcher::event(QEvent* event)
{
    if (event->type() != DBQueryCallOutEvent::eventType())
        return QObject::event(event);
    auto* callOut = static_cast<DBQueryCallOutEvent*>(event);
    // An event the former query posted before setQuery() can still arrive; its identity no longer
    // matches, so it is swallowed unread.
    if (callOut->query() != m_query.identity() || thread() != QThread::currentThread())
        return true;
    // A slot may delete the watcher or move it to another query: the steps
    // left are then nobody's.
    const QPointer<DBQueryWatcher> alive(this);
    for (const DBQueryCallOutEvent::Step& step : callOut->takeSteps()) {
        // alive is tested first because m_query dies with the watcher.
        if (!alive || callOut->query() != m_query.identity())
            break;
        switch (step.kind) {
        case DBQueryCallOutEvent::Started:
            emit started();
            break;
        case DBQueryCallOutEvent::Finished:
            emit finished(step.hasResults);
            break;
        case DBQueryCallOutEvent::Canceled:
            emit canceled();
            break;
        case DBQueryCallOutEvent::ResultsAvailable: {
            // Rows an earlier step or another watcher took are not told again.
            const DBRows rows = m_query.takeRows();
            if (rows.isEmpty())
                break;
            // rows is a local handle, so the block outlives a receiver that deletes the watcher.
            emit rowsAvailable(rows);
            // Its receiver too may have deleted or moved the watcher.
            if (alive && callOut->query() == m_query.identity()
                && isSignalConnected(QMetaMethod::fromSignal(&DBQueryWatcher::resultsAvailable)))
                emit resultsAvailable(rows.toLists());
            break;
        }
        case DBQueryCallOutEvent::ResultsFetched:
            emit resultsFetched();
            break;
        case DBQueryCallOutEvent::Commited:
            emit commited();
            break;
        case DBQueryCallOutEvent::Failed:
            emit failed();
            break;
        }
    }
    return true;
}
