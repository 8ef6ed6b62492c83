#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "AbortTester.h"
#include "EnlargeStrip.h"
#include "Image.h"
#include "ProgressUpdateSink.h"

namespace amplon {

// Enlarges input into output (the whole output image) strip by strip on the
// given number of threads, each strip stripHeight output rows. The first
// failure of any strip (an abort included) is rethrown once all threads
// have stopped. abort is polled from every thread and must allow that.
template <typename T>
void EnlargeInStrips(Image<T> const& input, Image<T>& output, StripSettings const& settings, int threads,
                     int stripHeight, AbortTester& abort)
{
    IntRect const& area = output.area;
    std::vector<IntRect> strips;
    for (int top = area.top; top < area.bottom; top += std::max(stripHeight, 1))
        strips.emplace_back(area.left, top, area.right, std::min(area.bottom, top + std::max(stripHeight, 1)));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        class Quiet : public ProgressUpdateSink
        {
        public:
            void UpdateProgress(double) override {}
        } quiet;
        for (size_t i = next++; i < strips.size() && !failed.load(); i = next++)
        {
            try
            {
                Image<T> strip(BFImageBuffer(output, strips[i]));
                EnlargeStrip(input, strip, settings, quiet, abort);
            }
            catch (...)
            {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace amplon
