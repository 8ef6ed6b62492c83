#include "PoolItemsLock.h"

QReadWriteLock& PoolItemsLock::get()
{
    // Never destroyed: threads that end after the program's static objects
    // may still take copies.
    static QReadWriteLock* const lock = new QReadWriteLock;
    return *lock;
}
