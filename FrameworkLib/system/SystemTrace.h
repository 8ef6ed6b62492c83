#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>

// The process's record of time-stamped events (type, name, begin and end in
// milliseconds since start-up), for the system trace viewer. Only ever
// appended to. Any thread.
class SystemTrace
{
public:
    static void add(const QString& type, const QString& name, qint64 begins, qint64 end);
    // An instant at the start-up clock's reading.
    static void addNow(const QString& type, const QString& name);
    static QJsonArray events();
    // The start-up clock; until the program sets it, the time since the
    // first event.
    static void setClock(std::function<qint64()> clock);
};
