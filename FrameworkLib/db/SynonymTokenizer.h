#pragma once

#include <sqlite3.h>

// FTS5 tokenizer over unicode61. Each word unicode61 hands on (in lower case,
// without accents) is first folded as Unicode folds case where one character
// becomes several ("straße" becomes "strasse"), in documents and queries
// alike. A document word is indexed as "_word_",
// then, at the same position, the word and each of its tails (starting at
// every character), so that a prefix query finds words containing the text
// anywhere and a "_word_" query finds the whole word only.
//
// A word's tails grow with the square of its length, and attribute values
// come from outside with no bound on a word's length, so a word longer than
// kWordCharacters (a file name's limit on common file systems) is indexed in
// part: "_" and its first kWordCharacters characters and "_", then the tails
// starting at each of its first and at each of its last kWordCharacters
// characters, each cut to kWordCharacters characters. A word thus gives at
// most 2 * kWordCharacters + 1 terms of at most kWordCharacters + 2
// characters each. Queries are tokenized by unicode61 and cut the same way:
// a prefix term to kWordCharacters characters, an enclosed "_word_" term to
// its first kWordCharacters characters enclosed, any other term to
// kWordCharacters characters. So a search for a text starting in the first
// or the last kWordCharacters characters of a word finds it.
struct SynonymTokenizer
{
    static const int kWordCharacters = 255;

    static fts5_tokenizer functions();

    static int create(void* context, const char** args, int argCount, Fts5Tokenizer** out);
    static void destroy(Fts5Tokenizer* instance);
    static int tokenize(Fts5Tokenizer* instance, void* ftsContext, int flags, const char* text, int length,
                        int (*token)(void*, int, const char*, int, int, int));
};
