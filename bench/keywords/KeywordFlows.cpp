// What a user feels of the keyword library: the All view of 20,000
// keywords shown (goal below 150 ms), beside a reference that only sorts
// their paths; and one keyword applied to 500 selected images (goal below
// 300 ms), beside a reference that writes the same keyword straight into
// the 500 items.
#include "GuiBenchMain.h"
#include "ImageMediaItem.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "MediaFile.h"
#include "MediaItemPropertyID.h"
#include "SimpleMediaItemsModel.h"
#include "VirtualPathsPoolPrivate.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Measures showing 20,000 keywords and applying one keyword to 500 images, each beside a cheaper
// reference. keywords() supplies distinct two-level paths spread over 40 topics: number 41 becomes
// Topic 1, Keyword 41. Both the plain sort and the widget order them with lastLevelLess, while the
// two image benchmarks each build their own FiveHundredImages before timing starts.
QList<VirtualPath> keywords(int count)
{
    QList<VirtualPath> out;
    for (int i = 0; i < count; ++i)
        out << VirtualPath(VirtualPath::KeywordScheme,
                           QStringList{ QStringLiteral("Topic %1").arg(i % 40), QStringLiteral("Keyword %1").arg(i) });
    return out;
}

// Looks at the last level alone, so the topic has no influence on the order. A path without
// fragments must not get here, since last() needs a non-empty list.
bool lastLevelLess(const VirtualPath& a, const VirtualPath& b)
{
    return a.fragments().last().localeAwareCompare(b.fragments().last()) < 0;
}

void BM_SortTwentyThousandPaths_Reference(benchmark::State& state)
{
    const QList<VirtualPath> all = keywords(20000);
    for (auto _ : state) {
        // The copy gives each iteration the unsorted list again. QList shares its data until
        // begin() detaches it, so the real copying is timed along with the sort.
        QList<VirtualPath> sorted = all;
        std::sort(sorted.begin(), sorted.end(), lastLevelLess);
        benchmark::DoNotOptimize(sorted.size());
    }
}
BENCHMARK(BM_SortTwentyThousandPaths_Reference)->Unit(benchmark::kMillisecond);

void BM_AllViewOfTwentyThousandKeywordsShown(benchmark::State& state)
{
    const QList<VirtualPath> all = keywords(20000);
    const QSet<VirtualPath> set(all.cbegin(), all.cend());
    for (auto _ : state) {
        KeywordFlowWidget flow;
        flow.setSortFunction(lastLevelLess);
        flow.resize(300, 800);
        flow.addKeywords(set);
        flow.show();
        // show() leaves much of the layout and painting to events, so handling them here brings
        // that work into the measurement.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(flow.chipCount());
        state.counters["chips"] = flow.chipCount();
    }
}
BENCHMARK(BM_AllViewOfTwentyThousandKeywordsShown)->Unit(benchmark::kMillisecond);

struct FiveHundredImages
{
    FiveHundredImages()
    {
        // The model is emptied first because the loop below relies on item i landing in row i when
        // it stores model.index(i, 0).
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (int i = 0; i < 500; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(40, 30));
            item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/bench/"), QStringLiteral("%1.jpg").arg(i))));
            item->setFilled(true);
            model.appendMediaItem(item);
            items << item;
            indexes << model.index(i, 0);
        }
    }
    SimpleMediaItemsModel model;
    MediaList items;
    QModelIndexList indexes;
};

void BM_WriteOneKeywordIntoFiveHundredItems_Reference(benchmark::State& state)
{
    FiveHundredImages images;
    int round = 0;
    for (auto _ : state) {
        // A new keyword in every round makes each write change the value instead of repeating the
        // previous one.
        const VirtualPath keyword(VirtualPath::KeywordScheme, { QStringLiteral("Ref %1").arg(round++) });
        for (const MediaItemPtr& item : qAsConst(images.items))
            item->setProperty(MPR_Keywords, QVariant::fromValue(KeywordPaths{ keyword }));
    }
}
BENCHMARK(BM_WriteOneKeywordIntoFiveHundredItems_Reference)->Unit(benchmark::kMillisecond);

void BM_ApplyOneKeywordToFiveHundredSelectedImages(benchmark::State& state)
{
    VirtualPathsPoolPrivate::reset();
    FiveHundredImages images;
    QTemporaryDir folder;
    // Declared after the images and the folder, the manager is destroyed before the model it
    // points to and before its directory is removed.
    KeywordManager manager(folder.path(), &images.model);
    // Events queued while the manager was set up are handled here, outside the timed loop.
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        const VirtualPath keyword(VirtualPath::KeywordScheme, { QStringLiteral("Applied %1").arg(round++) });
        manager.addKeywordsToImages({ keyword }, images.indexes);
    }
}
BENCHMARK(BM_ApplyOneKeywordToFiveHundredSelectedImages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
