// Assigning one keyword to 10,000 items and undoing it through the catalog-wide
// undo (the item copies before and after, the step, the restore through the
// item updates), beside a reference that only writes the new and then the old
// keywords into the same items.
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUndoable.h"
#include "MediaItemsUpdaterPrivate.h"
#include "Undoer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 10000;

struct ItemModelStandIn : MediaItemHandler<2>
{
};

MediaList makeItems()
{
    MediaList items;
    for (int i = 0; i < kItems; ++i)
        items << std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    return items;
}

const KeywordPaths kAssigned { VirtualPath(VirtualPath::KeywordScheme, QStringList { "Travel", "Rome" }) };

void BM_ReferenceWriteAndRestore(benchmark::State& state)
{
    const MediaList items = makeItems();
    for (auto _ : state) {
        for (const MediaItemPtr& item : items) {
            const QVariant old = item->property(MPR_Keywords);
            item->setProperty(MPR_Keywords, QVariant::fromValue(kAssigned));
            item->setProperty(MPR_Keywords, old);
        }
    }
}

void BM_AssignAndUndo(benchmark::State& state)
{
    const MediaList items = makeItems();
    ItemModelStandIn model;
    Undoer undoer;
    MediaItemsUndoable undoable;
    undoer.registerUndoable(&undoable);
    for (auto _ : state) {
        for (const MediaItemPtr& item : items)
            MediaItemsUpdaterPrivate::updateMediaItemProperty(&model, item, MPR_Keywords, QVariant::fromValue(kAssigned));
        undoer.commit(undoable.id());
        if (!undoer.undo())
            state.SkipWithError("nothing to undo");
        if (!items.first()->virtualPaths().keywords().isEmpty())
            state.SkipWithError("the keyword stayed");
        undoer.clearStack();
    }
}

} // namespace

BENCHMARK(BM_ReferenceWriteAndRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignAndUndo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // As in the program, Qt's debug channel (the undoer's state dumps) goes nowhere.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
