#include "ComputeBasicStatisticsTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ComputeBasicStatisticsStage.h"
#include "ComputeGlobalStatistics.h"
#include "RenderParameters.h"

#include <stdexcept>

namespace {
// The wavelet levels of the block measures.
constexpr int kStatisticsLevels = 2;
}  // namespace

void ComputeBasicStatisticsTask::Run()
{
    AbortTester* const abort = renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    if (!statistics || !tile || tileIndex < 0 || tileIndex >= statistics->size())
        throw std::logic_error("statistics: no record for the strip");
    IntRect const& full = renderParameters->fullSourceArea;
    bool const sampled = !sampledFrom.IsEmpty();
    int const step = sampled ? 1 : statisticsSamplingStep(full.Width(), full.Height());
    // Each task writes only its own record; the vector is not resized meanwhile.
    GlobalStatistics& record = (*statistics)[tileIndex];
    // Samples lie a step apart: the block measures come from the block.
    computeGlobalStatistics(*tile, record, step, sampled ? 0 : kStatisticsLevels);
    if (sampled && block)
        computeBlockStatistics(*block, record, kStatisticsLevels);
    // The area the record stands for is the source strip's, not its samples'.
    if (sampled && record.valueCount > 22)
        record.values[22] = float(double(sampledFrom.Width()) * double(sampledFrom.Height()));
    record.pixelCount = static_cast<int64_t>(record.values[17]);
    if (abort)
        abort->ThrowIfAbortRequested();
}
