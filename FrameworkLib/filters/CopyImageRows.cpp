/*
 * Clips the wanted rectangle to both images and copies it row by row, numbering the rows of all
 * planes in one sequence so that a single loop can share them among threads.
 */
#include "CopyImageRows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
// Below this many bytes the threads cost more than they save.
constexpr size_t kParallelBytes = size_t(4) << 20;
}  // namespace

void CopyImageRows(BFImageBuffer& target, const BFImageBuffer& source, const IntRect& copyArea)
{
    const IntRect r = copyArea.Intersection(source.area).Intersection(target.area);
    // An empty overlap returns before the layout check, so it does not throw even for differing
    // layouts.
    if (r.IsEmpty())
        return;
    if (source.bytesPerSample != target.bytesPerSample || source.pixelStride != target.pixelStride)
        throw std::invalid_argument("CopyImageRows: images of different layouts");
    // Unless both images are planar, one pass moves whole pixels of pixelStride bytes.
    const int planes = (target.IsPlanar() && source.IsPlanar())
                           ? std::min(target.organization.totalChannels, source.organization.totalChannels)
                           : 1;
    const size_t bytes = size_t(int64_t(r.Width()) * target.pixelStride);
    const int rows = r.Height();
    const int count = planes * rows;
    const bool parallel = bytes * size_t(count) >= kParallelBytes;
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 0; i < count; ++i) {
        // With 100 rows per plane, i = 250 is plane 2, row 50.
        const int c = i / rows;
        const int y = r.top + i % rows;
        std::memmove(target(Vector2<int>(r.left, y), c), source(Vector2<int>(r.left, y), c), bytes);
    }
}
