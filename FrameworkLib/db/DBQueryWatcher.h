#pragma once

#include "DBQuery.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVector>

// Follows one query from the thread it lives in: every step the query posts
// becomes a signal here. Exactly one of commited(), failed(), canceled(),
// resultsFetched() or finished(false) without failure ends a query's run.
class DBQueryWatcher : public QObject
{
    Q_OBJECT
public:
    // What the watcher hears: every signal, or only how the query ended
    // (canceled, commited, failed). A watcher of a writer's statement that
    // needs no more is posted one event per statement instead of three.
    enum Hearing { EverySignal, OutcomesOnly };

    explicit DBQueryWatcher(QObject* parent = nullptr);
    DBQueryWatcher(const DBQuery& query, QObject* parent = nullptr);
    DBQueryWatcher(const DBQuery& query, Hearing hearing, QObject* parent = nullptr);
    ~DBQueryWatcher() override;

    DBQuery query() const { return m_query; }
    void setQuery(const DBQuery& query);

signals:
    void started();
    void finished(bool hasResults);
    void canceled();
    // Rows fetched since the last call, never none: a block, handed over as
    // the reader filled it.
    void rowsAvailable(const DBRows& rows);
    // The same rows as value lists, made only when the signal has a receiver.
    void resultsAvailable(const QVector<QList<QVariant>> results);
    void resultsFetched();
    void commited();
    // The query's work is not in the catalog: it failed to prepare or run,
    // was rolled back, or was dropped when its thread ended.
    void failed();

protected:
    bool event(QEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;

private:
    // The kinds it hears.
    int m_kinds = DBQuery::kEveryCallOut;
    // Those it is sent as they happen: the start only once started() has a
    // receiver, so that a read nobody times wakes this thread once.
    int m_liveKinds = 0;
    DBQuery m_query;
};
