#pragma once

#include <QEvent>
#include <QVector>

class QObject;

// What a query posts to its watchers: the steps it took since the last
// event was posted. query names the query's shared data by identity only.
//
// A step of the query that posted the latest event of all, to the same
// watcher, joins that event while it waits to be delivered: a short read
// (started, finished, its rows, fetched) wakes the watcher's thread once
// instead of four times, and no event of another query or watcher falls
// between steps that share one.
class DBQueryCallOutEvent : public QEvent
{
public:
    enum Kind { Started = 0, Finished = 1, Canceled = 2, ResultsAvailable = 3, ResultsFetched = 4, Commited = 5, Failed = 6 };
    struct Step
    {
        Kind kind;
        bool hasResults;
    };

    ~DBQueryCallOutEvent() override;

    // Posts the step to watcher, in the latest event where it may join it.
    static void post(const void* query, QObject* watcher, Kind kind, bool hasResults);

    static QEvent::Type eventType();

    const void* query() const { return m_query; }
    // The steps in the order they were taken; none join the event after.
    QVector<Step> takeSteps();

private:
    DBQueryCallOutEvent(const void* query, QObject* watcher, Kind kind, bool hasResults);

    const void* m_query;
    QObject* m_watcher;
    QVector<Step> m_steps;
};
