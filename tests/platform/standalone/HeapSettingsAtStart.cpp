// The allocator as the program sets it up at its start: in a process of its
// own, since the setting holds for the whole process.
#include <gtest/gtest.h>

#include "HeapSettings.h"
#include "ResidentMemory.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Rasters made and freed on a worker thread, as render tiles are, after a
// large render buffer was freed (which, left alone, the allocator takes as
// the size worth keeping): their memory is back once they are freed, with
// no trim.
TEST(HeapSettings, RastersFreedOnAWorkerThreadGiveTheirMemoryBackAtOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps its own heaps";
#endif
    HeapSettings::applyAtStart();
    // Volatile: the compiler may not drop the pair.
    void* volatile render = std::malloc(8 * 1048576);
    std::memset(render, 1, 8 * 1048576);
    std::free(render);

    // At the threshold; a 1000 x 750 RGBA tile.
    const size_t sizes[] = { HeapSettings::kMappingThresholdBytes, 1000 * 750 * 4 };
    for (size_t size : sizes) {
        const int count = int(48 * 1048576 / size);
        double held = 0;
        double freed = 0;
        std::thread worker([&] {
            std::vector<void*> blocks;
            for (int i = 0; i < count; ++i) {
                blocks.push_back(std::malloc(size));
                std::memset(blocks.back(), i, size);
            }
            // Still in use above them: the heap's top cannot shrink past it.
            void* above = std::malloc(4096);
            std::memset(above, 1, 4096);
            held = residentMemoryMB();
            for (void* block : blocks)
                std::free(block);
            freed = residentMemoryMB();
            std::free(above);
        });
        worker.join();
        EXPECT_LE(freed, held - 40) << size << "-byte blocks: " << held << " MB held, " << freed << " MB freed";
    }
}

} // namespace
