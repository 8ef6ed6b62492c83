// The saved selection coming back at a start while the browser's rows
// stream in: 20,000 photographs arrive 100 at a time, every other one saved
// as selected (10,000 ranges, the hardest shape for a selection), the last
// saved one current. Beside it, the same stream with nothing saved, and the
// same stream whose saved rows a plain selection takes batch by batch as
// they come (Qt's own cost of a growing selection: every inserted row looks
// at every selected range). Goal: the restore costs no more than that plain
// selection (restore_over_plain_select at most 1), its batches costing what
// their own rows cost.
#include "BenchHome.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "MediaItemsSelectionModel.h"
#include "SimpleMediaItemsModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 20000;
constexpr int kBatch = 100;

const MediaList& photographs()
{
    static const MediaList items = [] {
        MediaList list;
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(40, 30));
            item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/day/"), QStringLiteral("%1.jpg").arg(i))));
            item->setFilled(true);
            list << item;
        }
        return list;
    }();
    return items;
}

void saveSelection(bool some)
{
    QSettings settings;
    if (!some) {
        settings.remove(QStringLiteral("MediaItemsSelectionModel"));
        return;
    }
    QStringList ids;
    for (int i = 1; i < kItems; i += 2)
        ids << photographs().at(i)->id().toString();
    settings.setValue(QStringLiteral("MediaItemsSelectionModel/selected"), ids.join(QLatin1Char(',')));
    settings.setValue(QStringLiteral("MediaItemsSelectionModel/current"), ids.last());
}

struct StreamTimes
{
    double totalMs = 0;
    std::vector<double> batchMs;
};

enum class Run { Alone, PlainSelect, Restore };

// A start's model, its rows arriving batch by batch, each batch with the
// event loop's turn that follows it.
StreamTimes stream(Run run, bool* restored)
{
    saveSelection(run == Run::Restore);
    SimpleMediaItemsModel model;
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
    QApplication::processEvents();
    StreamTimes times;
    QElapsedTimer whole;
    whole.start();
    for (int first = 0; first < kItems; first += kBatch) {
        QElapsedTimer batch;
        batch.start();
        for (int i = first; i < first + kBatch; ++i)
            model.appendMediaItem(photographs().at(i));
        if (run == Run::PlainSelect && selection) {
            QItemSelection saved;
            for (int i = first + 1; i < first + kBatch; i += 2)
                saved.select(model.index(i, 0), model.index(i, 0));
            selection->QItemSelectionModel::select(saved, QItemSelectionModel::Select);
            if (first + kBatch >= kItems)
                selection->QItemSelectionModel::setCurrentIndex(model.index(kItems - 1, 0), QItemSelectionModel::NoUpdate);
        }
        QApplication::processEvents();
        times.batchMs.push_back(batch.nsecsElapsed() / 1e6);
    }
    times.totalMs = whole.nsecsElapsed() / 1e6;
    if (restored) {
        const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
        *restored = selection && current.isValid() && current.row() == kItems - 1
            && selection->selectedIndexes().size() == kItems / 2;
    }
    return times;
}

double meanOf(const std::vector<double>& values, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += values[i];
    return to > from ? sum / double(to - from) : 0;
}

void BM_RestoreWhileRowsStreamIn(benchmark::State& state)
{
    photographs();
    double restoreMs = 0;
    double streamMs = 0;
    double plainMs = 0;
    double early = 0;
    double late = 0;
    int runs = 0;
    for (auto _ : state) {
        // Interleaved: the stream alone, with the plain selection, then with
        // the restore.
        const StreamTimes alone = stream(Run::Alone, nullptr);
        bool selected = false;
        const StreamTimes plain = stream(Run::PlainSelect, &selected);
        bool restored = false;
        const StreamTimes withRestore = stream(Run::Restore, &restored);
        if (!selected || !restored) {
            state.SkipWithError("the saved selection did not come back");
            return;
        }
        const size_t tenth = withRestore.batchMs.size() / 10;
        early += meanOf(withRestore.batchMs, 0, tenth);
        late += meanOf(withRestore.batchMs, withRestore.batchMs.size() - tenth, withRestore.batchMs.size());
        restoreMs += withRestore.totalMs;
        streamMs += alone.totalMs;
        plainMs += plain.totalMs;
        state.SetIterationTime(withRestore.totalMs / 1000.0);
        ++runs;
    }
    state.counters["restore_stream_ms"] = restoreMs / runs;
    state.counters["stream_alone_ms"] = streamMs / runs;
    state.counters["plain_select_stream_ms"] = plainMs / runs;
    state.counters["restore_over_plain_select"] = restoreMs / std::max(plainMs, 1e-3);
    state.counters["early_batch_ms"] = early / runs;
    state.counters["late_batch_ms"] = late / runs;
    state.counters["late_over_early_batch"] = late / std::max(early, 1e-6);
}
BENCHMARK(BM_RestoreWhileRowsStreamIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
