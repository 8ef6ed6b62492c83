#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// What a long-lived worker is doing now, as a few lines of text that the
// worker replaces at each step and anyone may read.
class Stateful
{
public:
    void setStateLines(const QStringList& lines)
    {
        QMutexLocker lock(&m_stateMutex);
        m_stateLines = lines;
    }
    void setStateLine(const QString& line) { setStateLines(QStringList { line }); }
    QStringList stateLines() const
    {
        QMutexLocker lock(&m_stateMutex);
        return m_stateLines;
    }

private:
    mutable QMutex m_stateMutex;
    QStringList m_stateLines;
};
