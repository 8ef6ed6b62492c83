#pragma once

#include <QEvent>

// What a query posts to its watchers at each step. query names the query's
// shared data by identity only.
class DBQueryCallOutEvent : public QEvent
{
public:
    enum Kind { Started = 0, Finished = 1, Canceled = 2, ResultsAvailable = 3, ResultsFetched = 4, Commited = 5, Failed = 6 };

    DBQueryCallOutEvent(const void* query, Kind kind, bool hasResults);

    static QEvent::Type eventType();

    const void* query() const { return m_query; }
    Kind kind() const { return m_kind; }
    bool hasResults() const { return m_hasResults; }

private:
    const void* m_query;
    Kind m_kind;
    bool m_hasResults;
};
