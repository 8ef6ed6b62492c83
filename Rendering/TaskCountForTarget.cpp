/*
 * Picks a stage's task count: its own, at least 1, unless a forced band height or mapped rasters
 * call for a finer split.
 */
#include "TaskCountForTarget.h"

#include "BFImageBuffer.h"
#include "RasterFileMemory.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> forcedBandRows{0};

}  // namespace

int TaskCountForTarget::of(int taskCount, const BFImageBuffer& target)
{
    const int own = std::max(1, taskCount);
    const int rows = target.Height();
    if (rows <= 0)
        return own;
    const int forced = forcedBandRows.load();
    if (forced > 0)
        return std::max(own, (rows + forced - 1) / forced);
    if (RasterFileMemory::mappedBytes() == 0)
        return own;
    // Rounds up: 1000 rows of 32768 bytes make 4 bands. The row count caps the result, even the
    // stage's own count.
    const uint64_t bytes = uint64_t(std::max<int64_t>(target.rowStride, 1)) * uint64_t(rows);
    const uint64_t bands = (bytes + kBandBytes - 1) / kBandBytes;
    return int(std::min<uint64_t>(std::max<uint64_t>(uint64_t(own), bands), uint64_t(rows)));
}

void TaskCountForTarget::forceBandRows(int rows)
{
    forcedBandRows = std::max(0, rows);
}
