#pragma once

#include <sqlite3.h>

// An instance of SQLite's built-in "unicode61" tokenizer that the catalog's
// own tokenizers wrap: created with the table's arguments, deleted with the
// wrapper.
struct UnicodeInnerTokenizer
{
    fts5_tokenizer functions {};
    Fts5Tokenizer* instance = nullptr;

    // Looks unicode61 up through the API in context and creates an instance;
    // false when either fails.
    bool create(void* context, const char** args, int argCount);
    void destroy();
};
