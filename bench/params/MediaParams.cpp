// Parameter lookups and the render hash of a full edit, each beside a plain
// QVariantMap doing the same amount of work.
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <QDataStream>
#include <QIODevice>
#include <QVariantMap>

#include <benchmark/benchmark.h>

namespace {
// Builds one edit with many stored values, turns it into plain maps holding the same values, and
// times a lookup and a hash on each form. fullEdit feeds fullMaps, so a benchmark and its baseline
// see equal data, and both are made ahead of the timed loops. The ids and defaults come from the
// parameter registry, so main has to register the parameters before the benchmark bodies run.
const int kLayers = 5;

// Five layers, each storing a few dozen adjustments, plus global values.
MediaParams fullEdit()
{
    MediaParams edit;
    const QList<int> ids = ParameterRegistry::instance().parameterIds();
    for (int layer = 0; layer < kLayers; ++layer) {
        if (layer > 0)
            edit.appendLayer();
        // Starting at the layer's index with a stride of 7 gives each layer its own positions:
        // layer 0 takes 0, 7, 14 and layer 1 takes 1, 8, 15. On layer 2 an int default of 10
        // becomes 13 and a double default of 0.0 becomes 0.75. Other types are passed over.
        for (int i = layer; i < ids.size(); i += 7) {
            const int key = ids.at(i);
            const QVariant base = ParameterRegistry::instance().defaultValue(key);
            if (base.userType() == QMetaType::Int)
                edit.setValue(key, base.toInt() + layer + 1);
            else if (base.userType() == QMetaType::Double)
                edit.setValue(key, base.toDouble() + 0.25 * (layer + 1));
        }
    }
    return edit;
}

// The same values as maps of text keys, one map per layer.
QList<QVariantMap> fullMaps(const MediaParams &edit)
{
    QList<QVariantMap> maps;
    for (int layer = 0; layer < edit.layerCount(); ++layer) {
        QVariantMap map;
        // Goes through every registered id, not just those the layer stores, so each map is as
        // large as the registry.
        for (int key : ParameterRegistry::instance().parameterIds())
            map.insert(MediaParams::keyToString(key), edit.value(key, layer));
        maps.append(map);
    }
    return maps;
}

void BM_ValueLookup(benchmark::State &state)
{
    const MediaParams edit = fullEdit();
    const QList<int> ids = ParameterRegistry::instance().parameterIds();
    for (auto _ : state) {
        for (int key : ids)
            benchmark::DoNotOptimize(edit.value(key, 2));
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}
BENCHMARK(BM_ValueLookup);

void BM_ValueLookupBaselineVariantMap(benchmark::State &state)
{
    const QList<QVariantMap> maps = fullMaps(fullEdit());
    // The text keys are made ahead of the loop, so the baseline pays for the map search and not
    // for keyToString.
    QStringList keys;
    for (int key : ParameterRegistry::instance().parameterIds())
        keys.append(MediaParams::keyToString(key));
    for (auto _ : state) {
        for (const QString &key : keys)
            benchmark::DoNotOptimize(maps.at(2).value(key));
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_ValueLookupBaselineVariantMap);

void BM_RenderHash(benchmark::State &state)
{
    const MediaParams edit = fullEdit();
    for (auto _ : state)
        benchmark::DoNotOptimize(edit.renderHash());
}
BENCHMARK(BM_RenderHash)->Unit(benchmark::kMicrosecond);

// Streaming every value of five full maps and hashing the bytes.
void BM_RenderHashBaselineVariantMap(benchmark::State &state)
{
    const QList<QVariantMap> maps = fullMaps(fullEdit());
    for (auto _ : state) {
        QByteArray buffer;
        // Reserving up front keeps repeated growth of the buffer out of the measurement while the
        // output stays below this size.
        buffer.reserve(2000000);
        {
            QDataStream stream(&buffer, QIODevice::WriteOnly);
            for (const QVariantMap &map : maps) {
                for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                    stream << it.value();
            }
        }
        benchmark::DoNotOptimize(qHash(buffer, 0));
    }
}
BENCHMARK(BM_RenderHashBaselineVariantMap)->Unit(benchmark::kMicrosecond);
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
