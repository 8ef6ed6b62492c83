#pragma once

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <thread>

// Holds every thread of a pool until released: nothing queued there after
// it runs meanwhile. Released when it goes in any case, and by a watchdog
// after a minute, so a test that waits on the held work fails instead of
// hanging.
class HeldThreadPool
{
public:
    explicit HeldThreadPool(QThreadPool* pool = QThreadPool::globalInstance())
        : threads_(pool->maxThreadCount())
    {
        // The held tasks keep their gates alive themselves: one may still be
        // inside acquire() when this object is gone.
        const std::shared_ptr<QSemaphore> started = started_;
        const std::shared_ptr<QSemaphore> gate = release_;
        for (int i = 0; i < threads_; ++i)
            pool->start([started, gate] {
                started->release();
                gate->acquire();
            });
        // Bounded: a pool busy with work that waits for this thread would
        // otherwise never start them.
        if (!started_->tryAcquire(threads_, 60000))
            ADD_FAILURE() << "the pool did not start every holding task within a minute";
        watchdog_ = std::thread([this] {
            if (!finished_.tryAcquire(1, 60000)) {
                watchdogReleased_ = true;
                release();
            }
        });
    }
    ~HeldThreadPool()
    {
        release();
        finished_.release();
        watchdog_.join();
    }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    void release()
    {
        if (!released_.exchange(true))
            release_->release(threads_);
    }
    bool releasedByWatchdog() const { return watchdogReleased_; }

private:
    const int threads_;
    const std::shared_ptr<QSemaphore> started_ = std::make_shared<QSemaphore>();
    const std::shared_ptr<QSemaphore> release_ = std::make_shared<QSemaphore>();
    QSemaphore finished_;
    std::atomic<bool> released_{ false };
    std::atomic<bool> watchdogReleased_{ false };
    std::thread watchdog_;
};
