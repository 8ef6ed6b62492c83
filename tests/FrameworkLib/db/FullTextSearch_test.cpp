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
        m_file = std::make_unique<CatalogInspector>(QDir(m_dir.path()).filePath(QStringLiteral("search.db")));
        ASSERT_TRUE(m_file->exec(QStringLiteral(
            "CREATE VIRTUAL TABLE S USING fts5 (EditId UNINDEXED, Path, FileName, prefix='1 3', "
            "tokenize=\"synonym tokenchars '!@£$%^&()_-+={}[];:''|\\?/`~.,<>'\")")));
    }

    void add(const QString& id, const QString& path, const QString& name)
    {
        ASSERT_TRUE(m_file->exec(QStringLiteral("INSERT INTO S (EditId, Path, FileName) VALUES (?, ?, ?)"), { id, path, name }));
    }

    // Ids of the rows the MATCH text finds, bound as a value.
    QStringList find(const QString& match)
    {
        QStringList ids;
        for (const QVariant& v : m_file->column(QStringLiteral("SELECT EditId FROM S WHERE S MATCH ? ORDER BY EditId"), { match }))
            ids << v.toString();
        return ids;
    }

    QStringList search(const QStringList& terms, int mode) { return find(DBUtil::ftsSearchString(terms, mode)); }

    QTemporaryDir m_dir;
    std::unique_ptr<CatalogInspector> m_file;
};

TEST_F(FullTextSearchTest, TailsFindInnerTextAndTheEnclosedFormFindsWholeWords)
{
    add(QStringLiteral("1"), QStringLiteral("/p/"), QStringLiteral("abc"));
    add(QStringLiteral("2"), QStringLiteral("/p/"), QStringLiteral("xabcx"));
    EXPECT_EQ(find(QStringLiteral("bc*")), (QStringList { "1", "2" }));
    EXPECT_EQ(find(QStringLiteral("\"_abc_\"")), (QStringList { "1" }));
    EXPECT_EQ(find(QStringLiteral("\"_bc_\"")), QStringList());
    EXPECT_EQ(find(QStringLiteral("\"_ab\"*")), (QStringList { "1" }));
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
    EXPECT_EQ(search({ QStringLiteral("home"), QStringLiteral("people") }, 0), (QStringList { "1" }));
    EXPECT_EQ(search({ QStringLiteral("home"), QStringLiteral("misc") }, 0), QStringList());
    // Every single special character is a valid query of its own.
    for (const QChar c : QStringLiteral("!@$%^&()-+={}[];:'|\\?/`~.,<>\"*#"))
        EXPECT_FALSE(find(DBUtil::ftsSearchString({ QString(c) }, 0)).join(QString()).startsWith(QLatin1String("error")))
            << QString(c).toStdString();
}

TEST_F(FullTextSearchTest, MatchTexts)
{
    EXPECT_EQ(DBUtil::ftsSearchString({ QStringLiteral("copy"), QStringLiteral("2") }, 0), QStringLiteral("\"copy\"* \"2\"*"));
    EXPECT_EQ(DBUtil::ftsSearchString({ QStringLiteral("O'Brien") }, 0), QStringLiteral("\"O'Brien\"*"));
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
    EXPECT_EQ(m_file->value(QStringLiteral("SELECT COUNT(*) FROM S_docsize WHERE sz = X'000000'")).toInt(), 1);
}

TEST(TokenizerRegistration, OnlyTheTwoKindsRegister)
{
    QTemporaryDir dir;
    CatalogInspector file(QDir(dir.path()).filePath(QStringLiteral("t.db")));
    EXPECT_TRUE(registerTokenizer(file.database(), 0));
    EXPECT_FALSE(registerTokenizer(file.database(), 2));
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE VIRTUAL TABLE C USING fts5 (T, tokenize=character)")));
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO C (T) VALUES (?)"), { QStringLiteral("aé b") }));
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM C WHERE C MATCH ?"), { QStringLiteral("\"é\"") }).toInt(), 1);
    EXPECT_EQ(file.value(QStringLiteral("SELECT COUNT(*) FROM C WHERE C MATCH ?"), { QStringLiteral("\" \"") }).toInt(), 1);
}

} // namespace
