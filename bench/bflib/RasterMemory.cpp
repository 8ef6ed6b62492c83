// What fresh memory costs a render, beside the allocator's plain ways.
//
// Whole image: a 6000 x 4000 float RGB image (275 MiB) made and written
// once by twelve threads, as a stage writes its output. Ours takes huge
// pages as far as the kernel has them free; the references always ask for
// huge pages (and wait while the kernel compacts memory for those it lacks)
// or never do. Which of them is faster hangs on the machine's free memory
// at the time: free_huge_MB says how much the kernel had in huge-page blocks.
//
// Tile scratch: worker threads taking and freeing blocks of a few hundred
// KB round after round, as the tile work does, with the program's heap
// settings and with the allocator's defaults (trim at 128 KiB, 128 KiB of
// padding). The heap count is left as it is in both: once raised, the
// number of heaps cannot be lowered in a running process.
#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "FreeHugePages.h"
#include "HeapSettings.h"
#include "PixelOrganization.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kThreads = 12;

// Every page written once, the rows split among the threads.
void writeInParallel(void* memory, uint64_t bytes)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([=] {
            uint64_t const from = bytes / kThreads * uint64_t(t);
            uint64_t const to = t == kThreads - 1 ? bytes : bytes / kThreads * uint64_t(t + 1);
            std::memset(static_cast<char*>(memory) + from, 1, size_t(to - from));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

uint64_t imageBytes()
{
    return BFImageBuffer::CalculateBufferSize(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight),
                                              4);
}

void countFreeHugePages(benchmark::State& state)
{
    state.counters["free_huge_MB"] = double(FreeHugePages::bytes().value_or(0)) / 1048576.0;
}

void BM_WholeImageOurs(benchmark::State& state)
{
    countFreeHugePages(state);
    for (auto _ : state) {
        BFImageBuffer image(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight), 4);
        writeInParallel(image.data, image.bufferSize);
        benchmark::DoNotOptimize(image.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageBytes()));
}

// huge: asks for huge pages for the whole image, or for none.
void wholeImageAligned(benchmark::State& state, bool huge)
{
    countFreeHugePages(state);
    uint64_t const bytes = imageBytes();
    for (auto _ : state) {
        void* memory = nullptr;
        if (posix_memalign(&memory, FreeHugePages::kHugePageBytes, size_t(bytes)) != 0) {
            state.SkipWithError("out of memory");
            break;
        }
        if (huge)
            madvise(memory, size_t(bytes / FreeHugePages::kHugePageBytes * FreeHugePages::kHugePageBytes),
                    MADV_HUGEPAGE);
        writeInParallel(memory, bytes);
        benchmark::DoNotOptimize(memory);
        std::free(memory);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_WholeImageAlwaysHugePages(benchmark::State& state)
{
    wholeImageAligned(state, true);
}

void BM_WholeImageSmallPages(benchmark::State& state)
{
    wholeImageAligned(state, false);
}

long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each thread's rounds: four blocks of a tile's scratch size taken, written
// and freed.
void tileScratch(benchmark::State& state)
{
    size_t const size = size_t(state.range(0)) * 1024;
    long const faultsBefore = pageFaults();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([size] {
                for (int round = 0; round < 50; ++round) {
                    void* volatile blocks[4];
                    for (void* volatile& block : blocks) {
                        block = std::malloc(size);
                        std::memset(block, round, size);
                    }
                    for (void* block : blocks)
                        std::free(block);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    state.counters["faults_per_run"] =
        double(pageFaults() - faultsBefore) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_TileScratchOurs(benchmark::State& state)
{
    HeapSettings::applyAtStart();
    tileScratch(state);
}

void BM_TileScratchAllocatorDefaults(benchmark::State& state)
{
    HeapSettings::applyAtStart();
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_TOP_PAD, 128 * 1024);
    tileScratch(state);
}

}  // namespace

BENCHMARK(BM_WholeImageOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_WholeImageAlwaysHugePages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_WholeImageSmallPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_TileScratchOurs)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TileScratchAllocatorDefaults)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
