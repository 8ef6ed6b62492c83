#include "SearchIndexSettings.h"

#include "LogToConsole.h"

#include <QString>

#include <sqlite3.h>

#include <atomic>

namespace {

// FTS5's values when the table has none of its own.
const int kDefaultPendingBytes = 1 << 20;
const int kDefaultMergeWidth = 4;
const int kDefaultWholeMergeSegments = 16;

// The table's own value of a setting, fallback when it has none, -1 when
// the file has no search table: the read then fails to prepare, so no
// separate look at the schema is needed.
int storedValue(sqlite3* connection, const char* key, int fallback)
{
    if (!connection)
        return -1;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT v FROM EditsSearch_config WHERE k = ?1", -1, &read, nullptr) !=
        SQLITE_OK) {
        // A catalog without the search table is ordinary; anything else
        // (a locked or damaged file) is worth a line, once.
        const QString error = QString::fromUtf8(sqlite3_errmsg(connection));
        static std::atomic_flag logged = ATOMIC_FLAG_INIT;
        if (!error.startsWith(QLatin1String("no such table")) && !logged.test_and_set())
            LogToConsole(QStringLiteral("The catalog's search index settings cannot be read: %1").arg(error));
        sqlite3_finalize(read);
        return -1;
    }
    int value = fallback;
    if (sqlite3_bind_text(read, 1, key, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
        value = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    return value;
}

// FTS5's own command form, which also tells the table's other connections
// to read their settings again.
bool store(sqlite3* connection, const char* key, int value)
{
    sqlite3_stmt* set = nullptr;
    bool done = sqlite3_prepare_v2(connection, "INSERT INTO EditsSearch(EditsSearch, rank) VALUES (?1, ?2)", -1, &set,
                                   nullptr) == SQLITE_OK;
    done = done && sqlite3_bind_text(set, 1, key, -1, SQLITE_STATIC) == SQLITE_OK &&
           sqlite3_bind_int(set, 2, value) == SQLITE_OK && sqlite3_step(set) == SQLITE_DONE;
    if (!done)
        LogToConsole(QStringLiteral("The catalog's search index keeps its default %1: %2")
                         .arg(QString::fromLatin1(key), QString::fromUtf8(sqlite3_errmsg(connection))));
    sqlite3_finalize(set);
    return done;
}

} // namespace

int SearchIndexSettings::pendingBytes(sqlite3* connection)
{
    return storedValue(connection, "hashsize", kDefaultPendingBytes);
}

int SearchIndexSettings::mergeWidth(sqlite3* connection)
{
    return storedValue(connection, "automerge", kDefaultMergeWidth);
}

int SearchIndexSettings::wholeMergeSegments(sqlite3* connection)
{
    return storedValue(connection, "crisismerge", kDefaultWholeMergeSegments);
}

bool SearchIndexSettings::apply(sqlite3* connection)
{
    const int bytes = pendingBytes(connection);
    if (bytes < 0)
        return connection != nullptr;
    const bool bufferHeld = bytes == kPendingBytes || store(connection, "hashsize", kPendingBytes);
    const bool wholeMergeHeld =
        wholeMergeSegments(connection) == kWholeMergeSegments || store(connection, "crisismerge", kWholeMergeSegments);
    // The wider merge only above that count: alone it would have a write
    // merge a level of sixteen segments in one go.
    const bool widthHeld =
        wholeMergeHeld && (mergeWidth(connection) == kMergeWidth || store(connection, "automerge", kMergeWidth));
    return bufferHeld && widthHeld;
}
