/*
 * Checks that a catalog search survives being written as text and read back, when two searches
 * count as equal, and which items a search lets through. The tests build MediaItemsQuery objects
 * from pairs of property and SearchValue plus a mode and a name, and take them through encode()
 * and toVirtualPath() and back with decode() and fromVirtualPath(). The header rules are read one
 * level down, on PropertiesQuery. The matching tests run queries against image items made in
 * memory. Queries made from a single item come last, as they match by identity and have no text
 * form.
 */
#include "DBUtil.h"
#include "ImageMediaItem.h"
#include "MediaItemsQuery.h"
#include "PropertiesQuery.h"
#include "SVDSimple.h"
#include "SVDString.h"

#include <gtest/gtest.h>

#include <ostream>

// Has to stand in the global namespace with QString: GoogleTest finds PrintTo through the
// argument's type and would not see one in the unnamed namespace below. With it a failed
// comparison shows the text itself, in quotes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Builds a query of a single criterion from the encoded form of its value. The name is fixed to
// "Best", which lets the round trip test tell a name that was kept from the "default" that a
// decoded query gets.
MediaItemsQuery oneTerm(qint64 property, const QString& valueText, int mode = 1)
{
    return MediaItemsQuery({ { property, SearchValue::fromText(valueText) } }, mode, QStringLiteral("Best"));
}

TEST(MediaItemsQuery, DefaultQueryAndItsPath)
{
    const MediaItemsQuery query;
    EXPECT_TRUE(query.isEmpty());
    // A query without terms has no text at all, yet its path below is a full one that carries the
    // name "default".
    EXPECT_TRUE(query.encode().isNull());
    const VirtualPath path = query.toVirtualPath();
    EXPECT_EQ(path.toString(), QStringLiteral("coll:||default;?:/|"));
    EXPECT_FALSE(path.isNull());
    EXPECT_EQ(MediaItemsQuery::fromVirtualPath(path), query);
    // A path of another kind is not an error: it reads as the default query.
    EXPECT_EQ(MediaItemsQuery::fromVirtualPath(VirtualPath(QStringLiteral("kywd:||a|"))), MediaItemsQuery());
}

TEST(MediaItemsQuery, OneTermQueriesRoundTripThroughTheirPath)
{
    // A tab parts the members of a list value. In the last entry the C++ source escapes the
    // backslash, so the encoded text holds a backslash and an n, not a line end that would cut the
    // term in two.
    const char* values[] = {
        "s@_/int:3", "s@!/int:3", "r@/(int:3 , i)", "r@/[int:2 , int:4]", "r@/(i , int:4)", "r@/[float:1.5 , float:2)",
        "r@/[QDateTime:2024-05-01T10:00:00.000Z , QDateTime:2024-06-01T00:00:00.000Z)",
        "c@c:q/yellow", "c@c:d/yellow", "c@c:c/yellow", "c@c:x/yellow", "c@c:s/yellow", "c@c:e/yellow",
        "e@c:c/blue\tgreen", "d@_/0\t1", "c@C:c/two\\nlines",
    };
    for (qint64 property : { 1702390146, 1702390147, 1702390148, 1702390124 }) {
        for (const char* value : values) {
            const MediaItemsQuery query = oneTerm(property, QString::fromUtf8(value));
            // The header line holds version 0.1 and '+' for mode 1, then comes one line
            // "property:value". The value is appended after arg() has run, so nothing in it can be
            // taken for a placeholder.
            const QString expected = QStringLiteral("0:0.1&+\n%1:").arg(property) + QString::fromUtf8(value);
            EXPECT_EQ(query.encode(), expected);
            const VirtualPath path = query.toVirtualPath();
            EXPECT_EQ(path.data().kind(), VirtualPath::Data::QueryData);
            EXPECT_EQ(path.data().value(), expected);
            const MediaItemsQuery back = MediaItemsQuery::fromVirtualPath(path);
            // Equality leaves the name out, so the name needs the check of its own that follows.
            EXPECT_EQ(back, query) << value;
            EXPECT_EQ(back.name(), QStringLiteral("Best"));
        }
    }
}

TEST(MediaItemsQuery, TextsWithLineEndsAndTabsStayOneCriterionEach)
{
    // Made from the parts instead of with fromText(), so that a real line end and a real tab are
    // in the searched text when it gets encoded.
    SearchValue text(std::make_unique<SVDString>(QStringLiteral("a\nb\tc"), StringMatchMode::Contains, Qt::CaseInsensitive));
    const MediaItemsQuery query({ { MPR_Title, text }, { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:2")) } },
                                0, QStringLiteral("x"));
    // Header and two terms make three lines, hence two line ends. A third would mean that the one
    // inside the text was written raw and would split its term on reading.
    EXPECT_EQ(query.encode().count(QLatin1Char('\n')), 2);
    const MediaItemsQuery back = MediaItemsQuery::decode(query.encode());
    EXPECT_EQ(back, query);
    // The cast is unchecked and relies on decoding to keep the order of the terms, with the text
    // criterion first.
    EXPECT_EQ(static_cast<const SVDString*>(back.searchValues().first().second.data())->text, QStringLiteral("a\nb\tc"));
}

TEST(MediaItemsQuery, HeadersAndTermLinesReadAsDefined)
{
    struct Case
    {
        const char* text;
        int major;
        int minor;
        int mode;
        int terms;
    };
    // What cannot be read keeps its default: version 0.1 and mode 1. In the third entry the
    // version has no '.', and the '*' after it is not read either, so the mode stays 1; in the
    // fourth the '.' is there, and '*' gives mode 0. The last entry drops "no colon" and the
    // property -1 but keeps "12:" and "abc:", which makes two terms.
    const Case cases[] = {
        { "", 0, 1, 1, 0 },
        { "1:0.1&+\n1702390146:s@_/int:3", 0, 1, 1, 0 },  // no header: no terms
        { "0:7&*\n1702390146:s@_/int:3", 0, 1, 1, 1 },     // version without '.'
        { "0:a.b&*\n1702390146:s@_/int:3", 0, 1, 0, 1 },   // unreadable version, mode read
        { "0:0.1\n1702390146:s@_/int:3", 0, 1, 1, 1 },     // no '&'
        { "0:2.3&!\n1702390146:s@_/int:3", 2, 3, 1, 1 },
        { "0:0.1&\n\n\n1702390146:s@_/int:3\n\n", 0, 1, 1, 1 }, // blank lines
        { "0:0.1&*\nno colon\n-1:s@_/int:1\n12:\nabc:s@_/int:1", 0, 1, 0, 2 },
    };
    for (const Case& c : cases) {
        // A new object for each case, so that no value read from the previous text can pass for a
        // default.
        PropertiesQuery query;
        query.decode(QString::fromUtf8(c.text));
        EXPECT_EQ(query.majorVersion(), c.major) << c.text;
        EXPECT_EQ(query.minorVersion(), c.minor) << c.text;
        EXPECT_EQ(query.mode(), c.mode) << c.text;
        EXPECT_EQ(query.terms().size(), c.terms) << c.text;
    }
    const MediaItemsQuery odd = MediaItemsQuery::decode(QStringLiteral("0:0.1&*\n12:\nabc:s@_/int:1"));
    ASSERT_EQ(odd.query()->terms().size(), 2);
    // A term without a value is kept with a null one, and a property that is no number reads as 0.
    // Both stay in the tree, while searchValues() leaves them out.
    EXPECT_EQ(odd.query()->terms().at(0).property, 12);
    EXPECT_TRUE(odd.query()->terms().at(0).value.isNull());
    EXPECT_EQ(odd.query()->terms().at(1).property, 0);
    EXPECT_TRUE(odd.searchValues().isEmpty()); // both below MPR_FileName
    EXPECT_EQ(odd.name(), QStringLiteral("default"));
}

TEST(MediaItemsQuery, EqualityComparesTreesNotNames)
{
    const MediaItemsQuery a = oneTerm(MPR_StarRating, QStringLiteral("s@_/int:3"));
    MediaItemsQuery renamed = a;
    renamed.setName(QStringLiteral("other"));
    EXPECT_EQ(a, renamed);
    // Version 5.9 and the name "default" stand against 0.1 and "Best" here, and the two are still
    // equal; the operator and the mode, changed below, do count.
    EXPECT_EQ(a, MediaItemsQuery::decode(QStringLiteral("0:5.9&+\n1702390146:s@_/int:3")));
    EXPECT_NE(a, oneTerm(MPR_StarRating, QStringLiteral("s@!/int:3")));
    EXPECT_NE(a, oneTerm(MPR_StarRating, QStringLiteral("s@_/int:3"), 0));

    const SearchValue three = SearchValue::fromText(QStringLiteral("s@_/int:3"));
    const SearchValue red = SearchValue::fromText(QStringLiteral("c@c:q/Red"));
    const MediaItemsQuery ab({ { MPR_StarRating, three }, { MPR_ColorLabel, red } }, 1, QString());
    const MediaItemsQuery ba({ { MPR_ColorLabel, red }, { MPR_StarRating, three } }, 1, QString());
    // The order of the terms is part of the tree, so the same two criteria swapped make another
    // query, even though they would match the same items.
    EXPECT_NE(ab, ba);

    // Mode 2 is written '!' and read back as 1.
    const MediaItemsQuery two = oneTerm(MPR_StarRating, QStringLiteral("s@_/int:3"), 2);
    EXPECT_TRUE(two.encode().startsWith(QStringLiteral("0:0.1&!")));
    EXPECT_NE(MediaItemsQuery::decode(two.encode()), two);
    EXPECT_EQ(MediaItemsQuery::decode(two.encode()), a);

    // Sets compare as sets.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(SearchValue::fromText(QStringLiteral("f@a:s//a\t/b")),
                                                   SearchValue::fromText(QStringLiteral("f@a:s//b\t/a"))));
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(SearchValue::fromText(QStringLiteral("v@a/kywd:||a|\tkywd:||b|")),
                                                   SearchValue::fromText(QStringLiteral("v@a/kywd:||b|\tkywd:||a|"))));
}

// Each call draws a new id, so two items made with the same arguments are alike in their values
// but remain different items. The path is set because the full-text criterion takes its words from
// it.
std::shared_ptr<ImageMediaItem> item(int stars, const QString& label)
{
    auto result = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(60, 40));
    result->setStarRating(stars);
    result->setColorLabel(label);
    result->setProperty(MPR_FilePath,
                        QVariant::fromValue(FilePathString(QStringLiteral("/photos/trip/"), QStringLiteral("beach.jpg"))));
    return result;
}

TEST(MediaItemsQuery, ItemsMatchByTheModeAsTheCatalogSearchesDo)
{
    const auto threeRed = item(3, QStringLiteral("Red"));
    const auto fiveBlue = item(5, QStringLiteral("Blue"));
    const auto oneRed = item(1, QStringLiteral("Red"));
    const SearchValue atLeastThree = SearchValue::fromText(QStringLiteral("r@/[int:3 , i)"));
    // Lower case on purpose: the items are labelled "Red", so a match shows that this form ignores
    // case.
    const SearchValue red = SearchValue::fromText(QStringLiteral("c@c:q/red"));

    // Mode 1 asks for both criteria: (3, Red) passes, (5, Blue) fails on the label and (1, Red) on
    // the stars. Mode 0 is content with one, so all three pass and only (1, Green), which meets
    // neither, is refused.
    const MediaItemsQuery every({ { MPR_StarRating, atLeastThree }, { MPR_ColorLabel, red } }, 1, QString());
    const MediaItemsQuery any({ { MPR_StarRating, atLeastThree }, { MPR_ColorLabel, red } }, 0, QString());
    EXPECT_TRUE(every.matches(threeRed));
    EXPECT_FALSE(every.matches(fiveBlue));
    EXPECT_FALSE(every.matches(oneRed));
    EXPECT_TRUE(any.matches(threeRed));
    EXPECT_TRUE(any.matches(fiveBlue));
    EXPECT_TRUE(any.matches(oneRed));
    EXPECT_FALSE(any.matches(item(1, QStringLiteral("Green"))));

    EXPECT_TRUE(MediaItemsQuery().matches(fiveBlue));
    const MediaItemsQuery notThree({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@!/int:3")) } }, 1, QString());
    EXPECT_FALSE(notThree.matches(threeRed));
    EXPECT_TRUE(notThree.matches(fiveBlue));
    // A criterion on a property the item has no value for, or without a value, fails.
    EXPECT_FALSE(MediaItemsQuery({ { MediaItemPropertyID(0x657869AA), red } }, 1, QString()).matches(threeRed));
    EXPECT_FALSE(MediaItemsQuery({ { MPR_ColorLabel, SearchValue() } }, 1, QString()).matches(threeRed));
    // The full-text property holds the item's search words.
    const MediaItemsQuery words({ { MPR_FullText, SearchValue::fromText(QStringLiteral("x@/trip bea")) } }, 1, QString());
    // "trip" comes from the folder and "bea" is just the start of "beach.jpg", so a part of a word
    // is enough.
    EXPECT_TRUE(words.matches(threeRed));
    EXPECT_FALSE(MediaItemsQuery({ { MPR_FullText, SearchValue::fromText(QStringLiteral("x@/mountain")) } }, 1, QString())
                     .matches(threeRed));
}

TEST(MediaItemsQuery, AQueryOfOneItemEqualsOnlyAQueryOfThatItem)
{
    const auto a = item(3, QStringLiteral("Red"));
    const auto b = item(3, QStringLiteral("Red"));
    const MediaItemsQuery ofA(a);
    // Unlike the default query, one made from an item has no name.
    EXPECT_TRUE(ofA.name().isNull());
    EXPECT_FALSE(ofA.isEmpty());
    EXPECT_EQ(ofA, MediaItemsQuery(a));
    EXPECT_NE(ofA, MediaItemsQuery(b));
    EXPECT_NE(ofA, MediaItemsQuery());
    EXPECT_NE(MediaItemsQuery(), ofA);
    // No text and no search values, although isEmpty() is false: the item lives only in the
    // object, so this kind of query cannot go through encode() and decode().
    EXPECT_TRUE(ofA.encode().isNull());
    EXPECT_TRUE(ofA.searchValues().isEmpty());
    EXPECT_TRUE(MediaItemsQuery(std::make_shared<MediaItem>()).isEmpty());
}

TEST(MediaItemsQuery, AnItemsQueryPropertyMatchesThatItemAlone)
{
    // Two items alike in every value, in the same folder.
    const auto a = item(3, QStringLiteral("Red"));
    const auto b = item(3, QStringLiteral("Red"));
    const QVariant value = a->property(MPR_Query);
    // Checked first because value<>() on a variant of another type quietly returns a default
    // query, and that one matches other items too.
    ASSERT_EQ(QByteArray(value.typeName()), QByteArray("MediaItemsQuery"));
    const MediaItemsQuery ofA = value.value<MediaItemsQuery>();
    EXPECT_TRUE(ofA.query()->isStrict());
    EXPECT_TRUE(ofA.matches(a));
    EXPECT_TRUE(ofA.matches(*a));
    EXPECT_FALSE(ofA.matches(b));
    EXPECT_FALSE(ofA.matches(*b));
    EXPECT_EQ(ofA, MediaItemsQuery(a));
    EXPECT_NE(ofA, b->property(MPR_Query).value<MediaItemsQuery>());
    // A clone is another item.
    EXPECT_FALSE(ofA.matches(a->clone()));

    // Read-only, and no catalog attribute.
    EXPECT_FALSE(a->setProperty(MPR_Query, b->property(MPR_Query)).isValid());
    // The query of b would not match a, so this shows that the refused call left the property as
    // it was.
    EXPECT_TRUE(a->property(MPR_Query).value<MediaItemsQuery>().matches(a));
    EXPECT_FALSE(DBUtil::attributeValue(*a, MPR_Query - MPR_DatabaseAttributesBase).isValid());
    // An item that no handle holds cannot be named by a query that may outlive it.
    ImageMediaItem onStack(QUuid::createUuid(), 1, 1, QSize(60, 40));
    EXPECT_FALSE(onStack.property(MPR_Query).isValid());
}

} // namespace
