// Virtual paths at the sizes of a large catalog: a keyword tree of 5,000
// three-level keywords built into a preset (ancestors and level index
// included), beside the same encoded texts put into a sorted std::set; and
// one keyword given to 10,000 items and taken away again (a keyword
// assignment and its undo through the updater, every change announced),
// beside the same sets changed in a plain loop without announcements.
#include "ImageMediaItem.h"
#include "VirtualPaths.h"
#include "VirtualPathsPreset.h"
#include "VirtualPathsUpdaterPrivate.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <set>
#include <string>

namespace {

// Compares two catalog operations with plain container work of the same size: building a keyword
// tree, and giving a keyword to many items and taking it away. makeKeywords and makeItems prepare
// the data before the timed loops. The tree benchmarks start from an empty container in each
// iteration, whereas the item benchmarks reuse their items and depend on each round undoing its
// own change.
const int kKeywords = 5000;
const int kItems = 10000;

// Integer division nests the levels: 500 keywords share a group and 25 share a topic, which gives
// 10 groups of 20 topics. Number 1234, for example, becomes Group 2, Topic 49, Keyword 1234.
VirtualPathList makeKeywords()
{
    VirtualPathList paths;
    for (int i = 0; i < kKeywords; ++i) {
        paths << VirtualPath(VirtualPath::KeywordScheme,
                             QStringList { QStringLiteral("Group %1").arg(i / 500), QStringLiteral("Topic %1").arg(i / 25),
                                           QStringLiteral("Keyword %1").arg(i) });
    }
    return paths;
}

// Every item already holds one unrelated keyword, so adding and removing the tested one works on a
// set that is not empty.
MediaList makeItems()
{
    MediaList items;
    const VirtualPath held(VirtualPath::KeywordScheme, QStringLiteral("held"));
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
        item->setMasterId(item->id());
        item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/photos/"), QStringLiteral("IMG_%1.JPG").arg(i))));
        item->setVirtualPaths(VirtualPaths(VirtualPathList { held }));
        items << item;
    }
    return items;
}

void BM_PresetTreeOf5000Keywords(benchmark::State& state)
{
    const VirtualPathList keywords = makeKeywords();
    for (auto _ : state) {
        // A new preset per iteration means that all 5,000 keywords are really inserted; in a
        // reused one they would already be present.
        VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString());
        for (const VirtualPath& keyword : keywords)
            preset.add(keyword);
        benchmark::DoNotOptimize(preset.size());
    }
}
BENCHMARK(BM_PresetTreeOf5000Keywords)->Unit(benchmark::kMillisecond);

void BM_Reference_SortedSetOf5000Texts(benchmark::State& state)
{
    // The texts are encoded before the loop, so the reference times the sorted insertion and not
    // the conversion to strings.
    std::vector<std::string> texts;
    for (const VirtualPath& keyword : makeKeywords())
        texts.push_back(keyword.toString().toStdString());
    for (auto _ : state) {
        std::set<std::string> sorted(texts.begin(), texts.end());
        benchmark::DoNotOptimize(sorted.size());
    }
}
BENCHMARK(BM_Reference_SortedSetOf5000Texts)->Unit(benchmark::kMillisecond);

void BM_AssignKeywordTo10000ItemsAndUndo(benchmark::State& state)
{
    const MediaList items = makeItems();
    VirtualPathsUpdaterPrivate updater;
    const VirtualPath keyword(VirtualPath::KeywordScheme, QStringList { "People", "family" });
    for (auto _ : state) {
        updater.copyVirtualPathToItems(keyword, items);
        // Removing the keyword restores the items for the next iteration; otherwise later rounds
        // would assign a keyword that the items already have.
        updater.removeVirtualPathFromItems(keyword, items);
    }
    // Checked once after the loop and on the first item only, which keeps the check out of the
    // timing.
    if (items.first()->virtualPaths().contains(keyword))
        state.SkipWithError("the keyword was not taken away");
}
BENCHMARK(BM_AssignKeywordTo10000ItemsAndUndo)->Unit(benchmark::kMillisecond);

void BM_Reference_PlainSetsOf10000Items(benchmark::State& state)
{
    const MediaList items = makeItems();
    const VirtualPath keyword(VirtualPath::KeywordScheme, QStringList { "People", "family" });
    for (auto _ : state) {
        for (const MediaItemPtr& item : items) {
            // The paths are changed in a local copy and take effect on the item only through
            // setVirtualPaths.
            VirtualPaths paths = item->virtualPaths();
            paths.insert(keyword);
            item->setVirtualPaths(paths);
        }
        for (const MediaItemPtr& item : items) {
            // Removal takes out the keyword set, drops the one keyword and puts the rest back, so
            // the held keyword survives each round.
            QSet<VirtualPath> own = item->virtualPaths().keywords();
            own.remove(keyword);
            VirtualPaths paths = item->virtualPaths();
            paths.setKeywords(own);
            item->setVirtualPaths(paths);
        }
    }
}
BENCHMARK(BM_Reference_PlainSetsOf10000Items)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
