// The allocator as the program sets it up at its start: in a process of its
// own, since the setting holds for the whole process.
#include <gtest/gtest.h>

#include "HeapSettings.h"
#include "ResidentMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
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

// The minor page faults the calling thread has taken so far.
long threadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Scratch blocks below the mapping threshold, freed and taken again on a
// worker thread, as a render's tile work does: the memory stays in the heap
// between them, so the later rounds fault no page in. Given back at every
// free (the allocator's default keeps 128 KiB), each round would fault in
// every page of its blocks again.
TEST(HeapSettings, ScratchFreedAndTakenAgainIsNotFaultedInAgain)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps its own heaps";
#endif
    HeapSettings::applyAtStart();
    const size_t sizes[] = { 192 * 1024, HeapSettings::kMappingThresholdBytes - 4096 };
    for (size_t size : sizes) {
        const long pagesPerRound = long(4 * size / 4096);
        long laterFaults = -1;
        std::thread worker([&] {
            long before = 0;
            for (int round = 0; round < 20; ++round) {
                if (round == 1)
                    before = threadPageFaults();
                void* volatile blocks[4];
                for (void* volatile& block : blocks) {
                    block = std::malloc(size);
                    std::memset(block, round, size);
                }
                for (void* block : blocks)
                    std::free(block);
            }
            laterFaults = threadPageFaults() - before;
        });
        worker.join();
        // Nineteen rounds of four blocks: fewer faults than one round's pages.
        EXPECT_LT(laterFaults, pagesPerRound) << size << "-byte blocks";
    }
}

// Threads beyond the heap count share heaps. Heaps other than the first
// thread's lie each in a range aligned to its largest size (64 MiB).
TEST(HeapSettings, ThreadsBeyondTheHeapCountShareHeaps)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps its own heaps";
#endif
    HeapSettings::applyAtStart();
    const int heaps = HeapSettings::heapCount(int(sysconf(_SC_NPROCESSORS_ONLN)));
    const int threadCount = 3 * heaps;
    std::vector<uintptr_t> ranges(size_t(threadCount), 0);
    std::atomic<int> holding{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            // All alive at once, each holding a block of its heap.
            void* volatile block = std::malloc(64 * 1024);
            ranges[size_t(i)] = reinterpret_cast<uintptr_t>(block) >> 26;
            ++holding;
            while (!done)
                std::this_thread::yield();
            std::free(block);
        });
    }
    while (holding < threadCount)
        std::this_thread::yield();
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    const std::set<uintptr_t> distinct(ranges.begin(), ranges.end());
    // The first thread's heap may serve some of them too.
    EXPECT_LE(int(distinct.size()), heaps + 1) << threadCount << " threads";
    EXPECT_GE(int(distinct.size()), 2);
}

} // namespace
