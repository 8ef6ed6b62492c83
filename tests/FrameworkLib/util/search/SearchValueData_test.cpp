/*
 * Checks the stored text form of search values and what the values do once read.
 * SearchValueData::fromText picks a type by the letter before the at sign and reads the header and
 * the content after the slash; toText writes them again. Matching takes an item's property as a
 * QVariant, while equals asks whether one criterion covers another. The tables build their values
 * from texts, so the reading and writing tests are the ground for the matching and covering ones.
 * Comparison of plain variants, on which numbers and dates depend, is checked at the end.
 */
#include "FileNameString.h"
#include "SVDArray.h"
#include "SVDBool.h"
#include "SVDFullText.h"
#include "SVDIntSet.h"
#include "SVDPaths.h"
#include "SVDRange.h"
#include "SVDSimple.h"
#include "SVDString.h"
#include "SVDStringSet.h"
#include "SVDVirtualPaths.h"
#include "SearchValue.h"
#include "SearchValueText.h"
#include "VariantComparison.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

// Shows QString readably in failure messages; it has to be declared in QString's own namespace,
// outside the unnamed one below.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString textOf(const QString& text)
{
    auto value = SearchValueData::fromText(text);
    // A text that cannot be read gives a null pointer, which the marker makes visible in a
    // comparison instead of a crash.
    return value ? value->toText() : QStringLiteral("<null>");
}

// Reads a text and hands it over under its concrete type, so that a test can look at the fields.
// The text must name that type, or the check on the cast fails.
template <typename T>
std::unique_ptr<T> read(const QString& text)
{
    auto value = SearchValueData::fromText(text);
    EXPECT_TRUE(value) << text.toStdString();
    T* typed = dynamic_cast<T*>(value.get());
    EXPECT_TRUE(typed) << text.toStdString();
    // Both pointers refer to one object, so the first owner has to let go before the second takes
    // over; otherwise it would be deleted twice.
    value.release();
    return std::unique_ptr<T>(typed);
}

// The first slash ends the header and belongs to no value, which is why a path such as /users/ann
// follows it with a second slash. Tabs separate the elements of a list, and i marks a range side
// without a bound.
TEST(SearchValueData, TextsReadBackAsTheyWereWritten)
{
    // Each text is in its written form: reading and writing it again gives it back.
    const char* texts[] = {
        "u@",
        "s@_/int:3200",
        "s@!/QString:beach",
        "s@_/:",
        "c@c:c/beach",
        "c@C:s/Abc",
        "c@c:q/",
        "a@int:1\tint:2\tQString:x",
        "r@/[float:5 , float:6)",
        "r@/(i , float:6)",
        "r@/(i , i)",
        "e@c:c//users/ann\t/users/an/n/pictures",
        "d@!/1\t5\t12",
        "v@y/kywd:||abc|def|ghi|\tkywd:||x|",
        "f@a:s//Users/a",
        "f@n:e//a/\t/b/c/",
        "x@/Sunset Beach",
        "b@e/Y",
        "b@i/N",
    };
    for (const char* text : texts)
        EXPECT_EQ(textOf(QString::fromUtf8(text)), QString::fromUtf8(text));
}

// A text without even a letter and an at sign gives null. Otherwise damage costs as little as
// possible: an unknown letter gives the untyped value, an unknown mode falls back to a default and
// keeps the content, and content that cannot be read leaves a fresh value.
TEST(SearchValueData, OddTextsReadAsThePartsDefine)
{
    struct Case
    {
        const char* text;
        const char* rewritten;
    };
    // For example "s@_/int:abc" has a known type name but no number behind it, so the value stays
    // invalid and is written with nothing before the colon. A range that does not split into
    // exactly two readable bounds loses both and becomes open on either side.
    const Case cases[] = {
        { "", "<null>" },
        { "s", "<null>" },
        { "z@whatever", "u@" },         // unknown letter: untyped
        { "S@_/int:1", "u@" },          // letters are case-sensitive
        { "s@", "s@_/:" },              // no payload: a fresh value
        { "s@!x", "s@!/:" },            // negated, no value
        { "s@_/nosuchtype:3", "s@_/:" },
        { "s@_/int:abc", "s@_/:" },     // does not convert
        { "c@c:z/abc", "c@c:q/abc" },   // unknown mode letter: Equal
        { "c@c/abc", "c@c:q/" },        // header too short
        { "d@_/x\t3", "d@_/0\t3" },     // a part that is no number counts as 0
        { "d@_/\t3", "d@_/0\t3" },
        { "e@c:c/\t", "e@c:c/\t" },      // two empty strings
        { "r@/[int:1 , int:2 , int:3]", "r@/(i , i)" }, // three parts
        { "r@/[ , int:3]", "r@/(i , i)" },              // a part shorter than 2
        { "r@/[QString:a,b , QString:c]", "r@/(i , i)" }, // unescaped comma in a bound
        { "f@y:z//a", "f@y:q//a" },
        { "b@z/y", "b@i/Y" },            // unknown kind, value upper-cased
        { "b@e", "b@i/Y" },
        { "v@q/kywd:||a|", "v@a/kywd:||a|" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.rewritten)) << c.text;
}

TEST(SearchValueData, NothingAfterTheHeaderIsOneEmptyElement)
{
    // The elements are split keeping empty parts: a string set reads back
    // holding one empty string, an int set holding 0, a path list one empty
    // path; written again, the lists give the same text, the set its 0.
    auto strings = SearchValueData::fromText(QStringLiteral("e@c:q/"));
    // The letter e guarantees the concrete type, so a static cast is enough here.
    EXPECT_EQ(static_cast<const SVDStringSet&>(*strings).strings, QStringList { QString() });
    EXPECT_FALSE(strings->isEmpty());
    EXPECT_TRUE(strings->matches(QString())); // the item without a colour label
    EXPECT_FALSE(strings->matches(QStringLiteral("Red")));
    auto ints = SearchValueData::fromText(QStringLiteral("d@_/"));
    EXPECT_EQ(static_cast<const SVDIntSet&>(*ints).values, QSet<int> { 0 });
    EXPECT_TRUE(ints->matches(0));
    EXPECT_FALSE(ints->matches(1));
    auto paths = SearchValueData::fromText(QStringLiteral("f@y:s/"));
    EXPECT_EQ(static_cast<const SVDPaths&>(*paths).paths, QStringList { QString() });
    EXPECT_FALSE(paths->isEmpty());
    const std::pair<const char*, const char*> rewritten[] = {
        { "e@c:q/", "e@c:q/" }, { "f@y:s/", "f@y:s/" }, { "d@_/", "d@_/0" }, { "d@!/", "d@!/0" } };
    // The zero appears because an empty part counts as 0 when it is read as a number, and numbers
    // are written out in full.
    for (const auto& [text, again] : rewritten)
        EXPECT_EQ(SearchValueData::fromText(QString::fromLatin1(text))->toText(), QString::fromLatin1(again)) << text;
    // A set of one empty string is written as that text, and reads back as
    // the same set.
    SVDStringSet unlabelled({ QString() }, StringMatchMode::Equal);
    EXPECT_EQ(unlabelled.toText(), QStringLiteral("e@c:q/"));
    EXPECT_TRUE(SearchValueData::fromText(unlabelled.toText())->equals(unlabelled));
}

TEST(SearchValueData, WrittenTextsKeepSeparatorsLineEndsAndCommasInside)
{
    // A tab inside an element would otherwise look like the border between two elements, so this
    // set would come back with four strings instead of three.
    SVDStringSet set({ QStringLiteral("a\tb"), QStringLiteral("c\nd"), QStringLiteral("e\\f") }, StringMatchMode::Contains);
    const QString setText = set.toText();
    // Line ends are escaped as well, which keeps a stored value on one line.
    EXPECT_FALSE(setText.contains(QLatin1Char('\n')));
    auto back = read<SVDStringSet>(setText);
    EXPECT_EQ(back->strings, set.strings);

    // A bare comma would split the range into too many parts and lose both bounds. The blanks at
    // the outer edges test that trimming around the bounds does not eat into the values.
    SVDRange range(QStringLiteral("a,b "), true, true, QStringLiteral(" c\n"), true, false);
    auto range2 = read<SVDRange>(range.toText());
    EXPECT_EQ(range2->lower.toString(), QStringLiteral("a,b "));
    EXPECT_EQ(range2->upper.toString(), QStringLiteral(" c\n"));

    SVDString line(QStringLiteral("one\r\ntwo"), StringMatchMode::Contains, Qt::CaseSensitive);
    EXPECT_EQ(read<SVDString>(line.toText())->text, line.text);

    SVDPaths paths({ QStringLiteral("/a\tb/"), QStringLiteral("/c/") }, SetMatchMode::Any, StringMatchMode::Equal);
    auto paths2 = read<SVDPaths>(paths.toText());
    EXPECT_EQ(paths2->paths, paths.paths);
    // The folders are compared too, since a path value keeps them beside the paths and the reading
    // has to restore both.
    EXPECT_EQ(paths2->folders, paths.folders);

    // Texts without the escaped characters are written as they stand; a
    // lone backslash of an older text reads back unchanged.
    EXPECT_EQ(textOf(QStringLiteral("c@c:c/C:\\photos")), QStringLiteral("c@c:c/C:\\\\photos"));
    EXPECT_EQ(read<SVDString>(QStringLiteral("c@c:c/C:\\photos"))->text, QStringLiteral("C:\\photos"));
}

// Each row gives a criterion as text, an item's property and the expected answer. The property may
// have another type than the criterion: 3200, 3200.0 and the text "3200" all meet int:3200.
TEST(SearchValueData, ValuesMatchPropertyValues)
{
    struct Case
    {
        const char* value;
        QVariant property;
        bool matches;
    };
    // An invalid variant stands for an item that lacks the property.
    const QVariant noValue;
    // Negation does not treat unusable properties alike: a negated single value accepts an item
    // without the property, but a negated int set refuses a text that is no number. For paths, the
    // end slash is evened out under Equal, so /Users/a meets /Users/a/, while StartsWith compares
    // plain beginnings and lets /Users/a meet /Users/ab/. Full text looks for its words anywhere,
    // even inside others, so both words are found in sunsetbeach, and no words at all match
    // everything.
    const Case cases[] = {
        { "s@_/int:3200", 3200, true },
        { "s@_/int:3200", 3200.0, true },
        { "s@_/int:3200", QStringLiteral("3200"), true },
        { "s@_/int:3200", 100, false },
        { "s@!/int:3200", 3200, false },  // negation applies
        { "s@!/int:3200", 100, true },
        { "s@!/int:3200", noValue, true },
        { "s@_/int:3200", noValue, false },
        { "r@/[float:5 , float:6)", 5, true },
        { "r@/[float:5 , float:6)", 5.9, true },
        { "r@/[float:5 , float:6)", 6.0, false },
        { "r@/[float:5 , float:6)", 4.9, false },
        { "r@/(i , i)", 4.9, true },
        { "r@/(int:5 , i)", 5, false },
        { "r@/(i , int:5]", 5, true },
        { "c@C:s/Abc", QStringLiteral("Abcdef"), true },
        { "c@C:s/Abc", QStringLiteral("abcdef"), false },
        { "c@c:s/Abc", QStringLiteral("abcdef"), true },
        { "c@c:e/def", QStringLiteral("abcDEF"), true },
        { "c@c:x/x", QStringLiteral("abc"), true },
        { "c@c:d/abc", QStringLiteral("ABC"), false },
        { "c@c:q/abc", 3, false },        // not a text
        { "c@C:s/IMG", QVariant::fromValue(FileNameString(QStringLiteral("IMG_1.CR2"))), true },  // a file name is a text
        { "c@C:s/IMG", QVariant::fromValue(FileNameString(QStringLiteral("img_1.cr2"))), false },
        { "e@c:c//users/ann\t/users/an/n/pictures", QStringLiteral("/users/ann/pictures"), true },
        { "e@c:c//users/ann\t/users/an/n/pictures", QStringLiteral("/users/ann"), true },
        { "e@c:c//users/ann\t/users/an/n/pictures", QStringLiteral("/users/bob"), false },
        // Negating modes: none of the texts may be met.
        { "e@c:d/a\tb", QStringLiteral("a"), false },
        { "e@c:d/a\tb", QStringLiteral("c"), true },
        { "e@c:x/x\ty", QStringLiteral("xz"), false },
        { "e@c:x/x\ty", QStringLiteral("zz"), true },
        { "d@_/1\t2", 2, true },
        { "d@_/1\t2", 3, false },
        { "d@!/1\t2", 3, true },
        { "d@!/1\t2", QStringLiteral("x"), false },
        { "a@int:1\tint:2", 2, true },
        { "a@int:1\tint:2", 3, false },
        { "f@a:q//Users/a", QStringLiteral("/Users/a/"), true },
        { "f@a:q//Users/a/", QStringLiteral("/Users/a"), true },
        { "f@a:q//Users/a", QStringLiteral("/users/a/"), false }, // case counts in paths
        { "f@a:s//Users/a", QStringLiteral("/Users/ab/"), true },
        // Looking for typed text ignores its case, as the catalog's LIKE does.
        { "f@a:c/summer", QStringLiteral("/Photos/Summer/"), true },
        { "f@a:x/summer", QStringLiteral("/Photos/Summer/"), false },
        { "f@a:s//photos/", QStringLiteral("/Photos/b/"), false }, // a leading folder keeps its case
        { "f@a:e/summer", QStringLiteral("/Photos/Summer/"), true },
        { "f@a:c/winter", QStringLiteral("/Photos/Summer/"), false },
        { "f@y:e/b\tc", QStringLiteral("/a/b/"), true },
        { "f@n:c/tmp", QStringLiteral("/tmp/x/"), false },
        { "x@/Sunset Beach", QStringLiteral("the sunset at the beach"), true },
        { "x@/Sunset Beach", QStringLiteral("sunsetbeach"), true },
        { "x@/Sunset Beach", QStringLiteral("sunset only"), false },
        { "x@/", QStringLiteral(""), true },
        { "x@/a", QStringLiteral(""), false },
        // Texts column by column: each word in any of them.
        { "x@/Sunset Beach", QStringList { QStringLiteral("sunset"), QStringLiteral("beach") }, true },
        { "x@/Sunset Beach", QStringList { QStringLiteral("sunset"), QString() }, false },
        { "x@/", QStringList(), true },
        { "b@i/Y", true, true },
        { "b@i/Y", 1, false },           // not a boolean
        { "b@i/N", false, true },
        { "u@", 1, false },
    };
    for (const Case& c : cases) {
        auto value = SearchValueData::fromText(QString::fromUtf8(c.value));
        // The pointer is used in the next step, so a text that does not read has to end the test
        // here.
        ASSERT_TRUE(value);
        EXPECT_EQ(value->matches(c.property), c.matches) << c.value << " / " << c.property.toString().toStdString();
    }
}

// Items carry their keyword and collection paths together in one VirtualPaths property, and
// criteria are sets of single paths. The set mode decides how many of the criterion's paths must
// be met.
TEST(SearchValueData, PathValuesMatchTheItemsVirtualPaths)
{
    VirtualPaths::registerMetaTypes();
    const VirtualPath family(QStringLiteral("kywd:||People|family|"));
    const VirtualPath people(QStringLiteral("kywd:||People|"));
    const VirtualPath trips(QStringLiteral("coll:||Trips|"));
    const VirtualPaths item(VirtualPathList{ family, trips });

    // A criterion path is met by the item's path itself or one below it.
    EXPECT_TRUE(SVDVirtualPaths(VirtualPathSet{ people }, SetMatchMode::All).matches(QVariant::fromValue(item)));
    // With All, both paths have to be found, one among the keywords and one among the collections.
    EXPECT_TRUE(SVDVirtualPaths(VirtualPathSet{ family, trips }, SetMatchMode::All).matches(QVariant::fromValue(item)));
    // It does not work upwards: the item has family, but the criterion asks for the narrower ann
    // below it.
    EXPECT_FALSE(SVDVirtualPaths(VirtualPathSet{ family.child(QStringLiteral("ann")) }, SetMatchMode::Any)
                     .matches(QVariant::fromValue(item)));
    // The item's family lies below People, so People counts as met and None fails.
    EXPECT_FALSE(SVDVirtualPaths(VirtualPathSet{ people }, SetMatchMode::None).matches(QVariant::fromValue(item)));
    // The property has to be a VirtualPaths; a single VirtualPath is refused even though it equals
    // the criterion.
    EXPECT_FALSE(SVDVirtualPaths(VirtualPathSet{ people }, SetMatchMode::All).matches(QVariant::fromValue(people)));

    // The kind decides which property type is understood. Here the flag says whether the keyword
    // list should be empty, so true accepts an item without keywords and false one that has some.
    const SVDBool noKeywords(true, SVDBool::KeywordPathsEmpty);
    EXPECT_TRUE(noKeywords.matches(QVariant::fromValue(KeywordPaths())));
    EXPECT_FALSE(noKeywords.matches(QVariant::fromValue(item.keywords())));
    EXPECT_TRUE(SVDBool(false, SVDBool::KeywordPathsEmpty).matches(QVariant::fromValue(item.keywords())));
    // A plain boolean is not a keyword list and does not match, although its value is the same
    // true.
    EXPECT_FALSE(noKeywords.matches(QVariant(true)));

    // The text form keeps the paths in text order.
    const SVDVirtualPaths both(VirtualPathSet{ trips, family }, SetMatchMode::Any);
    EXPECT_EQ(both.toText(), QStringLiteral("v@y/coll:||Trips|\tkywd:||People|family|"));
    EXPECT_TRUE(SearchValueData::fromText(both.toText())->equals(both));
}

// Despite its name, equals is not symmetric: it tells whether the left value covers the right one.
// The list 1, 2 covers the list 2, but a list of 1 alone does not cover 1, 2.
TEST(SearchValueData, ValuesCoverOtherValues)
{
    struct Case
    {
        const char* self;
        const char* other;
        bool covers;
    };
    // Ranges compare their bounds together with whether these belong to them: (1, 10] misses the 1
    // that [1, 5) holds, and [1, 10) misses the 10 of [2, 10]. Single values are covered by a
    // range or set that holds them, texts only with the same mode. The order of the elements
    // counts for string sets but not for path lists, which also disregard the end slash.
    const Case cases[] = {
        { "u@", "u@", true },
        { "u@", "s@_/int:1", false },
        { "s@_/int:1", "s@_/int:1", true },
        { "s@_/int:1", "s@!/int:1", false },
        { "c@c:c/a", "c@c:c/a", true },
        { "c@c:c/a", "c@C:c/a", false },
        { "a@int:1\tint:2", "a@int:2", true },
        { "a@int:1", "a@int:1\tint:2", false },
        { "a@int:1\tint:2", "s@_/int:2", true },
        { "r@/[int:1 , int:10]", "r@/[int:1 , int:5)", true },
        { "r@/(int:1 , int:10]", "r@/[int:1 , int:5)", false },  // this one leaves 1 out
        { "r@/[int:1 , int:10)", "r@/[int:2 , int:10]", false }, // other takes in 10
        { "r@/[int:1 , i)", "r@/(i , int:5)", false },           // other has no lower bound
        { "r@/(i , i)", "r@/[int:1 , int:2]", true },
        { "r@/[int:1 , int:10]", "s@_/int:10", true },
        { "r@/[int:1 , int:10)", "s@_/int:10", false },
        { "e@c:c/a\tb", "u@", true },
        { "e@c:c/a\tb", "e@c:c/a\tb", true },
        { "e@c:c/a\tb", "e@c:c/b\ta", false },
        { "e@c:c/a\tb", "c@c:c/b", true },
        { "e@c:c/a\tb", "c@c:q/b", false },
        { "d@_/1\t2\t3", "d@_/2\t3", true },
        { "d@_/1\t2", "d@!/1", false },
        { "d@_/1\t2", "s@_/int:2", true },
        { "f@a:s//a\t/b", "f@a:s//b/\t/a/", true },
        { "f@a:s//a", "f@a:e//a", false },
        { "x@/a b", "x@/a b", true },
        { "b@e/Y", "b@e/Y", true },
        { "b@e/Y", "b@i/Y", false },
        { "s@_/int:1", "u@", false },
    };
    for (const Case& c : cases) {
        auto self = SearchValueData::fromText(QString::fromUtf8(c.self));
        auto other = SearchValueData::fromText(QString::fromUtf8(c.other));
        EXPECT_EQ(self->equals(*other), c.covers) << c.self << " covers " << c.other;
    }
}

// Brings together what a value reports about itself and what a copy must preserve, for the data
// objects and for the SearchValue holder around them.
TEST(SearchValueData, EmptinessNegationAndCopies)
{
    struct Case
    {
        const char* text;
        bool empty;
        bool negated;
    };
    // The two answers are independent: "c@c:x/" has no text and still negates through its mode. A
    // number 0 is a value, so "s@!/int:0" is not empty, whereas an empty string is. For a path
    // list the number of elements counts, and "f@a:s/" has one, though it is blank.
    const Case cases[] = {
        { "u@", true, false },         { "s@_/:", true, false },       { "s@_/QString:", true, false },
        { "s@!/int:0", false, true },  { "c@c:d/a", false, true },     { "c@c:x/", true, true },
        { "c@c:c/a", false, false },   { "a@", true, false },         { "r@/(i , i)", true, false },
        { "e@c:x/a", false, true },    { "d@!/1", false, true },       { "v@a/", true, false },
        { "f@a:s/", false, false },   { "x@/", true, false },         { "b@i/N", false, false },
    };
    for (const Case& c : cases) {
        auto value = SearchValueData::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(value->isEmpty(), c.empty) << c.text;
        EXPECT_EQ(value->isNegated(), c.negated) << c.text;
    }
    // "v@a/" holds one path that does not parse: no path in any scheme.
    EXPECT_TRUE(SVDVirtualPaths().isEmpty());
    EXPECT_TRUE(SVDPaths().isEmpty());
    const QVariant folder(QStringLiteral("/anything/"));
    // With no paths to check, All and None hold because nothing contradicts them, while Any fails
    // because nothing is there to be met.
    EXPECT_TRUE(SVDPaths({}, SetMatchMode::All, StringMatchMode::StartsWith).matches(folder));
    EXPECT_FALSE(SVDPaths({}, SetMatchMode::Any, StringMatchMode::StartsWith).matches(folder));
    EXPECT_TRUE(SVDPaths({}, SetMatchMode::None, StringMatchMode::StartsWith).matches(folder));

    SVDPaths paths({ QStringLiteral("/a") }, SetMatchMode::None, StringMatchMode::EndsWith);
    auto pathsCopy = SearchValueData::clone(&paths);
    EXPECT_EQ(pathsCopy->toText(), paths.toText());
    // The text form shows the paths, so the folders of the copy need a look of their own.
    EXPECT_EQ(static_cast<SVDPaths&>(*pathsCopy).folders, paths.folders);
    SVDIntSet ints({ 4 }, true);
    EXPECT_TRUE(SearchValueData::clone(&ints)->isNegated());

    SVDArray array;
    array.values = { 1 };
    array.negated = true;
    EXPECT_FALSE(SearchValueData::fromText(array.toText())->isNegated()); // not written
    // Type numbers run from 0 to 10; those next to either end must give null, not some default
    // value.
    EXPECT_EQ(SearchValueData::create(11), nullptr);
    EXPECT_EQ(SearchValueData::create(-1), nullptr);
    EXPECT_EQ(SearchValueData::clone(nullptr), nullptr);

    // Holders copy, never share.
    SearchValue a = SearchValue::fromText(QStringLiteral("d@_/1"));
    SearchValue b = a;
    // Changing the object inside b would show up in a as well if the two holders pointed at the
    // same data.
    static_cast<SVDIntSet*>(b.data())->values.insert(2);
    EXPECT_EQ(a.toText(), QStringLiteral("d@_/1"));
    EXPECT_NE(a, b);
    EXPECT_EQ(SearchValue::fromText(QStringLiteral("d@_/1")), a);
    // A failed reading leaves the holder null, which callers can test before they use the data.
    EXPECT_TRUE(SearchValue::fromText(QStringLiteral("d")).isNull());
}

TEST(SearchValueData, FreshValuesAndVariantTexts)
{
    // The position in this list is the type number passed to create, so the order has to follow
    // the numbering of the types.
    const char* fresh[] = { "u@", "s@_/:", "c@c:q/", "a@", "r@/(i , i)", "e@c:q/",
                            "d@_/", "v@a/", "f@a:s/", "x@/", "b@i/Y" };
    for (int type = 0; type <= 10; ++type)
        EXPECT_EQ(SearchValueData::create(type)->toText(), QString::fromLatin1(fresh[type]));

    EXPECT_EQ(variantToText(QVariant(3200)), QStringLiteral("int:3200"));
    // The text is the short decimal form of the float. Widened to double, 5.6f would show as
    // 5.599999904 and so on.
    EXPECT_EQ(variantToText(QVariant(5.6f)), QStringLiteral("float:5.6"));
    EXPECT_EQ(variantToText(QVariant(QStringLiteral("a:b"))), QStringLiteral("QString:a:b"));
    // A QStringRef only points into a string, so the text needs a variable that outlives the call.
    const QString colons = QStringLiteral("QString:a:b");
    // The first colon ends the type name, and later ones belong to the value.
    EXPECT_EQ(variantFromText(QStringRef(&colons)).toString(), QStringLiteral("a:b"));
    // A custom type is written under the generic name and reads back invalid.
    const QVariant custom = QVariant::fromValue(VirtualPath(QStringLiteral("kywd:||a|")));
    const QString customText = variantToText(custom);
    EXPECT_FALSE(variantFromText(QStringRef(&customText)).isValid());
}

// The flag tells whether the two values can be compared at all; the sign of the result counts when
// it is true.
TEST(VariantComparison, ComparesByValueAcrossTypesAndTimeSpecs)
{
    bool comparable = false;
    // Numbers are compared as numbers even when their types differ; as texts, "2" would come after
    // "10.5".
    EXPECT_LT(VariantComparison::compare(2, 10.5, &comparable), 0);
    EXPECT_TRUE(comparable);
    // Both hold the same 64 bits, so converting one to the type of the other would make them
    // equal.
    EXPECT_GT(VariantComparison::compare(QVariant(quint64(~0ull)), QVariant(qint64(-1)), &comparable), 0);
    EXPECT_EQ(VariantComparison::compare(QVariant(qint64(1) << 62), QVariant(quint64(1) << 62), &comparable), 0);
    EXPECT_GT(VariantComparison::compare(QStringLiteral("b"), QStringLiteral("a"), &comparable), 0);

    const QDateTime utc(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    // Noon at an offset of 7200 seconds, two hours, is 10:00 in UTC and therefore the same moment
    // as the value above.
    const QDateTime offset(QDate(2024, 5, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200);
    EXPECT_EQ(VariantComparison::compare(utc, offset, &comparable), 0);
    EXPECT_TRUE(comparable);
    EXPECT_LT(VariantComparison::compare(utc, offset.addSecs(1), &comparable), 0);
    EXPECT_TRUE(VariantComparison::equal(utc, offset));

    // The result is ignored on purpose, since it has no meaning when one side is invalid.
    VariantComparison::compare(QVariant(), 1, &comparable);
    EXPECT_FALSE(comparable);
    VariantComparison::compare(QStringLiteral("abc"), 1, &comparable);
    EXPECT_FALSE(comparable);
    // Two missing values are not equal either, because equality requires that they can be
    // compared.
    EXPECT_FALSE(VariantComparison::equal(QVariant(), QVariant()));
}

} // namespace

namespace {

// 5.6f is slightly below 5.6, so widening it to double would make the two differ. Going by the
// float's short decimal text gives the double 5.6 and lets values stored in either precision meet.
TEST(VariantComparison, AFloatEqualsTheDoubleNearestItsText)
{
    EXPECT_TRUE(VariantComparison::equal(QVariant(5.6f), QVariant(5.6)));
    // The same rule has to hold for a criterion read from text, whose type name makes its value a
    // float.
    EXPECT_TRUE(SearchValueData::fromText(QStringLiteral("s@_/float:5.6"))->matches(QVariant(5.6)));
    // The rule is no wide tolerance: a difference in the second decimal still counts.
    EXPECT_FALSE(VariantComparison::equal(QVariant(5.6f), QVariant(5.61)));
    EXPECT_EQ(variantToText(QVariant(1.44f)), QStringLiteral("float:1.44"));
    // The float sum rounds to the float nearest to 0.3, so the short text has no stray digits.
    EXPECT_EQ(variantToText(QVariant(0.1f + 0.2f)), QStringLiteral("float:0.3"));
}

} // namespace
