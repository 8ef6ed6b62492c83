#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace amplon {

// Runs rows(top, bottom) over [first, last) cut into as many bands as
// threads (each at least minimumRows tall), one thread a band, the caller's
// thread taking the first. For per-row work whose rows do not depend on one
// another: the result is the same for any thread count. The first exception
// of any band (an abort included) is rethrown once all bands have ended.
template <typename Rows>
void RowBands(int first, int last, int threads, int minimumRows, Rows const& rows)
{
    int const count = last - first;
    int const bands = std::clamp(count / std::max(minimumRows, 1), 1, std::max(threads, 1));
    if (bands <= 1 || count <= 0)
    {
        if (count > 0)
            rows(first, last);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    auto band = [&](int i) {
        try
        {
            rows(first + int(int64_t(count) * i / bands), first + int(int64_t(count) * (i + 1) / bands));
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    for (int i = 1; i < bands; ++i)
        others.emplace_back(band, i);
    band(0);
    for (std::thread& t : others)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace amplon
