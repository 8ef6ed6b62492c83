#pragma once

#include <QThreadPool>

// A pool given a thread count for a test: its own count comes back when
// this goes, also when a failed assertion leaves the test early, or
// earlier by restore().
class PoolThreadCount
{
public:
    PoolThreadCount(int threads, QThreadPool* pool = QThreadPool::globalInstance())
        : pool_(pool), before_(pool->maxThreadCount())
    {
        pool_->setMaxThreadCount(threads);
    }
    ~PoolThreadCount() { restore(); }
    PoolThreadCount(const PoolThreadCount&) = delete;
    PoolThreadCount& operator=(const PoolThreadCount&) = delete;

    void restore() { pool_->setMaxThreadCount(before_); }

private:
    QThreadPool* const pool_;
    const int before_;
};
