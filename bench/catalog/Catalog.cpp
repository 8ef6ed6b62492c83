// The catalog with 100,000 items: adding them in batches through the catalog's
// operations (values, writer thread, savepoint per item), a cold open, and
// full-text queries through the reader thread, each beside the same
// statements through bare sqlite3 in the same run.
#include "DBIdProvider.h"
#include "DBItemValues.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "DBQueryWatcher.h"
#include "DBTokenizers.h"
#include "DBUtil.h"
#include "Database.h"
#include "ImageMediaItem.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

namespace {

// The add benchmarks store these items and the search benchmarks run these 300 terms. Only
// BM_CatalogAddItems fills the catalog that the open and search benchmarks read, so it has to come
// before them, in this run or in an earlier one with a kept home.
const int kItems = 100000;
// Must divide kItems evenly, because makeBatches always fills a whole batch: 100,000 / 1000 gives
// 100 batches.
const int kBatch = 1000;
const int kQueries = 300;

// The indexing below takes remainders by 16 and, for the makes, by 5. These literals have to
// follow when an entry is added or removed.
const char* const kWords[] = { "harbour", "lantern", "meadow", "granite", "willow", "ember", "quarry", "saffron",
                               "tundra", "velvet", "juniper", "cobalt", "falcon", "orchard", "glacier", "pebble" };
const char* const kMakes[] = { "Fujifilm", "Canon", "Nikon", "Sony", "Leica" };

// Apart from the random ids and hashes, everything follows from i, so runs see the same names,
// dates and attributes. The remainders by different numbers spread the attribute values over many
// combinations.
std::shared_ptr<ImageMediaItem> makeItem(int i)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
    // Each item is its own master; the bare insert repeats this by binding one id to both Id and
    // Master.
    item->setMasterId(item->id());
    // Item 12345 becomes DSCF012345.RAF in /photos/Shoot 012/. A folder holds 1000 items, so with
    // the present batch size each batch fills exactly one folder.
    MediaFile file(FilePathString(QStringLiteral("/photos/Shoot %1/").arg(i / 1000, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("DSCF%1.RAF").arg(i, 6, 10, QLatin1Char('0'))));
    file.setFileType(1);
    file.setLastModified(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i));
    file.setHash(QUuid::createUuid());
    file.setFileSize(20000000 + i);
    file.setValidity(0);
    item->setMediaFile(file);
    item->setStarRating(i % 6);
    ImageMediaItemMetadata m;
    m.captureTime = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60);
    m.cameraMake = QString::fromLatin1(kMakes[i % 5]);
    m.cameraModel = QStringLiteral("Model %1").arg(i % 23);
    m.lensName = QStringLiteral("Lens %1").arg(i % 17);
    m.focalLength = float(10 + i % 90);
    m.focalLength35mm = float(15 + i % 135);
    m.iso = 100 << (i % 6);
    m.fNumber = 1.4f + float(i % 10) * 0.5f;
    m.exposureTime = QStringLiteral("1/%1 s").arg(30 << (i % 6));
    // Item 12345 is named "velvet granite26": 12345 % 16 = 9, 771 % 16 = 3 and 12345 % 97 = 26.
    // The number sticks to the second word without a space, the form in which queryTerms builds
    // its word terms.
    m.name = QString::fromLatin1(kWords[i % 16]) + QLatin1Char(' ') + QString::fromLatin1(kWords[(i / 16) % 16]) +
             QString::number(i % 97);
    item->setMetadata(m);
    return item;
}

QList<MediaList> makeBatches()
{
    QList<MediaList> batches;
    for (int start = 0; start < kItems; start += kBatch) {
        MediaList batch;
        for (int i = start; i < start + kBatch; ++i)
            batch << makeItem(i);
        batches << batch;
    }
    return batches;
}

QStringList queryTerms()
{
    // The fixed seed gives every search benchmark the same terms in the same order, so their times
    // can be compared.
    std::mt19937 random(7);
    QStringList terms;
    for (int i = 0; i < kQueries; ++i) {
        // The searches depend on this cycle: they pass 1 instead of 0 to ftsSearchString where i %
        // 3 == 2. Changing the order of the cases means changing that test in all three search
        // loops.
        switch (i % 3) {
        case 0: // a file number: a handful of items
            // Padded to five digits: 42 becomes 00042.
            terms << QString::number(std::uniform_int_distribution<int>(0, kItems - 1)(random)).rightJustified(5, QLatin1Char('0'));
            break;
        case 1: // a name word with its number: some hundred items
            terms << QString::fromLatin1(kWords[random() % 16]) + QString::number(random() % 97);
            break;
        default: // the whole-word form of a numbered name
            terms << QStringLiteral("%1%2").arg(QString::fromLatin1(kWords[random() % 16])).arg(random() % 97);
            break;
        }
    }
    return terms;
}

struct Percentiles
{
    double p50 = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
};

// Takes its own copy, because it sorts. The list must hold at least one value: with none, size() -
// 1 wraps round and there is no last element to read.
Percentiles percentiles(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // For 300 values the 95th percentile is element 285 and the 99th element 297, counted from 0.
    // The cap keeps a percent of 100 on the last element.
    const auto at = [&ms](size_t percent) { return ms[std::min(ms.size() - 1, ms.size() * percent / 100)]; };
    return { ms[ms.size() / 2], at(95), at(99), ms.back() };
}

// One home for the whole run: the catalog of the first benchmark is what the
// open and query benchmarks read. A temporary one, unless CATALOG_BENCH_HOME
// names a folder to keep, so that later runs can time the searches alone on
// the catalog an earlier run made.
QString homePath()
{
    // Lives until the process ends, when the folder is removed with all that the benchmarks wrote
    // into it. Every call therefore returns the same path.
    static QTemporaryDir dir;
    const QString kept = QString::fromLocal8Bit(qgetenv("CATALOG_BENCH_HOME"));
    return kept.isEmpty() ? dir.path() : kept;
}

// Has to name the file that DBManager opens: the size counter and the bare searches go straight to
// it, and BM_CatalogAddItems deletes the db folder around it.
QString catalogFile()
{
    return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db"));
}

const QList<MediaList>& batches()
{
    // Kept for the whole process, so both add benchmarks store the very same items, ids included.
    static const QList<MediaList> all = makeBatches();
    return all;
}

void BM_CatalogAddItems(benchmark::State& state)
{
    for (auto _ : state) {
        // Starts from no catalog at all. This must come before initialize, while no connection has
        // the files open.
        QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively();
        DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads);
        DBIdProvider ids;
        QElapsedTimer timer;
        timer.start();
        for (const MediaList& batch : batches()) {
            // The operations belong to this loop. runAllSync has to be done with them before
            // qDeleteAll frees them.
            const QList<DBOp*> ops = DBOp::createOperations(ids, DBOpAdd, batch, QVariant(), nullptr);
            DBOp::runAllSync(ops);
            qDeleteAll(ops);
        }
        // Taken before shutdown, so closing the catalog is not part of the time.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        DBManager::shutdown();
    }
    // kIsRate divides the total by the measured time, here the manual one: 100,000 items in 20 s
    // show as 5000 items/s.
    state.counters["items/s"] = benchmark::Counter(double(kItems) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = QFileInfo(catalogFile()).size() / 1e6;
}

// The same rows through sqlite3 directly: prepared once, transactions of 50
// items as the writer cuts them, values computed before the clock starts.
void BM_BareSqliteAddItems(benchmark::State& state)
{
    const QString path = QDir(homePath()).filePath(QStringLiteral("bare.db"));
    for (auto _ : state) {
        QFile::remove(path);
        {
            // Lets the catalog's own class create the tables from the catalog's scripts, so both
            // sides fill the same schema. The block ends its life before the bare connection
            // opens.
            Database schema(QStringLiteral("bare_schema"), DBOperationParams::catalogParams());
            schema.setFilePath(path);
            schema.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
            schema.initialize(false);
        }
        // A fresh provider, as in BM_CatalogAddItems, so the attribute ids handed out for the rows
        // start the same way.
        DBIdProvider ids;
        QVector<DBItemValues::Values> rows;
        rows.reserve(kItems);
        for (const MediaList& batch : batches()) {
            for (const MediaItemPtr& item : batch) {
                DBItemValues::Values v;
                DBItemValues::addIdentity(v, *item);
                DBItemValues::addMediaFile(v, *item);
                DBItemValues::addEdit(v, *item, ids, true);
                rows << v;
            }
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // Run before the first BEGIN: SQLite ignores a change of foreign_keys inside a transaction
        // and cannot switch to WAL there. Apart from the journal mode, these settings hold for
        // this connection only.
        sqlite3_exec(db, "PRAGMA cache_size=10000; PRAGMA synchronous=1; PRAGMA journal_mode=WAL; PRAGMA foreign_keys=1",
                     nullptr, nullptr, nullptr);
        // A tokenizer is known only to the connection it was registered on. Without it the
        // statement on EditsSearch below could not be prepared.
        registerTokenizer(db, 1);
        auto prepare = [db](const char* sql) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            return s;
        };
        sqlite3_stmt* findFolder = prepare("SELECT Id FROM Folders WHERE Path = ?1");
        sqlite3_stmt* addFolder = prepare("INSERT INTO Folders(Path) VALUES(?1)");
        sqlite3_stmt* addFile = prepare("INSERT INTO MediaFiles(FileName, FileType, LastModified, ScannerVersion, "
                                        "SidecarLastModified, Hash, MiniHash, FileSize, Validity, SidecarValidity) "
                                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        sqlite3_stmt* addMedia = prepare("INSERT INTO Media(MediaFileId, CaptureTime, CachedAttributes, WhiteX, WhiteY, "
                                         "FocusDistance, Brightness) VALUES(?1, ?2, ?3, NULL, NULL, ?4, ?5)");
        sqlite3_stmt* addSearch = prepare("INSERT INTO EditsSearch(EditId, Path, FileName, Attributes, VirtualPaths) "
                                          "VALUES(?1, ?2, ?3, ?4, '')");
        // ?1 fills both Id and Master. The sizes are written out as 6000 and 4000 and must match
        // the QSize in makeItem.
        sqlite3_stmt* addEdit = prepare("INSERT INTO Edits(Id, Master, VirtualFileId, Deleted, HasEdits, EditedCaptureTime, "
                                        "EditTime, UncroppedWidth, UncroppedHeight, Width, Height, MediaFileId, SearchId, "
                                        "CachedAttributes, CachedVirtualPaths) VALUES(?1, ?1, NULL, 0, 0, NULL, NULL, "
                                        "6000, 4000, 6000, 4000, ?2, ?3, ?4, '')");
        sqlite3_stmt* linkFolder = prepare("INSERT INTO FolderEdits(EditId, FolderId, SeqNo) VALUES(?1, ?2, 0)");
        sqlite3_stmt* addParams = prepare("INSERT INTO RenderParams(EditId, Value, History) VALUES(?1, ?2, ?3)");
        // One statement for each value column; the loop over the new attributes picks among the
        // three by the value's type.
        sqlite3_stmt* addText = prepare("INSERT INTO AttributeValues(Id, AttribId, StrValue) VALUES(?1, ?2, ?3)");
        sqlite3_stmt* addInt = prepare("INSERT INTO AttributeValues(Id, AttribId, IntValue) VALUES(?1, ?2, ?3)");
        sqlite3_stmt* addFloat = prepare("INSERT INTO AttributeValues(Id, AttribId, FloatValue) VALUES(?1, ?2, ?3)");
        sqlite3_stmt* linkMedia = prepare("INSERT INTO MediaAttribs(MediaId, ValueId) VALUES(?1, ?2)");
        sqlite3_stmt* linkEdit = prepare("INSERT INTO EditAttribs(EditId, ValueId) VALUES(?1, ?2)");
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which it must, as they are gone
        // when the lambda returns. A missing value is bound as empty text, not as NULL.
        auto text = [](sqlite3_stmt* s, int i, const QVariant& v) {
            const QByteArray bytes = v.toString().toUtf8();
            sqlite3_bind_text(s, i, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        };
        // One step carries out a whole insert. The reset makes the statement ready for new values;
        // it does not clear the old ones, so each use binds every parameter again.
        auto run = [](sqlite3_stmt* s) {
            sqlite3_step(s);
            sqlite3_reset(s);
        };
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows.size(); ++i) {
            // Opens a transaction at items 0, 50, 100 and so on; the test at the end of the loop
            // commits after 49, 99 and so on, and after the last item even if its group is not
            // full. 100,000 items make 2000 transactions.
            if (i % 50 == 0)
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            const DBItemValues::Values& v = rows.at(i);
            sqlite3_int64 folderId = 0;
            text(findFolder, 1, v.value(QStringLiteral(":path")));
            // The folder is added only when its path is not there yet: with 1000 items to a
            // folder, the other 999 find it.
            if (sqlite3_step(findFolder) == SQLITE_ROW) {
                folderId = sqlite3_column_int64(findFolder, 0);
            } else {
                text(addFolder, 1, v.value(QStringLiteral(":path")));
                run(addFolder);
                // The rowid must be read before the next insert on this connection replaces it.
                // The same holds for the file, media and search ids below.
                folderId = sqlite3_last_insert_rowid(db);
            }
            // Left until here because the column value has to be read first, and needed because a
            // statement cannot be bound again while a row is pending.
            sqlite3_reset(findFolder);
            text(addFile, 1, v.value(QStringLiteral(":filename")));
            sqlite3_bind_int(addFile, 2, 1);
            text(addFile, 3, v.value(QStringLiteral(":lastmodified")).toDateTime().toString(Qt::ISODateWithMs));
            sqlite3_bind_null(addFile, 4);
            sqlite3_bind_null(addFile, 5);
            text(addFile, 6, v.value(QStringLiteral(":hash")));
            sqlite3_bind_int64(addFile, 7, v.value(QStringLiteral(":minihash")).toLongLong());
            sqlite3_bind_int64(addFile, 8, v.value(QStringLiteral(":filesize")).toLongLong());
            sqlite3_bind_int(addFile, 9, 0);
            sqlite3_bind_int(addFile, 10, 0);
            run(addFile);
            const sqlite3_int64 fileId = sqlite3_last_insert_rowid(db);
            sqlite3_bind_int64(addMedia, 1, fileId);
            text(addMedia, 2, v.value(QStringLiteral(":capturetime")).toDateTime().toString(Qt::ISODateWithMs));
            text(addMedia, 3, v.value(QStringLiteral(":cachedmediaattributes")));
            sqlite3_bind_double(addMedia, 4, 0);
            sqlite3_bind_double(addMedia, 5, 0);
            run(addMedia);
            const sqlite3_int64 mediaId = sqlite3_last_insert_rowid(db);
            text(addSearch, 1, v.value(QStringLiteral(":id")));
            text(addSearch, 2, v.value(QStringLiteral(":searchpath")));
            text(addSearch, 3, v.value(QStringLiteral(":searchfilename")));
            text(addSearch, 4, v.value(QStringLiteral(":attributes")));
            run(addSearch);
            const sqlite3_int64 searchId = sqlite3_last_insert_rowid(db);
            // The Edits row stores the ids of the MediaFiles and EditsSearch rows, so it can only
            // be written after both. The folder link and render parameters then refer to it by the
            // item's id.
            text(addEdit, 1, v.value(QStringLiteral(":id")));
            sqlite3_bind_int64(addEdit, 2, fileId);
            sqlite3_bind_int64(addEdit, 3, searchId);
            text(addEdit, 4, v.value(QStringLiteral(":cachededitattributes")));
            run(addEdit);
            text(linkFolder, 1, v.value(QStringLiteral(":id")));
            sqlite3_bind_int64(linkFolder, 2, folderId);
            run(linkFolder);
            text(addParams, 1, v.value(QStringLiteral(":id")));
            text(addParams, 2, v.value(QStringLiteral(":params_value")));
            const QByteArray history = v.value(QStringLiteral(":params_history")).toByteArray();
            sqlite3_bind_blob(addParams, 3, history.constData(), history.size(), SQLITE_TRANSIENT);
            run(addParams);
            // Three lists in step: entry k of each describes one new attribute value, so they must
            // have equal length.
            const QVariantList newIds = v.value(QStringLiteral(":attribvalueid")).toList();
            const QVariantList newAttribs = v.value(QStringLiteral(":attribid")).toList();
            const QVariantList newValues = v.value(QStringLiteral(":attribvalue")).toList();
            for (int k = 0; k < newIds.size(); ++k) {
                const int type = newValues.at(k).userType();
                // Anything that is neither an int nor a float goes in as text, a double included.
                sqlite3_stmt* s = type == QMetaType::Int ? addInt : type == QMetaType::Float ? addFloat : addText;
                sqlite3_bind_int64(s, 1, newIds.at(k).toLongLong());
                sqlite3_bind_int64(s, 2, newAttribs.at(k).toLongLong());
                if (s == addInt)
                    sqlite3_bind_int(s, 3, newValues.at(k).toInt());
                else if (s == addFloat)
                    sqlite3_bind_double(s, 3, newValues.at(k).toDouble());
                else
                    text(s, 3, newValues.at(k));
                run(s);
            }
            // Links are written after the values above, so a link to a value that this item brings
            // in finds its row already there.
            for (const QVariant& id : v.value(QStringLiteral(":mediavalueid")).toList()) {
                sqlite3_bind_int64(linkMedia, 1, mediaId);
                sqlite3_bind_int64(linkMedia, 2, id.toLongLong());
                run(linkMedia);
            }
            for (const QVariant& id : v.value(QStringLiteral(":editvalueid")).toList()) {
                text(linkEdit, 1, v.value(QStringLiteral(":id")));
                sqlite3_bind_int64(linkEdit, 2, id.toLongLong());
                run(linkEdit);
            }
            if (i % 50 == 49 || i + 1 == rows.size())
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // Every statement has to be finalized before sqlite3_close, which otherwise refuses with
        // SQLITE_BUSY and leaves the connection open. A statement added above belongs in this list
        // too.
        for (sqlite3_stmt* s : { findFolder, addFolder, addFile, addMedia, addSearch, addEdit, linkFolder, addParams,
                                 addText, addInt, addFloat, linkMedia, linkEdit })
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    state.counters["items/s"] = benchmark::Counter(double(kItems) * state.iterations(), benchmark::Counter::kIsRate);
    // Read after the close, when SQLite has moved the write-ahead log into the main file and the
    // size is complete.
    state.counters["file_MB"] = QFileInfo(path).size() / 1e6;
}

// Start-up on the 100,000-item catalog until the first count comes back.
void BM_CatalogColdOpen(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads);
        DBQuery query(QStringLiteral("SELECT COUNT(*) FROM Edits"));
        DBQueryWatcher watcher(query);
        bool fetched = false;
        // Connected before the query is handed over, so that an early answer cannot be missed.
        QObject::connect(&watcher, &DBQueryWatcher::resultsFetched, [&] { fetched = true; });
        DBManager::execQuery(query);
        // Returns at once when there are no events, so the loop keeps polling: that costs
        // processor time but adds hardly any delay to the measured start.
        while (!fetched)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        DBManager::shutdown();
    }
}

// Processor time of all the process's threads.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // 2 s and 500,000,000 ns give 2500 ms. Only the difference between two readings is of use.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Each iteration runs search(i) for every one of count terms and is timed as
// a whole; the milliseconds of each single search of the last pass come back.
// A first pass runs outside the timing and is reported apart: it also times
// what a connection does once (its page cache filling, the reader's first
// turns), which the steady search rate leaves out.
template <typename Search>
std::vector<double> timeSearches(benchmark::State& state, int count, Search search)
{
    QElapsedTimer first;
    first.start();
    const double firstCpu = processCpuMs();
    // Goes through the same callback as the timed passes, so anything the callback counts, such as
    // rows, includes this pass.
    for (int i = 0; i < count; ++i)
        search(i);
    state.counters["first_pass_ms"] = first.nsecsElapsed() / 1e6;
    state.counters["first_pass_cpu_ms"] = processCpuMs() - firstCpu;
    std::vector<double> ms;
    for (auto _ : state) {
        // Keeps the list to one pass, so the percentiles rest on count values however many
        // iterations run.
        ms.clear();
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            search(i);
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        // The whole pass, including the small cost of the timers around each search.
        state.SetIterationTime(total.nsecsElapsed() / 1e9);
    }
    return ms;
}

// rows is the sum over all passes, while ms holds the last one only. With 300 terms and 10
// iterations the row count is divided by 300 * 11 = 3300.
void reportSearches(benchmark::State& state, const std::vector<double>& ms, long rows, int count)
{
    const Percentiles p = percentiles(ms);
    state.counters["p50_ms"] = p.p50;
    state.counters["p95_ms"] = p.p95;
    state.counters["p99_ms"] = p.p99;
    state.counters["max_ms"] = p.max;
    // The rows of the untimed first pass count too.
    state.counters["rows/query"] = double(rows) / double(count * (state.iterations() + 1));
}

// Searches a window makes now and then rather than in a burst: after each
// answer the caller waits this many microseconds (the benchmark's argument),
// and the processor time shows what the reader spends awake meanwhile.
void pauseAfterSearch(const benchmark::State& state)
{
    // 0 skips the call altogether. The callers pause inside the timed callback, so at 200
    // microseconds a pass of 300 searches contains at least 60 ms of sleep.
    if (state.range(0) > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(state.range(0)));
}

void BM_CatalogSearch(benchmark::State& state)
{
    // Opened before timeSearches starts its clocks, so start-up is in neither the first pass nor
    // the timed ones.
    DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads);
    const QStringList terms = queryTerms();
    long rows = 0;
    const std::vector<double> ms = timeSearches(state, terms.size(), [&](int i) {
        DBQuery query(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH :searchstring"));
        // Query, watcher and group are made anew for each search, as the cost of a search through
        // the catalog includes them. All the signals are connected before the group is run.
        DBQueryWatcher watcher(query);
        bool over = false;
        QObject::connect(&watcher, &DBQueryWatcher::rowsAvailable, [&](const DBRows& r) { rows += r.rowCount(); });
        QObject::connect(&watcher, &DBQueryWatcher::resultsFetched, [&] { over = true; });
        // A search without hits ends here; one with hits goes on waiting for resultsFetched. over
        // is only ever raised, so the order in which the signals come does not matter.
        QObject::connect(&watcher, &DBQueryWatcher::finished, [&](bool hasRows) { over = over || !hasRows; });
        // Ends the wait on an error as well; otherwise the loop below would go on for ever.
        QObject::connect(&watcher, &DBQueryWatcher::failed, [&] { over = true; });
        DBQueryGroup group;
        group.addQuery(query, { { QStringLiteral(":searchstring"), DBUtil::ftsSearchString({ terms.at(i) }, i % 3 == 2 ? 1 : 0) } });
        DBManager::execQueryGroup(group);
        // Waits as a window's event loop does: asleep until the answer comes.
        while (!over)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pauseAfterSearch(state);
    });
    DBManager::shutdown();
    reportSearches(state, ms, rows, terms.size());
}

// The catalog file on a bare sqlite3 connection with the search tokenizer,
// at SQLite's own page cache or at the catalog's.
sqlite3* openBareSearch(bool catalogCache)
{
    // The caller owns the connection and closes it.
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(catalogFile()).constData(), &db);
    if (catalogCache) {
        // Takes the number from the catalog's own parameters, so the comparison follows when that
        // setting changes.
        const QByteArray pragma =
            QByteArrayLiteral("PRAGMA cache_size=") + QByteArray::number(DBOperationParams::catalogParams().cache_size);
        sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    // Has to precede prepareBareSearch, since the full-text table cannot be used on a connection
    // that lacks its tokenizer.
    registerTokenizer(db, 1);
    return db;
}

// The search the catalog runs, its match text bound as ?1.
sqlite3_stmt* prepareBareSearch(sqlite3* db)
{
    // The caller finalizes the statement before closing the connection. The text must stay the
    // same as in BM_CatalogSearch, apart from the parameter's name, or the two no longer measure
    // the same search.
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH ?1", -1, &s, nullptr);
    return s;
}

// The same statement straight through sqlite3 on one connection, at
// SQLite's own page cache (argument 0) or at the catalog's (1): a larger
// cache costs its first pages and saves the later reads.
void BM_BareSqliteSearch(benchmark::State& state)
{
    // The argument picks the cache here, not a pause: this benchmark never calls pauseAfterSearch.
    sqlite3* db = openBareSearch(state.range(0) == 1);
    sqlite3_stmt* s = prepareBareSearch(db);
    const QStringList terms = queryTerms();
    long rows = 0;
    const std::vector<double> ms = timeSearches(state, terms.size(), [&](int i) {
        const QByteArray match = DBUtil::ftsSearchString({ terms.at(i) }, i % 3 == 2 ? 1 : 0).toUtf8();
        sqlite3_bind_text(s, 1, match.constData(), match.size(), SQLITE_TRANSIENT);
        // Steps through all hits and reads each id as text, so the work of fetching the rows is
        // part of the time.
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
            ++rows;
        }
        // Needed before the next bind, which SQLite refuses on a statement that has been stepped
        // and not reset.
        sqlite3_reset(s);
    });
    sqlite3_finalize(s);
    sqlite3_close(db);
    reportSearches(state, ms, rows, terms.size());
}

// Benchmarks run in the order of registration, which puts the filling of the catalog ahead of the
// open and the searches. One iteration is enough, as each writes all 100,000 items.
BENCHMARK(BM_CatalogAddItems)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteAddItems)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogColdOpen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// The same statement on a thread of its own at the catalog's page cache,
// handed each search and waited for through a condition variable: what
// any reader thread costs beside bare SQLite, with nothing of the
// catalog's in between. awakeMicroseconds: how long the thread watches for
// the next search before it sleeps, as the catalog's reader does (0: it
// sleeps at once).
void bareSearchOnAThread(benchmark::State& state, int awakeMicroseconds)
{
    // Guards done, quit and rows, and every change of job. The one condition variable serves both
    // directions: the caller announces a search or the end, the reader an answer.
    std::mutex mutex;
    std::condition_variable changed;
    // The index of the term to search, or -1 for none. Atomic because the reader also watches it
    // without holding the mutex.
    std::atomic<int> job { -1 };
    bool done = false;
    bool quit = false;
    long rows = 0;
    const QStringList terms = queryTerms();
    std::thread reader([&] {
        // Opened, used and closed on the reader thread. The first search waits until this is done,
        // so the opening shows up in the first pass.
        sqlite3* db = openBareSearch(true);
        sqlite3_stmt* s = prepareBareSearch(db);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (awakeMicroseconds > 0 && job < 0 && !quit) {
                // The caller needs the mutex to hand over a search, so it must be free while the
                // reader watches.
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(awakeMicroseconds);
                // Looks at job alone, not at quit: when the run ends, the reader may go on
                // watching for up to awakeMicroseconds before it sees quit.
                while (job.load() < 0 && std::chrono::steady_clock::now() < until) {
                }
                lock.lock();
            }
            // Goes straight on if a search arrived during the watch. The condition is checked
            // under the mutex, so a notice sent before the wait is not lost and a false wake-up
            // does no harm.
            changed.wait(lock, [&] { return job >= 0 || quit; });
            if (quit)
                break;
            const int i = job;
            // The search runs without the mutex; i is a copy, and terms is not changed while the
            // thread lives.
            lock.unlock();
            const QByteArray match = DBUtil::ftsSearchString({ terms.at(i) }, i % 3 == 2 ? 1 : 0).toUtf8();
            sqlite3_bind_text(s, 1, match.constData(), match.size(), SQLITE_TRANSIENT);
            long found = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
                ++found;
            }
            sqlite3_reset(s);
            lock.lock();
            rows += found;
            // Clears the search together with reporting it done, under the mutex. If job kept its
            // value, the reader would run the same search again.
            job = -1;
            done = true;
            changed.notify_all();
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
    });
    const std::vector<double> ms = timeSearches(state, terms.size(), [&](int i) {
        std::unique_lock<std::mutex> lock(mutex);
        // job and done change under one lock. A watching reader may see job at once, but it needs
        // the mutex to go on, so it cannot report the search done before done has been set back to
        // false.
        job = i;
        done = false;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        // Released before the pause, so the reader can get back to watching or sleeping while the
        // caller waits.
        lock.unlock();
        pauseAfterSearch(state);
    });
    {
        // The inner block gives the mutex back before join; the reader needs it to see quit, and
        // holding it here would block both for ever.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        changed.notify_all();
    }
    // From here on rows can be read without the mutex. The join must also come before the return,
    // as the thread uses this function's local variables.
    reader.join();
    reportSearches(state, ms, rows, terms.size());
}

void BM_BareSqliteSearchOnAThread(benchmark::State& state)
{
    bareSearchOnAThread(state, 0);
}

void BM_BareSqliteSearchOnAnAwakeThread(benchmark::State& state)
{
    // With no pause the next search can arrive within these 50 microseconds and find the reader
    // awake. A pause of 200 outlasts them, so the reader has normally gone to sleep by then.
    bareSearchOnAThread(state, 50);
}

// Ten passes: a pass takes some 50 ms, and on a shared machine three were
// too few for a steady mean.
BENCHMARK(BM_CatalogSearch)->Arg(0)->Arg(200)->UseManualTime()->MeasureProcessCPUTime()->Iterations(10)->Unit(benchmark::kMillisecond);
// Here 0 and 1 choose the page cache, while the two thread benchmarks below take 0 and 200 as the
// pause in microseconds.
BENCHMARK(BM_BareSqliteSearch)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
// MeasureProcessCPUTime counts all threads: the search runs on the reader thread, whose work the
// caller's own processor time would leave out.
BENCHMARK(BM_BareSqliteSearchOnAThread)
    ->Arg(0)
    ->Arg(200)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteSearchOnAnAwakeThread)
    ->Arg(0)
    ->Arg(200)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

// Replaces the library's ready-made main because the paths and the Qt application must be set up
// before any benchmark runs.
int main(int argc, char** argv)
{
    // Comes first, so that every later look-up of a path starts from the benchmark's home and not
    // from the user's.
    qputenv("HOME", homePath().toLocal8Bit());
    // On Linux these variables take precedence over HOME in the choice of the standard folders and
    // could lead outside the benchmark's home.
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
        qunsetenv(name);
    QStandardPaths::setTestModeEnabled(true);
    // Has to exist before the benchmarks run, as the catalog's answers are waited for by
    // processing its events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
