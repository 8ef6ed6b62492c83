// Packing and unpacking a 500-step edit history, beside a plain list of
// QVariantMaps holding the same values, written with QDataStream and
// qCompress.
#include "BoundedDecompressor.h"
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "ParameterRegistry.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <benchmark/benchmark.h>

namespace {
// Builds one long edit history on first use and times packing, loading and unpacking it, then does
// the same work on a list of maps taken from its entries. theHistory is the shared source, read
// ahead of the timed loops so that building it is not measured. The last pair of benchmarks
// isolates decompression by running two inflaters on the bytes inside a stored record. main must
// register the parameters before the first call, because the history is built from the registry
// and then kept for the whole process.
const int kSteps = 500;

// Every step changes a few adjustments; now and then a layer is added.
MediaParamsHistory history()
{
    const QList<int> ids = ParameterRegistry::instance().parameterIds();
    QList<int> numeric;
    for (int key : ids) {
        const int type = ParameterRegistry::instance().parameterAttribute(key);
        // Only persistent int and double parameters are taken. The steps below pick from this list
        // by remainder, so it must not be empty.
        if ((type == QMetaType::Int || type == QMetaType::Double) && ParameterRegistry::instance().isPersistent(key))
            numeric << key;
    }
    MediaParamsHistory result;
    for (int step = 0; step < kSteps; ++step) {
        for (int k = 0; k < 3; ++k) {
            // Step 10 gives the sums 70, 83 and 96 before the remainder, and the next step moves
            // each of them on by 7.
            const int key = numeric.at((step * 7 + k * 13) % numeric.size());
            const QVariant base = ParameterRegistry::instance().defaultValue(key);
            // The offset runs from 1 to 50 and then starts again, so it is never zero: step 57
            // adds 8 to an int default and 0.08 to a double one.
            if (base.userType() == QMetaType::Int)
                result.setValue(key, base.toInt() + step % 50 + 1);
            else
                result.setValue(key, base.toDouble() + 0.01 * (step % 50 + 1));
        }
        // True at steps 99, 199, 299, 399 and 499. The layer is added to a copy that then replaces
        // the current settings, ahead of the addEntry call for the same step.
        if (step % 100 == 99) {
            MediaParams layered = result.params();
            layered.appendLayer();
            result.applySettings(layered, MediaParamsHistory::Replace);
        }
        // Both marks take the same number, so step 142 is described as Exposure;+0.42;1.42.
        result.addEntry(0, QStringLiteral("Exposure;+0.%1;1.%1").arg(step % 100));
    }
    return result;
}

const MediaParamsHistory &theHistory()
{
    // A function-local static is built at the first call and not at program start, when main has
    // not yet registered the parameters.
    static const MediaParamsHistory h = history();
    return h;
}

// The same steps as maps of text keys, one map per layer, with the description.
QList<QVariantMap> theMaps()
{
    QList<QVariantMap> maps;
    for (const MediaParamsHistoryEntry &entry : theHistory().entries().list) {
        QVariantMap step;
        step.insert(QStringLiteral("desc"), entry.description);
        QVariantList layers;
        for (const MediaParams::Layer &layer : entry.params.layers()) {
            QVariantMap values;
            // Copies just the values a layer stores, so these maps grow with the changes made and
            // not with the size of the registry.
            for (auto it = layer.values.constBegin(); it != layer.values.constEnd(); ++it)
                values.insert(MediaParams::keyToString(it.key()), it.value());
            layers << values;
        }
        step.insert(QStringLiteral("layers"), layers);
        maps << step;
    }
    return maps;
}

QByteArray packMaps(const QList<QVariantMap> &maps)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << maps;
    return qCompress(bytes, 8);
}

void BM_HistoryPack(benchmark::State &state)
{
    const MediaParamsHistory &h = theHistory();
    qint64 size = 0;
    for (auto _ : state) {
        // The argument picks the form: 1 packs with compression, 0 without.
        const MediaParamsHistoryRecord record = h.serialize(state.range(0) != 0);
        size = record.history.size();
        benchmark::DoNotOptimize(record.history.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_HistoryPack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_HistoryUnpack(benchmark::State &state)
{
    const bool compress = state.range(0) != 0;
    const MediaParamsHistoryRecord record = theHistory().serialize(compress);
    for (auto _ : state) {
        // A new object each round, so nothing expanded in an earlier round is reused. With the
        // argument 1 this differs from BM_HistoryLoadPacked only in asking for the index
        // afterwards, where that one asks for the layer count.
        MediaParamsHistory read;
        read.deserialize(MediaParamsHistoryRecord(record.history, record.params, compress));
        benchmark::DoNotOptimize(read.index());
    }
}
BENCHMARK(BM_HistoryUnpack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Loading without expansion, as the catalog does for every item.
void BM_HistoryLoadPacked(benchmark::State &state)
{
    const MediaParamsHistoryRecord record = theHistory().serialize(true);
    for (auto _ : state) {
        MediaParamsHistory read;
        read.deserialize(MediaParamsHistoryRecord(record.history, record.params, true));
        benchmark::DoNotOptimize(read.params().layerCount());
    }
}
BENCHMARK(BM_HistoryLoadPacked)->Unit(benchmark::kMicrosecond);

void BM_BaselineMapListPack(benchmark::State &state)
{
    const QList<QVariantMap> maps = theMaps();
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = packMaps(maps);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_BaselineMapListPack)->Unit(benchmark::kMillisecond);

void BM_BaselineMapListUnpack(benchmark::State &state)
{
    const QByteArray packed = packMaps(theMaps());
    for (auto _ : state) {
        // Inflating and reading the stream are both timed; packing was done once, before the loop.
        const QByteArray bytes = qUncompress(packed);
        QDataStream stream(bytes);
        QList<QVariantMap> maps;
        stream >> maps;
        benchmark::DoNotOptimize(maps.size());
    }
}
BENCHMARK(BM_BaselineMapListUnpack)->Unit(benchmark::kMillisecond);

// The inflater of stored histories beside qUncompress, on the same inner document.
QByteArray innerCompressed()
{
    // The record's bytes are a JSON object whose history member is base64 text, and decoding that
    // gives the compressed inner document. qUncompress takes zlib data behind a four-byte length,
    // so the comparison depends on the document having that form.
    const QJsonObject outer = QJsonDocument::fromJson(theHistory().serialize(true).history).object();
    return QByteArray::fromBase64(outer.value(QStringLiteral("history")).toString().toUtf8());
}

void BM_BoundedDecompress(benchmark::State &state)
{
    const QByteArray compressed = innerCompressed();
    qint64 size = 0;
    for (auto _ : state) {
        QByteArray out;
        BoundedDecompressor::uncompress(compressed, MediaParamsHistory::kMaxExpandedBytes, &out);
        size = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    // The rate counts expanded bytes, as in the qUncompress baseline, so the two can be compared
    // directly.
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BoundedDecompress)->Unit(benchmark::kMicrosecond);

void BM_BaselineQUncompress(benchmark::State &state)
{
    const QByteArray compressed = innerCompressed();
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray out = qUncompress(compressed);
        size = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BaselineQUncompress)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
