/*
 * Checks substring, word-start and whole-word search on an SQLite FTS5 table whose tokenizer also
 * indexes the tails of words. The fixture builds a fresh table for its tests, add fills it,
 * DBUtil::ftsSearchString turns terms and a mode into MATCH text, and find returns the ids of the
 * hits. Mode 0 lets a term begin inside a word, mode 1 asks for the whole word. Expectations
 * compare complete id lists, so a surplus hit fails as surely as a missing one.
 */
#include "CatalogTestSupport.h"
#include "DBTokenizers.h"
#include "DBUtil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A search table like the catalog's, on a file of its own.
class FullTextSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The characters after tokenchars count as parts of words, so "/東京/" is one word, slashes
        // included, while a blank separates words. The doubled '' stands for one apostrophe inside
        // the quoted list. EditId is UNINDEXED: it can be selected, but a search for "1" does not
        // hit a row through its id.
        m_file = std::make_unique<CatalogInspector>(QDir(m_dir.path()).filePath(QStringLiteral("search.db")));
        ASSERT_TRUE(m_file->exec(QStringLiteral(
            "CREATE VIRTUAL TABLE S USING fts5 (EditId UNINDEXED, Path, FileName, prefix='1 3', "
            "tokenize=\"synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'\")")));
    }

    void add(const QString& id, const QString& path, const QString& name)
    {
        // A failing ASSERT_TRUE leaves only this function, which must return void for it; the
        // calling test runs on.
        ASSERT_TRUE(m_file->exec(QStringLiteral("INSERT INTO S (EditId, Path, FileName) VALUES (?, ?, ?)"), { id, path, name }));
    }

    // Ids of the rows the MATCH text finds, bound as a value.
    QStringList find(const QString& match)
    {
        QStringList ids;
        // Matching against the table name S searches Path and FileName together. The fixed order
        // lets callers compare the result with a literal list.
        for (const QVariant& v : m_file->column(QStringLiteral("SELECT EditId FROM S WHERE S MATCH ? ORDER BY EditId"), { match }))
            ids << v.toString();
        return ids;
    }

    QStringList search(const QStringList& terms, int mode) { return find(DBUtil::ftsSearchString(terms, mode)); }

    // Declared before m_file so that it is destroyed after it: the directory must outlive the
    // object that works on the database inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<CatalogInspector> m_file;
};

TEST_F(FullTextSearchTest, TailsFindInnerTextAndTheEnclosedFormFindsWholeWords)
{
    add(QStringLiteral("1"), QStringLiteral("/p/"), QStringLiteral("abc"));
    add(QStringLiteral("2"), QStringLiteral("/p/"), QStringLiteral("xabcx"));
    // "abc" is indexed with its tails "bc" and "c", "xabcx" with "bcx" among others, so the prefix
    // bc* reaches both rows.
    EXPECT_EQ(find(QStringLiteral("bc*")), (QStringList { "1", "2" }));
    EXPECT_EQ(find(QStringLiteral("\"_abc_\"")), (QStringList { "1" }));
    EXPECT_EQ(find(QStringLiteral("\"_bc_\"")), QStringList());
    // The leading underscore alone ties the text to the start of a word: "abc" starts with "ab",
    // "xabcx" does not.
    EXPECT_EQ(find(QStringLiteral("\"_ab\"*")), (QStringList { "1" }));
    // Without the star a tail has to be equal. "c" is a tail of "abc", but every tail of "xabcx"
    // ends in x.
    EXPECT_EQ(find(QStringLiteral("c")), (QStringList { "1" }));
}

TEST_F(FullTextSearchTest, NonAsciiWordsAreFoldedAndCutAtCharacters)
{
    add(QStringLiteral("1"), QStringLiteral("/Reisen/Zürich/"), QStringLiteral("Café Société.jpg"));
    add(QStringLiteral("2"), QStringLiteral("/東京/"), QStringLiteral("夜景.jpg"));
    EXPECT_EQ(search({ QStringLiteral("zurich") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("Zürich") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("ciété") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("café") }, 1), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("京") }, 0), (QStringList { "2" }));
    EXPECT_EQ(search({ QStringLiteral("景.jpg") }, 0), (QStringList { "2" }));
}

// Case folds as Unicode folds it, also where one character becomes several:
// "ß" and "ẞ" are "ss", the ligature "ﬂ" is "fl", in the index and in what is
// asked alike.
TEST_F(FullTextSearchTest, CharactersThatFoldIntoSeveralAreFoundByTheirFolding)
{
    add(QStringLiteral("1"), QStringLiteral("/Straßen/"), QStringLiteral("Fußball.jpg"));
    add(QStringLiteral("2"), QStringLiteral("/GROSS/"), QStringLiteral("\uFB02ower.jpg"));
    add(QStringLiteral("3"), QStringLiteral("/strasse/"), QStringLiteral("flower.jpg"));
    // "straße" folds to "strasse", which begins the tails "strassen/" of row 1 and "strasse/" of
    // row 3. "ßb" becomes "ssb" and occurs only in "fussball.jpg".
    const struct {
        const char* term;
        int mode;
        QStringList found;
    } cases[] = {
        { "strassen", 0, { "1" } },
        { "STRASSEN", 0, { "1" } },
        { "straße", 0, { "1", "3" } },
        { "fussball.jpg", 1, { "1" } },
        { "fußball.jpg", 1, { "1" } },
        { "\u1E9E", 0, { "1", "2", "3" } },
        { "flower.jpg", 1, { "2", "3" } },
        { "\uFB02ower", 0, { "2", "3" } },
        { "ßb", 0, { "1" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(search({ QString::fromUtf8(c.term) }, c.mode), c.found) << c.term;
}

TEST_F(FullTextSearchTest, QuotesApostrophesAndOperatorWordsAreSearchedAsText)
{
    add(QStringLiteral("1"), QStringLiteral("/people/"), QStringLiteral("o'brien at home.jpg"));
    add(QStringLiteral("2"), QStringLiteral("/misc/"), QStringLiteral("say \"cheese\" OR not #tag a*b.png"));
    EXPECT_EQ(search({ QStringLiteral("O'Brien") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("o'brien") }, 1), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("brien") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("\"cheese\"") }, 0), (QStringList { "2" }));
    EXPECT_EQ(search({ QStringLiteral("OR") }, 0), (QStringList { "2" }));
    EXPECT_EQ(search({ QStringLiteral("NOT") }, 1), (QStringList { "2" }));
    EXPECT_EQ(search({ QStringLiteral("#tag") }, 0), (QStringList { "2" }));
    EXPECT_EQ(search({ QStringLiteral("a*b") }, 0), (QStringList { "2" }));
    // Several terms must all be found in a row, though not in the same column: "home" is in the
    // file name, "people" in the path.
    EXPECT_EQ(search({ QStringLiteral("home"), QStringLiteral("people") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("home"), QStringLiteral("misc") }, 0), QStringList());
    // Every single special character is a valid query of its own.
    for (const QChar c : QStringLiteral("!@$%^&()-+={}[];:'|\\?/`~.,<>\"*#"))
        EXPECT_FALSE(find(DBUtil::ftsSearchString({ QString(c) }, 0)).join(QString()).startsWith(QLatin1String("error")))
            << QString(c).toStdString();
}

TEST_F(FullTextSearchTest, MatchTexts)
{
    // The quotes make FTS5 read a term as text and not as an operator. The star stays outside
    // them, since inside it would lose its meaning as prefix mark.
    EXPECT_EQ(DBUtil::ftsSearchString({ QStringLiteral("copy"), QStringLiteral("2") }, 0), QStringLiteral("\"copy\"* \"2\"*"));
    EXPECT_EQ(DBUtil::ftsSearchString({ QStringLiteral("O'Brien") }, 0), QStringLiteral("\"O'Brien\"*"));
    // A quote within a term is doubled, the FTS5 way to keep it from ending the string.
    EXPECT_EQ(DBUtil::ftsSearchString({ QStringLiteral("xyztuv"), QStringLiteral("a\"b") }, 1),
              QStringLiteral("\"_xyztuv_\" \"_a\"\"b_\""));
    EXPECT_EQ(DBUtil::ftsSearchString({}, 0), QString());
    EXPECT_FALSE(DBUtil::requireQuotes(QStringLiteral("abcd")));
    for (const QChar c : QStringLiteral("!@$%^&()-+={}[];:'|\\?/`~.,<>"))
        EXPECT_TRUE(DBUtil::requireQuotes(QStringLiteral("ab") + c + QStringLiteral("cd"))) << QString(c).toStdString();
}

TEST_F(FullTextSearchTest, LongWordsEmptyTextsAndTokenCharacters)
{
    const QString longWord = QString(10000, QLatin1Char('k')) + QStringLiteral("end");
    add(QStringLiteral("1"), QString(), longWord);
    add(QStringLiteral("2"), QString(), QString());
    add(QStringLiteral("3"), QString(), QStringLiteral("!@£$%^&()_-+={}[];:'|\\?/`~.,<>"));
    EXPECT_EQ(search({ longWord }, 1), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("kend") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("!@£$%^&()_-+={}[];:'|\\?/`~.,<>") }, 1), (QStringList { "3" }));
    // sz holds one token count per column, a zero byte for a column without tokens. Three zeros
    // for three columns fit row 2 alone.
    EXPECT_EQ(m_file->value(QStringLiteral("SELECT COUNT(*) FROM S_docsize WHERE sz = X'000000'")).toInt(), 1);
}

// A word of `count` characters drawn from the alphabet by a fixed
// sequence, so that a stretch of twenty of them turns up once.
QString scrambled(const QString& alphabet, int count)
{
    QString word;
    word.reserve(count);
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so each run and platform yields the
        // same word.
        state = state * 1103515245u + 12345u;
        // The upper half is used because the low bits repeat quickly: with 16 characters in the
        // alphabet, the lowest four bits would give the same text every 16 places. The first state
        // is 3554416254, its upper half 54236, and modulo 36 that picks index 20, "u". The
        // alphabet must not be empty.
        word += alphabet.at(int((state >> 16) % quint32(alphabet.size())));
    }
    return word;
}

// A long word is indexed by the texts from its first and its last 255
// characters; a search, however long, is cut to match them.
TEST_F(FullTextSearchTest, LongWordsAreFoundByTextsFromTheirFirstAndLastCharacters)
{
    const QString ascii = scrambled(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"), 1 << 20);
    const QString kanji = scrambled(QStringLiteral("日月火水木金土山川田雨雪花鳥風森"), 4096);
    add(QStringLiteral("1"), QString(), ascii);
    add(QStringLiteral("2"), kanji, QString());
    add(QStringLiteral("3"), QString(), QStringLiteral("short words only"));
    struct Case
    {
        const char* name;
        QString text;
        int mode;
        QStringList expected;
    };
    // Index 254 is the last start among the first 255 characters, and right(255) the first start
    // among the last 255, so both limits are tried exactly. Starts at 500000 and 2000 lie far from
    // either end and must find nothing. The kanji take three bytes each in UTF-8, which shows
    // whether limits count characters or bytes.
    const std::vector<Case> cases = {
        { "from the start", ascii.mid(10, 20), 0, { "1" } },
        { "from the 255th character, longer than the limit", ascii.mid(254, 600), 0, { "1" } },
        { "the end", ascii.right(30), 0, { "1" } },
        { "from 255 before the end", ascii.right(255), 0, { "1" } },
        { "the whole word", ascii, 1, { "1" } },
        { "from the middle", ascii.mid(500000, 20), 0, {} },
        { "three-byte, from the start", kanji.mid(100, 300), 0, { "2" } },
        { "three-byte, the end", kanji.right(12), 0, { "2" } },
        { "three-byte, the whole word", kanji, 1, { "2" } },
        { "three-byte, from the middle", kanji.mid(2000, 20), 0, {} },
        { "a short word", QStringLiteral("word"), 0, { "3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search({ c.text }, c.mode), c.expected);
    }
}

TEST(TokenizerRegistration, OnlyTheTwoKindsRegister)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("t.db")));
    // FTS5 looks a tokenizer up by name on the connection, so registration has to precede the
    // CREATE that names it.
    EXPECT_TRUE(registerTokenizer(file.database(), 0));
    EXPECT_FALSE(registerTokenizer(file.database(), 2));
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE VIRTUAL TABLE C USING fts5 (T, tokenize=character)")));
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO C (T) VALUES (?)"), { QStringLiteral("aé b") }));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM C WHERE C MATCH ?"), { QStringLiteral("\"é\"") }).toInt(), 1);
    // The blank is a token of its own here, not a separator, and needs the quotes to be read as
    // text.
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM C WHERE C MATCH ?"), { QStringLiteral("\" \"") }).toInt(), 1);
}

} // namespace
