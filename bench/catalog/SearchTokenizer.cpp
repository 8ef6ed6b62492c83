// The catalog's search tokenizer over the search rows a first scan of 10,000
// files in one folder writes (folder, file name, attributes, virtual paths,
// as the scan writes them), beside SQLite's own unicode61, to split the cost
// of the search table into the tokenizer's share and FTS5's:
// - tokenizing alone, each token handed to a callback that only counts it;
// - inserting the rows into an FTS5 table in memory in one transaction,
//   with each tokenizer, with the catalog's tokens replayed from a list
//   (FTS5's own share: hashing each term and its prefixes, flushing), and
//   with the catalog's tokenizer under other index options, with FTS5's
//   default buffer and merge settings and with the catalog's;
// - searching the indexed rows, to weigh what an index option saves against
//   what it costs the search;
// - one row of one long word;
// - FTS5's merge work when the rows go in over many commits, as a first
//   scan's do, under other merge settings, and the searches right after.
// Row sets: 0 ASCII names as the benchmark's scan makes them, 1 accented and
// CJK folder and file names.
#include "DBTokenizers.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kTokenChars = "!@£$%^&()_-+={}[];:'|\\?/`~.,<>";
const char* const kAttributes =
    "    Bench Folder  0 0  0 0  1 Jan 2026 10:00:00 Thursday 1 January 1 26 2026   ";

using Row = std::array<QByteArray, 4>;

std::vector<Row> makeRows(int set, int count = 10000)
{
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QString::asprintf("%05d", i).toUtf8();
        if (set == 0) {
            rows.push_back({ QByteArray("tmp bench_folder_reconcile-mTuKeP case00"),
                             "IMG_" + number + ".jpg IMG " + number + " jpg .jpg", QByteArray(kAttributes),
                             QByteArray() });
        } else {
            // Ten folders, a file name with an accent and one in CJK.
            const QByteArray folder = QStringLiteral("home Ärger Reisen Zürich Société 東京 %1").arg(i / 1000).toUtf8();
            const QByteArray name = i % 2 ? "Café_" + number + ".jpg Café " + number + " jpg .jpg"
                                          : QStringLiteral("夜景_%1.jpg 夜景 %1 jpg .jpg").arg(i).toUtf8();
            rows.push_back({ folder, name, QByteArray(kAttributes), QByteArray("Urlaub 2026 Straße") });
        }
    }
    return rows;
}

fts5_api* ftsApi(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr);
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (!api)
        qFatal("this SQLite has no FTS5");
    return api;
}

// A tokenizer of the connection, created with the catalog's token characters
// (kind "unicode61-plain": unicode61 with no arguments).
struct Tokenizer
{
    fts5_tokenizer functions {};
    Fts5Tokenizer* instance = nullptr;

    Tokenizer(sqlite3* db, const char* name)
    {
        fts5_api* api = ftsApi(db);
        const bool plain = std::string(name) == "unicode61-plain";
        void* userData = nullptr;
        if (api->xFindTokenizer(api, plain ? "unicode61" : name, &userData, &functions) != SQLITE_OK)
            qFatal("no tokenizer %s", name);
        const char* args[] = { "tokenchars", kTokenChars };
        if (functions.xCreate(userData, plain ? nullptr : args, plain ? 0 : 2, &instance) != SQLITE_OK)
            qFatal("tokenizer %s not created", name);
    }
    ~Tokenizer() { functions.xDelete(instance); }
};

// Tokens laid end to end, so that replaying them reads memory in order.
struct TokenList
{
    struct Entry
    {
        unsigned offset;
        unsigned size;
        int flags;
    };
    std::string bytes;
    std::vector<Entry> entries;
    // Each text's first entry, and one past the last text's last.
    std::vector<size_t> texts { 0 };
};

int recordToken(void* context, int flags, const char* token, int size, int, int)
{
    auto* list = static_cast<TokenList*>(context);
    list->entries.push_back({ unsigned(list->bytes.size()), unsigned(size), flags });
    list->bytes.append(token, size_t(size));
    return SQLITE_OK;
}

int countToken(void* context, int, const char*, int, int, int)
{
    ++*static_cast<long*>(context);
    return SQLITE_OK;
}

// Hands FTS5 the tokens of each text that is not empty, in insert order, as
// recorded from the catalog's tokenizer.
struct Replay
{
    TokenList list;
    size_t next = 0;

    static int create(void* userData, const char**, int, Fts5Tokenizer** out)
    {
        *out = static_cast<Fts5Tokenizer*>(userData);
        return SQLITE_OK;
    }
    static void destroy(Fts5Tokenizer*) {}
    static int tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char*, int length,
                        int (*token)(void*, int, const char*, int, int, int))
    {
        auto* replay = reinterpret_cast<Replay*>(tokenizer);
        if (length == 0 || !(flags & FTS5_TOKENIZE_DOCUMENT))
            return SQLITE_OK;
        if (replay->next + 1 >= replay->list.texts.size())
            qFatal("more texts tokenized than recorded");
        const TokenList& list = replay->list;
        for (size_t i = list.texts[replay->next]; i < list.texts[replay->next + 1]; ++i) {
            const TokenList::Entry& e = list.entries[i];
            const int rc = token(context, e.flags, list.bytes.data() + e.offset, int(e.size), 0, length);
            if (rc != SQLITE_OK)
                return rc;
        }
        ++replay->next;
        return SQLITE_OK;
    }
};

const char* const kTokenizerNames[] = { "unicode61-plain", "unicode61", "synonym" };

void BM_TokenizeTheRows(benchmark::State& state)
{
    const std::vector<Row> rows = makeRows(int(state.range(1)));
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    registerTokenizer(db, 1);
    long tokens = 0;
    {
        const Tokenizer tokenizer(db, kTokenizerNames[state.range(0)]);
        for (auto _ : state) {
            tokens = 0;
            for (const Row& row : rows) {
                for (const QByteArray& text : row)
                    tokenizer.functions.xTokenize(tokenizer.instance, &tokens, FTS5_TOKENIZE_DOCUMENT,
                                                  text.constData(), text.size(), &countToken);
            }
        }
    }
    state.counters["tokens_per_row"] = double(tokens) / double(rows.size());
    sqlite3_close(db);
}

// Index options beside the catalog's (tokenize, then prefix and detail).
struct IndexVariant
{
    const char* label;
    const char* tokenize;
    const char* options;
    // The catalog's buffer and merge settings instead of FTS5's defaults.
    bool catalogSettings = false;
};

const IndexVariant kVariants[] = {
    { "unicode61", "unicode61", "prefix='1 3'" },
    { "catalog", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "prefix='1 3'" },
    { "replayed", "replay", "prefix='1 3'" },
    { "prefix 1", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "prefix='1'" },
    { "no prefix", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "detail=full" },
    { "detail column", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "prefix='1 3', detail=column" },
    { "replayed no prefix", "replay", "detail=full" },
    { "unicode61 catalog settings", "unicode61", "prefix='1 3'", true },
    { "catalog catalog settings", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "prefix='1 3'", true },
    { "replayed catalog settings", "replay", "prefix='1 3'", true },
    { "prefix 1 catalog settings", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "prefix='1'", true },
    { "detail column catalog settings", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'",
      "prefix='1 3', detail=column", true },
    { "no prefix catalog settings", "synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'", "detail=full", true },
    { "replayed no prefix catalog settings", "replay", "detail=full", true },
};

// The catalog's tokens of the rows' texts, in insert order.
void record(const std::vector<Row>& rows, Replay& replay)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    registerTokenizer(db, 1);
    {
        const Tokenizer tokenizer(db, "synonym");
        for (const Row& row : rows) {
            for (const QByteArray& text : row) {
                if (text.isEmpty())
                    continue;
                tokenizer.functions.xTokenize(tokenizer.instance, &replay.list, FTS5_TOKENIZE_DOCUMENT,
                                              text.constData(), text.size(), &recordToken);
                replay.list.texts.push_back(replay.list.entries.size());
            }
        }
    }
    sqlite3_close(db);
}

// A connection in memory with the variant's empty search table S.
sqlite3* searchTable(const IndexVariant& variant, Replay& replay)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    registerTokenizer(db, 1);
    if (std::string(variant.tokenize) == "replay") {
        replay.next = 0;
        fts5_tokenizer functions { &Replay::create, &Replay::destroy, &Replay::tokenize };
        fts5_api* api = ftsApi(db);
        api->xCreateTokenizer(api, "replay", &replay, &functions, nullptr);
    }
    const QByteArray create = QByteArray("CREATE VIRTUAL TABLE S USING fts5(EditId UNINDEXED, Path, FileName, "
                                         "Attributes, VirtualPaths, ") +
                              variant.options + ", tokenize=\"" + variant.tokenize + "\")";
    if (sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    // As SearchIndexSettings keeps them in the catalog.
    if (variant.catalogSettings &&
        sqlite3_exec(db,
                     "INSERT INTO S(S, rank) VALUES ('hashsize', 33554432);"
                     "INSERT INTO S(S, rank) VALUES ('crisismerge', 32);"
                     "INSERT INTO S(S, rank) VALUES ('automerge', 16);",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    return db;
}

// The rows inserted in one transaction; how many went in.
long insertRows(sqlite3* db, const std::vector<Row>& rows)
{
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO S VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
    long inserted = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int id = 0;
    for (const Row& row : rows) {
        sqlite3_bind_int(insert, 1, ++id);
        for (int c = 0; c < 4; ++c)
            sqlite3_bind_text(insert, c + 2, row[size_t(c)].constData(), row[size_t(c)].size(), SQLITE_STATIC);
        inserted += sqlite3_step(insert) == SQLITE_DONE ? 1 : 0;
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    return inserted;
}

void BM_IndexTheRows(benchmark::State& state)
{
    const IndexVariant& variant = kVariants[state.range(0)];
    const std::vector<Row> rows = makeRows(int(state.range(1)));
    Replay replay;
    if (std::string(variant.tokenize) == "replay")
        record(rows, replay);
    state.SetLabel(variant.label);
    long inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = searchTable(variant, replay);
        state.ResumeTiming();
        inserted = insertRows(db, rows);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    // Every row went in (a failed insert would make a variant look cheap).
    state.counters["rows"] = double(inserted);
}

// What the index options cost the search: the catalog's searches of one to
// four characters anywhere in a word and of a whole word, as the search
// makes them, over the rows indexed with each variant.
// Then a part of a file's number, in a few rows, and one file's whole name.
const char* const kSearches[] = { "\"f\"*", "\"fo\"*", "\"fol\"*", "\"fold\"*", "\"_folder_\"", "\"0042\"*",
                                  "\"_img_00042.jpg_\"" };

void BM_SearchTheRows(benchmark::State& state)
{
    const IndexVariant& variant = kVariants[state.range(0)];
    const std::vector<Row> rows = makeRows(0);
    Replay replay;
    sqlite3* db = searchTable(variant, replay);
    insertRows(db, rows);
    sqlite3_stmt* search = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM S WHERE S MATCH ?1", -1, &search, nullptr);
    const char* match = kSearches[state.range(1)];
    state.SetLabel(std::string(variant.label) + " " + match);
    int found = 0;
    for (auto _ : state) {
        sqlite3_bind_text(search, 1, match, -1, SQLITE_STATIC);
        found = sqlite3_step(search) == SQLITE_ROW ? sqlite3_column_int(search, 0) : -1;
        sqlite3_reset(search);
    }
    state.counters["found"] = found;
    sqlite3_finalize(search);
    sqlite3_close(db);
}

// FTS5's merge work over a first scan: the catalog's writer commits about
// 850 items at a time, and FTS5 writes each commit's terms as a segment of
// level 0, merging segments on the writer's thread as they pile up. The
// rows go into a search table on a file (WAL, synchronous NORMAL, as the
// catalog's) in commits of that size, under merge plans: the catalog's
// settings; merging deferred (automerge 0, no whole merge before 1,000
// segments) with nothing merged after; the same with ('merge', 1000) run
// until it finds no work, as a writer falling idle would, timed apart
// (merge_ms); a whole merge only at 64 segments; and merged into one
// segment ('optimize', timed apart).
struct MergePlan
{
    const char* label;
    int automerge;
    int crisismerge;
    bool mergeWhenIdle;
    bool optimize;
};

const MergePlan kMergePlans[] = {
    { "catalog settings", 16, 32, false, false },
    { "deferred", 0, 1000, false, false },
    { "deferred, merged when idle", 0, 1000, true, false },
    { "whole merge at 64", 16, 64, false, false },
    { "optimized", 16, 32, false, true },
};

const int kRowsPerCommit = 850;

// FTS5's varint, as SQLite's own.
quint64 readVarint(const unsigned char* data, int size, int& at)
{
    quint64 value = 0;
    for (int i = 0; i < 9 && at < size; ++i) {
        const unsigned char byte = data[at++];
        if (i == 8)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// The table's segments and the levels that hold any, from its structure
// record (a 4-byte cookie, then levels, segments, writes, then per level:
// merging, segments, and per segment its id and first and last page).
std::pair<int, int> segmentsAndLevels(sqlite3* db)
{
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT block FROM S_data WHERE id = 10", -1, &read, nullptr);
    int segments = -1;
    int levels = 0;
    if (sqlite3_step(read) == SQLITE_ROW) {
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(read, 0));
        const int size = sqlite3_column_bytes(read, 0);
        int at = 4;
        const int levelCount = int(readVarint(data, size, at));
        segments = int(readVarint(data, size, at));
        readVarint(data, size, at);
        for (int level = 0; level < levelCount; ++level) {
            readVarint(data, size, at);
            const int inLevel = int(readVarint(data, size, at));
            levels += inLevel > 0 ? 1 : 0;
            for (int i = 0; i < 3 * inLevel; ++i)
                readVarint(data, size, at);
        }
    }
    sqlite3_finalize(read);
    return { segments, levels };
}

struct CommittedTable
{
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    long inserted = 0;
    double mergeMs = 0;

    explicit CommittedTable(const MergePlan& plan)
    {
        sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("search.db")).toUtf8().constData(), &db);
        registerTokenizer(db, 1);
        const QByteArray setup =
            QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                           "CREATE VIRTUAL TABLE S USING fts5(EditId UNINDEXED, Path, FileName, Attributes, "
                           "VirtualPaths, prefix='1 3', tokenize=\"synonym tokenchars "
                           "'!@£$%^&()_-+={}[];:''|\\?/`~.,<>'\");"
                           "INSERT INTO S(S, rank) VALUES ('hashsize', 33554432);"
                           "INSERT INTO S(S, rank) VALUES ('crisismerge', %1);"
                           "INSERT INTO S(S, rank) VALUES ('automerge', %2);")
                .arg(plan.crisismerge)
                .arg(plan.automerge)
                .toUtf8();
        if (sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
    }
    ~CommittedTable() { sqlite3_close(db); }

    void insert(const std::vector<Row>& rows)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO S VALUES (?1, ?2, ?3, ?4, ?5)", -1, &statement, nullptr);
        int id = 0;
        for (const Row& row : rows) {
            if (id % kRowsPerCommit == 0)
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int(statement, 1, ++id);
            for (int c = 0; c < 4; ++c)
                sqlite3_bind_text(statement, c + 2, row[size_t(c)].constData(), row[size_t(c)].size(),
                                  SQLITE_STATIC);
            inserted += sqlite3_step(statement) == SQLITE_DONE ? 1 : 0;
            sqlite3_reset(statement);
            if (id % kRowsPerCommit == 0 || id == int(rows.size()))
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(statement);
    }

    // The merge work a plan leaves for later, each step a transaction of its
    // own as the writer's would be.
    void finish(const MergePlan& plan)
    {
        QElapsedTimer timer;
        timer.start();
        if (plan.mergeWhenIdle) {
            for (;;) {
                const int before = sqlite3_total_changes(db);
                sqlite3_exec(db, "INSERT INTO S(S, rank) VALUES ('merge', 1000)", nullptr, nullptr, nullptr);
                if (sqlite3_total_changes(db) - before < 2)
                    break;
            }
        }
        if (plan.optimize)
            sqlite3_exec(db, "INSERT INTO S(S) VALUES ('optimize')", nullptr, nullptr, nullptr);
        mergeMs = double(timer.nsecsElapsed()) / 1e6;
    }
};

void BM_IndexInCommits(benchmark::State& state)
{
    const MergePlan& plan = kMergePlans[state.range(0)];
    const std::vector<Row> rows = makeRows(0, int(state.range(1)));
    state.SetLabel(plan.label);
    std::pair<int, int> shape;
    double mergeMs = 0;
    long inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<CommittedTable>(plan);
        state.ResumeTiming();
        table->insert(rows);
        state.PauseTiming();
        table->finish(plan);
        mergeMs += table->mergeMs;
        inserted = table->inserted;
        shape = segmentsAndLevels(table->db);
        table.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(inserted);
    state.counters["merge_ms"] = mergeMs / double(state.iterations());
    state.counters["segments"] = shape.first;
    state.counters["levels"] = shape.second;
}

// The catalog's searches right after the scan, over the table each plan
// leaves.
void BM_SearchAfterCommits(benchmark::State& state)
{
    const MergePlan& plan = kMergePlans[state.range(0)];
    CommittedTable table(plan);
    table.insert(makeRows(0, int(state.range(1))));
    table.finish(plan);
    sqlite3_stmt* search = nullptr;
    sqlite3_prepare_v2(table.db, "SELECT COUNT(*) FROM S WHERE S MATCH ?1", -1, &search, nullptr);
    const char* match = kSearches[state.range(2)];
    state.SetLabel(std::string(plan.label) + " " + match);
    int found = 0;
    for (auto _ : state) {
        sqlite3_bind_text(search, 1, match, -1, SQLITE_STATIC);
        found = sqlite3_step(search) == SQLITE_ROW ? sqlite3_column_int(search, 0) : -1;
        sqlite3_reset(search);
    }
    state.counters["found"] = found;
    state.counters["segments"] = segmentsAndLevels(table.db).first;
    sqlite3_finalize(search);
}

// One row whose file name is a single word of that many characters, as an
// odd or hostile file's caption may be, inserted into the catalog's table.
void BM_IndexALongWord(benchmark::State& state)
{
    const QByteArray word(int(state.range(0)), 'k');
    long termBytes = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        registerTokenizer(db, 1);
        const Tokenizer tokenizer(db, "synonym");
        auto addBytes = [](void* context, int, const char*, int size, int, int) {
            *static_cast<long*>(context) += size;
            return SQLITE_OK;
        };
        tokenizer.functions.xTokenize(tokenizer.instance, &termBytes, FTS5_TOKENIZE_DOCUMENT, word.constData(),
                                      word.size(), addBytes);
        sqlite3_close(db);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Replay replay;
        sqlite3* db = searchTable(kVariants[8], replay);
        state.ResumeTiming();
        insertRows(db, { Row { QByteArray(), word, QByteArray(), QByteArray() } });
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["term_MB"] = double(termBytes) / 1e6;
}

} // namespace

// Arguments: tokenizer (0 unicode61 as SQLite's default, 1 unicode61 with the
// catalog's token characters, 2 the catalog's), row set.
BENCHMARK(BM_TokenizeTheRows)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })->Unit(benchmark::kMillisecond);
// Arguments: index variant (kVariants), row set.
BENCHMARK(BM_IndexTheRows)->ArgsProduct({ benchmark::CreateDenseRange(0, 13, 1), { 0, 1 } })->MinTime(1.0)->Unit(benchmark::kMillisecond);
// Arguments: index variant (the catalog's, prefix 1 only, no prefix index,
// each with the catalog's settings), search (kSearches).
BENCHMARK(BM_SearchTheRows)->ArgsProduct({ { 8, 10, 12 }, { 0, 1, 2, 3, 4 } })->Unit(benchmark::kMicrosecond);
// Argument: the word's characters.
BENCHMARK(BM_IndexALongWord)->Arg(255)->Arg(1000)->Arg(10000)->Arg(1 << 20)->Iterations(3)->Unit(benchmark::kMillisecond);
// Arguments: merge plan (kMergePlans), rows (a scan of that many files).
BENCHMARK(BM_IndexInCommits)
    ->ArgsProduct({ { 0, 1, 2, 3, 4 }, { 10000, 40000, 99999 } })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Arguments: merge plan, rows, search (kSearches).
BENCHMARK(BM_SearchAfterCommits)
    ->ArgsProduct({ { 0, 1, 2, 4 }, { 40000, 99999 }, { 0, 2, 4, 5, 6 } })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
