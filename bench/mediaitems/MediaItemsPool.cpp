// The media items pool over a catalog of 10,000 items in one folder: a cold
// pool loading the folder and answering the first query, beside the same
// rows read straight from the catalog; and 1,000 edits collected and flushed
// until the catalog holds them, beside the same edits handed to the catalog's
// operations buffer as one change.
#include "AbstractMediaItemHandler.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "DBThread.h"
#include "DBUtil.h"
#include "Database.h"
#include "ImageMediaItem.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsWatcher.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

// The two edit benchmarks take items 0 to 999 and 1,000 to 1,999, so kItems must be at least twice
// kEdits. With fewer items the count of changed rows would never reach kEdits and the wait would
// not end.
const int kItems = 10000;
const int kEdits = 1000;
const QString kFolder = QStringLiteral("/photos/Shoot 001/");

// Keeps this thread's events moving while it waits, without a time limit. Some conditions run a
// statement on the catalog, so the sleep also spaces those out.
void waitFor(const std::function<bool()>& condition)
{
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// Edit times are one second apart, so exactly one item has midnight of the first day. The Catalog
// constructor uses that to check that the fill arrived.
MediaList makeItems()
{
    MediaList items;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
        item->setMasterId(item->id());
        MediaFile file(FilePathString(kFolder, QStringLiteral("DSCF%1.RAF").arg(i, 6, 10, QLatin1Char('0'))));
        file.setFileType(1);
        file.setLastModified(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i));
        file.setHash(QUuid::createUuid());
        file.setFileSize(20000000 + i);
        file.setValidity(0);
        item->setMediaFile(file);
        item->setEditTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i));
        items << item;
    }
    return items;
}

class Catalog
{
public:
    static Catalog& instance()
    {
        static Catalog catalog;
        return catalog;
    }

    // A pool thread of its own per pool, as a fresh start would have.
    std::shared_ptr<DBThread> newPoolThread()
    {
        // The running number gives each thread a name of its own. The second database is attached
        // before the thread is handed out, so a pool finds it there from the beginning.
        auto thread = DBManager::mainDatabase()->createThread(DBThread::Pool,
                                                              QStringLiteral("MediaItemsPool%1").arg(++m_threads));
        thread->attachSecondaryDatabase(DBManager::extraDatabase()->connection(), QStringLiteral("VirtualPathsPool"));
        return thread;
    }

    // Opened on first use, which is the check at the end of the constructor, when the catalog file
    // already exists. As a Qt connection belongs to the thread that created it, call this from the
    // main thread only.
    QSqlDatabase reader()
    {
        if (!m_reader.isOpen()) {
            m_reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-reader"));
            m_reader.setDatabaseName(QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")))
                                         .filePath(QStringLiteral("lumivane.db")));
            m_reader.open();
        }
        return m_reader;
    }

    // Returns -1 when the statement fails. That equals neither 1 nor kEdits, so the constructor's
    // check stops the program and the waiting loops try again.
    int editsAt(const QDateTime& time)
    {
        QSqlQuery query(reader());
        // The catalog keeps times as ISO text; the second decides here.
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM Edits WHERE substr(EditTime, 1, 19) = ?"));
        // Nineteen characters, the length that substr cuts the stored text to, as in
        // 2031-01-01T00:00:01. Anything after the seconds is ignored.
        query.addBindValue(time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

private:
    Catalog()
    {
        // Set before the data folder is asked for, since the next line deletes the db folder in
        // it.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively();
        if (!DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads))
            qFatal("the catalog did not open");
        DBIdProvider ids;
        DBOpsBuffer buffer(ids);
        int started = 0;
        int done = 0;
        QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
        QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
        buffer.queueChange(DBOpAdd, makeItems());
        waitFor([&] { return done > 0 && done == started && !buffer.hasPendingChanges(); });
        if (editsAt(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)) != 1)
            qFatal("the catalog was not filled");
    }

    QSqlDatabase m_reader;
    int m_threads = 0;
};

// Owns one pool together with its thread, so that a benchmark can start cold. The thread is
// declared first because members are built in that order and the pool's constructor needs it.
struct RunningPool
{
    RunningPool()
        : thread(Catalog::instance().newPoolThread())
        , pool(new MediaItemsPoolPrivate(thread))
    {
    }
    // The event loop is told to end and the thread is joined before the pool is deleted, so
    // nothing on that thread can still be using the pool.
    ~RunningPool()
    {
        thread->quit();
        thread->wait();
        delete pool;
    }
    // The first call starts the load and the second fetches the result. If the first says that
    // nothing is left to load, there is no wait; otherwise the wait ends with the signal whose
    // last argument says that no more follows.
    MediaList load()
    {
        auto* watcher = new MediaItemsWatcher(MediaItemsWatcher::PathLoad);
        bool finished = false;
        QObject::connect(watcher, &MediaItemsWatcher::virtualPathLoaded,
                         [&](VirtualPath, bool, MediaList, bool more) { finished = !more; });
        if (pool->folderMediaItems(kFolder, false, false, watcher).second)
            waitFor([&] { return finished; });
        return pool->folderMediaItems(kFolder, false, false, nullptr).first;
    }
    std::shared_ptr<DBThread> thread;
    MediaItemsPoolPrivate* pool;
};

void BM_PoolLoadsFolderAndAnswersFirstQuery(benchmark::State& state)
{
    Catalog::instance();
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap so that it can be deleted while the timing is paused. A local would be
        // destroyed at the end of the round, after the timing has resumed.
        auto* running = new RunningPool;
        state.ResumeTiming();
        const MediaList items = running->load();
        benchmark::DoNotOptimize(items.size());
        state.PauseTiming();
        state.counters["loaded"] = items.size();
        delete running;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// Includes the folder lookup in the timing and starts each round with a new DBIdProvider, so no
// round gains from ids seen in an earlier one.
void BM_ReferenceCatalogRowsReadDirectly(benchmark::State& state)
{
    QSqlDatabase db = Catalog::instance().reader();
    for (auto _ : state) {
        DBIdProvider ids;
        QSqlQuery folder(db);
        folder.prepare(QStringLiteral("SELECT Id FROM Folders WHERE Path = ?"));
        folder.addBindValue(kFolder);
        folder.exec();
        folder.next();
        QSqlQuery query(db);
        query.prepare(DBUtil::itemsOfFolderStatement());
        query.bindValue(QStringLiteral(":folderId"), folder.value(0));
        query.exec();
        MediaList items;
        while (query.next())
            items << DBUtil::imageMediaItemFromRecord(ids, kFolder, query.record(), 0);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_PoolFlushesThousandEdits(benchmark::State& state)
{
    Catalog::instance();
    RunningPool running;
    // Set before the first edit, so that the edits gather until waitForFlush asks for them.
    running.pool->setPendingUpdatesInterval(600000);
    const MediaList items = running.load().mid(0, kEdits);
    QDateTime time(QDate(2031, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        // Each round needs a time of its own. With the same second, the rows of the round before
        // would satisfy the count at once and nothing would be measured.
        time = time.addSecs(1);
        for (const MediaItemPtr& item : items) {
            item->setEditTime(time);
            // One notification per item, so the pool has to gather 1,000 separate updates, where
            // the reference passes one list.
            AbstractMediaItemHandler::notifyItemsUpdated(99, { item });
        }
        running.pool->waitForFlush(60000);
        // The round ends when the separate reading connection sees all 1,000 rows, so the time
        // runs up to the committed data.
        waitFor([&] { return Catalog::instance().editsAt(time) == kEdits; });
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_ReferenceThousandEditsThroughTheBuffer(benchmark::State& state)
{
    DBIdProvider ids;
    DBOpsBuffer buffer(ids);
    int done = 0;
    QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
    RunningPool running;
    // Works on copies, so changing the times below does not touch the items the pool holds. The
    // year differs from the other edit benchmark's, so their rows are never counted together.
    const MediaList items = MediaItemsPoolPrivate::detachedCopies(running.load().mid(kEdits, kEdits));
    QDateTime time(QDate(2032, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        time = time.addSecs(1);
        for (const MediaItemPtr& item : items)
            item->setEditTime(time);
        buffer.queueChange(DBOpUpdateEdit, items);
        buffer.flush(true);
        waitFor([&] { return Catalog::instance().editsAt(time) == kEdits; });
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

// Fixed at five rounds, so the library does not repeat the function to find a number of its own.
// The edit benchmarks then use the seconds 1 to 5 of their day.
BENCHMARK(BM_PoolLoadsFolderAndAnswersFirstQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReferenceCatalogRowsReadDirectly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PoolFlushesThousandEdits)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReferenceThousandEditsThroughTheBuffer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
    QCoreApplication::setApplicationName(QStringLiteral("lumivanex7"));
    // The folder is deleted when main returns, after DBManager::shutdown has run. HOME is changed
    // before the first Catalog::instance() call, so the paths are looked up below it; the XDG
    // variables are removed because they would take precedence over HOME.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qunsetenv(name);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    DBManager::shutdown();
    return 0;
}
