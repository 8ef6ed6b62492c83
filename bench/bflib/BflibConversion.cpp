// Sample-type conversions of whole images, beside a plain unclamped loop over
// the same samples into fresh memory (the floor any conversion can reach) and a
// plain copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BFImageBuffer.h"
#include "PixelOrganization.h"

namespace {

// Fills every byte of the buffer with i * 7 modulo 256. As 7 is odd, all 256 values occur before
// the pattern repeats; 16-bit samples are made of pairs of these bytes.
BFImageBufferPtr MakeSource(int width, int height, int bytesPerSample)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, width, height),
                                             bytesPerSample, false);
    auto* bytes = static_cast<unsigned char*>(b->data);
    for (uint64_t i = 0; i < b->bufferSize; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    return b;
}

// The argument is the height, and the width is one and a half times that: 256 gives 384 x 256.
// Items are pixels, so the reported rate is pixels per second.
void ToStandarizedImage(benchmark::State& state)
{
    int const side = int(state.range(0));
    auto source = MakeSource(side * 3 / 2, side, 1);
    for (auto _ : state)
    {
        // The result is released at the end of each pass, so allocating and freeing it are timed
        // along with the conversion.
        auto result = BFImageBuffer::toStandarizedImage(source);
        benchmark::DoNotOptimize(result->data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source->area.Area()));
}

// Here count is in samples, three per pixel, hence the division by 3 in the item count to match
// the other benchmarks.
void ReferenceWidenBytes(benchmark::State& state)
{
    int const side = int(state.range(0));
    int64_t const count = int64_t(side * 3 / 2) * side * 3;
    std::vector<unsigned char> from(static_cast<size_t>(count), 100);
    for (auto _ : state)
    {
        // A fresh result each time, as the conversion makes one.
        std::unique_ptr<unsigned short[]> to(new unsigned short[size_t(count)]);
        // Maps 0..255 to 0..32768 and drops the fraction: the 100 used here becomes 12850.
        for (int64_t i = 0; i < count; ++i)
            to[size_t(i)] = static_cast<unsigned short>(float(from[size_t(i)]) / 255.0f * 32768.0f);
        benchmark::DoNotOptimize(to.get());
    }
    state.SetItemsProcessed(state.iterations() * count / 3);
}

// Two bytes per sample go in and one comes out, the second argument of changeType being the new
// size.
void ChangeType16To8(benchmark::State& state)
{
    int const side = int(state.range(0));
    auto source = MakeSource(side * 3 / 2, side, 2);
    for (auto _ : state)
    {
        auto result = BFImageBuffer::changeType(source, 1);
        benchmark::DoNotOptimize(result->data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source->area.Area()));
}

// The target is allocated and zeroed before the loop, so only the copy itself is timed.
void ReferenceCopy16(benchmark::State& state)
{
    int const side = int(state.range(0));
    auto source = MakeSource(side * 3 / 2, side, 2);
    std::vector<unsigned char> to(source->bufferSize);
    for (auto _ : state)
    {
        std::memcpy(to.data(), source->data, source->bufferSize);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source->area.Area()));
}

} // namespace

// 4000 gives a 24-megapixel image; 256 a render tile.
BENCHMARK(ToStandarizedImage)->Arg(256)->Arg(4000)->Unit(benchmark::kMillisecond);
// The references take the same two sizes as the conversions, so results can be compared line by
// line.
BENCHMARK(ReferenceWidenBytes)->Arg(256)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeType16To8)->Arg(256)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceCopy16)->Arg(256)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
