#pragma once

#include <QReadWriteLock>

// Guards the values of the pool's own items between the thread that
// changes them (the updater's) and the copies other threads take of them.
// The updater writes an item's values holding it for writing; a copy for
// another thread is taken holding it for reading, and also under the folder
// pool's lock, which the pool's own callbacks hold while they change items.
// Taken after the folder pool's lock, never before it.
class PoolItemsLock
{
public:
    static QReadWriteLock& get();
};
