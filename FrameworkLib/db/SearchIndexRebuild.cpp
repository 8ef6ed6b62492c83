#include "SearchIndexRebuild.h"

#include "FullCaseFolding.h"
#include "LogToConsole.h"
#include "SynonymTokenizer.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <string>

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

// Only a text longer than the word limit can hold a word past it.
QByteArray longTextQuery()
{
    const QByteArray limit = QByteArray::number(SynonymTokenizer::kWordCharacters);
    return "SELECT 1 FROM EditsSearch WHERE length(Path) > " + limit + " OR length(FileName) > " + limit +
           " OR length(Attributes) > " + limit + " OR length(VirtualPaths) > " + limit + " LIMIT 1";
}

// The longest term made now is a cut word and its two enclosing marks; the
// earlier scheme enclosed a long word whole. Only terms starting with the
// mark are read, a range fts5vocab seeks to. It gives terms as text, so
// length() counts characters as the cut does.
QByteArray oldTermQuery()
{
    return "SELECT 1 FROM temp.EditsSearchTermLengths WHERE term >= '_' AND term < '`' AND length(term) > " +
           QByteArray::number(SynonymTokenizer::kWordCharacters + 2) + " LIMIT 1";
}

std::string utf8(char32_t c)
{
    return QString::fromUcs4(&c, 1).toStdString();
}

// 1 when a term holds a character that folds into several: the index was
// written before the tokenizer folded them. Every word's tails are terms, so
// such a character starts a term of its own and a seek to it finds one.
int holdsUnfoldedTerms(sqlite3* connection)
{
    sqlite3_stmt* seek = nullptr;
    if (sqlite3_prepare_v2(connection,
                           "SELECT 1 FROM temp.EditsSearchTermLengths WHERE term >= ?1 AND term < ?2 LIMIT 1", -1,
                           &seek, nullptr) != SQLITE_OK) {
        sqlite3_finalize(seek);
        return -1;
    }
    int found = 0;
    const int count = FullCaseFolding::expandingCount();
    for (int i = 0; i < count && found == 0;) {
        // One seek for each run of neighbouring characters.
        const char32_t first = FullCaseFolding::expandingAt(i);
        char32_t last = first;
        while (++i < count && FullCaseFolding::expandingAt(i) == last + 1)
            ++last;
        const std::string from = utf8(first);
        const std::string to = utf8(last + 1);
        sqlite3_reset(seek);
        sqlite3_bind_text(seek, 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(seek, 2, to.data(), int(to.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(seek);
        found = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    sqlite3_finalize(seek);
    return found;
}

// 1 when the index holds a term of an earlier scheme, 0 without, -1 on an error.
int holdsOldTerms(sqlite3* connection)
{
    // The virtual paths' file has no search index: nothing to look at.
    const int hasIndex =
        anyRow(connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'EditsSearch'");
    if (hasIndex != 1)
        return hasIndex;
    const int longText = anyRow(connection, longTextQuery().constData());
    if (longText < 0)
        return longText;
    if (!exec(connection,
              "CREATE VIRTUAL TABLE temp.EditsSearchTermLengths USING fts5vocab(main, 'EditsSearch', 'row')"))
        return -1;
    int found = longText == 1 ? anyRow(connection, oldTermQuery().constData()) : 0;
    if (found == 0)
        found = holdsUnfoldedTerms(connection);
    if (!exec(connection, "DROP TABLE temp.EditsSearchTermLengths"))
        return -1;
    return found;
}

} // namespace

bool SearchIndexRebuild::run(sqlite3* connection)
{
    if (!connection)
        return true;
    const int found = holdsOldTerms(connection);
    if (found == 0)
        return true;
    const bool done = found == 1 && exec(connection, "BEGIN IMMEDIATE") &&
                      exec(connection, "INSERT INTO EditsSearch(EditsSearch) VALUES('rebuild')") &&
                      exec(connection, "COMMIT");
    const QString file = QString::fromUtf8(sqlite3_db_filename(connection, "main"));
    if (!done) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(connection));
        if (!sqlite3_get_autocommit(connection))
            exec(connection, "ROLLBACK");
        LogToConsole(QStringLiteral("The search index of the catalog %1 could not be checked for or rebuilt from "
                                    "terms of an earlier scheme (%2); the catalog is unchanged and the next "
                                    "open tries again.")
                         .arg(file, error));
        return false;
    }
    LogToConsole(QStringLiteral("The search index of the catalog %1 held terms of an earlier scheme and was "
                                "rebuilt.")
                     .arg(file));
    return true;
}
