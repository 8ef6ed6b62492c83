/*
 * Turns the item count into bytes, taking a negative count as 0 because the unsigned cast would
 * make it huge.
 */
#include "LiveItemCount.h"

#include <algorithm>

std::atomic<int64_t> LiveItemCount::s_count{0};

uint64_t LiveItemCount::heldBytes()
{
    return uint64_t(std::max<int64_t>(0, now())) * kHeldBytesPerItem;
}
