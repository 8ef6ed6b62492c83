// Listing one folder of 10,000 files with the program's own listing
// (readdir + fstatat) beside QDir::entryInfoList on the same folder, in the
// same run. Both report each file's size and modification and access times.
#include "FileEntry.h"
#include "FileExtensionFilter.h"
#include "PlatformHelpers.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 20;

// The folder, made once: photo-like names with a mix of extensions, small
// files of different sizes, a few subfolders and hidden files.
const QString& folder()
{
    static QTemporaryDir dir;
    static const bool filled = [] {
        if (!dir.isValid())
            return false;
        const char* extensions[] = {"CR2", "jpg", "NEF", "xmp", "dng", "ARW", "heic", "tif"};
        QByteArray content(64, 'x');
        for (int i = 0; i < kFiles; ++i) {
            QFile file(dir.filePath(QStringLiteral("IMG_%1.%2").arg(i, 5, 10, QLatin1Char('0'))
                                        .arg(QLatin1String(extensions[i % 8]))));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(content.constData(), 1 + i % 64);
        }
        for (int i = 0; i < kFolders; ++i)
            QDir(dir.path()).mkdir(QStringLiteral("Folder %1").arg(i));
        QFile hidden(dir.filePath(QStringLiteral(".hidden")));
        hidden.open(QIODevice::WriteOnly);
        return true;
    }();
    if (!filled) {
        std::fprintf(stderr, "cannot make the test folder\n");
        std::exit(1);
    }
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

void BM_ListFolderNative(benchmark::State& state)
{
    const QString& path = folder();
    const FileExtensionFilter filter(true);
    int64_t files = 0;
    for (auto _ : state) {
        qint64 bytes = 0;
        int count = 0;
        const bool ok = listFolderEntriesNative(
            path, filter,
            [&](const Util::FileEntry& entry) {
                bytes += entry.size;
                benchmark::DoNotOptimize(entry.modified);
                benchmark::DoNotOptimize(entry.accessed);
                ++count;
            },
            [&](const Util::FileEntry&) { ++count; });
        if (!ok)
            state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(bytes);
        files = count;
    }
    state.counters["entries"] = double(files);
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_QDirEntryInfoList(benchmark::State& state)
{
    const QDir dir(folder());
    int64_t files = 0;
    for (auto _ : state) {
        const QFileInfoList list = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        qint64 bytes = 0;
        for (const QFileInfo& info : list) {
            if (info.isFile()) {
                bytes += info.size();
                benchmark::DoNotOptimize(info.lastModified());
                benchmark::DoNotOptimize(info.lastRead());
            }
        }
        benchmark::DoNotOptimize(bytes);
        files = list.size();
    }
    state.counters["entries"] = double(files);
    state.SetItemsProcessed(state.iterations() * files);
}

// The names and types alone, without the file attributes.
void BM_QDirEntryInfoListNamesOnly(benchmark::State& state)
{
    const QDir dir(folder());
    int64_t files = 0;
    for (auto _ : state) {
        const QFileInfoList list = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        benchmark::DoNotOptimize(list.size());
        files = list.size();
    }
    state.counters["entries"] = double(files);
    state.SetItemsProcessed(state.iterations() * files);
}

// What two file times per entry cost alone: the epoch-to-QDateTime step of a
// listing, in local time (as the listings hold them) and in UTC.
void BM_FileTimesLocal(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < 2 * kFiles; ++i)
            benchmark::DoNotOptimize(QDateTime::fromMSecsSinceEpoch(qint64(1700000000 + i) * 1000));
    state.SetItemsProcessed(state.iterations() * 2 * kFiles);
}

void BM_FileTimesUtc(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < 2 * kFiles; ++i)
            benchmark::DoNotOptimize(QDateTime::fromMSecsSinceEpoch(qint64(1700000000 + i) * 1000, Qt::UTC));
    state.SetItemsProcessed(state.iterations() * 2 * kFiles);
}

BENCHMARK(BM_ListFolderNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDirEntryInfoList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDirEntryInfoListNamesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileTimesLocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileTimesUtc)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
