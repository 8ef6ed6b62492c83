#include "ReleasedRows.h"

#include "BFImageBuffer.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

uint64_t ReleasedRows::release(const BFImageBuffer& image, int top, int bottom)
{
    if (!image.data || image.IsPlanar() || image.area.IsEmpty())
        return 0;
    top = std::max(top, image.area.top);
    bottom = std::min(bottom, image.area.bottom);
    if (bottom <= top)
        return 0;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    auto const base = reinterpret_cast<uintptr_t>(image.data);
    uintptr_t const start = base + uintptr_t(top - image.area.top) * uintptr_t(image.rowStride);
    uintptr_t const end = base + uintptr_t(bottom - image.area.top) * uintptr_t(image.rowStride);
    // Pages shared with rows outside the range stay.
    uintptr_t const first = (start + page - 1) / page * page;
    uintptr_t const last = end / page * page;
    if (last <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), size_t(last - first), MADV_DONTNEED) != 0)
        return 0;
    return uint64_t(last - first);
}

void ReleasedRows::workInPieces(const BFImageBuffer* input, const IntRect& area, int rowsPerPiece,
                                const std::function<void(const IntRect& rows)>& work)
{
    if (area.IsEmpty())
        return;
    if (!input)
    {
        work(area);
        return;
    }
    int const step = std::max(1, rowsPerPiece);
    for (int top = area.top; top < area.bottom; top += step)
    {
        IntRect const rows(area.left, top, area.right, std::min(area.bottom, top + step));
        work(rows);
        release(*input, rows.top, rows.bottom);
    }
}
