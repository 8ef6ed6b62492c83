/*
 * Tells whether a search term finds a row by running the row's texts and the term through the same
 * tokenizer and comparing the tokens. The constructor turns each column into a list of positions,
 * each with the terms that share it; find() tokenizes the term and slides the resulting phrase
 * along those positions. Both use one tokenizer per thread, and when it cannot be made or fails on
 * a text, find() answers Misses.
 */
#include "SearchIndexTerms.h"

#include "DBTokenizers.h"
#include "LogToConsole.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>

const char* const SearchIndexTerms::kTokenCharacters = "!@£$%^&()_-+={}[];:'|\\?/`~.,<>";

namespace {

struct Token
{
    std::string text;
    bool colocated;
};

// The search table's tokenizer on a connection in memory: FTS5 hands its
// tokenizers out only through a connection's API.
class Tokenizer
{
public:
    Tokenizer()
    {
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
            || !registerTokenizer(m_db, 1)) {
            fail();
            return;
        }
        fts5_api* api = nullptr;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
            // fts5() writes the address of its API through this pointer; api stays null when the
            // statement fails, which the check below catches.
            sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
            sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        void* userData = nullptr;
        const char* args[] = { "tokenchars", SearchIndexTerms::kTokenCharacters };
        if (!api || api->xFindTokenizer(api, "synonym", &userData, &m_functions) != SQLITE_OK
            || m_functions.xCreate(userData, args, 2, &m_instance) != SQLITE_OK) {
            m_instance = nullptr;
            fail();
        }
    }

    ~Tokenizer()
    {
        if (m_instance)
            m_functions.xDelete(m_instance);
        sqlite3_close(m_db);
    }

    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    bool tokenize(const QByteArray& text, int flags, std::vector<Token>& out) const
    {
        out.clear();
        if (!m_instance)
            return false;
        return m_functions.xTokenize(m_instance, &out, flags, text.constData(), text.size(), &collect) == SQLITE_OK;
    }

private:
    static int collect(void* context, int flags, const char* text, int size, int, int)
    {
        // The text comes with a size and belongs to the tokenizer, so it is copied by that size.
        static_cast<std::vector<Token>*>(context)->push_back(
            { std::string(text, std::size_t(size)), (flags & FTS5_TOKEN_COLOCATED) != 0 });
        return SQLITE_OK;
    }

    void fail()
    {
        LogToConsole(QStringLiteral("The search table's tokenizer could not be made: free text finds nothing in "
                                    "items judged outside the catalog (%1).")
                         .arg(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "no connection")));
    }

    sqlite3* m_db = nullptr;
    fts5_tokenizer m_functions {};
    Fts5Tokenizer* m_instance = nullptr;
};

const Tokenizer& tokenizer()
{
    // Made on the thread's first use and closed when the thread ends; a failed one stays, so the
    // failure is logged once per thread.
    thread_local const Tokenizer instance;
    return instance;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

SearchIndexTerms::SearchIndexTerms(const QStringList& columns)
{
    m_valid = true;
    std::vector<Token> tokens;
    for (const QString& column : columns) {
        m_columns.emplace_back();
        if (column.isEmpty())
            continue;
        if (!tokenizer().tokenize(column.toUtf8(), FTS5_TOKENIZE_DOCUMENT, tokens)) {
            m_valid = false;
            continue;
        }
        std::vector<Position>& positions = m_columns.back();
        for (Token& token : tokens) {
            // A colocated token joins the position before it: A, B colocated, C gives [A, B], [C].
            // A first token opens a position in either case, as back() needs one.
            if (!token.colocated || positions.empty())
                positions.emplace_back();
            positions.back().push_back(std::move(token.text));
        }
    }
}

// As FTS5 matches a phrase: its tokens at positions one after another in one
// column, each equal to a term there, the last of a prefix query starting one.
SearchIndexTerms::Result SearchIndexTerms::find(const QString& term, Match match) const
{
    if (!m_valid)
        return Misses;
    const bool prefix = match == Contains;
    // The underscore is among the token characters, so it stays in the token: "cat" is asked as
    // "_cat_", which does not equal "_cats_".
    const QString text = prefix ? term : QLatin1Char('_') + term + QLatin1Char('_');
    std::vector<Token> phrase;
    if (!tokenizer().tokenize(text.toUtf8(), FTS5_TOKENIZE_QUERY | (prefix ? FTS5_TOKENIZE_PREFIX : 0), phrase))
        return Misses;
    if (phrase.empty())
        return NoTokens;
    const std::size_t count = phrase.size();
    for (const std::vector<Position>& positions : m_columns) {
        // Adding count to start keeps the unsigned sizes from wrapping: with one position and a
        // phrase of two, 0 + 2 <= 1 fails and the column is passed over.
        for (std::size_t start = 0; start + count <= positions.size(); ++start) {
            bool all = true;
            for (std::size_t i = 0; all && i < count; ++i) {
                const Position& terms = positions.at(start + i);
                const std::string& wanted = phrase.at(i).text;
                // With Contains, the tokens "new", "yor" find the positions "new", "york": the
                // first must be equal, the last need only start the term.
                const bool last = i + 1 == count;
                all = std::any_of(terms.begin(), terms.end(), [&](const std::string& t) {
                    return prefix && last ? startsWith(t, wanted) : t == wanted;
                });
            }
            if (all)
                return Finds;
        }
    }
    return Misses;
}
