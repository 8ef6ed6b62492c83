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
//   what it costs the search.
// Row sets: 0 ASCII names as the benchmark's scan makes them, 1 accented and
// CJK folder and file names.
#include "DBTokenizers.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <string>
#include <vector>

namespace {

const char* const kTokenChars = "!@£$%^&()_-+={}[];:'|\\?/`~.,<>";
const char* const kAttributes =
    "    Bench Folder  0 0  0 0  1 Jan 2026 10:00:00 Thursday 1 January 1 26 2026   ";

using Row = std::array<QByteArray, 4>;

std::vector<Row> makeRows(int set)
{
    std::vector<Row> rows;
    for (int i = 0; i < 10000; ++i) {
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
const char* const kSearches[] = { "\"f\"*", "\"fo\"*", "\"fol\"*", "\"fold\"*", "\"_folder_\"" };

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

} // namespace

// Arguments: tokenizer (0 unicode61 as SQLite's default, 1 unicode61 with the
// catalog's token characters, 2 the catalog's), row set.
BENCHMARK(BM_TokenizeTheRows)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })->Unit(benchmark::kMillisecond);
// Arguments: index variant (kVariants), row set.
BENCHMARK(BM_IndexTheRows)->ArgsProduct({ benchmark::CreateDenseRange(0, 13, 1), { 0, 1 } })->MinTime(1.0)->Unit(benchmark::kMillisecond);
// Arguments: index variant (the catalog's, prefix 1 only, no prefix index,
// each with the catalog's settings), search (kSearches).
BENCHMARK(BM_SearchTheRows)->ArgsProduct({ { 8, 10, 12 }, { 0, 1, 2, 3, 4 } })->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
