/*
 * Estimates the memory a render needs and compares it with what it may use. Fits takes the
 * estimate from BytesNeeded, which counts the largest output band rather than the whole output,
 * plus the source and a fixed floor. The limit stored by LimitTo is shared by the whole process
 * and read afresh at each AvailableBytes call.
 */
#include "RenderMemory.h"

#include <algorithm>
#include <cstdint>
#include <atomic>

#include "AmplonRenderPipeline.h"
#include "CreateFilter.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "ResizeRenderStageTask.h"
#include "TileSizeForMemory.h"

namespace amplon {

namespace {

// Zero means no limit.
std::atomic<uint64_t> limit{0};

double SampleBytes(double pixels, int channels, int bytesPerSample)
{
    return std::max(pixels, 0.0) * double(std::max(channels, 1)) * double(std::max(bytesPerSample, 1));
}

FilterParameters DefaultParameters()
{
    FilterParameters parameters;
    if (std::shared_ptr<Filter> const filter = CreateFilter())
        filter->setDefaultParameters(parameters);
    return parameters;
}

// The pixels of the largest band of an output enlarged from source, as the
// pipeline cuts it with the filter's own settings, with the working margins
// its enlargement and its tiles hold above and below it.
double BandPixels(Vector2<int> output, Vector2<int> source)
{
    // Built on the first call and kept, so the estimate follows the filter's defaults, not the
    // parameters of the render at hand.
    static FilterParameters const defaults = DefaultParameters();
    double const sx = double(output.x) / std::max(source.x, 1), sy = double(output.y) / std::max(source.y, 1);
    bool const up = std::max(sx, sy) > 1.0;
    int const method = parameterAsInt(defaults, keys::OutputSharpeningMethod);
    int const margin = ResizeRenderStageTask<unsigned char>::WorkingMargin(defaults, sx, sy, 1.0, up, !up || method != 0);
    using Pipeline = AmplonRenderPipeline<unsigned char>;
    int const rows =
        Pipeline::BandRows(output, Pipeline::TileSide(margin), Pipeline::BandPixels(Pipeline::BlockSide()), margin);
    // A band of 1000 rows with margin 50 holds 1100 rows, or 800 if the output has only 800; the
    // 64-bit sum cannot overflow.
    int64_t const held = std::min<int64_t>(std::max(output.y, 0), int64_t(std::max(rows, 0)) + 2 * int64_t(margin));
    return double(std::max(output.x, 0)) * double(held);
}

} // namespace

uint64_t RenderMemory::BytesNeeded(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample)
{
    if (output.x <= 0 || output.y <= 0)
        return kFloorBytes;
    // Summed in double, where huge sizes cannot wrap; the cap below stays under 2^64, past which
    // the conversion to uint64_t is undefined.
    double const bytes = kBandCopies * SampleBytes(BandPixels(output, source), channels, bytesPerSample) +
                         2.0 * SampleBytes(double(source.x) * double(source.y), channels, bytesPerSample) +
                         double(kFloorBytes);
    // Beyond any machine: kept finite for the comparisons.
    return bytes >= 1.8e19 ? UINT64_MAX : uint64_t(bytes);
}

uint64_t RenderMemory::AvailableBytes()
{
    uint64_t const available = AvailableMemoryBytes();
    // Loaded once, so the zero test and the minimum use the same value even if LimitTo runs
    // between them.
    uint64_t const limited = limit.load();
    return limited ? std::min(limited, available) : available;
}

void RenderMemory::LimitTo(uint64_t bytes)
{
    limit.store(bytes);
}

bool RenderMemory::Fits(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample,
                        uint64_t memoryBytes)
{
    // A nonzero memoryBytes replaces both the measured memory and the limit.
    return BytesNeeded(output, source, channels, bytesPerSample) <= (memoryBytes ? memoryBytes : AvailableBytes());
}

} // namespace amplon
