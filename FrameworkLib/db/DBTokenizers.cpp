/*
 * Makes a tokenizer known to one SQLite connection. The Qt overload only unwraps the connection's
 * raw handle and leaves the work to the other one, which fetches the FTS5 API and registers the
 * tokenizer's function table through it. The registration belongs to that connection alone, so it
 * has to be repeated for another one.
 */
#include "DBTokenizers.h"

#include "CharacterTokenizer.h"
#include "DBUtil.h"
#include "LogToConsole.h"
#include "SynonymTokenizer.h"

#include <QSqlDatabase>
#include <QVariant>

#include <sqlite3.h>

namespace {

// The connection's FTS5 API, handed out by "SELECT fts5(?1)" through a
// pointer bound with the type "fts5_api_ptr".
fts5_api* ftsApi(sqlite3* handle)
{
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT fts5(?1)";
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        LogToConsole(QStringLiteral("Error executing sql while initializing database schema. SQL: %1  Error: %2")
                         .arg(QString::fromLatin1(sql), QString::fromUtf8(sqlite3_errmsg(handle))));
        sqlite3_finalize(statement);
        return nullptr;
    }
    fts5_api* api = nullptr;
    // Only the address of api is bound here; FTS5 writes through it while the statement is
    // stepped, so api stays null until then.
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        LogToConsole(QStringLiteral("Error executing sql while initializing database schema. SQL: %1  Error: %2")
                         .arg(QString::fromLatin1(sql), QString::fromUtf8(sqlite3_errmsg(handle))));
        api = nullptr;
    }
    sqlite3_finalize(statement);
    return api;
}

} // namespace

bool registerTokenizer(const QSqlDatabase& database, int kind)
{
    return registerTokenizer(DBUtil::sqliteHandle(database), kind);
}

bool registerTokenizer(sqlite3* handle, int kind)
{
    if (kind != 0 && kind != 1)
        return false;
    if (!handle)
        return false;
    fts5_api* api = ftsApi(handle);
    if (!api)
        return false;
    // The check above leaves only 0 and 1, so here anything but 0 means 1.
    fts5_tokenizer functions = kind == 0 ? CharacterTokenizer::functions() : SynonymTokenizer::functions();
    const char* name = kind == 0 ? "character" : "synonym";
    return api->xCreateTokenizer(api, name, api, &functions, nullptr) == SQLITE_OK;
}
