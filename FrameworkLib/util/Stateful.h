#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// The status lines a long-lived worker keeps for the background-activity
// report: the worker replaces them at each step, anyone reads a copy, under
// one mutex.
class Stateful
{
public:
    QStringList statusLines() const
    {
        QMutexLocker lock(&statusMutex);
        return statusList;
    }
    void setStatusLines(const QStringList& lines)
    {
        QMutexLocker lock(&statusMutex);
        statusList = lines;
    }
    void setStatusLine(const QString& line) { setStatusLines(QStringList{line}); }

protected:
    mutable QMutex statusMutex;
    QStringList statusList;
};
