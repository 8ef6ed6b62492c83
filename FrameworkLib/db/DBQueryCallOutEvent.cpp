/*
 * Carries a query's steps to a watcher through Qt's event queue, either one step or a batch
 * gathered beforehand with appendStep. Both forms share one event type, and takeSteps hands the
 * receiver a vector in either case.
 */
#include "DBQueryCallOutEvent.h"

#include <QCoreApplication>

DBQueryCallOutEvent::DBQueryCallOutEvent(const void* query, QVector<Step> steps)
    : QEvent(eventType())
    , m_query(query)
    , m_steps(std::move(steps))
{
}

DBQueryCallOutEvent::DBQueryCallOutEvent(const void* query, Step step)
    : QEvent(eventType())
    , m_query(query)
    , m_step(step)
    , m_single(true)
{
}

void DBQueryCallOutEvent::post(const void* query, QObject* watcher, Kind kind, bool hasResults)
{
    QCoreApplication::postEvent(watcher, new DBQueryCallOutEvent(query, Step { kind, hasResults }));
}

void DBQueryCallOutEvent::post(const void* query, QObject* watcher, QVector<Step> steps)
{
    if (steps.isEmpty())
        return;
    // The event queue owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(watcher, new DBQueryCallOutEvent(query, std::move(steps)));
}

void DBQueryCallOutEvent::appendStep(QVector<Step>& steps, Kind kind, bool hasResults)
{
    // The watcher takes every row there is at the first; a second in a row
    // would find none.
    if (kind == ResultsAvailable && !steps.isEmpty() && steps.last().kind == ResultsAvailable)
        return;
    steps.append({ kind, hasResults });
}

QEvent::Type DBQueryCallOutEvent::eventType()
{
    // Registered once, at the first call; the static's initialisation is thread-safe, so every
    // thread gets the same number.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QVector<DBQueryCallOutEvent::Step> DBQueryCallOutEvent::takeSteps()
{
    QVector<Step> steps;
    // A single step is stored outside the vector until it is taken. Either way the steps are
    // handed over once, and a second call returns an empty vector.
    if (m_single) {
        m_single = false;
        steps.append(m_step);
        return steps;
    }
    steps.swap(m_steps);
    return steps;
}
