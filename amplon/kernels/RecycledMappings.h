#pragma once

#include <cstddef>

namespace amplon {

// Large mapped blocks kept once freed, for the next block of about the same
// size. Every fresh mapping takes a page fault and a cleared page for each
// 4 KiB it is first written to, and a render's meshes map and free their
// tables tile after tile: taken again, the pages are already there. What
// is kept stays within kKeptBytes, and goes back to the system with
// ReleaseAll once a band's meshes are done (so that the strips after them
// have the room) and when a render ends.
class RecycledMappings
{
public:
    static constexpr size_t kKeptBytes = size_t(256) << 20;

    // A block of at least bytes (read and write, its contents undefined);
    // throws std::bad_alloc.
    static void* Take(size_t bytes);
    // Takes back a block Take gave; false (and nothing done) for any other.
    static bool Give(void* block, size_t bytes) noexcept;
    // Unmaps every kept block.
    static void ReleaseAll() noexcept;
    // What is kept now.
    static size_t KeptBytes() noexcept;
};

} // namespace amplon
