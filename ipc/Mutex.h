#pragma once

#include "IMutex.h"

#include <pthread.h>

// A plain in-process lock. Throws std::runtime_error ("Cannot create Mutex")
// when it cannot be initialised.
class Mutex : public IMutex
{
public:
    Mutex();
    ~Mutex() override;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() override;
    void unlock() override;
    // Locks within ms milliseconds, or answers false without the lock.
    bool tryLockFor(int ms);

private:
    pthread_mutex_t m_mutex;
};
