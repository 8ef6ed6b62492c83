#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

#include <cstdint>
#include <functional>

#include "CacheEntryRecord.h"

class ImageCacheLane;

// What the rankings of the memory cache need of it: its lanes in ranking
// order (rendered, source, then the active item's), its budget, a copy of the
// pre-cache order table and whether the active item's lane is left out (while
// the in-preview brush is in use).
struct CacheBudget
{
    QList<ImageCacheLane*> lanes;
    ImageCacheLane* activeItemLane = nullptr;  // one of lanes, or none
    std::function<uint64_t()> capacity;
    std::function<QHash<QUuid, int>()> preCacheOrder;
    std::function<bool()> skipActiveItemLane;

    uint64_t used() const;
};

// The one rule that ranks cached rasters: higher scores are worth keeping.
// Scores run 0..300: recency (full when just used, none after 10 minutes of
// the monotonic clock; none for pre-cached entries), size (full for an empty
// raster, none at 25 MiB) and pre-cache position (100 minus the position in
// the pre-cache queue).
class CacheRanking
{
public:
    static constexpr int64_t kFullRecencyMs = 600000;
    static constexpr double kFullSizeBytes = 26214400.0;

    // lastUsed and nowMs are readings of the cache's monotonic clock in
    // milliseconds; lastUsed -1 (never used) counts as now.
    static float score(bool preCache, int64_t lastUsed, uint64_t size, int queuePosition, int64_t nowMs);
    static float score(const CacheEntryRecord& record, const QHash<QUuid, int>& order, int64_t nowMs);

    // Every entry of the budget's lanes, lowest score first. Entries of equal
    // score all stay, in lane order, so a run can reach its target.
    static QList<CacheEntryRecord> pruneOrder(const CacheBudget& budget, const QHash<QUuid, int>& order,
                                              int64_t nowMs);
};
