// A row's texts and search terms from outside (file names, metadata, what
// the user types): the terms the filter over changes not yet in the catalog
// makes of them must find the row exactly when the search table does. The
// input's first two lines are the row's two columns, the rest, cut at
// blanks, the terms, each asked within a word and as a whole word.
#include "FuzzSearchTable.h"
#include "FuzzSupport.h"

#include "DBUtil.h"
#include "SearchIndexTerms.h"

#include <sqlite3.h>

namespace {

sqlite3* searchTable()
{
    static sqlite3* db = openFuzzSearchTable("A, B");
    return db;
}

bool run(sqlite3* db, const char* sql, const QStringList& values, bool* row = nullptr)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray text = values.at(i).toUtf8();
        sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(statement);
    if (row)
        *row = rc == SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Through QString and back, as the catalog's texts come: no bytes that
    // are not UTF-8 reach either side.
    const QStringList lines = QString::fromUtf8(FuzzSupport::bytesOf(data, size)).split(QLatin1Char('\n'));
    const QStringList columns { lines.value(0), lines.value(1) };
    const QStringList terms = lines.mid(2).join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    sqlite3* db = searchTable();
    if (!run(db, "DELETE FROM S", {}) || !run(db, "INSERT INTO S(A, B) VALUES (?1, ?2)", columns))
        std::abort();
    const SearchIndexTerms row(columns);
    if (!row.isValid())
        std::abort();
    for (const QString& term : terms) {
        for (const auto match : { SearchIndexTerms::Contains, SearchIndexTerms::WholeWord }) {
            bool found = false;
            const QString query = DBUtil::ftsSearchString({ term }, match == SearchIndexTerms::Contains ? 0 : 1);
            if (!run(db, "SELECT rowid FROM S WHERE S MATCH ?1", { query }, &found))
                std::abort();
            if (found != (row.find(term, match) == SearchIndexTerms::Finds))
                std::abort();
        }
    }
    return 0;
}
