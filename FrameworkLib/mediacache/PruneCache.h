#pragma once

#include "BFThread.h"
#include "CacheRanking.h"

#include <atomic>
#include <functional>

// The memory cache's pruner, a pooled worker named "MediaCachePruner": one
// run brings the cache down to three quarters of its use at the start,
// lowest-ranked entries first. Below 110 % of the budget rasters may be
// compressed instead of dropped.
class PruneCache : public BFThread
{
    Q_OBJECT

public:
    static constexpr double kTargetRatio = 0.75;
    static constexpr double kCompressBelowRatio = 1.1;

    explicit PruneCache(CacheBudget budget);
    ~PruneCache() override;

    // One pruning pass; stops between entries once aborted() is true. The
    // stop test is the lanes' real use, so entries that keep a compressed
    // form count only for the bytes they gave up. Returns the use after.
    static uint64_t prune(const CacheBudget& budget, const std::function<bool()>& aborted);

    bool isPruning() const { return m_running.load(); }

public slots:
    void process() override;

private:
    CacheBudget m_budget;
    std::atomic<bool> m_running{false};
};
