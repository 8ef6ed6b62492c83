#pragma once

#include "DBQuery.h"
#include "DBQueryWatcher.h"

#include <QSemaphore>
#include <QStringList>

#include <memory>
#include <vector>

// Watches queries and writes each signal as "name:signal" into one log, in
// the order the watchers hear them.
class QueryRecorder
{
public:
    DBQuery watch(const DBQuery& query, const QString& name);
    QStringList log;
    int rows = 0;
    QList<int> batchSizes;

    // Entries of the log that end with ":" + signal, names only.
    QStringList namesWith(const QString& signal) const;

private:
    std::vector<std::unique_ptr<DBQueryWatcher>> m_watchers;
};

// A query that holds its processor's thread until released: its logic waits
// on the semaphore, then runs nothing more.
DBQuery blockingQuery(const std::shared_ptr<QSemaphore>& gate, const QString& sql = QStringLiteral("SELECT 1"));
