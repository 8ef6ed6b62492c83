#pragma once

#include "BFThread.h"
#include "CacheRanking.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// The memory cache's pruner, a pooled worker named "MediaCachePruner": one
// pass brings the cache down to three quarters of its use at the start,
// lowest-ranked entries first; a run makes passes while the cache is still
// full. A pass starting below 110 % of the budget compresses rasters instead
// of dropping them, until use reaches 110 % while it works.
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
    // form count only for the bytes they gave up. Entries keep() is true
    // for stay. Returns the use after.
    static uint64_t prune(const CacheBudget& budget, const std::function<bool()>& aborted,
                          const std::function<bool(const CacheEntryRecord&)>& keep = {});

    // From a successful claimLaunch until the run it queued has ended.
    bool isPruning() const { return m_launched.load(); }
    // True when no run is queued or running: the caller then queues one.
    bool claimLaunch();
    // Gives back a claim whose run was never queued.
    void releaseLaunch();
    // Blocks until the queued or running run has ended (true), or the
    // time is over.
    bool waitUntilDone(int limitMs);

public slots:
    void process() override;

private:
    CacheBudget m_budget;
    std::atomic<bool> m_launched{false};
    QMutex m_doneMutex;
    QWaitCondition m_done;
};
