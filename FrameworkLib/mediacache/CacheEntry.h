#pragma once

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>

// One thing a cache lane holds, always shared through std::shared_ptr.
// lastUsed orders entries for pruning; it is a monotonic clock reading, so the
// order survives midnight and clock changes.
class CacheEntry
{
public:
    CacheEntry() = default;
    CacheEntry(const CacheEntry&) = delete;
    CacheEntry& operator=(const CacheEntry&) = delete;
    virtual ~CacheEntry();

    // Bytes the entry accounts for in its lane.
    virtual uint64_t size() const;

    // Milliseconds of the process's monotonic clock; never below 0.
    static int64_t clockNow();

    std::atomic<int64_t> lastUsed{-1};  // -1: never stored or used
    QString diskKind;                   // "OneToOne", "Preview", "Thumb"; empty: never on disk
    QUuid item;
    std::atomic<bool> detached{true};   // counted in no lane
};
