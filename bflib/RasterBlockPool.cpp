/*
 * Hands out mid-sized raster blocks from free lists, one list per block size, and maps a new block
 * when the matching list is empty. A freed block returns to its list while the kept total stays
 * within its cap, and is unmapped otherwise. One mutex guards the lists and the total; the mmap
 * and munmap calls run outside it.
 */
#include "RasterBlockPool.h"

#include <sys/mman.h>

RasterBlockPool& RasterBlockPool::instance()
{
    static RasterBlockPool* const pool = new RasterBlockPool;
    return *pool;
}

RasterBlockPool::RasterBlockPool()
{
    // 48 MB of the smallest blocks makes 192 pointers, so that much room suffices for a list even
    // if it alone fills the cap.
    for (std::vector<void*>& blocks : m_free)
        blocks.reserve(size_t(kKeptBytes / kSmallestBytes));
}

void* RasterBlockPool::take(uint64_t size)
{
    if (!serves(size))
        return nullptr;
    const uint64_t bytes = blockBytes(size);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A size of 300000 rounds up to 327680 bytes and uses list 2: (327680 - 262144) / 32768.
        std::vector<void*>& blocks = m_free[sizeIndex(size)];
        if (!blocks.empty()) {
            void* const block = blocks.back();
            blocks.pop_back();
            m_keptBytes -= bytes;
            return block;
        }
    }
    // Filled at once: a raster is written whole right away, and one call
    // costs less than a fault for every page.
    void* const block =
        mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void RasterBlockPool::give(void* block, uint64_t size)
{
    if (!block)
        return;
    // size must lead to the same rounded size as in take: it selects the list and the length to
    // unmap.
    const uint64_t bytes = blockBytes(size);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<void*>& blocks = m_free[sizeIndex(size)];
        // The vectors' room is reserved up front: no allocation under the lock.
        if (m_keptBytes + bytes <= kKeptBytes && blocks.size() < blocks.capacity()) {
            blocks.push_back(block);
            m_keptBytes += bytes;
            return;
        }
    }
    munmap(block, size_t(bytes));
}

void RasterBlockPool::releaseKept()
{
    for (int index = 0; index < kSizes; ++index) {
        std::vector<void*> blocks;
        blocks.reserve(size_t(kKeptBytes / kSmallestBytes));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied, not swapped, so that the member list keeps its reserved room.
            blocks.assign(m_free[index].begin(), m_free[index].end());
            m_free[index].clear();
            m_keptBytes -= uint64_t(blocks.size()) * (kSmallestBytes + uint64_t(index) * kStepBytes);
        }
        for (void* block : blocks)
            munmap(block, size_t(kSmallestBytes + uint64_t(index) * kStepBytes));
    }
}

uint64_t RasterBlockPool::keptBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keptBytes;
}
