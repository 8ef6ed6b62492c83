#include "PruneCache.h"

#include "ImageCacheEntry.h"
#include "ImageCacheLane.h"

PruneCache::PruneCache(CacheBudget budget) : m_budget(std::move(budget))
{
    setThreadName(QStringLiteral("MediaCachePruner"));
}

PruneCache::~PruneCache()
{
    requestAbortAndWait();
}

uint64_t PruneCache::prune(const CacheBudget& budget, const std::function<bool()>& aborted)
{
    const QHash<QUuid, int> order = budget.preCacheOrder ? budget.preCacheOrder() : QHash<QUuid, int>();
    const uint64_t start = budget.used();
    const uint64_t capacity = budget.capacity ? budget.capacity() : 0;
    const bool allowCompress = capacity > 0 && double(start) / double(capacity) < kCompressBelowRatio;
    const uint64_t target = uint64_t(double(start) * kTargetRatio);
    const QList<CacheEntryRecord> ranked = CacheRanking::pruneOrder(budget, order, ImageCacheEntry::clockNow());
    for (const CacheEntryRecord& record : ranked) {
        if (budget.used() < target || (aborted && aborted()))
            break;
        record.lane->compressEntry(record, false, allowCompress);
    }
    return budget.used();
}

void PruneCache::process()
{
    m_running.store(true);
    prune(m_budget, [this] { return isAbortRequested(); });
    m_running.store(false);
}
