#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// One row's texts as the catalog's search table holds them, and whether a
// search term finds the row there. The terms come from the table's own
// tokenizer (the synonym tokenizer over SQLite's unicode61, with the table's
// token characters), run on a connection in memory of the calling thread:
// words split, case and accents fold as the index has them ("Zürich" is
// found by "zurich").
class SearchIndexTerms
{
public:
    // The search table's token characters, as its definition gives them.
    static const char* const kTokenCharacters;

    // The texts of the row's columns; a null text is an empty column.
    explicit SearchIndexTerms(const QStringList& columns);

    // False when the tokenizer could not be made or failed on a text.
    bool isValid() const { return m_valid; }

    // A term asked as the catalog's query asks it: Contains as a prefix
    // query ("term"*, a word that holds the text), WholeWord as the word's
    // enclosed form ("_term_").
    enum Match { Contains, WholeWord };
    // NoTokens: the term gives the tokenizer no token (only separators).
    // FTS5 finds nothing by such a phrase alone and leaves it out beside
    // others.
    enum Result { Finds, Misses, NoTokens };
    Result find(const QString& term, Match match) const;

private:
    // The terms at one position of a column: the word's first, then those
    // colocated with it.
    using Position = std::vector<std::string>;
    std::vector<std::vector<Position>> m_columns;
    bool m_valid = false;
};
