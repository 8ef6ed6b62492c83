// What a user feels of the folder tree with 10,000 folders (100 folders of
// 100 subfolders under one bookmark): expanding a folder and the whole tree,
// and a letter typed into the filter field (goals below 100 ms), beside a
// reference that sorts the 10,000 names; and choosing a folder of 10,000
// images until the browser model holds them (goal below 200 ms), beside the
// model's own reset of those items.
#include "GuiBenchMain.h"
#include "FilterSortSettings.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderView.h"
#include "GroupedMediaItemsModel.h"
#include "IVolumeSource.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "StorageVolume.h"

#include <QApplication>
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// One Tree, made on first use, holds the folder view, its proxy and a browser model, and every
// benchmark that works on the view shares it. Expansion, filter and selection therefore carry over
// from one benchmark to the next, so each one first brings the view to the state it needs, outside
// the timed part. The folders are only strings handed to the folder model, and the images are made
// in memory. The two references use data or a model of their own and leave the shared tree alone.
constexpr int kFolders = 100;
constexpr int kSubfolders = 100;
constexpr int kItems = 10000;

// Reports just the volume that holds the given path, looked up once at construction, so the
// machine's other mounts do not enter the tree.
class OneVolume : public IVolumeSource
{
public:
    explicit OneVolume(const QString& path)
        : volume_(QStorageInfo(path))
    {
    }
    QList<StorageVolume> mountedVolumes() const override { return { volume_ }; }

private:
    StorageVolume volume_;
};

// Made once and shared by both browser models, so neither pays for the items again.
const MediaList& items()
{
    static const MediaList list = [] {
        MediaList result;
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
            item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/photos/big/"), QStringLiteral("IMG_%1.jpg").arg(i))));
            // Capture times lie 7 seconds apart, so no two items tie in a sort by time. Item 9999
            // is 69,993 seconds after midnight, at 19:26:33 on the same day.
            item->setProperty(MPR_CaptureTime, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 7));
            item->setFilled(true);
            result.append(item);
        }
        return result;
    }();
    return list;
}

// The browser model answering every folder with the same 10,000 items, as
// the pool does once it holds them.
class BenchModel : public GroupedMediaItemsModel
{
protected:
    // Answers at once and reports the answer as complete, so the model has no later delivery to
    // wait for. Only an empty path gets an empty collection.
    OrderedMediaCollection watchSource(const VirtualPath& path, bool recursive, bool* complete) override
    {
        if (complete)
            *complete = true;
        if (path.fragments().isEmpty())
            return OrderedMediaCollection();
        // Built at the first request with a path and then handed out again, also to the other
        // model, so later rounds do not time the building of the collection.
        static const OrderedMediaCollection answer = buildCollection(
            pathCollectionParams(MPR_Path, UniPath(VirtualPath::parseFolder(QStringLiteral("/photos/big/")), recursive ? 1 : 0)),
            items());
        return answer;
    }
};

// One bookmark holding the 10,000 folders the catalog lists.
struct Tree
{
    Tree()
        : volume(QDir::cleanPath(home.path()))
    {
        root = QDir::cleanPath(home.path()) + QStringLiteral("/library");
        // Only this folder exists on disk, for the bookmark to point at. The 10,000 below it are
        // never created.
        QDir().mkpath(root);
        FolderView::Services services;
        services.volumeSource = &volume;
        // With scanning off, the subfolders come from the list given to onFoldersRetrieved below.
        services.folderModelLaunchFlags = FolderItemsModel::ScanningOff;
        services.warn = [](const QString&, const QString&) {};
        services.prompts.warn = services.warn;
        view = std::make_unique<FolderView>(nullptr, nullptr, nullptr, nullptr, services);
        view->initialize(&model, nullptr, nullptr, nullptr, nullptr, nullptr);
        view->resize(300, 900);
        view->show();
        // The bookmark is made once its probe has answered on the pool.
        bool bookmarked = false;
        view->addRootPath(root, [&bookmarked](const QModelIndex&) { bookmarked = true; });
        // Sleeps between events instead of spinning. The loop must not end before the callback has
        // run, because the callback writes to a local variable by reference.
        while (!bookmarked)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QStringList folders;
        // The shoot number runs on across the folders, so no two shoots share a name: folder 3
        // holds Shoot 300 to Shoot 399.
        for (int f = 0; f < kFolders; ++f)
            for (int s = 0; s < kSubfolders; ++s)
                folders << QStringLiteral("%1/Folder %2/Shoot %3/").arg(root).arg(f).arg(f * kSubfolders + s);
        view->folderModel()->onFoldersRetrieved(folders);
        QCoreApplication::processEvents();
        // The view works with proxy indexes, so the folder model's index has to be mapped before
        // it can be expanded or used as a parent.
        rootIndex = view->proxyModel()->mapFromSource(view->folderModel()->indexForPath(root, 0));
    }

    // Here f is a row in the proxy's current order, which need not be the number in the folder's
    // name.
    QModelIndex folder(int f) const { return view->proxyModel()->index(f, 0, rootIndex); }

    // The order of these members matters: home must exist before volume reads its path, and view
    // must be destroyed before the model and the volume it holds pointers to.
    QTemporaryDir home;
    OneVolume volume;
    QString root;
    BenchModel model;
    std::unique_ptr<FolderView> view;
    QModelIndex rootIndex;
};

// Made on the first call and not as a global, since a widget cannot be created before the
// QApplication.
Tree& tree()
{
    static Tree shared;
    return shared;
}

void BM_ReferenceSortTenThousandFolderNames(benchmark::State& state)
{
    QStringList names;
    // 7919 shares no factor with 10,000, so every number from 0 to 9999 comes up once in a
    // scattered order: 0, 7919, 5838 and so on.
    for (int i = 0; i < kFolders * kSubfolders; ++i)
        names << QStringLiteral("Shoot %1").arg((i * 7919) % (kFolders * kSubfolders));
    for (auto _ : state) {
        // A new copy each round, or every round after the first would sort names already in order.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        benchmark::DoNotOptimize(sorted.size());
    }
}
BENCHMARK(BM_ReferenceSortTenThousandFolderNames)->Unit(benchmark::kMillisecond);

void BM_ExpandAFolderOfAHundredInTheTenThousandTree(benchmark::State& state)
{
    Tree& t = tree();
    t.view->collapseAll();
    t.view->expand(t.rootIndex);
    QCoreApplication::processEvents();
    int f = 0;
    for (auto _ : state) {
        // Moves on to the next row each round and starts again at row 0 after row 99.
        const QModelIndex folder = t.folder(f++ % kFolders);
        t.view->expand(folder);
        // Laid out and painted, as the user sees it.
        t.view->viewport()->repaint();
        benchmark::DoNotOptimize(t.view->sizeHint().height());
        // Closing the folder is not timed, and it lets each round start with only the root open.
        state.PauseTiming();
        t.view->collapse(folder);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = t.view->proxyModel()->rowCount(t.rootIndex);
}
BENCHMARK(BM_ExpandAFolderOfAHundredInTheTenThousandTree)->Unit(benchmark::kMillisecond);

void BM_ExpandTheWholeTenThousandTree(benchmark::State& state)
{
    Tree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        t.view->collapseAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        t.view->expandRecursively(t.rootIndex);
        t.view->viewport()->repaint();
        benchmark::DoNotOptimize(t.view->sizeHint().height());
    }
}
BENCHMARK(BM_ExpandTheWholeTenThousandTree)->Unit(benchmark::kMillisecond);

void BM_TypeALetterInTheFilterOfTheTenThousandTree(benchmark::State& state)
{
    Tree& t = tree();
    t.view->collapseAll();
    t.view->expand(t.rootIndex);
    QCoreApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        // "Shoot 77" narrows to a few hundred folders; the empty text brings
        // all back: both are a keystroke.
        t.view->setFilterText(typed ? QString() : QStringLiteral("Shoot 77"));
        // The first round sets the text and the second clears it, so the reported time is a mean
        // of both. The names containing the text are Shoot 77, 770 to 779 and 7700 to 7799, 111 in
        // all.
        typed = !typed;
        t.view->viewport()->repaint();
        benchmark::DoNotOptimize(t.view->proxyModel()->rowCount(t.rootIndex));
    }
    // An odd number of rounds ends with the text still set, which would leave the next user of the
    // shared tree with fewer rows.
    t.view->setFilterText(QString());
}
BENCHMARK(BM_TypeALetterInTheFilterOfTheTenThousandTree)->Unit(benchmark::kMillisecond);

void BM_ReferenceModelResetOfTenThousandItems(benchmark::State& state)
{
    BenchModel model;
    // The path is set and its events are handled before the loop, so the rounds time the reset
    // alone.
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/photos/big/")) });
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model.resetModel();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["items"] = model.mediaItemCount();
}
BENCHMARK(BM_ReferenceModelResetOfTenThousandItems)->Unit(benchmark::kMillisecond);

void BM_ChooseAFolderOfTenThousandItems(benchmark::State& state)
{
    Tree& t = tree();
    t.view->expand(t.rootIndex);
    QCoreApplication::processEvents();
    int f = 0;
    for (auto _ : state) {
        // A different folder each round makes every selection a real change, though the model gets
        // the same items for each.
        t.view->selectFolder(t.folder(f++ % kFolders));
        t.view->viewport()->repaint();
        benchmark::DoNotOptimize(t.model.mediaItemCount());
    }
    // Shows in the results that the choice reached the model and its items arrived.
    state.counters["items"] = t.model.mediaItemCount();
}
BENCHMARK(BM_ChooseAFolderOfTenThousandItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
