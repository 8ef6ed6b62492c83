#include "MediaCache.h"

// The cache's background workers: the pruner, the slow compressor and the
// disk precaching thread. Until they run, pruning happens on the main thread
// when a lane reports the cache full.

void MediaCache::startBackgroundWorkers() {}

void MediaCache::stopBackgroundWorkers() {}

QList<int> MediaCache::waitsOfBackgroundWork(const DualFolderLockData&)
{
    return {};
}

void MediaCache::launchCachePrune()
{
    if (m_ramCacheBytes <= 0)
        return;
    // Down to three quarters of the budget: rendered rasters first, then
    // sources, then the active item's stage results.
    const uint64_t target = uint64_t(double(m_ramCacheBytes) * 0.75);
    ImageCacheLane* lanes[] = {&m_renderedLane, &m_sourceLane, &m_activeItemLane};
    for (ImageCacheLane* lane : lanes) {
        uint64_t others = 0;
        for (ImageCacheLane* other : lanes)
            if (other != lane)
                others += other->totalSize();
        lane->prune(others >= target ? 0 : target - others, m_abortDelegate);
        if (m_renderedLane.totalSize() + m_sourceLane.totalSize() + m_activeItemLane.totalSize() <= target)
            return;
    }
}

bool MediaCache::isPruning() const
{
    return false;
}

bool MediaCache::isCompressing() const
{
    return false;
}

bool MediaCache::isDiskPrecaching() const
{
    return false;
}
