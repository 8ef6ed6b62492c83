/*
 * Fetches FTS5's API from an in-memory connection, makes the named tokenizer with it and gathers
 * what it emits. The constructor does all the setup, so tokenizing needs created() to be true
 * first.
 */
#include "FtsTokenizerProbe.h"

#include "DBTokenizers.h"

#include <gtest/gtest.h>

namespace {

// The search table's token characters, as its definition gives them.
const char* const kTokenChars = "!@£$%^&()_-+={}[];:'|\\?/`~.,<>";

// The text comes with a length and no terminating null to rely on, hence the sized string.
// Returning SQLITE_OK lets the tokenizer go on to its next token.
int collect(void* context, int flags, const char* text, int size, int start, int end)
{
    static_cast<std::vector<FtsTokenizerProbe::Token>*>(context)->push_back(
        { std::string(text, size_t(size)), flags, start, end });
    return SQLITE_OK;
}

} // namespace

FtsTokenizerProbe::FtsTokenizerProbe(const char* name)
{
    sqlite3_open(":memory:", &m_db);
    registerTokenizer(m_db, 0);
    registerTokenizer(m_db, 1);
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    // FTS5 hands out its API through a bound pointer: stepping this statement fills api, and the
    // type string must match exactly.
    sqlite3_prepare_v2(m_db, "SELECT fts5(?1)", -1, &statement, nullptr);
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    void* userData = nullptr;
    const char* args[] = { "tokenchars", kTokenChars };
    if (api && api->xFindTokenizer(api, name, &userData, &m_functions) == SQLITE_OK &&
        m_functions.xCreate(userData, args, 2, &m_instance) != SQLITE_OK)
        m_instance = nullptr;
}

FtsTokenizerProbe::~FtsTokenizerProbe()
{
    if (m_instance)
        m_functions.xDelete(m_instance);
    sqlite3_close(m_db);
}

int FtsTokenizerProbe::tokenize(const QByteArray& text, int flags, std::vector<Token>& out) const
{
    return m_functions.xTokenize(m_instance, &out, flags, text.constData(), text.size(), &collect);
}

std::vector<FtsTokenizerProbe::Token> FtsTokenizerProbe::tokens(const QByteArray& text, int flags) const
{
    std::vector<Token> out;
    EXPECT_EQ(tokenize(text, flags, out), SQLITE_OK);
    return out;
}
