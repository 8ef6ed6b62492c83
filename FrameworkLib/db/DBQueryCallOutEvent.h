#pragma once

#include <QEvent>
#include <QVector>

class QObject;

// What a query posts to its watchers: the steps it took since the last
// event was posted. query names the query's shared data by identity only.
// A short read's steps (finished, its rows, fetched) are held and posted
// as one event, which wakes the watcher's thread once instead of three
// times; an event once posted takes no more steps, so it keeps its place
// among whatever else was posted to that thread.
class DBQueryCallOutEvent : public QEvent
{
public:
    enum Kind { Started = 0, Finished = 1, Canceled = 2, ResultsAvailable = 3, ResultsFetched = 4, Commited = 5, Failed = 6 };
    struct Step
    {
        Kind kind;
        bool hasResults;
    };

    // Posts the step, or the steps in order, to watcher in one event.
    static void post(const void* query, QObject* watcher, Kind kind, bool hasResults);
    static void post(const void* query, QObject* watcher, QVector<Step> steps);
    // Adds a step to a list to post; rows twice in a row are taken once.
    static void appendStep(QVector<Step>& steps, Kind kind, bool hasResults);

    static QEvent::Type eventType();

    const void* query() const { return m_query; }
    // The steps in the order they were taken.
    QVector<Step> takeSteps();

private:
    DBQueryCallOutEvent(const void* query, QVector<Step> steps);
    DBQueryCallOutEvent(const void* query, Step step);

    const void* m_query;
    QVector<Step> m_steps;
    // A lone step is kept here, not in a list: the writer posts one per
    // statement, and the list would be made on its thread and freed on the
    // watcher's.
    Step m_step { Started, false };
    bool m_single = false;
};
