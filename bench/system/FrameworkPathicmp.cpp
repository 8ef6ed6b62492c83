// Sorting 100,000 realistic photo paths with bf_pathicmp, beside QCollator in
// numeric, case-insensitive mode (the nearest library ordering).
#include "StringUtils.h"

#include <benchmark/benchmark.h>

#include <QCollator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The standard fixes the output of mt19937 for a given seed, and plain rng() % n replaces the
// library's distributions, whose results may differ between implementations. The list is thus
// repeatable, as long as the draws keep their order: one more or one fewer shifts all later paths.
std::vector<QString> makePaths(int count)
{
    std::mt19937 rng(20240714);
    // The list must not be empty, or the modulo divides by zero.
    auto pick = [&rng](const QStringList& list) { return list[int(rng() % unsigned(list.size()))]; };
    const QStringList roots = {"/home/anna/Pictures", "/home/anna/Pictures/Import", "/media/anna/EOS_DIGITAL/DCIM",
                               "/mnt/archive/Photos", "/home/anna/Desktop"};
    const QStringList events = {"Trip", "Birthday", "Wedding Anna & Tom", "Garden", "Zoo", "Hike"};
    const QStringList stems = {"IMG_", "DSC", "DSCF", "_MG_", "P", "DJI_", "GOPR"};
    const QStringList extensions = {".CR2", ".CR3", ".jpg", ".JPG", ".NEF", ".ARW", ".dng", ".heic"};
    std::vector<QString> paths;
    paths.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int year = 2010 + int(rng() % 14);
        const int month = 1 + int(rng() % 12);
        // Stopping at day 28 keeps the date valid in every month.
        const int day = 1 + int(rng() % 28);
        // One arg(year) fills both %2 places, giving for instance
        // /mnt/archive/Photos/2015/2015-03-07 Zoo.
        QString folder = QStringLiteral("%1/%2/%2-%3-%4 %5")
                             .arg(pick(roots))
                             .arg(year)
                             .arg(month, 2, 10, QLatin1Char('0'))
                             .arg(day, 2, 10, QLatin1Char('0'))
                             .arg(pick(events));
        if (rng() % 4 == 0)
            folder += QStringLiteral("/%1CANON").arg(100 + int(rng() % 20));
        const QString stem = pick(stems);
        // Numbers are zero-padded to a fixed width: 42 becomes DSC00042 but IMG_0042.
        const int digits = stem == QLatin1String("DSC") ? 5 : 4;
        QString name = stem + QStringLiteral("%1").arg(int(rng() % 10000), digits, 10, QLatin1Char('0'));
        if (rng() % 10 == 0)
            name += QStringLiteral(" (%1)").arg(2 + int(rng() % 3));
        paths.push_back(folder + QLatin1Char('/') + name + pick(extensions));
    }
    return paths;
}

const std::vector<QString>& paths()
{
    // Built on the first call and then shared, so both sorts start from the same paths in the same
    // order.
    static const std::vector<QString> list = makePaths(100000);
    return list;
}

void BM_SortPathIcmp(benchmark::State& state)
{
    for (auto _ : state) {
        // Each round needs a fresh unsorted copy. QString shares its text, so this copies handles
        // rather than characters.
        std::vector<QString> items = paths();
        // Testing for < 0 makes equal paths compare false both ways, as std::sort requires.
        std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) { return bf_pathicmp(a, b) < 0; });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths().size()));
}

void BM_SortQCollatorNumeric(benchmark::State& state)
{
    // Set up once outside the loop, so only its comparisons are timed. Numeric mode puts IMG_9
    // before IMG_10.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        std::vector<QString> items = paths();
        std::sort(items.begin(), items.end(),
                  [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths().size()));
}

BENCHMARK(BM_SortPathIcmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortQCollatorNumeric)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
