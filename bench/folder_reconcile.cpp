// The file reconciler over a folder of 10,000 small JPEGs with Exif, with the
// real catalog and scanner threads at the fastest background speed: the first
// scan, until every file is in the catalog with its content hash, beside
// Exiv2 reading the Exif of the same files and `exiftool -fast` reading them
// in one process; and a rescan with nothing changed, beside listing the
// folder with a stat of each file.
//
// The media-file scanner reads each file with the program's metadata reader.
// LV_BENCH_FILES sets another number of files (for profiling).
#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <atomic>
#include <memory>

namespace {

const int kFiles = qEnvironmentVariableIsSet("LV_BENCH_FILES") ? qEnvironmentVariableIntValue("LV_BENCH_FILES") : 10000;

void waitFor(const std::function<bool()>& condition)
{
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// Read through a connection of its own, as another program would see it.
int hashedFilesInCatalog()
{
    const QString name = QStringLiteral("bench_catalog_count");
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")))
                               .filePath(QStringLiteral("lumivane.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            qFatal("the catalog file cannot be read");
    }
    QSqlQuery query(QSqlDatabase::database(name));
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM MediaFiles WHERE Hash IS NOT NULL AND Hash <> '' AND "
                                   "Hash <> '{00000000-0000-0000-0000-000000000000}'")) ||
        !query.next())
        return 0;
    return query.value(0).toInt();
}

class Setup
{
public:
    static Setup& instance()
    {
        static Setup setup;
        return setup;
    }

    QString folder() const { return toFolderPath(dir.path()); }
    FileReconcilerThread* reconciler() { return running.get(); }
    std::atomic<int> fills{0};
    std::atomic<int> reconciledScans{0};

    // The folder has been scanned into the catalog once.
    void firstScan()
    {
        running = std::make_unique<FileReconcilerThread>(QStringLiteral("7.0.bench"));
        QObject::connect(running.get(), &FileReconcilerThread::fillFinished, running.get(),
                         [this] { ++fills; }, Qt::DirectConnection);
        QObject::connect(running.get(), &FileReconcilerThread::reconciled, running.get(),
                         [this](ReconcileRequest req) {
                             if (req.target() == ReconcileRequest::TargetFolder)
                                 ++reconciledScans;
                         },
                         Qt::DirectConnection);
        running->start();
        running->enqueueRequest(FolderReconcileRequest(ReconcileRequest::CauseScan, folder()));
        waitFor([this] { return fills.load() >= kFiles; });
        settle();
    }

    void rescan()
    {
        const int before = reconciledScans.load();
        running->enqueueRequest(FolderReconcileRequest(ReconcileRequest::CauseScan, folder()));
        waitFor([&] { return reconciledScans.load() > before; });
        settle();
    }

    // The reconciler has nothing left to do and the catalog's file holds
    // every file with its content hash.
    void settle()
    {
        waitFor([this] {
            return running->isIdle() && running->pendingScanCount() == 0 && running->queuedRequestCount() == 0 &&
                   running->pendingFolderCount() == 0;
        });
        // Looked at now and then: a reader that never stops would keep the
        // catalog from folding its log back into the file.
        while (hashedFilesInCatalog() < kFiles) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(50);
        }
    }

private:
    Setup()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively();
        if (!DBManager::initialize(DBManager::WaitForThreads))
            qFatal("the catalog did not open");
        const QString model = dir.filePath(QStringLiteral("model.jpg"));
        if (QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("32x32"),
                                                          QStringLiteral("xc:gray"), model}) != 0 ||
            QProcess::execute(QStringLiteral("exiftool"),
                              {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                               QStringLiteral("-Make=Bench"), QStringLiteral("-Model=Folder"),
                               QStringLiteral("-DateTimeOriginal=2026:01:01 10:00:00"), model}) != 0)
            qFatal("convert or exiftool did not make the model file");
        QFile source(model);
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        source.close();
        QFile::remove(model);
        // Each copy ends in bytes of its own, so each has a content of its own.
        for (int i = 0; i < kFiles; ++i) {
            QFile copy(dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
            copy.open(QIODevice::WriteOnly);
            copy.write(bytes);
            copy.write(QByteArray::number(i));
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<FileReconcilerThread> running;
};

void BM_FirstScanIntoTheCatalog(benchmark::State& state)
{
    for (auto _ : state)
        Setup::instance().firstScan();
    state.counters["files"] = kFiles;
}

void BM_Exiv2ReadsTheSameFiles(benchmark::State& state)
{
    const QDir folder(Setup::instance().folder());
    const QStringList names = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    for (auto _ : state) {
        long tags = 0;
        for (const QString& name : names) {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(folder.filePath(name)).toStdString());
            image->readMetadata();
            tags += long(image->exifData().count());
        }
        benchmark::DoNotOptimize(tags);
    }
}

void BM_ExiftoolFastReadsTheSameFiles(benchmark::State& state)
{
    const QString folder = Setup::instance().folder();
    for (auto _ : state) {
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-fast"), QStringLiteral("-json"),
                                                    QStringLiteral("-q"), folder});
        exiftool.waitForFinished(-1);
        benchmark::DoNotOptimize(exiftool.readAllStandardOutput().size());
    }
}

void BM_RescanWithNothingChanged(benchmark::State& state)
{
    Setup& setup = Setup::instance();
    if (setup.fills.load() < kFiles)
        setup.firstScan();
    for (auto _ : state)
        setup.rescan();
}

void BM_ListingWithAStatOfEachFile(benchmark::State& state)
{
    const QDir folder(Setup::instance().folder());
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            bytes += info.size() + info.lastModified().toSecsSinceEpoch();
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_FirstScanIntoTheCatalog)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Exiv2ReadsTheSameFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExiftoolFastReadsTheSameFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RescanWithNothingChanged)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListingWithAStatOfEachFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The files and the catalog are made before any timing starts.
    Setup::instance();
    benchmark::RunSpecifiedBenchmarks();
    if (FileReconcilerThread* reconciler = Setup::instance().reconciler()) {
        reconciler->quit();
        reconciler->wait();
    }
    DBManager::shutdown();
    return 0;
}
