#include "DBQueryCallOutEvent.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_latestMutex;
// The latest event posted and not yet taken; guarded by g_latestMutex.
DBQueryCallOutEvent* g_latest = nullptr;

} // namespace

DBQueryCallOutEvent::DBQueryCallOutEvent(const void* query, QObject* watcher, Kind kind, bool hasResults)
    : QEvent(eventType())
    , m_query(query)
    , m_watcher(watcher)
    , m_steps { { kind, hasResults } }
{
}

DBQueryCallOutEvent::~DBQueryCallOutEvent()
{
    QMutexLocker lock(&g_latestMutex);
    if (g_latest == this)
        g_latest = nullptr;
}

void DBQueryCallOutEvent::post(const void* query, QObject* watcher, Kind kind, bool hasResults)
{
    DBQueryCallOutEvent* event = nullptr;
    {
        QMutexLocker lock(&g_latestMutex);
        if (g_latest && g_latest->m_query == query && g_latest->m_watcher == watcher) {
            // Rows that arrive twice before the watcher looks are taken in one go.
            if (kind != ResultsAvailable || g_latest->m_steps.last().kind != ResultsAvailable)
                g_latest->m_steps.append({ kind, hasResults });
            return;
        }
        event = new DBQueryCallOutEvent(query, watcher, kind, hasResults);
        g_latest = event;
    }
    QCoreApplication::postEvent(watcher, event);
}

QEvent::Type DBQueryCallOutEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QVector<DBQueryCallOutEvent::Step> DBQueryCallOutEvent::takeSteps()
{
    QMutexLocker lock(&g_latestMutex);
    if (g_latest == this)
        g_latest = nullptr;
    QVector<Step> steps;
    steps.swap(m_steps);
    return steps;
}
