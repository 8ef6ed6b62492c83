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

    // FTS5's create and delete for a wrapping tokenizer whose Wrapper holds
    // its inner tokenizer as `inner`. SQLITE_ABORT when there is no API context
    // or unicode61 cannot be made.
    template <typename Wrapper>
    static int createWrapper(void* context, const char** args, int argCount, Fts5Tokenizer** out)
    {
        *out = nullptr;
        if (!context)
            return SQLITE_ABORT;
        auto* wrapper = new Wrapper;
        if (!wrapper->inner.create(context, args, argCount)) {
            delete wrapper;
            return SQLITE_ABORT;
        }
        *out = reinterpret_cast<Fts5Tokenizer*>(wrapper);
        return SQLITE_OK;
    }

    template <typename Wrapper>
    static void destroyWrapper(Fts5Tokenizer* tokenizer)
    {
        auto* wrapper = reinterpret_cast<Wrapper*>(tokenizer);
        if (!wrapper)
            return;
        wrapper->inner.destroy();
        delete wrapper;
    }
};
