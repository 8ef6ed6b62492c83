#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// Blocks for rasters of a few hundred KB, mapped from the system and kept
// after they are freed for the next raster of about that size, from any
// thread. From the allocator's heaps, a thumbnail's raster freed on one
// thread stays in that thread's heap: a scroll that decodes on many threads
// leaves freed rasters in every heap and the process holds far more than
// it uses. Larger blocks are mapped alone by the allocator already.
class RasterBlockPool
{
public:
    static constexpr uint64_t kSmallestBytes = 256 * 1024;
    static constexpr uint64_t kLargestBytes = 1024 * 1024;
    // Blocks come in sizes of this step, so a freed block fits rasters a
    // little smaller or larger than the one it held.
    static constexpr uint64_t kStepBytes = 32 * 1024;
    // Freed blocks kept at most; beyond, they go back to the system.
    static constexpr uint64_t kKeptBytes = 48ull * 1048576;

    // The process's pool, never destroyed: rasters may be freed until exit.
    static RasterBlockPool& instance();
    // Whether blocks of size bytes come from the pool.
    static bool serves(uint64_t size) { return size >= kSmallestBytes && size < kLargestBytes; }
    // The size of the block that serves size bytes.
    static uint64_t blockBytes(uint64_t size) { return (size + kStepBytes - 1) / kStepBytes * kStepBytes; }

    // A page-aligned block of at least size bytes (served sizes only), or
    // null when the system has no memory left.
    void* take(uint64_t size);
    // Takes back a block from take(size).
    void give(void* block, uint64_t size);
    // Gives every kept block back to the system, once a burst is over.
    void releaseKept();
    // The bytes of freed blocks kept.
    uint64_t keptBytes() const;

private:
    RasterBlockPool();

    static constexpr int kSizes = int((kLargestBytes - kSmallestBytes) / kStepBytes) + 1;
    static int sizeIndex(uint64_t size) { return int((blockBytes(size) - kSmallestBytes) / kStepBytes); }

    mutable std::mutex m_mutex;
    std::vector<void*> m_free[kSizes];
    uint64_t m_keptBytes = 0;
};
