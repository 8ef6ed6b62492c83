#include "SearchIndexRebuild.h"

#include "LogToConsole.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace {

bool exec(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// 1 with a row, 0 without, -1 on an error.
int anyRow(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return -1;
    }
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

int userVersion(sqlite3* connection)
{
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(connection, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

// Only a text longer than the word limit can hold a word past it.
const char* const kLongText = "SELECT 1 FROM EditsSearch WHERE length(Path) > 255 OR length(FileName) > 255 OR "
                              "length(Attributes) > 255 OR length(VirtualPaths) > 255 LIMIT 1";

} // namespace

bool SearchIndexRebuild::run(sqlite3* connection)
{
    if (!connection || userVersion(connection) != kOldTermsVersion)
        return true;
    const QString file = QString::fromUtf8(sqlite3_db_filename(connection, "main"));
    const QByteArray stamp = "PRAGMA user_version = " + QByteArray::number(kVersion);
    bool rebuilt = false;
    bool done = exec(connection, "BEGIN IMMEDIATE");
    if (done) {
        const int found = anyRow(connection, kLongText);
        rebuilt = found == 1;
        done = found >= 0 && (!rebuilt || exec(connection, "INSERT INTO EditsSearch(EditsSearch) VALUES('rebuild')")) &&
               exec(connection, stamp.constData()) && exec(connection, "COMMIT");
    }
    if (!done) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(connection));
        if (!sqlite3_get_autocommit(connection))
            exec(connection, "ROLLBACK");
        LogToConsole(QStringLiteral("The search index of the catalog %1 could not be rebuilt for the tokenizer's word "
                                    "limit (%2); the catalog is unchanged and the next start tries again.")
                         .arg(file, error));
        return false;
    }
    if (rebuilt)
        LogToConsole(QStringLiteral("The search index of the catalog %1 was rebuilt once for the tokenizer's word limit.")
                         .arg(file));
    return true;
}
