#pragma once

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace amplon::test {

// Every thread of the global pool held by a task of the test until
// release(), so that work started meanwhile waits in the pool's queue. A
// test that waited for that work would never get it: after safetyMs the
// tasks let go by themselves and releasedLate() says so. The destructor
// releases and waits until the pool has done everything.
class BlockedPool
{
public:
    explicit BlockedPool(int safetyMs = 60000)
    {
        QThreadPool* const pool = QThreadPool::globalInstance();
        int const threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([this] {
                std::unique_lock<std::mutex> lock(mutex);
                ++held;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
            });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return held == threads; });
        safety = std::thread([this, safetyMs] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!changed.wait_for(lock, std::chrono::milliseconds(safetyMs), [this] { return released; }))
            {
                late = true;
                released = true;
                changed.notify_all();
            }
        });
    }
    ~BlockedPool()
    {
        release();
        safety.join();
        QThreadPool::globalInstance()->waitForDone();
    }
    BlockedPool(BlockedPool const&) = delete;
    BlockedPool& operator=(BlockedPool const&) = delete;

    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool releasedLate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return late;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    bool released = false;
    bool late = false;
    std::thread safety;
};

} // namespace amplon::test
