// A read's rows waiting for a busy watcher: the reader adds batch after
// batch of 100 rows (an integer, a file name, a real, a NULL) to the block
// the watcher will take. Beside it, as the yardstick, the same values and
// texts appended to a plain vector and a byte array in the same run. The
// block's cost per row must not grow with the rows already waiting (goal:
// within 1.5x of the yardstick at 2,000 batches; a block copied whole at
// each batch takes some 300x).
#include "DBRows.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace {

const char kName[] = "IMG_1234.jpg";
const int kNameBytes = int(std::strlen(kName));
const int kBatchRows = 100;

void BM_RowBlockTakesBatches(benchmark::State& state)
{
    const int batches = int(state.range(0));
    for (auto _ : state) {
        DBRows pending(4);
        for (int b = 0; b < batches; ++b) {
            DBRows batch(4);
            for (int r = 0; r < kBatchRows; ++r) {
                batch.appendInteger(r);
                batch.appendText(kName, kNameBytes);
                batch.appendReal(r * 0.5);
                batch.appendNull();
            }
            if (pending.isEmpty())
                pending = batch;
            else
                pending.append(batch);
        }
        benchmark::DoNotOptimize(pending.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(batches) * kBatchRows);
}

struct Value
{
    qint64 kind;
    qint64 bits;
};

void BM_PlainVectorTakesTheSameValues(benchmark::State& state)
{
    const int batches = int(state.range(0));
    for (auto _ : state) {
        std::vector<Value> values;
        QByteArray texts;
        for (int b = 0; b < batches; ++b) {
            for (int r = 0; r < kBatchRows; ++r) {
                values.push_back({1, r});
                values.push_back({3, texts.size()});
                texts.append(kName, kNameBytes);
                values.push_back({2, qint64(r * 0.5)});
                values.push_back({0, 0});
            }
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(batches) * kBatchRows);
}

} // namespace

BENCHMARK(BM_RowBlockTakesBatches)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVectorTakesTheSameValues)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
