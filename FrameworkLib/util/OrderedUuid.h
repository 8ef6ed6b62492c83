#pragma once

#include <QUuid>

#include <atomic>

// Identifiers that sort in the order they were made: the Unix time in
// milliseconds in the first 48 bits, then a count within that millisecond,
// the rest random (the time-ordered layout of UUID version 7). Rows keyed by
// them go in at the end of the catalog's tables and indexes instead of all
// over them, so a scan's writes touch a few pages rather than every page of
// each index. A sequence is strictly increasing, also across threads and
// when the clock steps back: a millisecond's count runs on into the next.
class OrderedUuid
{
public:
    // The next identifier of the process's own sequence.
    static QUuid create();

    // The next identifier of this sequence, made at the given time.
    QUuid next(qint64 msecsSinceEpoch);

private:
    // The last identifier's time and count, packed as time << 12 | count.
    std::atomic<quint64> m_last { 0 };
};
