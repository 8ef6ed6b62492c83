#include "SearchIndexSettings.h"

#include "LogToConsole.h"

#include <QString>

#include <sqlite3.h>

namespace {

// FTS5's limit when the table has none of its own.
const int kDefaultPendingBytes = 1 << 20;

} // namespace

int SearchIndexSettings::pendingBytes(sqlite3* connection)
{
    if (!connection)
        return -1;
    // A file without the table fails to prepare the read, so no separate
    // look at the schema is needed.
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT v FROM EditsSearch_config WHERE k = 'hashsize'", -1, &read, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(read);
        return -1;
    }
    int bytes = kDefaultPendingBytes;
    if (sqlite3_step(read) == SQLITE_ROW)
        bytes = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    return bytes;
}

bool SearchIndexSettings::apply(sqlite3* connection)
{
    const int current = pendingBytes(connection);
    if (current < 0)
        return connection != nullptr;
    if (current == kPendingBytes)
        return true;
    // FTS5's own command form, which also tells the table's other
    // connections to read their settings again.
    sqlite3_stmt* set = nullptr;
    bool done = sqlite3_prepare_v2(connection, "INSERT INTO EditsSearch(EditsSearch, rank) VALUES ('hashsize', ?1)", -1,
                                   &set, nullptr) == SQLITE_OK;
    done = done && sqlite3_bind_int(set, 1, kPendingBytes) == SQLITE_OK && sqlite3_step(set) == SQLITE_DONE;
    if (!done)
        LogToConsole(QStringLiteral("The catalog's search index keeps its default buffer for new terms: %1")
                         .arg(QString::fromUtf8(sqlite3_errmsg(connection))));
    sqlite3_finalize(set);
    return done;
}
