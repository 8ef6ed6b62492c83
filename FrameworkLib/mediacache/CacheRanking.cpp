/*
 * Scores the cached entries of a budget's lanes and lists them from least to most worth keeping.
 * pruneOrder walks the lanes, has score rate each record against one shared nowMs, and sorts the
 * result; used adds up what those lanes hold. Nothing is removed here, the list is only an order.
 */
#include "CacheRanking.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ImageCacheLane.h"

uint64_t CacheBudget::used() const
{
    uint64_t total = 0;
    for (ImageCacheLane* lane : lanes)
        total += lane->totalSize();
    return total;
}

float CacheRanking::score(bool preCache, int64_t lastUsed, uint64_t size, int queuePosition, int64_t nowMs)
{
    double recency = 0.0;
    if (!preCache) {
        // A lastUsed later than nowMs would give a negative idle time, so it counts as just used.
        const int64_t idle = lastUsed < 0 ? 0 : std::max<int64_t>(0, nowMs - lastUsed);
        recency = std::clamp(100.0 - 100.0 * double(idle) / double(kFullRecencyMs), 0.0, 100.0);
    }
    const double sizeTerm = std::clamp(100.0 - 100.0 * double(size) / kFullSizeBytes, 0.0, 100.0);
    // Position 0 earns 100; position 100 or beyond earns 0, like an item outside the queue. An
    // entry idle for 300000 ms, of 6553600 bytes, at position 3 scores 50 + 75 + 97 = 222.
    const double position = queuePosition < 0 ? 0.0 : std::clamp(100.0 - double(queuePosition), 0.0, 100.0);
    return float(recency + sizeTerm + position);
}

float CacheRanking::score(const CacheEntryRecord& record, const QHash<QUuid, int>& order, int64_t nowMs)
{
    return score(record.preCache, record.lastUsed, record.size, order.value(record.item, -1), nowMs);
}

QList<CacheEntryRecord> CacheRanking::pruneOrder(const CacheBudget& budget, const QHash<QUuid, int>& order,
                                                 int64_t nowMs)
{
    // Calling an empty std::function throws, hence the test before the call.
    const bool skipActive = budget.skipActiveItemLane && budget.skipActiveItemLane();
    std::vector<std::pair<float, CacheEntryRecord>> ranked;
    for (ImageCacheLane* lane : budget.lanes) {
        if (skipActive && lane == budget.activeItemLane)
            continue;
        for (const CacheEntryRecord& record : lane->records())
            ranked.emplace_back(score(record, order, nowMs), record);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<CacheEntryRecord> result;
    result.reserve(int(ranked.size()));
    for (auto& entry : ranked)
        result.append(std::move(entry.second));
    return result;
}
