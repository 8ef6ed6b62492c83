// The tokens the catalog's search tokenizer hands FTS5 for a text, taken
// through FTS5's own tokenizer API on a real connection.
#include "FtsTokenizerProbe.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::vector<std::string>>;

// The tokens cut into words: a word starts at each token that is not
// colocated with the one before.
Words words(const std::vector<FtsTokenizerProbe::Token>& tokens)
{
    Words out;
    for (const FtsTokenizerProbe::Token& token : tokens) {
        if (!(token.flags & FTS5_TOKEN_COLOCATED) || out.empty())
            out.emplace_back();
        out.back().push_back(token.text);
    }
    return out;
}

TEST(SynonymTokenizer, DocumentWordsComeEnclosedThenByEveryTailFromEachCharacter)
{
    const FtsTokenizerProbe tokenizer("synonym");
    ASSERT_TRUE(tokenizer.created());
    struct Case
    {
        const char* name;
        QByteArray text;
        Words expected;
    };
    const std::vector<Case> cases = {
        { "ASCII, folded to lower case, token characters kept inside the word",
          "IMG_0042.JPG",
          { { "_img_0042.jpg_", "img_0042.jpg", "mg_0042.jpg", "g_0042.jpg", "_0042.jpg", "0042.jpg", "042.jpg",
              "42.jpg", "2.jpg", ".jpg", "jpg", "pg", "g" } } },
        { "blanks, tabs and characters that are no token characters separate",
          "Trip  2025\tsay \"hi\" #t a*b",
          { { "_trip_", "trip", "rip", "ip", "p" },
            { "_2025_", "2025", "025", "25", "5" },
            { "_say_", "say", "ay", "y" },
            { "_hi_", "hi", "i" },
            { "_t_", "t" },
            { "_a_", "a" },
            { "_b_", "b" } } },
        { "a lone token character is a word",
          "x / y",
          { { "_x_", "x" }, { "_/_", "/" }, { "_y_", "y" } } },
        { "accented Latin loses its accents and case",
          "Société Ärger",
          { { "_societe_", "societe", "ociete", "ciete", "iete", "ete", "te", "e" },
            { "_arger_", "arger", "rger", "ger", "er", "r" } } },
        { "a two-byte letter without a plain form stays, tails start at characters",
          "Straße",
          { { "_straße_", "straße", "traße", "raße", "aße", "ße", "e" } } },
        { "CJK letters are word characters, each starts a tail",
          "夜景.jpg 東京",
          { { "_夜景.jpg_", "夜景.jpg", "景.jpg", ".jpg", "jpg", "pg", "g" }, { "_東京_", "東京", "京" } } },
        { "a four-byte letter starts a tail; emoji are symbols and separate",
          "\xF0\xA0\x80\x8B" "a party\xF0\x9F\x98\x80time \xF0\x9F\x8E\x89",
          { { "_\xF0\xA0\x80\x8B" "a_", "\xF0\xA0\x80\x8B" "a", "a" },
            { "_party_", "party", "arty", "rty", "ty", "y" },
            { "_time_", "time", "ime", "me", "e" } } },
        { "malformed UTF-8 reads as the replacement character, a separator, and is never a slash",
          "ab\xC3(c d\xFF" "e f\xC0\xAFg h\xA9i",
          { { "_ab_", "ab", "b" },
            { "_(c_", "(c", "c" },
            { "_d_", "d" },
            { "_e_", "e" },
            { "_f_", "f" },
            { "_g_", "g" },
            { "_h_", "h" },
            { "_i_", "i" } } },
        { "no text", QByteArray(), {} },
        { "separators only", " \t*#\"", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FtsTokenizerProbe::Token> tokens = tokenizer.tokens(c.text);
        EXPECT_EQ(words(tokens), c.expected);
        if (!tokens.empty()) {
            EXPECT_EQ(tokens.front().flags, 0);
        }
    }
}

TEST(SynonymTokenizer, EveryTokenOfAWordCarriesTheWordsPlaceInTheText)
{
    const FtsTokenizerProbe tokenizer("synonym");
    ASSERT_TRUE(tokenizer.created());
    // "Zürich" is seven bytes: ü takes two.
    const std::vector<FtsTokenizerProbe::Token> tokens = tokenizer.tokens("Trip  Zürich");
    ASSERT_EQ(tokens.size(), size_t(5 + 7));
    for (size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(tokens[i].text);
        EXPECT_EQ(tokens[i].start, i < 5 ? 0 : 6);
        EXPECT_EQ(tokens[i].end, i < 5 ? 4 : 13);
    }
}

TEST(SynonymTokenizer, AWordLongerThanAnyBeforeComesWhole)
{
    const FtsTokenizerProbe tokenizer("synonym");
    ASSERT_TRUE(tokenizer.created());
    const std::string word = std::string(10001, 'k') + "end";
    for (int round = 0; round < 2; ++round) {
        const std::vector<FtsTokenizerProbe::Token> tokens = tokenizer.tokens(QByteArray("a ") + QByteArray::fromStdString(word) + " z");
        ASSERT_EQ(tokens.size(), size_t(2 + word.size() + 1 + 2));
        EXPECT_EQ(tokens[2].text, "_" + word + "_");
        EXPECT_EQ(tokens[3].text, word);
        EXPECT_EQ(tokens[3 + word.size() - 1].text, "d");
        EXPECT_EQ(tokens[3 + word.size()].text, "_z_");
    }
}

TEST(SynonymTokenizer, QueriesAreCutIntoPlainWordsOnly)
{
    const FtsTokenizerProbe tokenizer("synonym");
    ASSERT_TRUE(tokenizer.created());
    for (int flags : { FTS5_TOKENIZE_QUERY, FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX, FTS5_TOKENIZE_AUX }) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(words(tokenizer.tokens("Société IMG_0042 a*b", flags)),
                  (Words { { "societe" }, { "img_0042" }, { "a" }, { "b" } }));
    }
}

} // namespace
