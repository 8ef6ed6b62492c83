/*
 * Serves page-rounded anonymous mappings from a free list before asking the system for new ones. A
 * block moves between two tables under one lock: given while a caller holds it, free once Give
 * keeps it, so its mapped size is known without the caller's help. The mmap and munmap calls run
 * outside the lock.
 */
#include "RecycledMappings.h"

#include <sys/mman.h>

#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

namespace amplon {

namespace {

constexpr size_t kPage = 4096;

struct Kept
{
    std::mutex lock;
    // Free blocks by their mapped size, and the mapped size of every block
    // given out.
    std::multimap<size_t, void*> free;
    std::unordered_map<void*, size_t> given;
    size_t freeBytes = 0;
};

Kept& kept()
{
    // Never destroyed: blocks may come back until the process ends.
    static Kept* const k = new Kept;
    return *k;
}

size_t Rounded(size_t bytes)
{
    // 5000 bytes become 8192; 0 stays 0, which mmap refuses, so Take(0) throws.
    return (bytes + kPage - 1) / kPage * kPage;
}

} // namespace

void* RecycledMappings::Take(size_t bytes)
{
    size_t const size = Rounded(bytes);
    Kept& k = kept();
    {
        std::lock_guard<std::mutex> guard(k.lock);
        // A kept block up to an eighth larger serves; a larger one would
        // hold pages the block does not use.
        auto const found = k.free.lower_bound(size);
        // lower_bound finds at least size, so the subtraction cannot wrap. For 64 KiB a kept block
        // of 72 KiB serves, one of 76 KiB does not.
        if (found != k.free.end() && found->first - size <= size / 8)
        {
            void* const block = found->second;
            // Recorded before the free entry is erased, so if this insertion throws, the block is
            // still kept and counted.
            k.given[block] = found->first;
            k.freeBytes -= found->first;
            k.free.erase(found);
            return block;
        }
    }
    void* const block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    try
    {
        std::lock_guard<std::mutex> guard(k.lock);
        k.given[block] = size;
    }
    catch (...)
    {
        // Give would refuse a block without a record, so the new mapping is undone here.
        munmap(block, size);
        throw std::bad_alloc();
    }
    return block;
}

bool RecycledMappings::Give(void* block, size_t) noexcept
{
    if (!block)
        return false;
    Kept& k = kept();
    size_t size = 0;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        auto const given = k.given.find(block);
        if (given == k.given.end())
            return false;
        size = given->second;
        k.given.erase(given);
        if (k.freeBytes + size <= kKeptBytes)
        {
            try
            {
                // Counted only after the insertion; if that throws, the block falls through to
                // munmap.
                k.free.emplace(size, block);
                k.freeBytes += size;
                return true;
            }
            catch (...)
            {
            }
        }
    }
    munmap(block, size);
    return true;
}

// Blocks still given out are left alone.
void RecycledMappings::ReleaseAll() noexcept
{
    Kept& k = kept();
    std::multimap<size_t, void*> blocks;
    {
        std::lock_guard<std::mutex> guard(k.lock);
        blocks.swap(k.free);
        k.freeBytes = 0;
    }
    for (auto const& [size, block] : blocks)
        munmap(block, size);
}

size_t RecycledMappings::KeptBytes() noexcept
{
    Kept& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.freeBytes;
}

} // namespace amplon
