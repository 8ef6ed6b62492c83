// Free-text searches typed by the user: the input, read as UTF-8 and cut at
// blanks, becomes the catalog's MATCH text in prefix and in whole-word mode;
// the search table must accept every such text as a valid query.
#include "FuzzSearchTable.h"
#include "FuzzSupport.h"

#include "DBUtil.h"

#include <sqlite3.h>

namespace {

sqlite3* searchTable()
{
    static sqlite3* db =
        openFuzzSearchTable("Path, FileName", "INSERT INTO S VALUES ('/photos/Trip 2025/', 'o''brien \"at\" home.jpg');");
    return db;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList terms = QString::fromUtf8(FuzzSupport::bytesOf(data, size)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    sqlite3* db = searchTable();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM S WHERE S MATCH ?1", -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    for (int mode : { 0, 1 }) {
        const QByteArray match = DBUtil::ftsSearchString(terms, mode).toUtf8();
        if (match.isEmpty())
            continue;
        sqlite3_bind_text(statement, 1, match.constData(), match.size(), SQLITE_TRANSIENT);
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE)
            std::abort();
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return 0;
}
