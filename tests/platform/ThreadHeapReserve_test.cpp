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

// The mapping of this process that holds address: its size, access ("rw-p")
// and name ("[heap]" for the first thread's heap); size 0 when none holds it.
struct Mapping
{
    size_t size = 0;
    std::string access;
    std::string name;
};

Mapping mappingOf(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, offset, device, inode;
        Mapping mapping;
        fields >> range >> mapping.access >> offset >> device >> inode >> mapping.name;
        const size_t dash = range.find('-');
        const uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (at >= start && at < end) {
            mapping.size = end - start;
            return mapping;
        }
    }
    return {};
}

bool strictOvercommit()
{
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    int value = 0;
    return (mode >> value) && value == 2;
}

// A page of a page cache, from the thread's own heap.
Mapping pageMapping()
{
    void* volatile page = std::malloc(4096 + 256);
    const Mapping mapping = mappingOf(page);
    std::free(page);
    return mapping;
}

// After the reserve the thread's heap is writable over the whole size at
// once, while the memory itself went back: a page cache growing into it
// later asks the system for nothing but the pages.
TEST(ThreadHeapReserve, TheHeapIsReadyForTheWholeSizeAndKeepsNoMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep heaps of their own";
#endif
    if (strictOvercommit())
        GTEST_SKIP() << "strict overcommit: nothing is reserved";
    const size_t bytes = 24 * 1048576;
    Mapping first;
    Mapping last;
    double before = 0;
    double after = 0;
    std::thread worker([&] {
        first = pageMapping();
        before = residentMemoryMB();
        ThreadHeapReserve::reserve(bytes);
        after = residentMemoryMB();
        last = pageMapping();
    });
    worker.join();
    if (first.name == "[heap]")
        GTEST_SKIP() << "the thread was given the first thread's heap";
    if (first.size >= bytes)
        GTEST_SKIP() << "the thread was given a heap grown before";
    EXPECT_EQ(last.access, "rw-p");
    EXPECT_GE(last.size, bytes) << first.size << " bytes writable before";
    EXPECT_LT(after - before, 8.0) << before << " MB before, " << after << " MB after";
}

} // namespace
