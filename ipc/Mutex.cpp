/*
 * Wraps a pthread mutex so that it is initialised on construction and destroyed with the object.
 */
#include "Mutex.h"

#include <stdexcept>
#include <time.h>

Mutex::Mutex()
{
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        throw std::runtime_error("Cannot create Mutex");
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void Mutex::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void Mutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

bool Mutex::tryLockFor(int ms)
{
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    // A negative ms counts as 0. 1500 ms at .7 s gives ns 1200000000, so tv_sec grows by 2 and
    // tv_nsec becomes 200000000.
    const long long ns = until.tv_nsec + (ms < 0 ? 0LL : ms) % 1000 * 1000000LL;
    until.tv_sec += (ms < 0 ? 0 : ms) / 1000 + time_t(ns / 1000000000LL);
    until.tv_nsec = long(ns % 1000000000LL);
    return pthread_mutex_timedlock(&m_mutex, &until) == 0;
}
