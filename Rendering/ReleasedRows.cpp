#include "ReleasedRows.h"

#include "BFImageBuffer.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Images of this size and more are mapped in huge pages (BFImageBuffer
// asks for them): they are given back in whole huge pages, since a huge
// page split for part of it leaves memory that later huge pages must be
// compacted out of.
constexpr uint64_t kHugePage = uint64_t(2) << 20;
constexpr uint64_t kHugeImageBytes = 4 * kHugePage;

uintptr_t unitOf(const BFImageBuffer& image)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    return image.bufferSize >= kHugeImageBytes ? uintptr_t(kHugePage) : page;
}

uintptr_t rowAddress(const BFImageBuffer& image, int y)
{
    return reinterpret_cast<uintptr_t>(image.data) + uintptr_t(y - image.area.top) * uintptr_t(image.rowStride);
}

// Gives back the whole units inside [start, end); the bytes returned.
uint64_t releaseRange(uintptr_t start, uintptr_t end, uintptr_t unit)
{
    uintptr_t const first = (start + unit - 1) / unit * unit;
    uintptr_t const last = end / unit * unit;
    if (last <= first || madvise(reinterpret_cast<void*>(first), size_t(last - first), MADV_DONTNEED) != 0)
        return 0;
    return uint64_t(last - first);
}

}  // namespace

uint64_t ReleasedRows::release(const BFImageBuffer& image, int top, int bottom)
{
    if (!image.data || image.IsPlanar() || image.area.IsEmpty())
        return 0;
    top = std::max(top, image.area.top);
    bottom = std::min(bottom, image.area.bottom);
    if (bottom <= top)
        return 0;
    // Units shared with rows outside the range stay.
    return releaseRange(rowAddress(image, top), rowAddress(image, bottom), unitOf(image));
}

void ReleasedRows::workInPieces(const BFImageBuffer* input, const IntRect& area, int rowsPerPiece,
                                const std::function<void(const IntRect& rows)>& work)
{
    if (area.IsEmpty())
        return;
    if (!input || !input->data || input->IsPlanar())
    {
        work(area);
        return;
    }
    uintptr_t const unit = unitOf(*input);
    int const firstRow = std::max(area.top, input->area.top);
    // The rows done so far are given back in whole units as they add up.
    uintptr_t releasedTo = rowAddress(*input, firstRow);
    int const step = std::max(1, rowsPerPiece);
    for (int top = area.top; top < area.bottom; top += step)
    {
        IntRect const rows(area.left, top, area.right, std::min(area.bottom, top + step));
        work(rows);
        int const done = std::min(rows.bottom, input->area.bottom);
        if (done <= firstRow)
            continue;
        uintptr_t const end = rowAddress(*input, done);
        if (releaseRange(releasedTo, end, unit) > 0)
            releasedTo = end / unit * unit;
    }
}
