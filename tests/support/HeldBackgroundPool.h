#pragma once
// The shared background pool held for a test, so work queued on it (the
// camera profiles' load, say) cannot start.
#include "BackgroundComputation.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <thread>

// Holds every thread of the shared background pool, and with them the
// camera profiles' load queued after, until released; released at the end
// in any case, and by a watchdog after a minute so a wait on it cannot hang.
class HeldBackgroundPool
{
public:
    HeldBackgroundPool()
    {
        QThreadPool* pool = BackgroundComputation::threadPool();
        threads_ = pool->maxThreadCount();
        // The held tasks keep the semaphore alive themselves: one may still
        // be inside acquire() when this object is gone.
        const std::shared_ptr<QSemaphore> gate = release_;
        for (int i = 0; i < threads_; ++i)
            pool->start([gate] { gate->acquire(); });
        watchdog_ = std::thread([this] {
            if (!finished_.tryAcquire(1, 60000)) {
                watchdogReleased_ = true;
                release();
            }
        });
    }
    ~HeldBackgroundPool()
    {
        release();
        finished_.release();
        watchdog_.join();
    }
    void release()
    {
        if (!released_.exchange(true))
            release_->release(threads_);
    }
    bool releasedByWatchdog() const { return watchdogReleased_; }

private:
    int threads_ = 0;
    std::shared_ptr<QSemaphore> release_ = std::make_shared<QSemaphore>();
    QSemaphore finished_;
    std::atomic<bool> released_{ false };
    std::atomic<bool> watchdogReleased_{ false };
    std::thread watchdog_;
};
