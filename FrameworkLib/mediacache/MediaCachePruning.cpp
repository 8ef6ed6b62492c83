#include "MediaCache.h"

#include <QSettings>

#include "ImageCacheEntry.h"
#include "ImageCacheLane.h"
#include "MediaCacheActiveItems.h"
#include "PruneCache.h"
#include "SharedSettings.h"

CacheBudget MediaCache::cacheBudget(std::function<QHash<QUuid, int>()> preCacheOrder,
                                    std::function<bool()> skipActiveItemLane)
{
    CacheBudget budget;
    budget.lanes = {&m_renderedLane, &m_sourceLane, &m_activeItemLane};
    budget.activeItemLane = &m_activeItemLane;
    budget.capacity = [this] { return pruneCapacity(); };
    budget.preCacheOrder = std::move(preCacheOrder);
    budget.skipActiveItemLane = std::move(skipActiveItemLane);
    return budget;
}

QList<CacheEntryRecord> MediaCache::pruneOrder()
{
    const CacheBudget budget = cacheBudget([this] { return preCacheOrder(); },
                                           [] { return MediaCacheActiveItems::brushToolActive(); });
    const QHash<QUuid, int> order = budget.preCacheOrder ? budget.preCacheOrder() : QHash<QUuid, int>();
    return CacheRanking::pruneOrder(budget, order, ImageCacheEntry::clockNow());
}

void MediaCache::updateRamCacheSize()
{
    const qlonglong megabytes =
        QSettings().value(SettingsKey::RamCacheSize, qlonglong(m_ramCacheBytes / 1048576)).toLongLong();
    const int64_t bytes = int64_t(megabytes) * 1048576;
    const bool lower = bytes < m_ramCacheBytes;
    m_ramCacheBytes = bytes;
    if (lower)
        launchCachePrune();
}

void MediaCache::makeLaneRoom()
{
    // One worker makes room; the others that stored past the capacity
    // meanwhile wait here for it, and then find room or make more.
    std::lock_guard<std::mutex> lock(m_laneRoomMutex);
    if (m_stopped || m_ramCacheBytes <= 0 || !(fillRatio() >= 1.0f))
        return;
    const CacheBudget budget = cacheBudget([this] { return preCacheOrder(); },
                                           [] { return MediaCacheActiveItems::brushToolActive(); });
    // What this worker has just stored is what its request is waiting for,
    // and its job holds it: dropping it would free nothing and waste the work.
    const CacheEntryRecord* const stored = ImageCacheLane::storedOnThisThread();
    const auto keep = [stored](const CacheEntryRecord& record) {
        return stored && record.lane == stored->lane && record.item == stored->item && record.key == stored->key
            && record.frameRect == stored->frameRect && record.rasterRect == stored->rasterRect;
    };
    PruneCache::prune(budget, [this] { return m_stopped.load(); }, keep);
}
