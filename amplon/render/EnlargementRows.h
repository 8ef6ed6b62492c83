#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Image.h"

namespace amplon {

// The block's enlargement as the resize strips read it. The strips are taken
// top to bottom and their working rows start lower strip by strip, so once
// every strip up to one has read, the rows above that strip's working rows
// are read by no one: their whole pages go back to the system while the
// later strips run, instead of the whole enlargement staying until the last
// strip has read.
template <typename T>
class EnlargementRows
{
public:
    // tops: the first row each strip reads, in the strips' order (not
    // decreasing); rows from kept down stay, whoever has read them (the
    // next band takes them over).
    EnlargementRows(std::shared_ptr<Image<T>> enlargement, std::vector<int> tops, int kept = INT_MAX)
        : image(std::move(enlargement)), firstRows(std::move(tops)), read(firstRows.size(), false),
          released(image ? image->area.top : 0), keptFrom(kept)
    {
    }

    // Strip i reads no more of the enlargement.
    void Read(size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (i >= read.size() || read[i])
            return;
        read[i] = true;
        while (next < read.size() && read[next])
            ++next;
        int const keepFrom = next < firstRows.size() ? firstRows[next] : image->area.bottom;
        ReleaseAbove(std::min(keepFrom, keptFrom));
    }

    // The first row still held (rows above it may have gone back).
    int ReleasedTo() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return released;
    }

private:
    void ReleaseAbove(int row)
    {
        BFImageBuffer const& b = *image;
        // Rows hold every channel only in an interleaved layout.
        if (row <= released || b.channelStride >= b.rowStride || b.rowStride <= 0)
            return;
        released = row;
        auto const page = uintptr_t(sysconf(_SC_PAGESIZE));
        auto const base = reinterpret_cast<uintptr_t>(b.data);
        if (pagesFrom == 0)
            pagesFrom = (base + page - 1) / page * page;
        uintptr_t const to = (base + uintptr_t(int64_t(row - b.area.top) * b.rowStride)) / page * page;
        if (to <= pagesFrom)
            return;
        madvise(reinterpret_cast<void*>(pagesFrom), to - pagesFrom, MADV_DONTNEED);
        pagesFrom = to;
    }

    std::shared_ptr<Image<T>> image;
    std::vector<int> firstRows;
    std::vector<bool> read;
    size_t next = 0;
    int released;
    int keptFrom;
    // The first page not yet given back.
    uintptr_t pagesFrom = 0;
    mutable std::mutex mutex;
};

} // namespace amplon
