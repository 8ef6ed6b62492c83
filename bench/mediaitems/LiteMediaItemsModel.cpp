// The flat items model of the editor launches taking 20,000 items in
// slices (of 100 and of 10 items; the importer hands them over in slices),
// beside two plain references on the same list: the former way (a set of
// every shown row rebuilt for each slice) and building the set once for all
// the items. Then the row of each of the 20,000 items, as every change notice
// of an item asks for it, beside the former scan of the rows. Last, the
// removal of 10,000 of the 20,000 items (every other one, and the first half),
// beside a plain one-pass compaction of the same list.
#include "ImageMediaItem.h"
#include "SimpleMediaItemsModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace
{
constexpr int kItems = 20000;

const MediaList& items()
{
    static const MediaList list = [] {
        MediaList result;
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
            item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/photos/"), QStringLiteral("IMG_%1.jpg").arg(i))));
            item->setFilled(true);
            result.append(item);
        }
        return result;
    }();
    return list;
}

QVector<MediaList> slicesOf(int size)
{
    QVector<MediaList> result;
    for (int first = 0; first < kItems; first += size)
        result.append(items().mid(first, size));
    return result;
}

// Times act alone, on a new model that prepare readied, each round.
template <typename Prepare, typename Act>
void timeOnFreshModels(benchmark::State& state, Prepare prepare, Act act)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<SimpleMediaItemsModel>();
        prepare(*model);
        state.ResumeTiming();
        act(*model);
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void BM_LiteModelTakesTwentyThousandInSlices(benchmark::State& state)
{
    const QVector<MediaList> slices = slicesOf(int(state.range(0)));
    timeOnFreshModels(
        state,
        [](SimpleMediaItemsModel& model) {
            while (model.rowCount() > 0)
                model.removeMediaItemAt(model.index(0, 0));
        },
        [&slices](SimpleMediaItemsModel& model) {
            for (const MediaList& slice : slices)
                model.addMediaItems(slice);
        });
}

void BM_ReferenceRebuildsTheSetForEverySlice(benchmark::State& state)
{
    const QVector<MediaList> slices = slicesOf(int(state.range(0)));
    for (auto _ : state) {
        MediaList shownRows;
        for (const MediaList& slice : slices) {
            QSet<const MediaItem*> shown;
            for (const MediaItemPtr& item : qAsConst(shownRows))
                shown.insert(item.get());
            for (const MediaItemPtr& item : slice)
                if (!shown.contains(item.get())) {
                    shown.insert(item.get());
                    shownRows.append(item);
                }
        }
        benchmark::DoNotOptimize(shownRows.size());
    }
}

void BM_ReferenceBuildsTheSetOnce(benchmark::State& state)
{
    const QVector<MediaList> slices = slicesOf(int(state.range(0)));
    for (auto _ : state) {
        MediaList shownRows;
        QSet<const MediaItem*> shown;
        for (const MediaList& slice : slices)
            for (const MediaItemPtr& item : slice)
                if (!shown.contains(item.get())) {
                    shown.insert(item.get());
                    shownRows.append(item);
                }
        benchmark::DoNotOptimize(shownRows.size());
    }
}

void BM_LiteModelFindsTheRowOfEachOfTwentyThousand(benchmark::State& state)
{
    SimpleMediaItemsModel model;
    model.addMediaItems(items());
    for (auto _ : state) {
        int sum = 0;
        for (const MediaItemPtr& item : items())
            sum += model.indexOfMediaItem(item).row();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ReferenceScansTheRowsForEachOfTwentyThousand(benchmark::State& state)
{
    const MediaList& rows = items();
    for (auto _ : state) {
        int sum = 0;
        for (const MediaItemPtr& item : rows)
            for (int row = 0; row < rows.size(); ++row)
                if (rows.at(row).get() == item.get()) {
                    sum += row;
                    break;
                }
        benchmark::DoNotOptimize(sum);
    }
}

// Every other item (argument 0: 10,000 runs of one row) or the first half
// (argument 1: one run).
MediaList halfOfTheItems(bool contiguous)
{
    MediaList result;
    for (int i = 0; i < kItems; ++i)
        if (contiguous ? i < kItems / 2 : i % 2 == 0)
            result.append(items().at(i));
    return result;
}

void BM_LiteModelRemovesTenThousandOfTwentyThousand(benchmark::State& state)
{
    const MediaList gone = halfOfTheItems(state.range(0) == 1);
    timeOnFreshModels(
        state, [](SimpleMediaItemsModel& model) { model.addMediaItems(items()); },
        [&gone](SimpleMediaItemsModel& model) { model.removeMediaItems(gone); });
}

void BM_ReferenceCompactsTheListOnce(benchmark::State& state)
{
    const MediaList gone = halfOfTheItems(state.range(0) == 1);
    for (auto _ : state) {
        state.PauseTiming();
        MediaList rows = items();
        rows.detach();
        state.ResumeTiming();
        QSet<QUuid> ids;
        for (const MediaItemPtr& item : gone)
            ids.insert(item->id());
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&ids](const MediaItemPtr& item) { return ids.contains(item->id()); }),
                   rows.end());
        benchmark::DoNotOptimize(rows.size());
    }
}

} // namespace

BENCHMARK(BM_LiteModelTakesTwentyThousandInSlices)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceRebuildsTheSetForEverySlice)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceBuildsTheSetOnce)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteModelFindsTheRowOfEachOfTwentyThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceScansTheRowsForEachOfTwentyThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteModelRemovesTenThousandOfTwentyThousand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceCompactsTheListOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
