/*
 * Keeps stage results in a hash keyed by stage index and name, so a load returns the entry last
 * stored for that stage, and counts the calls of both kinds.
 */
#include "MemoryRenderCache.h"

MemoryRenderCache::MemoryRenderCache()
{
    itemId = QUuid::createUuid();
    requestKind = 1;
}

std::shared_ptr<ActiveImageCacheEntry> MemoryRenderCache::LoadStageResult(const IntRect&, const IntRect&,
                                                                          int stageIndex,
                                                                          const QString& stageName, int)
{
    ++loads;
    // An unknown key gives a null pointer, and the call still counts as a load.
    return entries.value(QString::number(stageIndex) + stageName);
}

void MemoryRenderCache::StoreStageResult(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect&,
                                         int stageIndex, const QString& stageName, int)
{
    ++stores;
    entries.insert(QString::number(stageIndex) + stageName, entry);
}
