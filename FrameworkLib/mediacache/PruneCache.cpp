#include "PruneCache.h"

#include "HeapTrim.h"
#include "ImageCacheEntry.h"
#include "ImageCacheLane.h"
#include "RasterBlockPool.h"

#include <QDeadlineTimer>
#include <QThread>

PruneCache::PruneCache(CacheBudget budget) : m_budget(std::move(budget))
{
    setThreadName(QStringLiteral("MediaCachePruner"));
}

PruneCache::~PruneCache()
{
    requestAbortAndWait();
}

uint64_t PruneCache::prune(const CacheBudget& budget, const std::function<bool()>& aborted,
                          const std::function<bool(const CacheEntryRecord&)>& keep)
{
    const QHash<QUuid, int> order = budget.preCacheOrder ? budget.preCacheOrder() : QHash<QUuid, int>();
    const uint64_t start = budget.used();
    const uint64_t capacity = budget.capacity ? budget.capacity() : 0;
    const bool allowCompress = capacity > 0 && double(start) / double(capacity) < kCompressBelowRatio;
    const uint64_t target = uint64_t(double(start) * kTargetRatio);
    const QList<CacheEntryRecord> ranked = CacheRanking::pruneOrder(budget, order, ImageCacheEntry::clockNow());
    bool compress = allowCompress;
    for (const CacheEntryRecord& record : ranked) {
        const uint64_t used = budget.used();
        if (used < target || (aborted && aborted()))
            break;
        // Compressing is slow: when jobs have stored past the limit meanwhile,
        // the rest of the pass drops instead, or memory runs away.
        if (compress && double(used) >= double(capacity) * kCompressBelowRatio)
            compress = false;
        if (keep && keep(record))
            continue;
        record.lane->compressEntry(record, false, compress);
    }
    return budget.used();
}

bool PruneCache::claimLaunch()
{
    bool idle = false;
    return m_launched.compare_exchange_strong(idle, true);
}

void PruneCache::releaseLaunch()
{
    QMutexLocker locker(&m_doneMutex);
    m_launched.store(false);
    m_done.wakeAll();
}

bool PruneCache::waitUntilDone(int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    {
        QMutexLocker locker(&m_doneMutex);
        while (m_launched.load()) {
            if (!m_done.wait(&m_doneMutex, deadline))
                return false;
        }
    }
    // The pool marks the run over just after process() returns.
    while (isRunning()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

void PruneCache::process()
{
    // Stores that found the cache full while this run worked were not
    // launched again: go on while still full and a pass still frees bytes.
    const auto aborted = [this] { return isAbortRequested(); };
    const uint64_t before = m_budget.used();
    uint64_t used = before;
    for (;;) {
        const uint64_t after = prune(m_budget, aborted);
        const uint64_t capacity = m_budget.capacity ? m_budget.capacity() : 0;
        if (aborted() || capacity == 0 || after < capacity || after >= used)
            break;
        used = after;
    }
    const uint64_t now = m_budget.used();
    if (HeapTrim::afterRelease(before > now ? before - now : 0))
        RasterBlockPool::instance().releaseKept();
    releaseLaunch();
}
