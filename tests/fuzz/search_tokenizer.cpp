// Folder names, file names and attributes the catalog indexes for its search,
// as the bytes come from disk (any bytes, not only UTF-8): each tokenizer must
// take every text without an error, cut a document text into the words a
// query of the same text is cut into, each word enclosed then by its tails
// from character boundaries, within the bound a long word is cut to, each
// character token one UTF-8 character at most, every place inside the text;
// and the search tables must take the text as a row and read their index
// back whole. The document tokens must be exactly those the word rule gives
// the words SQLite's unicode61 cuts the text into, each folded first where
// Unicode folds one character into several.
#include "FuzzSupport.h"

#include "DBTokenizers.h"
#include "FullCaseFolding.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kTokenChars = "!@£$%^&()_-+={}[];:'|\\?/`~.,<>";

struct Token
{
    std::string text;
    int flags;
    int start;
    int end;
};

int collect(void* context, int flags, const char* text, int size, int start, int end)
{
    static_cast<std::vector<Token>*>(context)->push_back({ std::string(text, size_t(size)), flags, start, end });
    return SQLITE_OK;
}

struct Tokenizer
{
    fts5_tokenizer functions {};
    Fts5Tokenizer* instance = nullptr;

    std::vector<Token> tokens(const QByteArray& text, int flags) const
    {
        std::vector<Token> out;
        if (functions.xTokenize(instance, &out, flags, text.constData(), text.size(), &collect) != SQLITE_OK)
            std::abort();
        for (const Token& token : out) {
            if (token.text.empty() || token.start < 0 || token.end > text.size() || token.start > token.end)
                std::abort();
        }
        return out;
    }
};

struct Connection
{
    sqlite3* db = nullptr;
    Tokenizer synonym;
    Tokenizer character;
    Tokenizer unicode61;
    sqlite3_stmt* insert = nullptr;

    Connection()
    {
        sqlite3_open(":memory:", &db);
        if (!registerTokenizer(db, 0) || !registerTokenizer(db, 1))
            std::abort();
        fts5_api* api = nullptr;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr);
        sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        const char* args[] = { "tokenchars", kTokenChars };
        for (auto [name, tokenizer] : { std::pair<const char*, Tokenizer*> { "synonym", &synonym },
                                        std::pair<const char*, Tokenizer*> { "character", &character },
                                        std::pair<const char*, Tokenizer*> { "unicode61", &unicode61 } }) {
            void* userData = nullptr;
            if (!api || api->xFindTokenizer(api, name, &userData, &tokenizer->functions) != SQLITE_OK ||
                tokenizer->functions.xCreate(userData, args, 2, &tokenizer->instance) != SQLITE_OK)
                std::abort();
        }
        if (sqlite3_exec(db,
                         "CREATE VIRTUAL TABLE S USING fts5 (Path, FileName, prefix='1 3', "
                         "tokenize=\"synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'\");"
                         "CREATE VIRTUAL TABLE C USING fts5 (T, tokenize=character)",
                         nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "INSERT INTO S (Path, FileName) VALUES (?1, ?1)", -1, &insert, nullptr) != SQLITE_OK)
            std::abort();
    }
};

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (char byte : text)
        count += isContinuation(byte) ? 0 : 1;
    return count;
}

std::string withoutFirstCharacter(const std::string& text)
{
    size_t from = 1;
    while (from < text.size() && isContinuation(text[from]))
        ++from;
    return text.substr(std::min(from, text.size()));
}

// A word comes enclosed, its first 255 characters at most, then by the tail
// from each of those characters, each 255 characters at most: whole when the
// word is no longer, else starting with the rest of the kept part. A longer
// word then gives its last tails, up to 255 of them, each one character
// shorter than the one before, down to its last character.
void checkSynonym(const Tokenizer& tokenizer, const QByteArray& text)
{
    const size_t limit = 255;
    const std::vector<Token> document = tokenizer.tokens(text, FTS5_TOKENIZE_DOCUMENT);
    // A prefix query of the text is cut into the kept parts of its words.
    const std::vector<Token> query = tokenizer.tokens(text, FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX);
    size_t next = 0;
    size_t words = 0;
    while (next < document.size()) {
        const Token& enclosed = document[next++];
        const std::string& word = enclosed.text;
        if (enclosed.flags != 0 || word.size() < 3 || word.front() != '_' || word.back() != '_')
            std::abort();
        const std::string inner = word.substr(1, word.size() - 2);
        const bool full = characterCount(inner) == limit;
        if (characterCount(inner) > limit || words >= query.size() || query[words++].text != inner)
            std::abort();
        auto isOwnTail = [&](const Token& tail) {
            return tail.flags == FTS5_TOKEN_COLOCATED && tail.start == enclosed.start && tail.end == enclosed.end &&
                   characterCount(tail.text) <= limit;
        };
        for (size_t from = 0; from < inner.size(); ++from) {
            if (isContinuation(inner[from]))
                continue;
            if (next >= document.size())
                std::abort();
            const Token& tail = document[next++];
            const std::string rest = inner.substr(from);
            if (!isOwnTail(tail) || (full ? tail.text.compare(0, rest.size(), rest) != 0 : tail.text != rest))
                std::abort();
        }
        if (!full)
            continue;
        std::string last;
        size_t lastTails = 0;
        while (next < document.size() && document[next].flags == FTS5_TOKEN_COLOCATED) {
            const Token& tail = document[next++];
            if (!isOwnTail(tail) || ++lastTails > limit || (!last.empty() && tail.text != withoutFirstCharacter(last)))
                std::abort();
            last = tail.text;
        }
        if (!last.empty() && characterCount(last) != 1)
            std::abort();
    }
    if (words != query.size())
        std::abort();
}

// Exactly the tokens the word rule gives unicode61's words: enclosed first
// 255 characters, then the tails from each of the first and last 255
// characters cut to 255, all at the word's place. Short words and long ones
// take different ways through the tokenizer; both must agree with this.
void checkSynonymAgainstWords(const Connection& connection, const QByteArray& text)
{
    const size_t limit = 255;
    std::vector<Token> expected;
    for (Token word : connection.unicode61.tokens(text, FTS5_TOKENIZE_DOCUMENT)) {
        std::string folded;
        if (FullCaseFolding::foldUtf8(word.text.data(), int(word.text.size()), folded))
            word.text = folded;
        std::vector<size_t> starts;
        for (size_t i = 0; i < word.text.size(); ++i) {
            if (!isContinuation(word.text[i]))
                starts.push_back(i);
        }
        starts.push_back(word.text.size());
        const size_t characters = starts.size() - 1;
        auto cut = [&](size_t from) {
            return word.text.substr(starts[from], starts[std::min(from + limit, characters)] - starts[from]);
        };
        expected.push_back({ "_" + cut(0) + "_", 0, word.start, word.end });
        for (size_t i = 0; i < characters; ++i) {
            if (i < limit || i + limit >= characters)
                expected.push_back({ cut(i), FTS5_TOKEN_COLOCATED, word.start, word.end });
        }
    }
    const std::vector<Token> document = connection.synonym.tokens(text, FTS5_TOKENIZE_DOCUMENT);
    if (document.size() != expected.size())
        std::abort();
    for (size_t i = 0; i < document.size(); ++i) {
        const Token& a = document[i];
        const Token& b = expected[i];
        if (a.text != b.text || a.flags != b.flags || a.start != b.start || a.end != b.end)
            std::abort();
    }
}

void checkCharacter(const Tokenizer& tokenizer, const QByteArray& text)
{
    int after = 0;
    for (const Token& token : tokenizer.tokens(text, FTS5_TOKENIZE_DOCUMENT)) {
        if (token.text.size() > 4 || isContinuation(token.text.front()) || token.start < after)
            std::abort();
        for (size_t i = 1; i < token.text.size(); ++i) {
            if (!isContinuation(token.text[i]))
                std::abort();
        }
        after = token.end;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Connection connection;
    const QByteArray text = FuzzSupport::bytesOf(data, size);
    checkSynonym(connection.synonym, text);
    checkSynonymAgainstWords(connection, text);
    checkCharacter(connection.character, text);
    // Each character of a text may give up to 255 characters of terms: the
    // tables take the shorter texts, so that each input runs in milliseconds.
    if (text.size() > 4096)
        return 0;
    sqlite3_bind_text(connection.insert, 1, text.constData(), text.size(), SQLITE_STATIC);
    if (sqlite3_step(connection.insert) != SQLITE_DONE)
        std::abort();
    sqlite3_reset(connection.insert);
    sqlite3_stmt* into = nullptr;
    sqlite3_prepare_v2(connection.db, "INSERT INTO C (T) VALUES (?1)", -1, &into, nullptr);
    sqlite3_bind_text(into, 1, text.constData(), text.size(), SQLITE_STATIC);
    const int rc = sqlite3_step(into);
    sqlite3_finalize(into);
    if (rc != SQLITE_DONE)
        std::abort();
    // FTS5 reads its index back against the texts tokenized again.
    if (sqlite3_exec(connection.db,
                     "INSERT INTO S(S) VALUES ('integrity-check'); INSERT INTO C(C) VALUES ('integrity-check')",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    // The tables stay small: each input starts from empty ones.
    sqlite3_exec(connection.db, "DELETE FROM S; DELETE FROM C", nullptr, nullptr, nullptr);
    return 0;
}
