// A search over 10,000 changed items not yet in the catalog (accented and
// CJK folder and file names, one keyword each): the filter judges each item
// in or out by the terms the search table's tokenizer makes of its row.
// Beside it, as the yardstick, the same rows go into a search table in
// memory, as the catalog's writer puts them, and the same query finds them
// there, in the same run. Goal: the filter within the table's cost per item
// (it tokenizes a row as the table does, without keeping an index of it).
#include "DBOpsUncommitedCacheSearchFilter.h"
#include "DBTokenizers.h"
#include "DBUtil.h"
#include "ImageMediaItem.h"
#include "SearchTextParser.h"
#include "StringUtils.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QUuid>

#include <vector>

namespace {

const int kItems = 10000;
const char kSearch[] = "zurich \"cafe\"";

std::vector<MediaItemPtr> makeItems()
{
    std::vector<MediaItemPtr> items;
    for (int i = 0; i < kItems; ++i) {
        const QUuid id = QUuid::createUuid();
        auto item = std::make_shared<ImageMediaItem>(id, 1, 1, QSize(100, 100));
        item->setMasterId(id);
        const QString folder = QStringLiteral("/home/Reisen/%1/%2/").arg(i % 3 ? QStringLiteral("Zürich") : QStringLiteral("東京")).arg(i / 1000);
        const QString name = i % 2 ? QStringLiteral("Café_%1.jpg").arg(i) : QStringLiteral("夜景_%1.jpg").arg(i);
        item->setMediaFile(MediaFile(FilePathString(folder, name)));
        item->setVirtualPaths(VirtualPaths(VirtualPathList { VirtualPath(QStringLiteral("kywd:||Urlaub|Straße|")) }));
        items.push_back(item);
    }
    return items;
}

const std::vector<MediaItemPtr>& items()
{
    static const std::vector<MediaItemPtr> made = makeItems();
    return made;
}

void BM_FilterJudgesChangedItems(benchmark::State& state)
{
    const SearchTextParser search(QString::fromUtf8(kSearch));
    const DBOpsUncommitedCacheSearchFilter filter(UniPath(), search, {}, QUuid());
    int in = 0;
    for (auto _ : state) {
        in = 0;
        for (const MediaItemPtr& item : items())
            in += filter.isIn(*item) ? 1 : 0;
        benchmark::DoNotOptimize(in);
    }
    state.counters["in"] = in;
    state.SetItemsProcessed(state.iterations() * kItems);
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void bind(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
}

void BM_SearchTableTakesAndFindsTheSameItems(benchmark::State& state)
{
    const SearchTextParser search(QString::fromUtf8(kSearch));
    QStringList exactWords;
    for (const QString& phrase : search.exactTokens())
        exactWords += splitSearchWords(phrase);
    const QString match = DBUtil::ftsSearchString(search.tokens(), 0) + QLatin1Char(' ')
        + DBUtil::ftsSearchString(exactWords, 1);
    int in = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        registerTokenizer(db, 1);
        if (!exec(db, "CREATE VIRTUAL TABLE EditsSearch USING fts5 (EditId UNINDEXED, Path, FileName, Attributes, "
                      "VirtualPaths, prefix='1 3', tokenize=\"synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'\")")
            || !exec(db, "BEGIN")) {
            state.SkipWithError("no search table");
            sqlite3_close(db);
            return;
        }
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO EditsSearch VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
        for (const MediaItemPtr& item : items()) {
            const FilePathString& path = item->mediaFile().path();
            bind(insert, 1, item->id().toString());
            bind(insert, 2, DBUtil::searchPathString(path.folder()));
            bind(insert, 3, DBUtil::searchFileNameString(path.fileName()));
            bind(insert, 4, DBUtil::searchAttributesString(*std::static_pointer_cast<ImageMediaItem>(item)));
            bind(insert, 5, DBUtil::searchVirtualPathsString(*item));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec(db, "COMMIT");
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM EditsSearch WHERE EditsSearch MATCH ?1", -1, &find, nullptr);
        bind(find, 1, match);
        sqlite3_step(find);
        in = sqlite3_column_int(find, 0);
        sqlite3_finalize(find);
        sqlite3_close(db);
        benchmark::DoNotOptimize(in);
    }
    state.counters["in"] = in;
    state.SetItemsProcessed(state.iterations() * kItems);
}

} // namespace

BENCHMARK(BM_FilterJudgesChangedItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTableTakesAndFindsTheSameItems)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
