#pragma once

#include <sqlite3.h>

// FTS5 tokenizer over unicode61. A document word is indexed as "_word_",
// then, at the same position, the word and each of its tails (starting at
// every character), so that a prefix query finds words containing the text
// anywhere and a "_word_" query finds the whole word only. Queries are
// tokenized by unicode61 alone.
struct SynonymTokenizer
{
    static fts5_tokenizer functions();

    static int create(void* context, const char** args, int argCount, Fts5Tokenizer** out);
    static void destroy(Fts5Tokenizer* instance);
    static int tokenize(Fts5Tokenizer* instance, void* ftsContext, int flags, const char* text, int length,
                        int (*token)(void*, int, const char*, int, int, int));
};
