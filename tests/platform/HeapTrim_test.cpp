// Giving the allocator's free pages back after a cache or a render let go of
// much memory, from the worker threads that do it.
#include <gtest/gtest.h>

#include "HeapTrim.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(HeapTrim, AReleaseWorthATrimIsTrimmedOnAWorkerThreadAndTheHeapStaysUsable)
{
    struct Case
    {
        uint64_t released;
        bool trimmed;
    };
    const Case cases[] = {
        { 0, false },
        { HeapTrim::kWorthTrimmingBytes - 1, false },
        { HeapTrim::kWorthTrimmingBytes, true },
        { 64ull * 1048576, true },
    };
    for (const Case& c : cases) {
        bool trimmed = !c.trimmed;
        bool intact = false;
        std::thread worker([&] {
            // A raster's worth of blocks freed in this thread's own arena.
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int i = 0; i < 32; ++i) {
                blocks.emplace_back(new char[1048576]);
                std::memset(blocks.back().get(), i, 1048576);
            }
            blocks.erase(blocks.begin(), blocks.begin() + 31);
            trimmed = HeapTrim::afterRelease(c.released);
            HeapTrim::trim();
            std::unique_ptr<char[]> after(new char[4 * 1048576]);
            std::memset(after.get(), 7, 4 * 1048576);
            intact = blocks.front()[1048575] == 31 && after[4 * 1048576 - 1] == 7;
        });
        worker.join();
        EXPECT_EQ(trimmed, c.trimmed) << c.released << " bytes released";
        EXPECT_TRUE(intact) << c.released << " bytes released";
    }
}

} // namespace
