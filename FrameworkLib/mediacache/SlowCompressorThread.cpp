/*
 * Walks the prune ranking backwards and compresses one entry after another, until the list ends or
 * a stop is requested.
 */
#include "SlowCompressorThread.h"

#include "ImageCacheEntry.h"
#include "ImageCacheLane.h"

SlowCompressorThread::SlowCompressorThread(CacheBudget budget) : m_budget(std::move(budget))
{
    setObjectName(QStringLiteral("SlowCompressorThread"));
}

SlowCompressorThread::~SlowCompressorThread()
{
    // A QThread must not be destroyed while running, and run() uses the members, so it is joined
    // first.
    requestStop();
    wait();
}

void SlowCompressorThread::run()
{
    if (m_stop.load())
        return;
    const QHash<QUuid, int> order = m_budget.preCacheOrder ? m_budget.preCacheOrder() : QHash<QUuid, int>();
    const QList<CacheEntryRecord> ranked = CacheRanking::pruneOrder(m_budget, order, ImageCacheEntry::clockNow());
    for (auto it = ranked.crbegin(); it != ranked.crend(); ++it) {
        if (m_stop.load())
            return;
        it->lane->compressEntry(*it, true, true);
    }
}
