// The folder panel's tree with 10,000 folders (100 folders of 100 below one
// root folder), built from the catalog's folder list, beside a plain item
// model given the same folders row by row as the reference; and one text
// filter over that tree with every shown row visited.
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "VolumeInfo.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStorageInfo>

#include <benchmark/benchmark.h>

namespace {

const int kOuter = 100;
const int kInner = 100;

QStringList catalogFolders()
{
    QStringList folders;
    for (int i = 0; i < kOuter; ++i) {
        for (int j = 0; j < kInner; ++j)
            folders << QStringLiteral("/photos/%1 shoot/frame %2/").arg(i).arg(j);
    }
    return folders;
}

void BM_FolderTreeFromCatalog(benchmark::State& state)
{
    const QStringList folders = catalogFolders();
    VolumeInfo volume { StorageVolume(QStorageInfo(QStringLiteral("/"))) };
    for (auto _ : state) {
        FolderItemsModel model(nullptr, FolderItemsModel::ScanningOff);
        model.addRootFolder(model.insertVolume(0, &volume), QStringLiteral("/photos"));
        model.onFoldersRetrieved(folders);
        benchmark::DoNotOptimize(model.rowCount(model.index(0, 0, model.index(0, 0))));
    }
}
BENCHMARK(BM_FolderTreeFromCatalog)->Unit(benchmark::kMillisecond);

void fillPlainModel(QStandardItemModel& model, const QStringList& folders)
{
    auto* root = new QStandardItem(QStringLiteral("/photos"));
    model.appendRow(root);
    QStandardItem* outer = nullptr;
    QString outerName;
    for (const QString& folder : folders) {
        const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts[1] != outerName) {
            outerName = parts[1];
            outer = new QStandardItem(outerName);
            root->appendRow(outer);
        }
        outer->appendRow(new QStandardItem(parts[2]));
    }
}

void BM_ReferencePlainItemModel(benchmark::State& state)
{
    const QStringList folders = catalogFolders();
    for (auto _ : state) {
        QStandardItemModel model;
        fillPlainModel(model, folders);
        benchmark::DoNotOptimize(model.rowCount(model.index(0, 0)));
    }
}
BENCHMARK(BM_ReferencePlainItemModel)->Unit(benchmark::kMillisecond);

// Every row the proxy shows, the way a fully expanded view asks for them.
int shownRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    int n = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        n += 1 + shownRows(model, model.index(row, 0, parent));
    return n;
}

void BM_FolderTreeTextFilter(benchmark::State& state)
{
    const QStringList folders = catalogFolders();
    VolumeInfo volume { StorageVolume(QStorageInfo(QStringLiteral("/"))) };
    FolderItemsModel model(nullptr, FolderItemsModel::ScanningOff);
    model.addRootFolder(model.insertVolume(0, &volume), QStringLiteral("/photos"));
    model.onFoldersRetrieved(folders);
    FolderItemsProxyModel* proxy = new FolderItemsProxyModel(&model);
    int n = 0;
    for (auto _ : state) {
        proxy->setFilterText(QStringLiteral("frame 9%1").arg(n++ % 10));
        benchmark::DoNotOptimize(shownRows(*proxy));
    }
}
BENCHMARK(BM_FolderTreeTextFilter)->Unit(benchmark::kMillisecond);

// Qt's own recursive filter (which keeps the way to a match, not what lies
// below it) over the plain model of the same folders.
void BM_ReferenceRecursiveFilter(benchmark::State& state)
{
    QStandardItemModel model;
    fillPlainModel(model, catalogFolders());
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&model);
    int n = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(QStringLiteral("frame 9%1").arg(n++ % 10));
        benchmark::DoNotOptimize(shownRows(proxy));
    }
}
BENCHMARK(BM_ReferenceRecursiveFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
