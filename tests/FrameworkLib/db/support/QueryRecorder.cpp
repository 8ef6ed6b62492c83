/*
 * Turns query signals into a text log that tests can compare, and offers a query that blocks its
 * thread on demand.
 */
#include "QueryRecorder.h"

DBQuery QueryRecorder::watch(const DBQuery& query, const QString& name)
{
    // The lambdas below hold this recorder's address, so it must not move while watched queries
    // run. The recorder owns the watchers, and as the last member they are destroyed before the
    // log they write to.
    auto watcher = std::make_unique<DBQueryWatcher>(query);
    DBQueryWatcher* w = watcher.get();
    QObject::connect(w, &DBQueryWatcher::started, [this, name] { log << name + QStringLiteral(":started"); });
    QObject::connect(w, &DBQueryWatcher::finished, [this, name](bool rows) {
        log << name + (rows ? QStringLiteral(":finished(rows)") : QStringLiteral(":finished"));
    });
    QObject::connect(w, &DBQueryWatcher::canceled, [this, name] { log << name + QStringLiteral(":canceled"); });
    // Result batches leave no log entry, just their sizes and the running total of rows.
    QObject::connect(w, &DBQueryWatcher::resultsAvailable, [this](const QVector<QList<QVariant>>& results) {
        rows += results.size();
        batchSizes << results.size();
    });
    QObject::connect(w, &DBQueryWatcher::resultsFetched, [this, name] { log << name + QStringLiteral(":fetched"); });
    QObject::connect(w, &DBQueryWatcher::commited, [this, name] { log << name + QStringLiteral(":commited"); });
    QObject::connect(w, &DBQueryWatcher::failed, [this, name] { log << name + QStringLiteral(":failed"); });
    m_watchers.push_back(std::move(watcher));
    return query;
}

// The match is on the whole tail: "a:finished(rows)" is found by "finished(rows)" but not by
// "finished".
QStringList QueryRecorder::namesWith(const QString& signal) const
{
    QStringList names;
    const QString tail = QLatin1Char(':') + signal;
    for (const QString& entry : log) {
        // The gates that hold a processor are not part of what is checked.
        if (entry.endsWith(tail) && !entry.contains(QLatin1String("gate:")))
            names << entry.left(entry.size() - tail.size());
    }
    return names;
}

DBQuery blockingQuery(const std::shared_ptr<QSemaphore>& gate, const QString& sql)
{
    // The lambda shares ownership of the semaphore, and every wait uses up one release.
    return DBQuery(QStringList { sql }, [gate](BasicQueryGroup&, int index, QHash<QString, QVariant>&) {
        if (index == -1)
            gate->acquire();
        return 1;
    });
}
