#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>


// Mutual exclusion on a resource named by a key instead of a mutex the
// resource owns: a file path (text key) or an object's address (address key).
// Each kind of key has its own process-wide registry of per-key mutexes.
//
// A handle keeps its key's mutex alive, so a registry may drop an unused entry
// at any time. Per-key mutexes are not recursive: a thread that takes a key it
// already holds waits forever. Unlock on the thread that locked.
class ResourceLocker
{
public:
    // std::mutex rather than QMutex, so that thread checkers see the order.
    using Handle = std::shared_ptr<std::mutex>;

    // Registries prune unused entries once they hold more than this many.
    static constexpr int kPruneAbove = 100;

    // Blocks until the key's mutex is held; returns the locked handle.
    static Handle lock(const QString& key);
    // Only the pointer's value is used.
    static Handle lock(const void* address);
    // Unlocks and empties the handle; an empty handle is left alone.
    static void unlock(Handle& handle);

    // Entries of each registry (held and unused), for diagnostics and tests.
    static int textEntryCount();
    static int addressEntryCount();
};

// Holds a key for the lifetime of the guard, so that every path out of the
// guarded work (exceptions included) unlocks.
class ResourceLockGuard
{
public:
    explicit ResourceLockGuard(const QString& key) : m_handle(ResourceLocker::lock(key)) {}
    explicit ResourceLockGuard(const void* address) : m_handle(ResourceLocker::lock(address)) {}
    ~ResourceLockGuard() { ResourceLocker::unlock(m_handle); }

    ResourceLockGuard(const ResourceLockGuard&) = delete;
    ResourceLockGuard& operator=(const ResourceLockGuard&) = delete;

private:
    ResourceLocker::Handle m_handle;
};
