#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// The status lines a background worker keeps for the background-activity
// report. Written by the worker, copied by the report, under one mutex.
class Stateful
{
public:
    QStringList statusLines() const
    {
        QMutexLocker lock(&statusMutex);
        return statusList;
    }

protected:
    // Replaces the lines with one line.
    void setStatusLine(const QString& line)
    {
        QMutexLocker lock(&statusMutex);
        statusList = QStringList{line};
    }

    mutable QMutex statusMutex;
    QStringList statusList;
};
