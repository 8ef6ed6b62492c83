#pragma once

#include <QThread>

#include <atomic>

#include "CacheRanking.h"

// Compresses cached rasters in the background while keeping them, highest
// ranked first, once the cache has been quiet for a while (the cache's
// compressor timer starts it). Stopped and joined before the cache goes.
class SlowCompressorThread : public QThread
{
    Q_OBJECT

public:
    explicit SlowCompressorThread(CacheBudget budget);
    ~SlowCompressorThread() override;

    // Ends a run between entries; every run started afterwards ends at once.
    void requestStop() { m_stop.store(true); }
    void clearStopRequest() { m_stop.store(false); }

protected:
    void run() override;

private:
    CacheBudget m_budget;
    std::atomic<bool> m_stop{false};
};
