// The tokens the catalog's search tokenizer hands FTS5 for a text, taken
// through FTS5's own tokenizer API on a real connection.
#include "FtsTokenizerProbe.h"

#include <QString>

#include <gtest/gtest.h>

#include <tuple>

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
        { "a letter that Unicode folds into several becomes all of them",
          "Straße GROẞ ﬁx",
          { { "_strasse_", "strasse", "trasse", "rasse", "asse", "sse", "se", "e" },
            { "_gross_", "gross", "ross", "oss", "ss", "s" },
            { "_fix_", "fix", "ix", "x" } } },
        { "a two-byte letter without a plain form stays, tails start at characters",
          "Łódź",
          { { "_łodz_", "łodz", "odz", "dz", "z" } } },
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

// A word of `count` characters, each a different one of the alphabet's in
// turn, so that no two tails of it are alike within the alphabet's size.
std::vector<std::string> characters(const std::vector<std::string>& alphabet, size_t count)
{
    std::vector<std::string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(alphabet[i % alphabet.size()]);
    return out;
}

std::string joined(const std::vector<std::string>& chars, size_t from, size_t count)
{
    std::string out;
    for (size_t i = from; i < from + count && i < chars.size(); ++i)
        out += chars[i];
    return out;
}

std::vector<std::string> alphabet(const char* utf8)
{
    std::vector<std::string> out;
    const QString text = QString::fromUtf8(utf8);
    for (int i = 0; i < text.size(); ++i) {
        const int size = text.at(i).isHighSurrogate() ? 2 : 1;
        out.push_back(text.mid(i, size).toStdString());
        i += size - 1;
    }
    return out;
}

// A word past 255 characters is indexed as "_" and its first 255 characters
// and "_", then the tails from each of its first 255 and last 255
// characters, each at most 255 characters long. From a word of 510
// characters or more that is 255 tails of 255 characters and 255 of 255
// down to 1 (32,640): 97,665 characters of tails and 255 enclosed. A word of
// 256 has a tail from each character: 255, then 255 down to 1: 32,895.
TEST(SynonymTokenizer, ALongWordGivesTheTermsOfItsFirstAndLastCharactersOnly)
{
    const FtsTokenizerProbe tokenizer("synonym");
    ASSERT_TRUE(tokenizer.created());
    const std::vector<std::string> ascii = alphabet("abcdefghijklmnopqrstuvwxyz0123456789");
    const std::vector<std::string> greek = alphabet("αβγδζηθικλμνξπρστφχψω");
    const std::vector<std::string> kanji = alphabet("日月火水木金土山川田雨雪花鳥風森");
    const std::vector<std::string> extended = alphabet("𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊𠀋");
    struct Case
    {
        const char* name;
        const std::vector<std::string>& alphabet;
        size_t bytesPerCharacter;
        size_t length;
        size_t tails;
        size_t tailCharacters;
    };
    const std::vector<Case> cases = {
        { "256 ASCII", ascii, 1, 256, 256, 32895 },
        { "4,096 ASCII", ascii, 1, 4096, 510, 97665 },
        { "1 MB ASCII", ascii, 1, 1 << 20, 510, 97665 },
        { "256 two-byte", greek, 2, 256, 256, 32895 },
        { "4,096 three-byte", kanji, 3, 4096, 510, 97665 },
        { "1 MB of four-byte", extended, 4, 1 << 18, 510, 97665 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> chars = characters(c.alphabet, c.length);
        const std::string word = joined(chars, 0, chars.size());
        const std::vector<FtsTokenizerProbe::Token> tokens =
            tokenizer.tokens(QByteArray("a ") + QByteArray::fromStdString(word) + " z");
        ASSERT_EQ(tokens.size(), size_t(2 + 1 + c.tails + 2));
        EXPECT_EQ(tokens[2].text, "_" + joined(chars, 0, 255) + "_");
        EXPECT_EQ(tokens[3].text, joined(chars, 0, 255));
        EXPECT_EQ(tokens[2 + c.tails].text, chars.back());
        EXPECT_EQ(tokens[3 + c.tails].text, "_z_");
        size_t bytes = 0;
        for (size_t i = 2; i < 3 + c.tails; ++i) {
            EXPECT_EQ(tokens[i].flags, i == 2 ? 0 : FTS5_TOKEN_COLOCATED);
            EXPECT_EQ(tokens[i].start, 2);
            EXPECT_EQ(tokens[i].end, int(2 + word.size()));
            bytes += tokens[i].text.size();
        }
        EXPECT_EQ(bytes, (255 + c.tailCharacters) * c.bytesPerCharacter + 2);
    }
}

// Queries are cut as the documents are: a prefix to 255 characters, an
// enclosed word to its first 255 enclosed, other words to 255.
TEST(SynonymTokenizer, QueriesOfLongTextsAreCutAsDocumentWordsAre)
{
    const FtsTokenizerProbe tokenizer("synonym");
    ASSERT_TRUE(tokenizer.created());
    const std::vector<std::string> chars = characters(alphabet("abcdefghijklmnopqrstuvwxyzαβγδζηθ"), 300);
    const std::string word = joined(chars, 0, 300);
    const std::string first255 = joined(chars, 0, 255);
    const QByteArray text = QByteArray::fromStdString(word);
    struct Case
    {
        const char* name;
        QByteArray text;
        int flags;
        Words expected;
    };
    const std::vector<Case> cases = {
        { "prefix", text + " ab", FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX, { { first255 }, { "ab" } } },
        { "enclosed", "_" + text + "_", FTS5_TOKENIZE_QUERY, { { "_" + first255 + "_" } } },
        { "enclosed, as a prefix", "_" + text + "_", FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX,
          { { "_" + joined(chars, 0, 254) } } },
        { "plain", text, FTS5_TOKENIZE_QUERY, { { first255 } } },
        { "an enclosed word of 255 stays whole", QByteArray::fromStdString("_" + first255 + "_"), FTS5_TOKENIZE_QUERY,
          { { "_" + first255 + "_" } } },
        { "a prefix of 255 stays whole", QByteArray::fromStdString(first255), FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX,
          { { first255 } } },
        { "lone underscores", "_ __", FTS5_TOKENIZE_QUERY, { { "_" }, { "__" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(words(tokenizer.tokens(c.text, c.flags)), c.expected);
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

// The UTF-8 characters of a text, each as its bytes.
std::vector<std::string> utf8Characters(const std::string& text)
{
    std::vector<std::string> out;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) == 0x80 && !out.empty())
            out.back() += char(byte);
        else
            out.emplace_back(1, char(byte));
    }
    return out;
}

// The tokens a document text must give, from the words unicode61 cuts it
// into and the rule the tokenizer indexes a word by: enclosed (its first 255
// characters), then the tails from each of its first 255 and last 255
// characters cut to 255, each at the word's place.
std::vector<FtsTokenizerProbe::Token> byTheWordRule(const std::vector<FtsTokenizerProbe::Token>& words)
{
    const size_t limit = 255;
    std::vector<FtsTokenizerProbe::Token> out;
    for (const FtsTokenizerProbe::Token& word : words) {
        const std::vector<std::string> chars = utf8Characters(word.text);
        out.push_back({ "_" + joined(chars, 0, limit) + "_", 0, word.start, word.end });
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i < limit || i + limit >= chars.size())
                out.push_back({ joined(chars, i, limit), FTS5_TOKEN_COLOCATED, word.start, word.end });
        }
    }
    return out;
}

std::vector<std::tuple<std::string, int, int, int>> comparable(const std::vector<FtsTokenizerProbe::Token>& tokens)
{
    std::vector<std::tuple<std::string, int, int, int>> out;
    for (const FtsTokenizerProbe::Token& token : tokens)
        out.emplace_back(token.text, token.flags, token.start, token.end);
    return out;
}

// Words short in bytes take a quicker way through the tokenizer than long
// ones; either way every token, flag and place follows the word rule. The
// words at the limit: 255 bytes or one more, in letters of one to four bytes.
TEST(SynonymTokenizer, EveryDocumentTokenFollowsTheWordRuleWhateverTheWordsLength)
{
    const FtsTokenizerProbe tokenizer("synonym");
    const FtsTokenizerProbe unicode61("unicode61");
    ASSERT_TRUE(tokenizer.created());
    ASSERT_TRUE(unicode61.created());
    const std::vector<std::string> ascii = alphabet("abcdefghijklmnopqrstuvwxyz0123456789");
    const std::vector<std::string> greek = alphabet("αβγδζηθικλμνξπρστφχψω");
    const std::vector<std::string> kanji = alphabet("日月火水木金土山川田雨雪花鳥風森");
    const std::vector<std::string> extended = alphabet("𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊𠀋");
    auto word = [](const std::vector<std::string>& letters, size_t count) {
        return joined(characters(letters, count), 0, count);
    };
    struct Case
    {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        { "empty", "" },
        { "ASCII, mixed case and digits", "Holiday 2026 IMG_0042.JPG dsc00017" },
        { "token characters and separators", "a-b_c.d/e (f) [g] {h} x+y=z 'q' ~t` <u>, ;: | \\ ? @ ! $ % ^ & £" },
        { "separators only", " \t\n*#\"" },
        { "accents fold", "Société Zürich ÅNGSTRÖM naïve crème-brûlée" },
        { "non-Latin", "Москва Αθήνα 東京 夜景_01.jpg ソウル 서울 القاهرة" },
        { "emoji and a four-byte letter", "party\xF0\x9F\x98\x80time \xF0\xA0\x80\x8B" "a \xF0\x9F\x8E\x89" },
        { "malformed UTF-8", "ab\xC3(c d\xFF" "e f\xC0\xAFg h\xA9i" },
        { "255 ASCII", word(ascii, 255) },
        { "256 ASCII", word(ascii, 256) },
        { "127 two-byte (254 bytes)", word(greek, 127) },
        { "128 two-byte (256 bytes)", word(greek, 128) },
        { "85 three-byte (255 bytes)", word(kanji, 85) },
        { "86 three-byte (258 bytes)", word(kanji, 86) },
        { "63 four-byte (252 bytes)", word(extended, 63) },
        { "64 four-byte (256 bytes)", word(extended, 64) },
        { "254 ASCII and one two-byte", word(ascii, 254) + "é" },
        { "600 ASCII beside short words", "A " + word(ascii, 600) + " z" },
        { "300 three-byte", word(kanji, 300) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray::fromStdString(c.text);
        const std::vector<FtsTokenizerProbe::Token> tokens = tokenizer.tokens(text);
        EXPECT_EQ(comparable(tokens), comparable(byTheWordRule(unicode61.tokens(text))));
    }
}

} // namespace
