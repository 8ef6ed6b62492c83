/*
 * Supplies the base entry's size of zero and a shared monotonic clock that starts at its first
 * reading.
 */
#include "CacheEntry.h"

#include <QElapsedTimer>

CacheEntry::~CacheEntry() = default;

uint64_t CacheEntry::size() const
{
    return 0;
}

int64_t CacheEntry::clockNow()
{
    // Initialised once even when several threads make the first call together, so all entries are
    // timed from the same start.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}
