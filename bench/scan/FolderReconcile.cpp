// The file reconciler over 10,000 small JPEGs with Exif, with the real
// catalog and scanner threads at the fastest background speed: the first
// scan, until every file is in the catalog with its content hash, of 10,000
// files in one folder and of 10,000 over 100 folders, each with the files'
// pages in the page cache (warm) and dropped from it (cold: each file is
// synced and its cached pages dropped with posix_fadvise, which needs no
// privilege; the kernel-wide drop_caches is not writable here). Beside them,
// in the same run: Exiv2 reading the Exif of the same files, bare SQLite
// inserting the rows the first scan wrote (the same rows, the search table
// with SQLite's own tokenizer and, argument 1, with the catalog's) in one
// transaction, and `exiftool -fast` reading the files in one process; and a
// rescan with nothing changed, beside listing the folder with a stat of each
// file.
//
// Each scan reports its wall time, the process's CPU time (every thread),
// that of the catalog's writer, of the pool, of the reconciler and of the
// metadata readers, the files per second, how often a thread waited
// (voluntary context switches), the largest the catalog's log grew to,
// sampled every few milliseconds while the scan is waited for, and how long
// after the request the first read was answered, the log first grew (the
// first commit) and the last read was answered.
// The media-file scanner reads each file with the program's metadata reader.
// LV_BENCH_FILES sets another number of files (for profiling);
// LV_BENCH_KEEP_CATALOG keeps a copy of each scan's catalog. Each set of
// files is made only when a row first needs it, so one row runs alone in
// seconds (--benchmark_filter).
#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "DBTokenizers.h"
#include "FileReconcilerThread.h"
#include "ProductFolders.h"
#include "ScanBenchCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

const int kFiles = qEnvironmentVariableIsSet("LV_BENCH_FILES") ? qEnvironmentVariableIntValue("LV_BENCH_FILES") : 10000;

// User and system time of every thread of the process, in seconds.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How often the process's threads gave up the processor to wait: each
// hand-off through an idle event loop or a lock costs one.
long voluntaryWaits()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// User and system time of the process's threads whose name begins with
// `name`, in seconds.
double threadCpuSeconds(const QString& name)
{
    double seconds = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(name))
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name in parentheses; utime and stime are the
        // 14th and 15th of the line.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            seconds += double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(ticks);
    }
    return seconds;
}

QString catalogPath()
{
    return QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).filePath(QStringLiteral("lumivane.db"));
}

qint64 walBytes()
{
    return QFileInfo(catalogPath() + QStringLiteral("-wal")).size();
}

// The largest size of the catalog's log seen while a scan was waited for.
qint64 walPeakBytes = 0;
// Milliseconds from the scan's request to its first read answered and to the
// catalog's first commit, -1 until seen; the clock runs from the request.
QElapsedTimer sinceRequest;
std::atomic<qint64> firstFillMs{-1};
qint64 firstCommitMs = -1;
// The head of the log's shared index when the scan was asked for.
QByteArray indexBeforeScan;
// From the request until every file of the scan was read and answered.
qint64 allReadMs = -1;

QByteArray logIndexHeader();

void sampleWal()
{
    // A commit changes the head of the log's index; the log itself need not
    // grow (after a restart the frames go over the old ones).
    if (firstCommitMs < 0 && sinceRequest.isValid() && logIndexHeader() != indexBeforeScan)
        firstCommitMs = sinceRequest.elapsed();
    walPeakBytes = std::max(walPeakBytes, walBytes());
}

void waitFor(const std::function<bool()>& condition)
{
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sampleWal();
        QThread::usleep(200);
    }
}

// The head of the log's shared index, which changes at each commit (its
// frame count and checksums) and at each restart of the log; read from the
// file, with no lock, so looking at it never holds the writer up.
QByteArray logIndexHeader()
{
    QFile index(catalogPath() + QStringLiteral("-shm"));
    return index.open(QIODevice::ReadOnly) ? index.read(48) : QByteArray();
}

// Read through a connection of its own, as another program would see it.
int hashedFilesInCatalog()
{
    const QString name = QStringLiteral("bench_catalog_count");
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(catalogPath());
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

// A passive checkpoint through a connection of its own: the frames of the
// catalog's log it could not fold back into the file (a connection of the
// program that holds an old snapshot keeps them there); -1 when it could
// not checkpoint at all.
int walFramesLeft()
{
    sqlite3* db = nullptr;
    int log = -1;
    int folded = -1;
    int rc = SQLITE_CANTOPEN;
    // A connection opens the log on its first read; before that a checkpoint
    // has nothing to look at.
    if (sqlite3_open_v2(QFile::encodeName(catalogPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // Busy while the catalog's writer folds the log back itself.
        for (int tries = 0; tries < 50; ++tries) {
            rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
            if (rc != SQLITE_BUSY)
                break;
            QThread::msleep(10);
        }
    }
    sqlite3_close(db);
    return rc == SQLITE_OK ? log - folded : -1;
}

// With LV_BENCH_KEEP_CATALOG set to a folder, a copy of the catalog after
// each first scan goes there (to compare what two builds wrote).
void keepCatalogCopy(long scan)
{
    const QString folder = qEnvironmentVariable("LV_BENCH_KEEP_CATALOG");
    if (folder.isEmpty())
        return;
    sqlite3* catalog = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogPath()).constData(), &catalog, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        const QString target = QDir(folder).filePath(QStringLiteral("scan%1.db").arg(scan));
        QFile::remove(target);
        const QByteArray vacuum = "VACUUM INTO '" + QFile::encodeName(target).replace('\'', "''") + "'";
        if (sqlite3_exec(catalog, vacuum.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("the catalog could not be copied to %s", qPrintable(target));
    }
    sqlite3_close(catalog);
}

// One set of files for one first scan: all in one folder (layout 0) or 100
// to a folder in 100 folders (layout 1).
struct Tree
{
    QString root;
    QStringList files;
};

class Setup
{
public:
    static Setup& instance()
    {
        static Setup setup;
        return setup;
    }

    QString folder() { return tree(0, false).root; }
    // Made when first asked for: a run of one row makes only its own files.
    const Tree& tree(int layout, bool cold)
    {
        const int index = layout * 2 + (cold ? 1 : 0);
        if (trees[index].files.isEmpty())
            makeTree(index);
        return trees[index];
    }
    FileReconcilerThread* reconciler() { return running.get(); }
    std::atomic<int> fills{0};
    std::atomic<int> reconciledScans{0};
    int scannedFiles = 0;

    // The tree has been scanned into the catalog once.
    void firstScan(const Tree& tree)
    {
        if (!running) {
            running = std::make_unique<FileReconcilerThread>(QStringLiteral("7.0.bench"));
            QObject::connect(running.get(), &FileReconcilerThread::fillFinished, running.get(),
                             [this] {
                                 qint64 none = -1;
                                 if (++fills && sinceRequest.isValid())
                                     firstFillMs.compare_exchange_strong(none, sinceRequest.elapsed());
                             },
                             Qt::DirectConnection);
            QObject::connect(running.get(), &FileReconcilerThread::reconciled, running.get(),
                             [this](ReconcileRequest req) {
                                 if (req.target() == ReconcileRequest::TargetFolder)
                                     ++reconciledScans;
                             },
                             Qt::DirectConnection);
            running->start();
        }
        const int before = fills.load();
        firstFillMs = -1;
        firstCommitMs = -1;
        indexBeforeScan = logIndexHeader();
        sinceRequest.start();
        running->enqueueRequest(FolderReconcileRequest(ReconcileRequest::CauseScan, tree.root));
        waitFor([&] { return fills.load() >= before + tree.files.size(); });
        allReadMs = sinceRequest.elapsed();
        scannedFiles += tree.files.size();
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
    // every file scanned with its content hash.
    void settle()
    {
        waitFor([this] {
            return running->isIdle() && running->pendingScanCount() == 0 && running->queuedRequestCount() == 0 &&
                   running->pendingFolderCount() == 0;
        });
        // Counted again only once a commit has changed the log's index: a
        // reader that never stops would keep the catalog from folding its
        // log back into the file, and counting every 50 ms added up to that
        // much to the scan's time.
        QByteArray header = logIndexHeader();
        while (hashedFilesInCatalog() < scannedFiles) {
            waitFor([&] { return logIndexHeader() != header; });
            header = logIndexHeader();
        }
    }

    static void syncFileSystem(const QString& folder)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }

    // Syncs the files and drops their pages from the page cache. One sync
    // of the file system, not one a file: on a busy disk each file's own
    // journal commit took tens of milliseconds, minutes for the tree.
    static void dropFromPageCache(const Tree& tree)
    {
        syncFileSystem(tree.root);
        for (const QString& path : tree.files) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

private:
    Setup()
    {
        ScanBenchCatalog::openIn(home.path());
        modelBytes = ScanBenchCatalog::modelJpeg(dir.path(), QStringLiteral("Folder"));
    }

    // Tree `index`: layout index / 2, cold when odd. Each copy ends in bytes
    // of its own, so each has a content of its own, whichever tree is made
    // first.
    void makeTree(int index)
    {
        const int layout = index / 2;
        Tree tree;
        tree.root = toFolderPath(dir.filePath(QStringLiteral("case%1%2").arg(layout).arg(index % 2)));
        const int folders = layout == 0 ? 1 : 100;
        int serial = index * kFiles;
        for (int f = 0; f < folders; ++f) {
            const QString folder =
                layout == 0 ? tree.root : tree.root + QStringLiteral("f%1/").arg(f, 3, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            for (int i = f * kFiles / folders; i < (f + 1) * kFiles / folders; ++i) {
                const QString path = folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
                QFile copy(path);
                copy.open(QIODevice::WriteOnly);
                copy.write(modelBytes);
                copy.write(QByteArray::number(++serial));
                tree.files << path;
            }
        }
        // Written out before it is timed: the kernel's write-back must not
        // share the disk with the scan.
        syncFileSystem(tree.root);
        trees[index] = tree;
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    QByteArray modelBytes;
    Tree trees[4];
    std::unique_ptr<FileReconcilerThread> running;
};

// The rows of one catalog table, as SQLite holds them.
struct TableRows
{
    QString name;
    int columns = 0;
    std::vector<std::vector<sqlite3_value*>> rows;
};

// What the first scan wrote, read back from the catalog file: every table
// but the search table's own (its text comes from its content table).
std::vector<TableRows> catalogRows(sqlite3* catalog)
{
    std::vector<TableRows> tables;
    for (const char* name : {"Attributes", "Folders", "MediaFiles", "Media", "Edits", "FolderEdits", "RenderParams",
                             "AttributeValues", "MediaAttribs", "EditAttribs", "EditsSearch_content"}) {
        TableRows table;
        table.name = QString::fromLatin1(name);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(catalog, QStringLiteral("SELECT * FROM %1").arg(table.name).toUtf8().constData(), -1,
                           &select, nullptr);
        table.columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::vector<sqlite3_value*> row;
            for (int c = 0; c < table.columns; ++c)
                row.push_back(sqlite3_value_dup(sqlite3_column_value(select, c)));
            table.rows.push_back(std::move(row));
        }
        sqlite3_finalize(select);
        tables.push_back(std::move(table));
    }
    return tables;
}

void BM_FirstScanIntoTheCatalog(benchmark::State& state)
{
    Setup& setup = Setup::instance();
    const Tree& tree = setup.tree(int(state.range(0)), state.range(1) != 0);
    if (state.range(1) != 0)
        Setup::dropFromPageCache(tree);
    const double cpuBefore = processCpuSeconds();
    const double writerBefore = threadCpuSeconds(QStringLiteral("main_dbWriter"));
    const double poolBefore = threadCpuSeconds(QStringLiteral("MediaItemsPool"));
    const double readersBefore = threadCpuSeconds(QStringLiteral("Thread (pooled)"));
    const double reconcilerBefore = threadCpuSeconds(QStringLiteral("FileReconcilerT"));
    const long waitsBefore = voluntaryWaits();
    walPeakBytes = walBytes();
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state)
        setup.firstScan(tree);
    const double seconds = wall.elapsed() / 1000.0;
    state.counters["files"] = tree.files.size();
    state.counters["process_cpu_s"] = processCpuSeconds() - cpuBefore;
    // The catalog's writer, the pool and the metadata readers.
    state.counters["writer_cpu_s"] = threadCpuSeconds(QStringLiteral("main_dbWriter")) - writerBefore;
    state.counters["pool_cpu_s"] = threadCpuSeconds(QStringLiteral("MediaItemsPool")) - poolBefore;
    state.counters["readers_cpu_s"] = threadCpuSeconds(QStringLiteral("Thread (pooled)")) - readersBefore;
    state.counters["reconciler_cpu_s"] = threadCpuSeconds(QStringLiteral("FileReconcilerT")) - reconcilerBefore;
    state.counters["files_per_s"] = tree.files.size() / seconds;
    state.counters["waits"] = double(voluntaryWaits() - waitsBefore);
    state.counters["wal_MB"] = walBytes() / 1e6;
    state.counters["wal_peak_MB"] = walPeakBytes / 1e6;
    state.counters["first_fill_ms"] = double(firstFillMs.load());
    state.counters["first_commit_ms"] = double(firstCommitMs);
    state.counters["all_read_ms"] = double(allReadMs);
    state.counters["catalog_MB"] = QFileInfo(catalogPath()).size() / 1e6;
    state.counters["wal_frames_left"] = walFramesLeft();
    keepCatalogCopy(state.range(0) * 2 + state.range(1));
}

// The rows the first scan of one tree wrote, inserted by bare SQLite into a
// new file with the catalog's tables (its pragmas: WAL, synchronous NORMAL,
// foreign keys) in one transaction.
void BM_BareSqliteInsertsTheSameRows(benchmark::State& state)
{
    Setup& setup = Setup::instance();
    if (setup.scannedFiles == 0)
        setup.firstScan(setup.tree(0, false));
    sqlite3* catalog = nullptr;
    sqlite3_open_v2(QFile::encodeName(catalogPath()).constData(), &catalog, SQLITE_OPEN_READONLY, nullptr);
    const std::vector<TableRows> tables = catalogRows(catalog);
    QStringList schema;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(catalog, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'EditsSearch%'",
                       -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
        schema << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    sqlite3_close(catalog);
    // With argument 1 the search table is the catalog's own, with its
    // tokenizer, which indexes every tail of every word.
    const bool catalogTokenizer = state.range(0) != 0;
    if (catalogTokenizer) {
        schema << QStringLiteral("CREATE VIRTUAL TABLE EditsSearch USING fts5(EditId UNINDEXED, Path, FileName, "
                                 "Attributes, VirtualPaths, prefix='1 3', tokenize=\"synonym tokenchars "
                                 "'!@£$%^&()_-+={}[];:''|\\?/`~.,<>'\")");
    } else {
        schema << QStringLiteral("CREATE VIRTUAL TABLE EditsSearch USING fts5(EditId UNINDEXED, Path, FileName, "
                                 "Attributes, VirtualPaths, prefix='1 3')");
    }
    QTemporaryDir dir;
    int run = 0;
    long inserted = 0;
    for (auto _ : state) {
        inserted = 0;
        state.PauseTiming();
        sqlite3* bare = nullptr;
        sqlite3_open(QFile::encodeName(dir.filePath(QStringLiteral("bare%1.db").arg(run++))).constData(), &bare);
        sqlite3_exec(bare, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr,
                     nullptr, nullptr);
        if (catalogTokenizer && !registerTokenizer(bare, 1))
            qFatal("the catalog's search tokenizer did not register");
        for (const QString& create : schema)
            sqlite3_exec(bare, create.toUtf8().constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
        for (const TableRows& table : tables) {
            const bool search = table.name == QLatin1String("EditsSearch_content");
            // The content table holds the row id first, then the five columns.
            QStringList marks;
            for (int c = search ? 1 : 0; c < table.columns; ++c)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                       .arg(search ? QStringLiteral("EditsSearch") : table.name, marks.join(','));
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(bare, insert.toUtf8().constData(), -1, &statement, nullptr);
            for (const auto& row : table.rows) {
                for (int c = search ? 1 : 0; c < table.columns; ++c)
                    sqlite3_bind_value(statement, c + (search ? 0 : 1), row[size_t(c)]);
                inserted += sqlite3_step(statement) == SQLITE_DONE ? 1 : 0;
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(bare);
        state.ResumeTiming();
    }
    for (const TableRows& table : tables) {
        for (const auto& row : table.rows) {
            for (sqlite3_value* value : row)
                sqlite3_value_free(value);
        }
    }
    state.counters["files"] = setup.tree(0, false).files.size();
    // Every row went in (a failed insert would make the reference too cheap).
    state.counters["rows"] = double(inserted);
}

void BM_Exiv2ReadsTheSameFiles(benchmark::State& state)
{
    const QStringList& paths = Setup::instance().tree(0, false).files;
    for (auto _ : state) {
        long tags = 0;
        for (const QString& path : paths) {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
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
    if (setup.scannedFiles == 0)
        setup.firstScan(setup.tree(0, false));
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

// Exiv2 reads first: after a scan the catalog still merges its search index
// and folds its log, which would slow a reference that ran after it.
BENCHMARK(BM_Exiv2ReadsTheSameFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: layout (0 one folder, 1 a hundred folders), cache (0 warm, 1 cold).
BENCHMARK(BM_FirstScanIntoTheCatalog)->Args({0, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSqliteInsertsTheSameRows)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScanIntoTheCatalog)->Args({0, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScanIntoTheCatalog)->Args({1, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScanIntoTheCatalog)->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExiftoolFastReadsTheSameFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RescanWithNothingChanged)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListingWithAStatOfEachFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The catalog is made before any timing starts, each row's files before
    // its own.
    Setup::instance();
    benchmark::RunSpecifiedBenchmarks();
    if (FileReconcilerThread* reconciler = Setup::instance().reconciler()) {
        reconciler->quit();
        reconciler->wait();
    }
    DBManager::shutdown();
    return 0;
}
