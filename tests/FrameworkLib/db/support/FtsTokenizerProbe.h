#pragma once

#include <QByteArray>

#include <sqlite3.h>

#include <string>
#include <vector>

// One of the catalog's search tokenizers, made through FTS5's tokenizer API
// on a connection in memory with the search table's token characters, and
// the tokens it hands FTS5 for a text.
class FtsTokenizerProbe
{
public:
    struct Token
    {
        std::string text;
        int flags;
        int start;
        int end;
    };

    // "synonym", "character" or SQLite's own "unicode61".
    explicit FtsTokenizerProbe(const char* name);
    ~FtsTokenizerProbe();
    FtsTokenizerProbe(const FtsTokenizerProbe&) = delete;
    FtsTokenizerProbe& operator=(const FtsTokenizerProbe&) = delete;

    bool created() const { return m_instance != nullptr; }
    // The tokenizer's result code, the tokens into out.
    int tokenize(const QByteArray& text, int flags, std::vector<Token>& out) const;
    // The tokens of a text the tokenizer took without an error.
    std::vector<Token> tokens(const QByteArray& text, int flags = FTS5_TOKENIZE_DOCUMENT) const;

private:
    sqlite3* m_db = nullptr;
    fts5_tokenizer m_functions {};
    Fts5Tokenizer* m_instance = nullptr;
};
