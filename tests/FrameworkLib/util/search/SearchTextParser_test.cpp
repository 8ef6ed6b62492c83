/*
 * Checks how free search text is broken up into properties, quoted phrases and plain words. The
 * single extractors are tried first, each taking the text and giving back what remains after its
 * find. Then whole searches go through SearchTextParser, where what the extractors leave becomes
 * the tokens. Random and very long texts check that phrase splitting keeps to its rule and that
 * parsing copes with odd input.
 */
#include "SVDRange.h"
#include "SVDSimple.h"
#include "SVDString.h"
#include "SVDStringSet.h"
#include "SearchTextParser.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest show a QString as readable text in failure messages. It must stand in the global
// namespace, where QString is declared, to be found by argument lookup; inline allows the same
// definition in several test files of one program.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Extractor = QString (*)(const QString&, SearchValue*, bool*);

// One input with its expected outcome. When found is false, left and value are null and must not
// be read.
struct ExtractCase
{
    const char* text;
    bool found;
    const char* left;  // the text left (the input itself when nothing is found)
    const char* value; // the value's text form when found
};

void checkExtractor(Extractor extract, const std::vector<ExtractCase>& cases)
{
    for (const ExtractCase& c : cases) {
        SearchValue value;
        // Starts as the opposite of the expected answer, so an extractor that forgets to set the
        // flag fails the check.
        bool found = !c.found;
        const QString left = extract(QString::fromUtf8(c.text), &value, &found);
        EXPECT_EQ(found, c.found) << c.text;
        // A search without a find must hand back the input unchanged, blanks included.
        EXPECT_EQ(left, QString::fromUtf8(c.found ? c.left : c.text)) << c.text;
        if (c.found) {
            EXPECT_EQ(value.toText(), QString::fromUtf8(c.value)) << c.text;
        }
    }
}

// The word and its number are cut out and the blanks around them stay, so " IsO 3200 " leaves two
// blanks. A letter against either end prevents the find, and so does a number too large for int.
TEST(SearchTextParser, FindsISONumbers)
{
    checkExtractor(&SearchTextParser::extractISO,
                   {
                       { "IsO 3200", true, "", "s@_/int:3200" },
                       { " IsO 3200 ", true, "  ", "s@_/int:3200" },
                       { "IsO3200", true, "", "s@_/int:3200" },
                       { "xxx IsO3200 abc", true, "xxx  abc", "s@_/int:3200" },
                       { "IsO 3200a", false, nullptr, nullptr },
                       { "aIsO 3200", false, nullptr, nullptr },
                       { "IsO abc", false, nullptr, nullptr },
                       { "iso 99999999999", false, nullptr, nullptr }, // no int
                   });
}

// A point without decimals stands for the whole stop: "f/5." becomes the range from 5 up to but
// not including 6. Three decimals, or four digits without a point, are refused.
TEST(SearchTextParser, FindsFStops)
{
    checkExtractor(&SearchTextParser::extractFStop,
                   {
                       { "f/5.6", true, "", "s@_/float:5.6" },
                       { "F/20", true, "", "s@_/float:20" },
                       { "f/1.44", true, "", "s@_/float:1.44" },
                       { "f/5.", true, "", "r@/[float:5 , float:6)" },
                       { "xxx f/5.6 abc", true, "xxx  abc", "s@_/float:5.6" },
                       { "f/5.6a", false, nullptr, nullptr },
                       { "af/5.6", false, nullptr, nullptr },
                       { "f/5.678", false, nullptr, nullptr },
                       { "f/1235", false, nullptr, nullptr },
                   });
}

// A whole number needs a unit, since "2" alone could mean anything, while a fraction such as 1/250
// does without. The units are unified to " s" in the stored value, so different spellings give the
// same criterion.
TEST(SearchTextParser, FindsExposureTimes)
{
    std::vector<ExtractCase> cases;
    for (const char* text : { "1/250 s", "1/250 seconds", "1/250 sec", "1/250" })
        cases.push_back({ text, true, "", "c@c:q/1/250 s" });
    for (const char* text : { "8 s", "8 seconds", "8 sec", "8 secs" })
        cases.push_back({ text, true, "", "c@c:q/8 s" });
    cases.push_back({ "1800 s", true, "", "c@c:q/1800 s" });
    cases.push_back({ "abc 1/250 s xxx", true, "abc  xxx", "c@c:q/1/250 s" });
    cases.push_back({ "abc 1/250 sec xxx", true, "abc  xxx", "c@c:q/1/250 s" });
    // A unit against the number gives the same stored form.
    cases.push_back({ "8s", true, "", "c@c:q/8 s" });
    cases.push_back({ "1/250sec", true, "", "c@c:q/1/250 s" });
    // A second slash rules the fraction out: neither 4/1 nor 1/2 may be picked from the longer
    // chains.
    for (const char* text : { "2", "abc 4 sxxx", "4/1/2", "1/2/14" })
        cases.push_back({ text, false, nullptr, nullptr });
    checkExtractor(&SearchTextParser::extractExposureTime, cases);
}

TEST(SearchTextParser, FindsContactAddresses)
{
    checkExtractor(&SearchTextParser::extractContactEmail,
                   {
                       { "ann.lee@example.com", true, "", "c@c:q/ann.lee@example.com" },
                       { "abc ann@example.org xyz", true, "abc  xyz", "c@c:q/ann@example.org" },
                       { "ann@", false, nullptr, nullptr },
                   });
}

// A quote opens a phrase at the start of the text or after a blank, and the phrase closes at the
// first quote that has a blank or the end behind it. Quotes elsewhere belong to the content, so "t
// e"st1" is one phrase. Without a closing quote the text stays as it was.
TEST(SearchTextParser, TakesQuotedPhrasesOut)
{
    struct Case
    {
        QString text;
        QStringList phrases;
        QString left;
    };
    const QString q = QStringLiteral("\"");
    const Case cases[] = {
        { q + q, { QString() }, QString() },
        { QStringLiteral("abc") + q + QStringLiteral("test") + q + QStringLiteral("123"), {},
          QStringLiteral("abc") + q + QStringLiteral("test") + q + QStringLiteral("123") },
        { QStringLiteral("abc ") + q + QStringLiteral("test1") + q + QStringLiteral(" 123 ") + q + QStringLiteral("test2") + q
              + QStringLiteral(" xxx ") + q + QStringLiteral("test3 zzz"),
          { QStringLiteral("test1"), QStringLiteral("test2") },
          QStringLiteral("abc  123  xxx ") + q + QStringLiteral("test3 zzz") },
        { QStringLiteral("abc ") + q + QStringLiteral("t e") + q + QStringLiteral("st1") + q + QStringLiteral(" 123 ") + q
              + QStringLiteral("te\tst2") + q + QStringLiteral(" xxx ") + q + QStringLiteral("test3 zzz"),
          { QStringLiteral("t e") + q + QStringLiteral("st1"), QStringLiteral("te\tst2") },
          QStringLiteral("abc  123  xxx ") + q + QStringLiteral("test3 zzz") },
        { q + QStringLiteral("a\nb") + q, {}, q + QStringLiteral("a\nb") + q }, // no phrase across a line end
        { q + QStringLiteral("a") + q + q + QStringLiteral("b") + q, { QStringLiteral("a") + q + q + QStringLiteral("b") }, QString() },
    };
    for (const Case& c : cases) {
        QStringList phrases;
        EXPECT_EQ(SearchTextParser::extractExactTokens(c.text, &phrases), c.left) << c.text.toStdString();
        EXPECT_EQ(phrases, c.phrases) << c.text.toStdString();
    }
}

// The phrase rule as a backtracking pattern, usable on short texts only.
QString phrasesByPattern(const QString& text, QStringList* phrases)
{
    // The dot does not match a line feed, which keeps a phrase on one line. The look-around at
    // both ends demands a blank or the text's edge without consuming it, so one blank can serve
    // two neighbouring phrases.
    static const QRegularExpression pattern(QStringLiteral("(?<!\\S)(\"(?:(?!\"\\s).)*\")+(?!\\S)"),
                                            QRegularExpression::CaseInsensitiveOption);
    phrases->clear();
    QString out = text;
    int removed = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The outer quotes are dropped. A match has at least these two characters, so the length
        // cannot go below 0.
        phrases->append(m.captured(0).mid(1, m.capturedLength() - 2));
        // Match positions refer to the untouched text, while out has already become shorter by the
        // removed characters.
        out.remove(m.capturedStart() - removed, m.capturedLength());
        removed += m.capturedLength();
    }
    return out;
}

TEST(SearchTextParser, PhrasesAgreeWithTheBacktrackingPatternOnRandomTexts)
{
    // Quotes and blanks are repeated to come up often. The rest includes several line ends and
    // characters on whose class as blank two implementations could easily disagree.
    const QString alphabet = QStringLiteral("\"\"\"  ab\t\n\r\v\f\u00e9\u2028\u0085");
    // The fixed seed makes a failing text come up again in the next run.
    QRandomGenerator random(1234);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // At most 13 characters, which keeps the backtracking of the pattern small.
        const int length = random.bounded(14);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        QStringList expected;
        QStringList actual;
        const QString expectedLeft = phrasesByPattern(text, &expected);
        ASSERT_EQ(SearchTextParser::extractExactTokens(text, &actual), expectedLeft) << text.toStdString();
        ASSERT_EQ(actual, expected) << text.toStdString();
    }
}

TEST(SearchTextParser, ParsesAWholeSearch)
{
    const QString text = QStringLiteral("bogus pictures/christmas documents/img f/5.6 iso 3200 1/15 s "
                                        "\"exact \"match\" ann@example.com text");
    const SearchTextParser parser(text);
    // Words claimed by a property or a phrase must not appear here again.
    EXPECT_EQ(parser.tokens(), (QStringList{ QStringLiteral("bogus"), QStringLiteral("text") }));
    EXPECT_EQ(parser.exactTokens(), (QStringList{ QStringLiteral("exact \"match") }));
    const auto& properties = parser.properties();
    EXPECT_EQ(properties.size(), 5);
    // Both path fragments share one value, separated by a tab; documents/img comes first although
    // the search names it second.
    EXPECT_EQ(properties.value(MPR_Path).toText(), QStringLiteral("e@c:c/documents/img\tpictures/christmas"));
    EXPECT_EQ(properties.value(MPR_FStop).toText(), QStringLiteral("s@_/float:5.6"));
    EXPECT_EQ(properties.value(MPR_ISO).toText(), QStringLiteral("s@_/int:3200"));
    EXPECT_EQ(properties.value(MPR_ExposureTime).toText(), QStringLiteral("c@c:q/1/15 s"));
    EXPECT_EQ(properties.value(MPR_ContactEMail).toText(), QStringLiteral("c@c:q/ann@example.com"));

    // The slash in f/5.6 must not turn it into a path as well as an f-stop.
    const SearchTextParser noPaths(QStringLiteral("bogus f/5.6 text"));
    EXPECT_FALSE(noPaths.properties().contains(MPR_Path));

    const SearchTextParser plain(QStringLiteral("Sunset \"Beach Walk\" ISO 100 a/b #tag*x"),
                                 SearchTextParser::NoProperties | SearchTextParser::NoExactTokens);
    // With both steps switched off, everything stays a word: quotes and the slash are kept,
    // letters become lower case, and # and * separate words, so "#tag*x" gives two.
    EXPECT_EQ(plain.tokens(), (QStringList{ QStringLiteral("sunset"), QStringLiteral("\"beach"), QStringLiteral("walk\""),
                                            QStringLiteral("iso"), QStringLiteral("100"), QStringLiteral("a/b"),
                                            QStringLiteral("tag"), QStringLiteral("x") }));
    EXPECT_TRUE(plain.exactTokens().isEmpty());
    EXPECT_TRUE(plain.properties().isEmpty());
}

TEST(SearchTextParser, TellsPathsFromDates)
{
    // Up to three numbers joined by slashes may be a date, so 26/8/2016 is no path but a fourth
    // number makes it one. A part that is not a number settles it too, as in 1/2/x.
    const std::pair<const char*, bool> cases[] = {
        { "a/b", true },       { "a", false },          { "26/8", false }, { "26/8/2016", false },
        { "26/8/2016/12", true }, { "/a", true },        { "/", false },    { "a/", true },
        { "/26", false },      { "1/2/x", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTextParser::isPathFragment(QString::fromUtf8(c.first)), c.second) << c.first;
}

TEST(SearchTextParser, AcceptsHostileTexts)
{
    QRandomGenerator random(99);
    // Holds quotes, escape and wildcard characters, a null character and pieces of the property
    // forms, to bring the extractors into contact with each other.
    const QString alphabet = QStringLiteral("\" \tab/%_'\\;\u00e4\u0000@.f1iso");
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int i = 0; i < 1000; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        const SearchTextParser parser(text);
        for (const QString& token : parser.tokens())
            EXPECT_FALSE(token.isEmpty());
    }
    // Long runs of quotes and blanks, an unbalanced quote at the end.
    QString quotes;
    for (int i = 0; i < 5000; ++i)
        quotes += QStringLiteral("\" ");
    const SearchTextParser many(quotes + QStringLiteral("\"x"));
    // The 5000 quotes pair up, each pair enclosing one blank, and give 2500 phrases; the
    // unbalanced quote stays with its word.
    EXPECT_EQ(many.exactTokens().size(), 2500);
    EXPECT_EQ(many.tokens(), QStringList{ QStringLiteral("\"x") });
    EXPECT_EQ(many.text(), quotes + QStringLiteral("\"x"));
}

} // namespace
