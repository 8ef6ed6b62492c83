#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

#include "BFResult.h"
#include "ReduceResult.h"
#include "ScaleTile.h"
#include "ScaleTileData.h"

namespace amplon::ImageResize {

// Scales a list of tiles on the global thread pool. Every task takes the
// next tile nobody took yet, so a task the pool starts late finds nothing
// left and ends. The run shares its tiles, and through them the pixels it
// reads and writes, until its last tile is done: whoever started it may
// drop its levels or go away at any time without waiting. A cancelled run
// skips the tiles not yet begun.
//
// Not QtConcurrent's map-reduce: its engine reads its queue of results
// outside its own lock and is freed by whichever of its threads ends last,
// across a barrier the thread tests cannot see.
template <typename T>
class TileScaleRun
{
public:
    using Tiles = std::vector<std::shared_ptr<ScaleTileData<T>>>;

    // In the background, one task per tile. The future ends with the tiles'
    // results folded by ReduceResult; a cancelled run has no result.
    static QFuture<BFResult> Start(Tiles tiles)
    {
        auto const run = std::make_shared<Shared>(std::move(tiles));
        QFuture<BFResult> const future = run->future.future();
        if (run->tiles.empty())
        {
            run->finish();
            return future;
        }
        for (size_t i = 0; i < run->tiles.size(); ++i)
            QThreadPool::globalInstance()->start([run] { run->work(); });
        return future;
    }

    // On the calling thread beside helpers on the pool, and waits. The
    // caller takes tiles too, so it waits only for tiles already begun,
    // never for a helper the pool has not started.
    static BFResult Run(Tiles tiles, int helpers)
    {
        auto const run = std::make_shared<Shared>(std::move(tiles));
        QFuture<BFResult> future = run->future.future();
        if (run->tiles.empty())
            return BFResult(BFResult::kSuccess);
        for (int i = 0; i < helpers && size_t(i) + 1 < run->tiles.size(); ++i)
            QThreadPool::globalInstance()->start([run] { run->work(); });
        run->work();
        future.waitForFinished();
        return future.result();
    }

private:
    struct Shared
    {
        explicit Shared(Tiles t) : tiles(std::move(t)), results(tiles.size())
        {
            future.reportStarted();
        }

        void work()
        {
            for (;;)
            {
                size_t const i = next.fetch_add(1);
                if (i >= tiles.size())
                    return;
                if (!future.isCanceled())
                    results[i] = ScaleTile<T>()(tiles[i]);
                // The last tile settled, by whichever task, ends the run.
                if (settled.fetch_add(1, std::memory_order_acq_rel) + 1 == tiles.size())
                    finish();
            }
        }

        void finish()
        {
            BFResult combined(BFResult::kSuccess);
            for (BFResult const& r : results)
                ReduceResult(combined, r);
            future.reportResult(combined);
            future.reportFinished();
        }

        Tiles const tiles;
        // Each written only by the task that took its tile.
        std::vector<BFResult> results;
        std::atomic<size_t> next{0};
        std::atomic<size_t> settled{0};
        QFutureInterface<BFResult> future;
    };
};

} // namespace amplon::ImageResize
