// Readying a worker thread's heap for a cache that will fill it.
#include <gtest/gtest.h>

#include "ResidentMemory.h"
#include "ThreadHeapReserve.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The size of the mapping of this process that holds address, with its
// access ("rw-p"); 0 when no mapping holds it.
size_t mappingSize(const void* address, std::string& access)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range;
        fields >> range >> access;
        const size_t dash = range.find('-');
        const uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (at >= start && at < end)
            return end - start;
    }
    return 0;
}

// After the reserve the thread's heap is writable over the whole size at
// once, while the memory itself went back: a page cache growing into it
// later asks the system for nothing but the pages.
TEST(ThreadHeapReserve, TheHeapIsReadyForTheWholeSizeAndKeepsNoMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep heaps of their own";
#endif
    const size_t bytes = 48 * 1048576;
    size_t writable = 0;
    std::string access;
    double before = 0;
    double after = 0;
    std::thread worker([&] {
        before = residentMemoryMB();
        ThreadHeapReserve::reserve(bytes);
        after = residentMemoryMB();
        // A page of a page cache, from the thread's own heap.
        void* volatile page = std::malloc(4096 + 256);
        writable = mappingSize(page, access);
        std::free(page);
    });
    worker.join();
    EXPECT_EQ(access, "rw-p");
    EXPECT_GE(writable, bytes);
    EXPECT_LT(after - before, 8.0) << before << " MB before, " << after << " MB after";
}

} // namespace
