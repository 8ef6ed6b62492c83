// The process's first heap trims, from several threads at once: in a
// process of its own, so that nothing trimmed before. Among the thread tests
// too, where the sanitizer's allocator serves every allocation.
#include <gtest/gtest.h>

#include "HeapTrim.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Render stages end together and each gives its strips' memory back: the
// process's first trims come from several threads at once.
TEST(HeapTrim, TrimsFromManyThreadsAtOnceLeaveTheHeapUsable)
{
    constexpr int kThreads = 16;
    std::atomic<int> waiting{kThreads};
    std::atomic<int> intact{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::unique_ptr<char[]> strip(new char[1048576]);
            std::memset(strip.get(), t, 1048576);
            strip.reset();
            --waiting;
            while (waiting.load() > 0) {
            }
            HeapTrim::trim();
            std::unique_ptr<char[]> after(new char[1048576]);
            std::memset(after.get(), t, 1048576);
            intact += after[1048575] == char(t) ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(intact.load(), kThreads);
}

} // namespace
