// The browser's grouped model over 100,000 items of one folder tree: a
// reset, a re-sort each way (one layout change), narrowing and widening a
// rating filter and tagging 5,000 selected items, beside a plain std::sort
// of the same keys (capture day, folder, file name) as the reference.
// BENCH_FIXED_TZ=1 sets TZ so that local times do not read the zone file
// again.
#include "FilterSortSettings.h"
#include "GroupedMediaItemsModel.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
constexpr int kItems = 100000;
constexpr int kTagged = 5000;

const MediaList& items()
{
    static const MediaList list = [] {
        MediaList result;
        uint32_t noise = 2024;
        for (int i = 0; i < kItems; ++i) {
            noise = noise * 1664525u + 1013904223u;
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
            const QString folder = QStringLiteral("/photos/%1/").arg(int(noise >> 8) % 40);
            item->setMediaFile(MediaFile(FilePathString(folder, QStringLiteral("IMG_%1.jpg").arg(i))));
            item->setStarRating(int(noise >> 4) % 6);
            item->setProperty(MPR_CaptureTime,
                              QDateTime(QDate(2020, 1, 1).addDays(int(noise >> 12) % 900), QTime(10, 0), Qt::UTC));
            item->setFilled(true);
            result.append(item);
        }
        return result;
    }();
    return list;
}

class BenchModel : public GroupedMediaItemsModel
{
protected:
    OrderedMediaCollection watchSource(const VirtualPath& path, bool recursive, bool* complete) override
    {
        if (complete)
            *complete = true;
        if (path.fragments().isEmpty())
            return OrderedMediaCollection();
        // The pool hands its answer out sorted by folder, as here.
        static const OrderedMediaCollection answer
            = buildCollection(pathCollectionParams(MPR_Path, UniPath(path, recursive ? 1 : 0)), items());
        return answer;
    }
};

void showAll(BenchModel& model)
{
    model.filterSortSettings()->setSortField(MediaItemsModel::PathRole);
    model.filterSortSettings()->setRating(0);
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/photos/")) });
}

void BM_GroupedModelResetsHundredThousand(benchmark::State& state)
{
    BenchModel model;
    showAll(model);
    for (auto _ : state) {
        model.resetModel();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["items"] = model.mediaItemCount();
}

// One re-sort each way, by capture day from folder order and back, each
// timed alone (the way back is set up outside the timing).
void resortFrom(benchmark::State& state, int from, int to)
{
    BenchModel model;
    showAll(model);
    for (auto _ : state) {
        state.PauseTiming();
        model.filterSortSettings()->setSortField(from);
        state.ResumeTiming();
        model.filterSortSettings()->setSortField(to);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_GroupedModelResortsHundredThousandByDay(benchmark::State& state)
{
    resortFrom(state, MediaItemsModel::PathRole, MediaItemsModel::CaptureTimeRole);
}

void BM_GroupedModelResortsHundredThousandByFolder(benchmark::State& state)
{
    resortFrom(state, MediaItemsModel::CaptureTimeRole, MediaItemsModel::PathRole);
}

void BM_ReferenceStdSortOfTheKeys(benchmark::State& state)
{
    using Key = std::tuple<QDate, QString, QString>;
    std::vector<Key> keys;
    for (const MediaItemPtr& item : items())
        keys.emplace_back(item->property(MPR_EditedCaptureTime).toDateTime().date(), item->filePath().folder(),
                          item->filePath().fileName());
    for (auto _ : state) {
        std::vector<Key> copy = keys;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_GroupedModelNarrowsARatingFilter(benchmark::State& state)
{
    BenchModel model;
    showAll(model);
    for (auto _ : state) {
        model.filterSortSettings()->setRating(3);
        state.PauseTiming();
        model.filterSortSettings()->setRating(0);
        state.ResumeTiming();
    }
}

void BM_GroupedModelWidensARatingFilter(benchmark::State& state)
{
    BenchModel model;
    showAll(model);
    for (auto _ : state) {
        state.PauseTiming();
        model.filterSortSettings()->setRating(3);
        state.ResumeTiming();
        model.filterSortSettings()->setRating(0);
    }
}

void BM_GroupedModelTagsFiveThousandSelected(benchmark::State& state)
{
    BenchModel model;
    showAll(model);
    QModelIndexList selected;
    for (int i = 0; i < kTagged; ++i)
        selected << model.indexForFlatRow(i * (kItems / kTagged));
    QStringList labels { QStringLiteral("Red"), QStringLiteral("Blue") };
    int round = 0;
    for (auto _ : state)
        model.setIndexesData(selected, labels.at(++round % 2), MediaItemsModel::ColorLabelRole);
}

} // namespace

BENCHMARK(BM_GroupedModelResetsHundredThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedModelResortsHundredThousandByDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedModelResortsHundredThousandByFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceStdSortOfTheKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedModelNarrowsARatingFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedModelWidensARatingFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedModelTagsFiveThousandSelected)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without TZ the C library reads /etc/localtime again for every local
    // time the date keys need (one stat per item); the program's own start
    // does not set it either, so the figure without it is the one a user
    // sees: run with TZ unset for that one.
    if (qEnvironmentVariableIsSet("BENCH_FIXED_TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
