/*
 * Hands its callers one shared read-write lock, created on first use.
 */
#include "PoolItemsLock.h"

QReadWriteLock& PoolItemsLock::get()
{
    static QReadWriteLock lock;
    return lock;
}
