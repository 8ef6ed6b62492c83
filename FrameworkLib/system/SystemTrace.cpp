/*
 * Collects events as JSON objects in one array, with the array and the clock behind a single
 * mutex. An event with known times is appended directly; an instant reads the clock first and then
 * takes the same path. Readers get a copy of the array.
 */
#include "SystemTrace.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& traceMutex()
{
    static QMutex mutex;
    return mutex;
}

QJsonArray& traceEvents()
{
    static QJsonArray events;
    return events;
}

std::function<qint64()>& traceClock()
{
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

void SystemTrace::add(const QString& type, const QString& name, qint64 begins, qint64 end)
{
    QJsonObject event{{QStringLiteral("type"), type},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("begins"), double(begins)},
                      {QStringLiteral("end"), double(end)}};
    QMutexLocker locker(&traceMutex());
    traceEvents().append(event);
}

void SystemTrace::addNow(const QString& type, const QString& name)
{
    qint64 now = 0;
    {
        // This scope ends before add is called, because add locks the same non-recursive mutex and
        // would deadlock. A clock runs under the lock, so it must not use this class.
        QMutexLocker locker(&traceMutex());
        if (!traceClock()) {
            static QElapsedTimer sinceFirst;
            sinceFirst.start();
            traceClock() = [] { return sinceFirst.elapsed(); };
        }
        now = traceClock()();
    }
    add(type, name, now, now);
}

QJsonArray SystemTrace::events()
{
    QMutexLocker locker(&traceMutex());
    return traceEvents();
}

void SystemTrace::setClock(std::function<qint64()> clock)
{
    QMutexLocker locker(&traceMutex());
    traceClock() = std::move(clock);
}
