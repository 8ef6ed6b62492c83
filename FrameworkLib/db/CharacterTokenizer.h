#pragma once

#include <sqlite3.h>

// FTS5 tokenizer that makes every UTF-8 character of a text one token,
// blanks and punctuation included, without case folding. NUL bytes and bytes
// of no character are left out.
struct CharacterTokenizer
{
    static fts5_tokenizer functions();

    static int create(void* context, const char** args, int argCount, Fts5Tokenizer** out);
    static void destroy(Fts5Tokenizer* instance);
    static int tokenize(Fts5Tokenizer* instance, void* ftsContext, int flags, const char* text, int length,
                        int (*token)(void*, int, const char*, int, int, int));
};
