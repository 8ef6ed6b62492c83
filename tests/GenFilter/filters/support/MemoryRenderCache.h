#pragma once

#include "ActiveItemRenderCacheInterface.h"

#include <QHash>

// A render cache bound to an item that keeps stage results in memory, by
// stage index and name, whatever the area.
class MemoryRenderCache : public ActiveItemRenderCacheInterface
{
public:
    MemoryRenderCache();

    std::shared_ptr<ActiveImageCacheEntry> LoadStageResult(const IntRect& blockInputArea,
                                                           const IntRect& stageOutputArea, int stageIndex,
                                                           const QString& stageName, int unused) override;
    void StoreStageResult(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect& blockInputArea,
                          int stageIndex, const QString& stageName, int unused) override;

    QHash<QString, std::shared_ptr<ActiveImageCacheEntry>> entries;
    int loads = 0;
    int stores = 0;
};
