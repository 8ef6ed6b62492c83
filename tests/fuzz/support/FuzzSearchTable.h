#pragma once

#include "DBTokenizers.h"
#include "SearchIndexTerms.h"

#include <QByteArray>

#include <sqlite3.h>

// An in-memory search table tokenized as the catalog's is, with the given
// columns, then the extra statements run once.
inline sqlite3* openFuzzSearchTable(const char* columns, const char* extra = "")
{
    sqlite3* handle = nullptr;
    sqlite3_open(":memory:", &handle);
    registerTokenizer(handle, 1);
    const QByteArray characters = QByteArray(SearchIndexTerms::kTokenCharacters).replace('\'', "''");
    const QByteArray sql = QByteArray("CREATE VIRTUAL TABLE S USING fts5 (") + columns +
                           ", prefix='1 3', tokenize=\"synonym tokenchars '" + characters + "'\");" + extra;
    sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    return handle;
}
