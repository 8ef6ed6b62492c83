// Folder watching: setting up inotify watches over a tree of 1,000 folders,
// beside a plain listing walk of the same tree (the least any watcher must
// do); and merging a burst of file events into the held-back list, beside
// the path cleaning the merge does per event.
#include "FileEventRecord.h"
#include "InotifyEventStream.h"
#include "WatcherWorker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace Brackenfold;

// 10 x 10 x 10 folders below the root.
const QTemporaryDir& tree()
{
    // Static, so both tree benchmarks use the same folders; the directory is removed when the
    // program exits.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        // mkpath also creates the missing parents, so the 1,000 leaf paths bring 10 + 100 folders
        // above them.
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                for (int c = 0; c < 10; ++c)
                    QDir(dir.path()).mkpath(QStringLiteral("%1/%2/%3").arg(a).arg(b).arg(c));
        made = true;
    }
    return dir;
}

void BM_WatchTree(benchmark::State& state)
{
    const QString root = tree().path();
    for (auto _ : state) {
        // A new stream per round starts with no roots set. Its construction and destruction lie
        // inside the loop and count in the time.
        InotifyEventStream stream{WatcherOptions()};
        stream.setRoots({root});
        benchmark::DoNotOptimize(stream.watchCount());
    }
    // The root, 10, 100 and 1,000 folders make 1,111 items per round; change this with the loops
    // in tree().
    state.SetItemsProcessed(state.iterations() * 1111);
}
BENCHMARK(BM_WatchTree)->Unit(benchmark::kMillisecond);

void BM_ListTreeReference(benchmark::State& state)
{
    const QString root = tree().path();
    for (auto _ : state) {
        int folders = 0;
        // An explicit stack replaces recursion: each folder taken off the end pushes its
        // subfolders.
        QStringList stack{root};
        while (!stack.isEmpty()) {
            const QString current = stack.takeLast();
            ++folders;
            // Without NoDotAndDotDot the walk would push the folder itself and its parent and
            // never end. NoSymLinks keeps links from leading it out of the tree or round in a
            // circle.
            for (const QFileInfo& entry :
                 QDir(current).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
                stack.append(entry.absoluteFilePath());
        }
        benchmark::DoNotOptimize(folders);
    }
    state.SetItemsProcessed(state.iterations() * 1111);
}
BENCHMARK(BM_ListTreeReference)->Unit(benchmark::kMillisecond);

FileEventRecords burst(int files)
{
    FileEventRecords records;
    // Every record has its own path, so no two events of a burst concern the same file. The last
    // value counts up from 1.
    for (int i = 0; i < files; ++i)
        records.append({QStringLiteral("/nonexistent/burst/IMG_%1.CR2").arg(i),
                        FileEventFlag::ItemCreated | FileEventFlag::ItemIsFile, quint64(i + 1)});
    return records;
}

void BM_MergeBurst(benchmark::State& state)
{
    const FileEventRecords records = burst(int(state.range(0)));
    for (auto _ : state) {
        // A new worker per round, so no round merges into what an earlier one left behind.
        WatcherWorker worker(nullptr);
        worker.handleStreamEvents(records);
        benchmark::DoNotOptimize(worker.pendingPaths().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Two burst sizes show whether the cost per event stays level as the list grows.
BENCHMARK(BM_MergeBurst)->Arg(100)->Arg(1000);

void BM_CleanPathReference(benchmark::State& state)
{
    const FileEventRecords records = burst(int(state.range(0)));
    for (auto _ : state) {
        int length = 0;
        // Summing the lengths gives every cleaned path a use, so the calls cannot be dropped.
        for (const FileEventRecord& record : records)
            length += QDir::cleanPath(record.path).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CleanPathReference)->Arg(100)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before the benchmarks run and outlives them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
