#include "RenderMemory.h"

#include <algorithm>
#include <atomic>

#include "TileSizeForMemory.h"

namespace amplon {

namespace {

std::atomic<uint64_t> limit{0};

double SampleBytes(Vector2<int> size, int channels, int bytesPerSample)
{
    return double(std::max(size.x, 0)) * double(std::max(size.y, 0)) * double(std::max(channels, 1)) *
           double(std::max(bytesPerSample, 1));
}

} // namespace

uint64_t RenderMemory::BytesNeeded(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample)
{
    double const bytes = 1.5 * SampleBytes(output, channels, bytesPerSample) +
                         2.0 * SampleBytes(source, channels, bytesPerSample) + double(kFloorBytes);
    // Beyond any machine: kept finite for the comparisons.
    return bytes >= 1.8e19 ? UINT64_MAX : uint64_t(bytes);
}

uint64_t RenderMemory::MachineBytes()
{
    // Asked at every key of a typed size: the limits are read once.
    static uint64_t const machine = PhysicalMemoryBytes();
    uint64_t const limited = limit.load();
    return limited ? std::min(limited, machine) : machine;
}

void RenderMemory::LimitTo(uint64_t bytes)
{
    limit.store(bytes);
}

bool RenderMemory::Fits(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample,
                        uint64_t memoryBytes)
{
    return BytesNeeded(output, source, channels, bytesPerSample) <= (memoryBytes ? memoryBytes : MachineBytes());
}

} // namespace amplon
