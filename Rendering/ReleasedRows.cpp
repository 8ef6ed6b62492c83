#include "ReleasedRows.h"

#include "BFImageBuffer.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

uint64_t ReleasedRows::release(const BFImageBuffer& image, int top, int bottom)
{
    if (!image.ownsMemory || !image.data || image.IsPlanar() || image.area.IsEmpty())
        return 0;
    top = std::max(top, image.area.top);
    bottom = std::min(bottom, image.area.bottom);
    if (bottom <= top)
        return 0;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    auto const start = reinterpret_cast<uintptr_t>(image.data) + uintptr_t(top - image.area.top) * uintptr_t(image.rowStride);
    auto const end = reinterpret_cast<uintptr_t>(image.data) + uintptr_t(bottom - image.area.top) * uintptr_t(image.rowStride);
    // Pages shared with rows outside the range stay.
    uintptr_t const first = (start + page - 1) / page * page;
    uintptr_t const last = end / page * page;
    if (last <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), size_t(last - first), MADV_DONTNEED) != 0)
        return 0;
    return uint64_t(last - first);
}
