// The thumbnail machinery's costs that a user feels while browsing a large
// folder, each beside a reference that does the least work of the same kind:
// - the re-sort of 50,000 thumbnails after the model sorted its rows (goal
//   under 200 ms), beside a plain sort of 50,000 precomputed keys;
// - the per-frame layout question of a grouped grid of 10,000 items in 1,000
//   groups (which thumbnails meet a screenful, where each of 300 lies), beside
//   the flat grid's arithmetic;
// - the render cache at its maximum: inserts that keep pruning, and the
//   memory it holds (pixels times four bytes), beside filling a plain hash.
#include "GuiBenchMain.h"
#include "PeakMemory.h"
#include "GroupTracker.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "ThumbnailRenderCache.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QHash>
#include <QPixmap>
#include <QStandardItemModel>
#include <QUuid>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int SortedItems = 50000;


void BM_ReferenceSortKeys50k(benchmark::State& state)
{
    std::vector<int> keys(SortedItems);
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < SortedItems; ++i)
            keys[i] = int(random() % 1000000);
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_ReferenceSortKeys50k)->Unit(benchmark::kMillisecond);

void BM_ThumbnailModelListResort50k(benchmark::State& state)
{
    QStandardItemModel items;
    for (int i = 0; i < SortedItems; ++i)
        items.appendRow(new QStandardItem(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))));
    std::vector<std::unique_ptr<ThumbnailModel>> models;
    ThumbnailModelList list;
    for (int i = 0; i < SortedItems; ++i) {
        models.push_back(std::make_unique<ThumbnailModel>(QPersistentModelIndex(items.index(i, 0))));
        list.insert(i, models.back().get());
    }
    Qt::SortOrder order = Qt::DescendingOrder;
    for (auto _ : state) {
        state.PauseTiming();
        items.sort(0, order);
        order = order == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
        state.ResumeTiming();
        list.sort();
        benchmark::DoNotOptimize(list.at(0));
    }
}
BENCHMARK(BM_ThumbnailModelListResort50k)->Unit(benchmark::kMillisecond);

// One screenful of a grid 1,200 wide in 6 columns (tile 199): 300 cells.
constexpr int VisibleCells = 300;

void layOutScreen(const ThumbnailGridGroup& grid, double top, benchmark::State& state)
{
    int first = 0;
    int last = 0;
    const int count = grid.thumbnailsIntersecting(QRectF(0, top, 1200, 10000), first, last);
    double sum = 0;
    for (int i = first; i < first + std::min(count, VisibleCells); ++i)
        sum += grid.geometryFor(i).y();
    benchmark::DoNotOptimize(sum);
    state.counters["cells"] = std::min(count, VisibleCells);
}

void BM_ReferenceFlatGridScreen(benchmark::State& state)
{
    ThumbnailGridGroup grid;
    grid.setViewportSize(QSize(1200, 800));
    grid.beginUpdate();
    for (int i = 0; i < 10000; ++i)
        grid.addRow();
    grid.endUpdate();
    double top = 0;
    for (auto _ : state) {
        layOutScreen(grid, top, state);
        top = top > 300000 ? 0 : top + 997;
    }
}
BENCHMARK(BM_ReferenceFlatGridScreen)->Unit(benchmark::kMicrosecond);

void BM_GroupedGridScreen10kIn1000Groups(benchmark::State& state)
{
    QStandardItemModel items;
    QGraphicsScene scene;
    auto* grid = new ThumbnailGridGroup;
    scene.addItem(grid);
    auto* tracker = new GroupTracker;
    QList<int> sizes;
    for (int g = 0; g < 1000; ++g)
        sizes.append(10);
    tracker->setGroupSizes(sizes);
    grid->setGroupTracker(tracker);
    grid->setViewportSize(QSize(1200, 800));
    for (int i = 0; i < 10000; ++i)
        grid->addRow();
    double top = 0;
    for (auto _ : state) {
        layOutScreen(*grid, top, state);
        top = top > 500000 ? 0 : top + 997;
    }
}
BENCHMARK(BM_GroupedGridScreen10kIn1000Groups)->Unit(benchmark::kMicrosecond);

// Thumbnails of 256 x 171 device pixels into a cache of 10 M pixels.
void BM_ReferenceHashOfPixmaps(benchmark::State& state)
{
    const QPixmap pixmap(256, 171);
    for (auto _ : state) {
        QHash<QUuid, QPixmap> hash;
        for (int i = 0; i < 2000; ++i) {
            hash.insert(QUuid::createUuid(), pixmap);
            if (hash.size() > 228)
                hash.erase(hash.begin());
        }
        benchmark::DoNotOptimize(hash.size());
    }
}
BENCHMARK(BM_ReferenceHashOfPixmaps)->Unit(benchmark::kMillisecond);

void BM_RenderCacheAtItsMaximum(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const double before = residentMemoryMB();
        ThumbnailRenderCache cache;
        cache.setMax(10000000);
        state.ResumeTiming();
        // Distinct pixmaps, as renders are.
        for (int i = 0; i < 2000; ++i) {
            QPixmap pixmap(256, 171);
            pixmap.fill(QColor::fromRgb(i % 256, 0, 0));
            cache.insert(QUuid::createUuid(), pixmap, false, (i % 3) == 0);
        }
        state.PauseTiming();
        state.counters["entries"] = cache.count();
        state.counters["pixels_M"] = cache.size() / 1e6;
        state.counters["bound_MB"] = cache.max() * 4 / 1048576.0;
        state.counters["resident_growth_MB"] = residentMemoryMB() - before;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenderCacheAtItsMaximum)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 thumbnails that hold no pixmaps (beyond the cache): their models'
// own memory, goal under 50 MB.
void BM_TenThousandHiddenThumbnails(benchmark::State& state)
{
    QStandardItemModel items;
    for (int i = 0; i < 10000; ++i)
        items.appendRow(new QStandardItem);
    for (auto _ : state) {
        state.PauseTiming();
        const double before = residentMemoryMB();
        state.ResumeTiming();
        std::vector<std::unique_ptr<ThumbnailModel>> models;
        ThumbnailModelList list;
        for (int i = 0; i < 10000; ++i) {
            models.push_back(std::make_unique<ThumbnailModel>(QPersistentModelIndex(items.index(i, 0))));
            list.insert(i, models.back().get());
        }
        state.PauseTiming();
        state.counters["resident_growth_MB"] = residentMemoryMB() - before;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TenThousandHiddenThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
