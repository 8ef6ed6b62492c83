// pthread_mutex_clocklock, which std::timed_mutex's waits on the steady
// clock call, is not among the functions this compiler's ThreadSanitizer
// intercepts: it would see such a mutex unlocked without ever being locked.
// This definition comes before the C library's and tells the sanitizer.
#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock, const struct timespec* limit)
{
    using ClockLock = int (*)(pthread_mutex_t*, clockid_t, const struct timespec*);
    static const auto clockLock = reinterpret_cast<ClockLock>(dlsym(RTLD_NEXT, "pthread_mutex_clocklock"));
    if (!clockLock) {
        std::fprintf(stderr, "MutexClockLock: pthread_mutex_clocklock not found in the C library\n");
        std::abort();
    }
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int result = clockLock(mutex, clock, limit);
    __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (result == 0 ? 0 : __tsan_mutex_try_lock_failed), 0);
    return result;
}
