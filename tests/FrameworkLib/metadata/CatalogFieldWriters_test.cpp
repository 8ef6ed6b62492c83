// Catalog values written into metadata for exported files.
#include <gtest/gtest.h>

#include "CatalogFieldWriters.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <limits>
#include <string>

namespace {

// Each test gets a fresh fixture, so the three containers start empty and nothing written by one
// test reaches another. The writers change them in place, and the tests read the result back by
// key.
class CatalogFieldWritersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    // IPTC may hold one key several times, and operator[] gives just the first match, so repeats
    // show only when all entries are walked.
    int iptcCount(const char* key) const
    {
        int count = 0;
        for (const Exiv2::Iptcdatum& datum : iptc_)
            count += datum.key() == key ? 1 : 0;
        return count;
    }

    Exiv2::XmpData xmp_;
    Exiv2::ExifData exif_;
    Exiv2::IptcData iptc_;
};

TEST_F(CatalogFieldWritersTest, RatingGoesToXmpExifAndTheWindowsRatingOnly)
{
    WriteRating(xmp_, exif_, iptc_, 3);
    EXPECT_EQ(xmp_["Xmp.xmp.Rating"].toString(), "3");
    EXPECT_EQ(exif_["Exif.Image.Rating"].toLong(), 3);
    // The number would read as 3 from a short as well; the type is stored with an Exif value and
    // needs its own check.
    EXPECT_EQ(exif_["Exif.Image.Rating"].typeId(), Exiv2::signedLong);
    EXPECT_EQ(xmp_["Xmp.MicrosoftPhoto.Rating"].toString(), "60");
    EXPECT_TRUE(iptc_.empty());
}

TEST_F(CatalogFieldWritersTest, TextsReplaceEveryEarlierValueOfTheirKeys)
{
    Exiv2::StringValue byline("Old");
    // Byline is repeatable, so adding it twice leaves two entries. Replacing only the first would
    // leave an "Old" behind, which the count of 1 below rules out.
    iptc_.add(Exiv2::IptcKey("Iptc.Application2.Byline"), &byline);
    iptc_.add(Exiv2::IptcKey("Iptc.Application2.Byline"), &byline);
    xmp_["Xmp.dc.title"] = "lang=x-default Old title";

    WriteStandardAttributeText(xmp_, exif_, iptc_, SA_Title, QString::fromUtf8("Caf\xc3\xa9"));
    WriteContactName(xmp_, exif_, iptc_, QStringLiteral("Bea"));
    // The title row has no Exif key.
    EXPECT_EQ(exif_.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription")), exif_.end());
    // The expected text has quotes round the language because Exiv2 prints it so; the unquoted
    // form above is accepted on input.
    EXPECT_EQ(xmp_["Xmp.dc.title"].toString(), "lang=\"x-default\" Caf\xc3\xa9");
    EXPECT_EQ(xmp_["Xmp.dc.title"].typeId(), Exiv2::langAlt);
    EXPECT_EQ(iptc_["Iptc.Application2.ObjectName"].toString(), "Caf\xc3\xa9");
    EXPECT_EQ(iptcCount("Iptc.Application2.Byline"), 1);
    EXPECT_EQ(iptc_["Iptc.Application2.Byline"].toString(), "Bea");
    EXPECT_EQ(iptc_["Iptc.Application2.Contact"].toString(), "Bea");
    EXPECT_EQ(exif_["Exif.Image.Artist"].toString(), "Bea");
    EXPECT_EQ(xmp_["Xmp.dc.creator"].typeId(), Exiv2::xmpSeq);
}

TEST_F(CatalogFieldWritersTest, ContactFieldsLiveInTheContactStructure)
{
    WriteContactEmail(xmp_, QStringLiteral("bea@example.com"));
    WriteContactAddress(xmp_, QStringLiteral("1 Road"));
    std::string packet;
    // The values are checked after a trip through a serialised packet, which shows that the nested
    // keys really form a structure that can be written and read again. Both calls return 0 on
    // success.
    ASSERT_EQ(Exiv2::XmpParser::encode(packet, xmp_), 0);
    Exiv2::XmpData decoded;
    ASSERT_EQ(Exiv2::XmpParser::decode(decoded, packet), 0);
    EXPECT_EQ(decoded["Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork"].toString(), "bea@example.com");
    EXPECT_EQ(decoded["Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr"].toString(), "1 Road");
}

TEST_F(CatalogFieldWritersTest, OrientationsOutsideTheExifRangeBecomeZero)
{
    // Zero is both a possible input and the result for everything outside 1 to 8, so a caller
    // cannot tell the two apart.
    for (int value : {-1, 0, 9, 100})
        EXPECT_EQ(NormaliseOrientation(value), 0) << value;
    for (int value = 1; value <= 8; ++value)
        EXPECT_EQ(NormaliseOrientation(value), value);
}

TEST_F(CatalogFieldWritersTest, InvalidTimesRemoveTheirKeys)
{
    WriteEditedCaptureTime(xmp_, QDateTime());
    // Checked with empty(), not by looking the key up: the operator[] of a non-const container
    // adds a missing key.
    EXPECT_TRUE(xmp_.empty());
    // The offset is in seconds east of UTC and sets the clock the text is written in: 03:04:05 UTC
    // with -3600 becomes 02:04:05-01:00. The next call passes a time already at that offset, so
    // its clock reading stays 03:04:05.
    WriteEditedCaptureTime(xmp_, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC), -3600);
    setXmpCaptureTime(xmp_, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -3600), -3600);
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.edited_capture_time"].toString(), "2020-01-02T02:04:05-01:00");
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.capture_time"].toString(), "2020-01-02T03:04:05-01:00");
    // A time the user cleared must not survive from an older sidecar.
    WriteEditedCaptureTime(xmp_, QDateTime());
    setXmpCaptureTime(xmp_, QDateTime());
    EXPECT_TRUE(xmp_.empty());
}

TEST_F(CatalogFieldWritersTest, EmptyColourLabelRemovesTheLabelOnly)
{
    WriteColorLabel(xmp_, QStringLiteral("Red"));
    WriteColorLabel(xmp_, QStringLiteral("Green"));
    EXPECT_EQ(xmp_["Xmp.xmp.Label"].toString(), "Green");
    // An empty label takes the key away instead of storing an empty value; the call before it
    // replaced "Red" and did not add to it.
    WriteColorLabel(xmp_, QString());
    EXPECT_TRUE(xmp_.empty());
}

TEST_F(CatalogFieldWritersTest, FloatsHaveSixDigitsAndColourValuesSeventeen)
{
    // Six significant digits, not six decimals: 1234567 has seven, so it is rounded and written as
    // 1.23457e+06.
    const struct {
        float value;
        const char* text;
    } floats[] = {{2.5f, "2.5"}, {0.25f, "0.25"}, {1.0f / 3.0f, "0.333333"}, {1234567.0f, "1.23457e+06"}, {-0.5f, "-0.5"}};
    for (const auto& f : floats) {
        setXmpFocusDistance(xmp_, f.value);
        EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.focusdistance"].toString(), f.text);
    }
    setXmpBrightness(xmp_, 5.0f);
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.brightness"].toString(), "5");
    // Values that are not numbers never reach a sidecar.
    setXmpBrightness(xmp_, std::numeric_limits<float>::quiet_NaN());
    setXmpFocusDistance(xmp_, std::numeric_limits<float>::infinity());
    // Both keys held numbers until now (5 and -0.5), so an empty container means that a refused
    // value also removes the earlier one.
    EXPECT_TRUE(xmp_.empty());

    setWhitePoint(xmp_, 0.3127, 0.329, true);
    // 0.3127 has no exact binary form. Seventeen significant digits always bring back the same
    // double, as the stod line checks with exact equality; six would not do so for every value.
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.WhiteX"].toString(), "0.31269999999999998");
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.WhiteY"].toString(), "0.32900000000000001");
    EXPECT_EQ(std::stod(xmp_["Xmp.brackenfoldlumivane.WhiteX"].toString()), 0.3127);
    setCameraNeutral(xmp_, 0.5, 1.0, 0.7, true);
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.CamNeutralB_"].toString(), "0.69999999999999996");
    // Two ways to remove a stored group: a false flag does it although the numbers are good, and a
    // single NaN does it although the flag is true. A partly written neutral never remains.
    setWhitePoint(xmp_, 0.3127, 0.329, false);
    setCameraNeutral(xmp_, 0.5, std::nan(""), 0.7, true);
    EXPECT_TRUE(xmp_.empty());
}

TEST_F(CatalogFieldWritersTest, KeywordsGoOutInThreeForms)
{
    auto keyword = [](std::initializer_list<const char*> levels) {
        QStringList fragments;
        for (const char* level : levels)
            fragments << QLatin1String(level);
        return VirtualPath(VirtualPath::KeywordScheme, fragments);
    };
    auto strings = [](const Exiv2::Xmpdatum& datum) {
        QStringList items;
        for (long i = 0; i < datum.count(); ++i)
            items << QString::fromStdString(datum.toString(i));
        // Sorted, so that the comparisons do not depend on the order in which the paths are stored
        // or written.
        items.sort();
        return items;
    };
    // What another program wrote is replaced, not merged.
    Exiv2::StringValue old("Old");
    iptc_.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &old);
    xmp_["Xmp.dc.subject"] = "Old";

    VirtualPaths paths;
    paths.insert(keyword({"Animals", "Cats"}));
    paths.insert(keyword({"Animals", "Dogs"}));
    paths.insert(keyword({"Places", "Paris"}));
    // A second "Paris" under another parent: the two stay apart where the whole path is written,
    // but share one entry among the IPTC keywords, which hold only the last level. Four keyword
    // paths thus give three leaves.
    paths.insert(keyword({"Trips", "Paris"}));
    // A collection is not a keyword: it appears only in the program's own list, marked by its
    // "coll" prefix.
    paths.insert(VirtualPath(VirtualPath::CollectionScheme, QStringList{QStringLiteral("Best")}));
    setKeywords(iptc_, xmp_, paths);

    // The old flat subject list is removed and not refilled. findKey is needed here, as operator[]
    // would add the key it looks for.
    EXPECT_EQ(xmp_.findKey(Exiv2::XmpKey("Xmp.dc.subject")), xmp_.end());
    EXPECT_EQ(strings(xmp_["Xmp.brackenfoldlumivane.virtualpaths"]),
              (QStringList{"coll:||Best|", "kywd:||Animals|Cats|", "kywd:||Animals|Dogs|", "kywd:||Places|Paris|",
                           "kywd:||Trips|Paris|"}));
    EXPECT_EQ(strings(xmp_["Xmp.lr.hierarchicalSubject"]),
              (QStringList{"Animals|Cats", "Animals|Dogs", "Places|Paris", "Trips|Paris"}));
    QStringList leaves;
    for (const Exiv2::Iptcdatum& datum : iptc_)
        leaves << QString::fromStdString(datum.toString());
    leaves.sort();
    EXPECT_EQ(leaves, (QStringList{"Cats", "Dogs", "Paris"}));

    // No paths: every keyword goes and both bags stay, empty.
    setKeywords(iptc_, xmp_, VirtualPaths());
    EXPECT_TRUE(iptc_.empty());
    EXPECT_EQ(xmp_["Xmp.lr.hierarchicalSubject"].count(), 0);
    // The type shows that the bag itself was written: a key just added by operator[] has no value
    // and so no bag type, though its count would be 0 too.
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.virtualpaths"].typeId(), Exiv2::xmpBag);
}

} // namespace
