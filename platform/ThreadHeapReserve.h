#pragma once

#include <cstddef>

// Readies the calling thread's own heap to grow to a size without a call to
// the system per page.
//
// The C library grows the heap of a thread other than the first exactly as
// far as each allocation needs: a page at a time, with one mprotect call per
// page. A cache filling up with pages of a few KB (SQLite's page cache)
// would make thousands of them, each taking the process's address-space
// lock. Once grown, a heap keeps the larger limit after the memory is handed
// back, so growing it in large steps once, at the thread's start, spares the
// later calls and keeps no memory.
//
// This leans on how the GNU C library's allocator keeps thread heaps; with
// another C library, or under strict overcommit accounting, it does nothing.
// The size is capped at 32 MiB.
class ThreadHeapReserve
{
public:
    static void reserve(size_t bytes);
};
