/*
 * Parks each strip once its last piece is counted off, and lets whichever thread finds nobody
 * delivering hand over the run of parked strips that starts at next. One mutex guards the counts,
 * flags and parked strips, but is released around the sink call so that other threads can park
 * theirs meanwhile.
 */
#include "OrderedRowDelivery.h"

#include <algorithm>

namespace amplon {

OrderedRowDelivery::OrderedRowDelivery(std::shared_ptr<OutputRowSink> rowSink, size_t strips, int piecesPerStrip)
    : sink(std::move(rowSink)), waiting(strips), unfinished(strips, std::max(piecesPerStrip, 1))
{
}

void OrderedRowDelivery::Finished(size_t index, std::shared_ptr<BFImageBuffer> rows)
{
    std::unique_lock<std::mutex> lock(mutex);
    // A strip already at zero is refused, so an extra call cannot take its count negative.
    if (failed || index >= waiting.size() || index < next || unfinished[index] == 0)
        return;
    if (--unfinished[index] > 0)
        return;
    waiting[index] = std::move(rows);
    // The delivering thread looks at waiting[next] again under the lock before it stops, so a
    // strip parked here is still picked up.
    if (delivering)
        return;
    delivering = true;
    while (next < waiting.size() && waiting[next])
    {
        std::shared_ptr<BFImageBuffer> strip = std::move(waiting[next]);
        lock.unlock();
        try
        {
            if (strip->Height() > 0)
                sink->Rows(*strip);
        }
        catch (...)
        {
            lock.lock();
            delivering = false;
            DropWaiting();
            throw;
        }
        // The strip's pages go back before the next is written.
        strip.reset();
        lock.lock();
        ++next;
    }
    delivering = false;
}

void OrderedRowDelivery::Abandon()
{
    std::lock_guard<std::mutex> lock(mutex);
    DropWaiting();
}

bool OrderedRowDelivery::Failed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failed;
}

void OrderedRowDelivery::DropWaiting()
{
    failed = true;
    for (auto& each : waiting)
        each.reset();
}

} // namespace amplon
