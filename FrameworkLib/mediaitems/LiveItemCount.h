#pragma once

#include <atomic>
#include <cstdint>

// How many image items exist in the process, from any thread. A member of
// each item: made and copied with it, it counts one more; destroyed, one
// less. The media cache counts what the items hold against its budget.
class LiveItemCount
{
public:
    // What the program holds for each item beside the media cache's entries
    // and thumbnails: the item with its file record and edit (about 1 KB),
    // the grid's cell and model object (1 KB), the pool's and the catalog's
    // indexes, and the catalog's page cache (3.5 KB, which stops growing at
    // its page limit). Measured as the growth of the anonymous memory from a
    // grid of 1,000 items to one of 10,000 at the same small budget.
    static constexpr uint64_t kHeldBytesPerItem = 8 * 1024;

    LiveItemCount() { s_count.fetch_add(1, std::memory_order_relaxed); }
    LiveItemCount(const LiveItemCount&) : LiveItemCount() {}
    LiveItemCount& operator=(const LiveItemCount&) { return *this; }
    ~LiveItemCount() { s_count.fetch_sub(1, std::memory_order_relaxed); }

    static int64_t now() { return s_count.load(std::memory_order_relaxed); }
    // now() times kHeldBytesPerItem.
    static uint64_t heldBytes();

private:
    static std::atomic<int64_t> s_count;
};
