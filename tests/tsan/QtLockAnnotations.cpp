// Qt's locks as ThreadSanitizer sees them. The Qt libraries are not built
// with the sanitizer, and their mutexes sleep on futexes it does not watch,
// so a lock taken in our code would order nothing: every access guarded by
// a QMutex or QReadWriteLock would look like a race. Linked only into the
// sanitized thread tests, these definitions take the place of Qt's for the
// calls our code makes, tell the sanitizer what each one does, and hand on
// to Qt's own (found with dlvsym behind this program's definitions). Qt's
// calls inside its own libraries are bound there and do not come here.
#include "QtFunction.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

// The read-write locks this thread holds, innermost last, with whether it
// holds them for reading: unlock() does not say which it ends.
thread_local std::vector<std::pair<const void*, bool>> heldReadWriteLocks;

void noteHeld(const QReadWriteLock* lock, bool forReading)
{
    heldReadWriteLocks.emplace_back(lock, forReading);
}

// Forgets the innermost hold of the lock; answers whether it was for reading.
bool forgetHeld(const QReadWriteLock* lock)
{
    for (auto it = heldReadWriteLocks.end(); it != heldReadWriteLocks.begin();) {
        --it;
        if (it->first == lock) {
            const bool forReading = it->second;
            heldReadWriteLocks.erase(it);
            return forReading;
        }
    }
    return false;
}

bool heldForReading(const QReadWriteLock* lock)
{
    for (auto it = heldReadWriteLocks.rbegin(); it != heldReadWriteLocks.rend(); ++it) {
        if (it->first == lock)
            return it->second;
    }
    return false;
}

unsigned mutexFlags(const QMutex* mutex)
{
    return mutex->isRecursive() ? __tsan_mutex_write_reentrant : 0;
}

// Read-write locks may be recursive; the sanitizer is not told which.
constexpr unsigned kReadWriteFlags = __tsan_mutex_write_reentrant | __tsan_mutex_read_reentrant;

unsigned readWriteFlags(bool forReading)
{
    return kReadWriteFlags | (forReading ? __tsan_mutex_read_lock : 0);
}

template <typename Lock>
bool annotatedTryLock(void* lock, unsigned flags, Lock&& tryLock)
{
    __tsan_mutex_pre_lock(lock, flags | __tsan_mutex_try_lock);
    const bool locked = tryLock();
    __tsan_mutex_post_lock(lock, flags | __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return locked;
}

} // namespace

QMutex::~QMutex()
{
    static const auto destroy = qtFunction<void (*)(QMutex*)>("_ZN6QMutexD2Ev");
    __tsan_mutex_destroy(this, 0);
    destroy(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto lock = qtFunction<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    const unsigned flags = mutexFlags(this);
    __tsan_mutex_pre_lock(this, flags);
    lock(this);
    __tsan_mutex_post_lock(this, flags, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto tryLock = qtFunction<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    return annotatedTryLock(this, mutexFlags(this), [&] { return tryLock(this, timeout); });
}

void QMutex::unlock() noexcept
{
    static const auto unlock = qtFunction<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_mutex_pre_unlock(this, 0);
    unlock(this);
    __tsan_mutex_post_unlock(this, 0);
}

// The slow halves of QBasicMutex's inline lock and unlock; their fast halves
// are atomics the sanitizer sees.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto lock = qtFunction<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    lock(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto lock = qtFunction<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = lock(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto unlock = qtFunction<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    unlock(this);
}

QReadWriteLock::~QReadWriteLock()
{
    static const auto destroy = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLockD2Ev");
    __tsan_mutex_destroy(this, 0);
    destroy(this);
}

void QReadWriteLock::lockForRead()
{
    static const auto lock = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    __tsan_mutex_pre_lock(this, readWriteFlags(true));
    lock(this);
    __tsan_mutex_post_lock(this, readWriteFlags(true), 0);
    noteHeld(this, true);
}

void QReadWriteLock::lockForWrite()
{
    static const auto lock = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    __tsan_mutex_pre_lock(this, readWriteFlags(false));
    lock(this);
    __tsan_mutex_post_lock(this, readWriteFlags(false), 0);
    noteHeld(this, false);
}

bool QReadWriteLock::tryLockForRead()
{
    return tryLockForRead(0);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto tryLock = qtFunction<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = annotatedTryLock(this, readWriteFlags(true), [&] { return tryLock(this, timeout); });
    if (locked)
        noteHeld(this, true);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    return tryLockForWrite(0);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto tryLock = qtFunction<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = annotatedTryLock(this, readWriteFlags(false), [&] { return tryLock(this, timeout); });
    if (locked)
        noteHeld(this, false);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const auto unlock = qtFunction<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    const unsigned flags = forgetHeld(this) ? __tsan_mutex_read_lock : 0;
    __tsan_mutex_pre_unlock(this, flags);
    unlock(this);
    __tsan_mutex_post_unlock(this, flags);
}

// A wait gives the lock up and takes it again inside Qt.
bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static const auto wait =
        qtFunction<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    const unsigned flags = mutexFlags(mutex);
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = wait(this, mutex, deadline);
    __tsan_mutex_pre_lock(mutex, flags);
    __tsan_mutex_post_lock(mutex, flags, 0);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    return wait(mutex, time == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(time)));
}

bool QWaitCondition::wait(QReadWriteLock* lock, QDeadlineTimer deadline)
{
    static const auto wait = qtFunction<bool (*)(QWaitCondition*, QReadWriteLock*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    const unsigned flags = readWriteFlags(heldForReading(lock));
    __tsan_mutex_pre_unlock(lock, flags & __tsan_mutex_read_lock);
    __tsan_mutex_post_unlock(lock, flags & __tsan_mutex_read_lock);
    const bool woken = wait(this, lock, deadline);
    __tsan_mutex_pre_lock(lock, flags);
    __tsan_mutex_post_lock(lock, flags, 0);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock* lock, unsigned long time)
{
    return wait(lock, time == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(time)));
}

void QSemaphore::acquire(int n)
{
    static const auto acquire = qtFunction<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    acquire(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto tryAcquire = qtFunction<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = tryAcquire(this, n);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto tryAcquire = qtFunction<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = tryAcquire(this, n, timeout);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

void QSemaphore::release(int n)
{
    static const auto release = qtFunction<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    release(this, n);
}
