// The pool loader over a catalog of 100,000 items in 91 folders (one of
// them holding 10,000), each with a rating, an ISO number and one of twenty
// keywords: opening the large folder, loading a two-criterion smart
// collection, and one search-field keystroke over the whole catalog, each
// beside the same answer read with one hand-written statement straight from
// the catalog; merging 10,000 arriving items into an ordered collection
// of 100,000, and walking one by flat index. Goal: each under 100 ms.
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "DBThread.h"
#include "DBUtil.h"
#include "Database.h"
#include "FolderKeyOrderedPool.h"
#include "ImageMediaItem.h"
#include "MediaItemsPoolLoader.h"
#include "MediaItemsQuery.h"
#include "OrderedMediaCollection.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <vector>

namespace {

// The fill loop writes whole batches, so kItems must be a multiple of kBatch: with 100,500 it
// would write 101,000 items, and the wait for exactly kItems rows would never end.
// kLargeFolderItems is a multiple of 1,000 so that the first numbered folder is full as well.
const int kItems = 100000;
const int kLargeFolderItems = 10000;
const int kBatch = 1000;
const QString kLargeFolder = QStringLiteral("/photos/large/");

// Item 9,999 is in /photos/large/, item 10,000 in /photos/010/ and item 99,999 in /photos/099/: 90
// numbered folders of 1,000 items beside the large one.
QString folderOf(int i)
{
    return i < kLargeFolderItems ? kLargeFolder : QStringLiteral("/photos/%1/").arg(i / 1000, 3, 10, QLatin1Char('0'));
}

// Keywords repeat every 20 items, so each has 5,000 of them: items 7, 27 and 47 all get Tag07. The
// smart collection and its reference spell that path out, so the two-digit padding and the closing
// bar must stay the same in all three places.
VirtualPath keywordOf(int i)
{
    return VirtualPath(QStringLiteral("kywd:||Tags|Tag%1|").arg(i % 20, 2, 10, QLatin1Char('0')));
}

// Ids and hashes are new on each run, but the other values follow from the item's number, so
// result sizes can be worked out by hand. Item 4,203 is DSCF004203.RAF with rating 3 (4203 % 6),
// ISO 400 (4203 % 7 is 3) and Tag03.
MediaList makeItems(int from, int count)
{
    MediaList items;
    for (int i = from; i < from + count; ++i) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
        item->setMasterId(item->id());
        const QString folder = folderOf(i);
        const QString name = QStringLiteral("DSCF%1.RAF").arg(i, 6, 10, QLatin1Char('0'));
        MediaFile file(FilePathString(folder, name));
        file.setFileType(1);
        file.setLastModified(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i));
        file.setHash(QUuid::createUuid());
        file.setFileSize(20000000 + i);
        file.setValidity(0);
        item->setMediaFile(file);
        item->setFolder(folder);
        item->setFileName(name);
        item->setStarRating(i % 6);
        item->setEditTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i));
        ImageMediaItemMetadata m;
        // Seven ISO steps, 100 to 700. Seven shares no factor with the six ratings or the twenty
        // keywords, so each ISO value occurs with each rating and each keyword.
        m.iso = (i % 7) * 100 + 100;
        m.captureTime = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60);
        item->setMetadata(m);
        item->setVirtualPaths(VirtualPaths(VirtualPathList { keywordOf(i) }));
        items << item;
    }
    return items;
}

// Runs the calling thread's event loop between checks, so that signals queued to this thread can
// arrive and change what the condition reads. There is no time limit: a condition that never comes
// true keeps the program here. The short sleep stops the loop from taking a whole core.
void waitFor(const std::function<bool()>& condition)
{
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// Gives two ways into the same data: onPoolThread for the loader being measured, and reader() for
// the reference statements on a connection of their own.
class Catalog
{
public:
    // The first call fills the catalog, whichever benchmark makes it. Benchmarks therefore call it
    // before their timing loop, or the fill would count as part of the first round.
    static Catalog& instance()
    {
        static Catalog catalog;
        return catalog;
    }

    // Runs f with a fresh loader (no item of an earlier run registered) on
    // the pool's database thread; the processor time f took on that thread.
    double onPoolThread(const std::function<void(MediaItemsPoolLoader&, const std::shared_ptr<DBThread>&)>& f)
    {
        // A queued call runs on the thread its receiver belongs to, so this empty object is moved
        // there only to carry the lambda across. The blocking connection holds the caller until
        // the lambda is done, which is why locals can be captured by reference. Calling this from
        // the pool thread itself would deadlock.
        QObject context;
        context.moveToThread(m_thread.get());
        double seconds = 0;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                // The loader is made and destroyed on the thread that uses it. The clock starts
                // after its construction, so the returned time covers f alone.
                MediaItemsPoolLoader loader(m_thread, DBIdProvider(), nullptr);
                const double start = threadSeconds();
                f(loader, m_thread);
                seconds = threadSeconds() - start;
            },
            Qt::BlockingQueuedConnection);
        return seconds;
    }

    // Processor time of the calling thread: on a loaded machine it tells
    // the work apart from the waiting.
    static double threadSeconds()
    {
        // Seconds and nanoseconds become one number: 2 s and 500,000,000 ns give 2.5. Each thread
        // has its own clock here, so both readings of a difference must come from the same thread.
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    // Qt lets a connection be used only on the thread that created it. This one is created in the
    // constructor, on the thread of the first instance() call, so its statements must not move
    // into onPoolThread.
    QSqlDatabase reader() { return m_reader; }

private:
    Catalog()
    {
        // Test mode switches QStandardPaths to separate test locations. It comes before the data
        // folder is asked for because the lines below delete the db folder in it, so that each run
        // starts from an empty catalog.
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
        QDir(folder).removeRecursively();
        if (!DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads))
            qFatal("the catalog did not open");
        DBIdProvider ids;
        DBOpsBuffer buffer(ids);
        int started = 0;
        int done = 0;
        QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
        QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
        for (int from = 0; from < kItems; from += kBatch) {
            // Waiting after each batch keeps the queue to 1,000 items at a time. The test for done
            // > 0 is for the first batch: before its operation starts both counters are 0 and
            // would pass as equal.
            buffer.queueChange(DBOpAdd, makeItems(from, kBatch));
            waitFor([&] { return done > 0 && done == started && !buffer.hasPendingChanges(); });
        }
        // A connection of its own under its own name, so the reference statements do not go
        // through the connections that DBManager manages.
        m_reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-reader"));
        m_reader.setDatabaseName(QDir(folder).filePath(QStringLiteral("lumivane.db")));
        m_reader.open();
        // The last batch's items are written after its paths: wait for them.
        waitFor([&] {
            QSqlQuery count(m_reader);
            // A failed statement counts as not ready yet, so it is tried again on the next pass.
            return count.exec(QStringLiteral("SELECT COUNT(*) FROM Edits")) && count.next() && count.value(0).toInt() == kItems;
        });
        // As the program finds its catalog when it opens it: the log of the
        // writes folded into the file.
        QSqlQuery checkpoint(m_reader);
        checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (checkpoint.next())
            qInfo("catalog checkpoint: busy %d, log pages %d, moved %d", checkpoint.value(0).toInt(),
                  checkpoint.value(1).toInt(), checkpoint.value(2).toInt());
        // Started only after the fill and the checkpoint. onPoolThread needs it running, since its
        // blocking call waits for that thread's event loop.
        m_thread = DBManager::mediaItemsPoolThread();
        m_thread->start();
    }

    QSqlDatabase m_reader;
    std::shared_ptr<DBThread> m_thread;
};

// With firstColumn 0 the item's fields start at column 0 and each row is taken to be in
// kLargeFolder. With 1, column 0 holds the folder's path and the fields start after it. Values are
// bound by position, in the order of the question marks.
MediaList readItems(QSqlDatabase db, const QString& sql, int firstColumn, const QVariantList& values = {})
{
    DBIdProvider ids;
    QSqlQuery query(db);
    // Has to be set before the statement runs. The rows are read once from front to back, so the
    // driver need not keep those already passed.
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    // After a failed statement next() returns false, so the list stays empty and the benchmark's
    // counter shows 0.
    query.exec();
    MediaList items;
    while (query.next())
        items << DBUtil::imageMediaItemFromRecord(ids, firstColumn ? query.value(0).toString() : kLargeFolder,
                                                  query.record(), firstColumn);
    return items;
}

// Runs one request through a fresh loader; the size of its last answer.
// The pool thread's processor time is added to *seconds.
int answerSize(const MediaItemsRequest& request, double* seconds)
{
    // Stays 0 if neither signal below is emitted.
    int size = 0;
    *seconds += Catalog::instance().onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
        // A path request answers with a list of items and a search with a set of ids. Both lambdas
        // write the same variable, so the caller need not say which kind it sent. They have no
        // receiver object and so run on the emitting thread.
        QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoaded,
                         [&](VirtualPath, MediaList& mis) { size = mis.size(); });
        QObject::connect(&loader, &MediaItemsPoolLoader::searchMediaItemsFinished,
                         [&](MediaItemsRequest, QSet<QUuid> mis, bool) { size = mis.size(); });
        // The loader is destroyed soon after this lambda returns, so an answer has to be emitted
        // before then to be counted.
        loader.processRequest(request);
    });
    return size;
}

// The benchmark library's CPU column covers the main thread, which sleeps while the loader works.
// The pool thread's own time is therefore reported as a separate counter.
void BM_LoaderOpensTenThousandItemFolder(benchmark::State& state)
{
    Catalog::instance();
    const MediaItemsRequest request(QString(kLargeFolder), false, MediaItemsRequest::DefaultRequestPriority);
    int loaded = 0;
    double seconds = 0;
    for (auto _ : state)
        loaded = answerSize(request, &seconds);
    state.counters["items"] = loaded;
    // kAvgIterations divides by the number of rounds: 0.5 s in total over 10 rounds is shown as 50
    // ms.
    state.counters["pool_cpu_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_ReferenceFolderRowsReadDirectly(benchmark::State& state)
{
    QSqlDatabase db = Catalog::instance().reader();
    int loaded = 0;
    for (auto _ : state) {
        QSqlQuery folder(db);
        folder.prepare(QStringLiteral("SELECT Id FROM Folders WHERE Path = ?"));
        folder.addBindValue(kLargeFolder);
        folder.exec();
        folder.next();
        // The id is written into the text because the statement has a named placeholder, while
        // readItems binds by position only.
        const QString sql = DBUtil::itemsOfFolderStatement().replace(QStringLiteral(":folderId"), folder.value(0).toString());
        loaded = readItems(db, sql, 0).size();
    }
    state.counters["items"] = loaded;
}

// With rating 4 or more and Tag07 both required, as in the reference statement, 1,666 items match.
// Tag07 items have odd numbers, so their rating is 1, 3 or 5 and only 5 qualifies: items 47, 107,
// 167 and so on, one in 60.
MediaItemsQuery smartCollection()
{
    return MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("r@/[int:4 , i)")) },
                             { MPR_Keywords, SearchValue::fromText(QStringLiteral("v@a/kywd:||Tags|Tag07|")) } },
                           1, QStringLiteral("best of tag 7"));
}

// The query is sent as a virtual path, so it goes through processRequest like a folder, and the
// time includes reading the items found.
void BM_LoaderLoadsSmartCollection(benchmark::State& state)
{
    Catalog::instance();
    const MediaItemsRequest request(smartCollection().toVirtualPath(), false, QUuid(),
                                    MediaItemsRequest::DefaultRequestPriority);
    int loaded = 0;
    double seconds = 0;
    for (auto _ : state)
        loaded = answerSize(request, &seconds);
    state.counters["items"] = loaded;
    state.counters["pool_cpu_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

// The edits of the same query, without reading their items.
void BM_LoaderEvaluatesSmartCollection(benchmark::State& state)
{
    Catalog& catalog = Catalog::instance();
    const MediaItemsQuery query = smartCollection();
    int found = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Calls the evaluation directly, so no signal is involved. The gap between this figure and
        // the full load is the cost of turning the found ids into items.
        seconds += catalog.onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db) {
            bool ok = true;
            found = loader.evaluateQuery(db, query, &ok).size();
        });
    }
    state.counters["found"] = found;
    state.counters["pool_cpu_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_ReferenceSmartCollectionInOneStatement(benchmark::State& state)
{
    QSqlDatabase db = Catalog::instance().reader();
    // The library may call this function several times while it looks for a suitable number of
    // rounds. The connection is looked up by name first, so that it is added and opened just once.
    QSqlDatabase extra = QSqlDatabase::database(QStringLiteral("bench-extra"));
    if (!extra.isValid()) {
        extra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-extra"));
        extra.setDatabaseName(
            QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).filePath(QStringLiteral("extra.db")));
        extra.open();
    }
    int loaded = 0;
    for (auto _ : state) {
        // Keyword paths have their ids in the second database file, so the id is read there first
        // and then bound in the catalog's statement. This lookup is part of the timing.
        QSqlQuery path(extra);
        path.prepare(QStringLiteral("SELECT Id FROM VirtualPaths WHERE Path = ?"));
        path.addBindValue(QStringLiteral("kywd:||Tags|Tag07|"));
        path.exec();
        path.next();
        // The folder's path comes first, hence the offset 1 given to readItems. The columns from
        // E.Id on must stay in the order that imageMediaItemFromRecord reads. These are inner
        // joins, so an edit without a row in one of the tables is left out.
        const QString sql = QStringLiteral(
            "SELECT F.Path, E.Id, MF.FileName, MF.FileType, MF.LastModified, MF.ScannerVersion, MF.Hash, MF.SidecarLastModified, "
            "MF.FileSize, MF.Validity, MF.SidecarValidity, M.CaptureTime, M.WhiteX, M.WhiteY, M.FocusDistance, M.Brightness, "
            "M.CamNeutralR, M.CamNeutralG, M.CamNeutralB, E.Deleted, E.Master, E.VirtualFileId, E.EditedCaptureTime, "
            "E.EditTime, RP.Value, RP.History, E.UncroppedWidth, E.UncroppedHeight, E.Width, E.Height, M.CachedAttributes, "
            "E.CachedAttributes, E.CachedVirtualPaths FROM VirtualPathEdits VPE, EditAttribs EA, AttributeValues AV, "
            "Edits E, FolderEdits FE, Folders F, MediaFiles MF, Media M, RenderParams RP WHERE VPE.VirtualPathId = ? "
            "AND EA.EditId = VPE.EditId AND AV.Id = EA.ValueId AND AV.AttribId = 5 AND AV.IntValue >= 4 "
            "AND E.Id = VPE.EditId AND FE.EditId = E.Id AND F.Id = FE.FolderId AND MF.Id = E.MediaFileId "
            "AND M.MediaFileId = MF.Id AND RP.EditId = E.Id");
        loaded = readItems(db, sql, 1, { path.value(0) }).size();
    }
    state.counters["items"] = loaded;
}

void BM_LoaderSearchesOneKeystroke(benchmark::State& state)
{
    Catalog::instance();
    // Of the names starting with DSCF0042, items 4,200 to 4,299, those with ISO 400 are 4,203,
    // 4,210 and so on up to 4,294: 14 items.
    const MediaItemsRequest request(SearchTextParser(QStringLiteral("dscf0042 iso 400")),
                                    smartCollection().toVirtualPath(), false, MediaItemsRequest::DefaultRequestPriority);
    int loaded = 0;
    double seconds = 0;
    for (auto _ : state)
        loaded = answerSize(request, &seconds);
    state.counters["found"] = loaded;
    state.counters["pool_cpu_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_ReferenceKeystrokeInOneStatement(benchmark::State& state)
{
    QSqlDatabase db = Catalog::instance().reader();
    int found = 0;
    for (auto _ : state) {
        // The plain connection has no tokenizer: the same words from the
        // file names and the ISO values, without the search table.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(
            "SELECT E.Id FROM Edits E, MediaFiles MF, Media M, MediaAttribs MA, AttributeValues AV "
            "WHERE MF.Id = E.MediaFileId AND MF.FileName LIKE ? AND M.MediaFileId = MF.Id AND MA.MediaId = M.Id "
            "AND AV.Id = MA.ValueId AND AV.AttribId = 18 AND AV.IntValue = 400"));
        // LIKE ignores case for ASCII letters in SQLite, so the lower-case word finds
        // DSCF004203.RAF.
        query.addBindValue(QStringLiteral("%dscf0042%"));
        query.exec();
        // A set, so an edit that the joins return twice counts once, as in the loader's own
        // answer, which is a set of ids too.
        QSet<QUuid> ids;
        while (query.next())
            ids.insert(QUuid(query.value(0).toString()));
        found = ids.size();
    }
    state.counters["found"] = found;
}

// Merging 10,000 arriving items into a collection of 100,000 grouped by
// folder (1,000 folders, a tenth of the arrivals in 100 new ones): the
// targets and their insertion, beside std::merge and std::sort of the same
// (folder, name) keys under the same natural order.
struct MergeFixture
{
    OrderedMediaCollection target;
    OrderedMediaCollection arrivals;
    std::vector<std::pair<QString, QString>> targetKeys, arrivalKeys;

    // Fills each collection and its list of keys from the same folder and name pairs, so the
    // collection benchmarks and the std ones work on equal input. Target names have even numbers
    // and arrivals odd ones, so no key occurs in both.
    MergeFixture()
    {
        MediaCollectionParams params;
        params.sortProperty = MPR_Path;
        target = OrderedMediaCollection(params);
        arrivals = OrderedMediaCollection(params);
        auto make = [](const QString& folder, const QString& name) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
            item->setMediaFile(MediaFile(FilePathString(folder, name)));
            return item;
        };
        for (int i = 0; i < kItems; ++i) {
            const QString folder = QStringLiteral("/library/%1/").arg(i % 1000);
            const QString name = QStringLiteral("img_%1.jpg").arg(i * 2);
            target.addMediaItem(make(folder, name));
            targetKeys.emplace_back(folder, name);
        }
        for (int i = 0; i < kItems / 10; ++i) {
            // Every tenth arrival goes to a new folder: 120 and 1,120 both give 1000 + 12, folder
            // 1012. The others spread over the existing folders: 123 * 7 % 1000 is 861. That makes
            // 1,000 arrivals in new folders and 9,000 in old ones.
            const QString folder = QStringLiteral("/library/%1/").arg(i % 10 == 0 ? 1000 + i % 1000 / 10 : i * 7 % 1000);
            const QString name = QStringLiteral("img_%1.jpg").arg(i * 20 + 1);
            arrivals.addMediaItem(make(folder, name));
            arrivalKeys.emplace_back(folder, name);
        }
        // std::merge needs both inputs sorted by the very comparison it is given, so this happens
        // here, outside the timing.
        std::sort(targetKeys.begin(), targetKeys.end(), keyLess);
        std::sort(arrivalKeys.begin(), arrivalKeys.end(), keyLess);
    }

    // The name decides only when the folders compare equal: in /library/7/, img_14.jpg and
    // img_2014.jpg are ordered by name. Equal pairs give false both ways, as the std algorithms
    // require.
    static bool keyLess(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b)
    {
        const int byFolder = FolderKeyOrderedPool::compareNames(a.first, b.first);
        return byFolder != 0 ? byFolder < 0 : FolderKeyOrderedPool::compareNames(a.second, b.second) < 0;
    }
};

// Shared by the four merge benchmarks, so none of them may change it.
MergeFixture& mergeFixture()
{
    static MergeFixture fixture;
    return fixture;
}

void BM_CollectionMergesTenThousandIntoHundredThousand(benchmark::State& state)
{
    MergeFixture& f = mergeFixture();
    int size = 0;
    for (auto _ : state) {
        // Inserting changes the collection, so each round works on a copy and the fixture stays at
        // 100,000 items. The copy is part of the timing.
        OrderedMediaCollection merged = f.target;
        const auto entries = merged.mergeFlatIndexes(f.arrivals, OrderedMediaCollection::Merge);
        // The entries were worked out against the collection before any insertion, so nothing may
        // change it between the two calls. The last two arguments are the first and last entry,
        // both included.
        merged.insertFlatIndexes(entries, f.arrivals, 0, entries.size() - 1);
        size = merged.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["items"] = size;
}

// Finds the targets without inserting, so it needs no copy. Set against the full merge, it shows
// how much of the time goes into the insertion.
void BM_CollectionMergeTargetsOnly(benchmark::State& state)
{
    MergeFixture& f = mergeFixture();
    for (auto _ : state) {
        const auto entries = f.target.mergeFlatIndexes(f.arrivals, OrderedMediaCollection::Merge);
        benchmark::DoNotOptimize(entries.size());
    }
}

// Linear reference: both key lists are already sorted, and the space for all 110,000 is reserved
// so that growing the vector does not add to the time.
void BM_ReferenceStdMergeOfTheKeys(benchmark::State& state)
{
    MergeFixture& f = mergeFixture();
    for (auto _ : state) {
        std::vector<std::pair<QString, QString>> merged;
        merged.reserve(f.targetKeys.size() + f.arrivalKeys.size());
        std::merge(f.targetKeys.begin(), f.targetKeys.end(), f.arrivalKeys.begin(), f.arrivalKeys.end(),
                   std::back_inserter(merged), MergeFixture::keyLess);
        benchmark::DoNotOptimize(merged.data());
    }
}

// Reference for the plain way: append the arrivals and sort everything again, ignoring that both
// parts were in order.
void BM_ReferenceStdSortOfTheUnion(benchmark::State& state)
{
    MergeFixture& f = mergeFixture();
    for (auto _ : state) {
        std::vector<std::pair<QString, QString>> all = f.targetKeys;
        all.insert(all.end(), f.arrivalKeys.begin(), f.arrivalKeys.end());
        std::sort(all.begin(), all.end(), MergeFixture::keyLess);
        benchmark::DoNotOptimize(all.data());
    }
}

// A view walking 100,000 rows by flat index over ten years of day groups
// (3,650 keys), newest first, and turning grouped indexes into flat ones;
// beside the same walk over a plain vector and the walk over the groups'
// sizes that each flat index would take without counts kept per group.
struct DayGroupsFixture
{
    OrderedMediaCollection collection;
    std::vector<MediaItemPtr> shown;
    std::vector<int> groupSizes;

    DayGroupsFixture()
    {
        MediaCollectionParams params;
        params.sortProperty = MPR_EditTime;
        params.sortOrder = Qt::DescendingOrder;
        collection = OrderedMediaCollection(params);
        const QDateTime start(QDate(2016, 1, 1), QTime(12, 0), Qt::UTC);
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
            item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/days/"), QStringLiteral("img_%1.jpg").arg(i))));
            // Item 3,651 falls on day 1, one second after noon. 100,000 items over 3,650 days make
            // 27 full turns and 1,450 items more, so the oldest 1,450 days have 28 items and the
            // rest 27.
            item->setEditTime(start.addSecs(qint64(i % 3650) * 86400 + i / 3650));
            collection.addMediaItem(item);
        }
        for (int f = 0; f < collection.size(); ++f)
            shown.push_back(collection.atFlat(f));
        for (int k = 0; k < collection.keyCount(); ++k) {
            int n = 0;
            // Counts a group by asking for its rows until the answer is negative, so this relies
            // on a row past the end giving a negative flat index.
            while (collection.indexToFlatIndex(OrderedMediaCollection::makeIndex(k, n)) >= 0)
                ++n;
            groupSizes.push_back(n);
        }
    }
};

DayGroupsFixture& dayGroups()
{
    static DayGroupsFixture fixture;
    return fixture;
}

void BM_CollectionWalksEveryFlatIndex(benchmark::State& state)
{
    DayGroupsFixture& f = dayGroups();
    const MediaItemPtr arrival = f.shown.front();
    for (auto _ : state) {
        // After a change the groups are counted again, once.
        OrderedMediaCollection copy = f.collection;
        // Taking out one item and putting it back leaves the same number of rows, but counts as a
        // change, so each round pays for the recount.
        copy.removeMediaItem(arrival, false);
        copy.addMediaItem(arrival);
        qint64 sum = 0;
        // Both loops together give 5,000,050,000: 100,000 for the items found plus the sum of the
        // flat indexes 0 to 99,999. That does not fit in 32 bits, hence qint64.
        for (int i = 0; i < copy.size(); ++i)
            sum += copy.atFlat(i) != nullptr;
        for (int k = 0; k < int(f.groupSizes.size()); ++k)
            for (int j = 0; j < f.groupSizes[size_t(k)]; ++j)
                sum += copy.indexToFlatIndex(OrderedMediaCollection::makeIndex(k, j));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["keys"] = f.collection.keyCount();
}

// Does the same two sums over a plain array, with no groups to look through, as the lower bound
// for the walk.
void BM_ReferenceWalkOfAVector(benchmark::State& state)
{
    DayGroupsFixture& f = dayGroups();
    for (auto _ : state) {
        qint64 sum = 0;
        for (size_t i = 0; i < f.shown.size(); ++i)
            sum += f.shown[i].get() != nullptr;
        for (size_t i = 0; i < f.shown.size(); ++i)
            sum += qint64(i);
        benchmark::DoNotOptimize(sum);
    }
}

// Each flat index found by summing the sizes of the groups before it.
void BM_ReferenceFlatIndexesByWalkingTheGroups(benchmark::State& state)
{
    DayGroupsFixture& f = dayGroups();
    for (auto _ : state) {
        qint64 sum = 0;
        for (int i = 0; i < int(f.shown.size()); ++i) {
            // With groups of 27, flat index 60 becomes 33, then 6: group 2, row 6. The inner loop
            // ends because i is below the total of all sizes.
            int rest = i;
            size_t k = 0;
            while (rest >= f.groupSizes[k])
                rest -= f.groupSizes[k++];
            sum += rest;
        }
        for (size_t k = 0; k < f.groupSizes.size(); ++k) {
            // The way back: group 2, row 6 is 27 + 27 + 6 = 60. The sum is taken once per group
            // and still needs about 6.7 million additions for 3,650 groups.
            int before = 0;
            for (size_t g = 0; g < k; ++g)
                before += f.groupSizes[g];
            for (int j = 0; j < f.groupSizes[k]; ++j)
                sum += before + j;
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_LoaderOpensTenThousandItemFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFolderRowsReadDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderLoadsSmartCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderEvaluatesSmartCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSmartCollectionInOneStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderSearchesOneKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceKeystrokeInOneStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionMergesTenThousandIntoHundredThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionMergeTargetsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceStdMergeOfTheKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceStdSortOfTheUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionWalksEveryFlatIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceWalkOfAVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFlatIndexesByWalkingTheGroups)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs while the application object still exists. The static Catalog is destroyed only after
    // main returns, so it still holds its thread pointer here.
    DBManager::shutdown();
    return 0;
}
