// Catalog values written into metadata for exported files.
#include <gtest/gtest.h>

#include "CatalogFieldWriters.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <string>

namespace {

class CatalogFieldWritersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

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
    EXPECT_EQ(exif_["Exif.Image.Rating"].typeId(), Exiv2::signedLong);
    EXPECT_EQ(xmp_["Xmp.MicrosoftPhoto.Rating"].toString(), "60");
    EXPECT_TRUE(iptc_.empty());
}

TEST_F(CatalogFieldWritersTest, TextsReplaceEveryEarlierValueOfTheirKeys)
{
    Exiv2::StringValue byline("Old");
    iptc_.add(Exiv2::IptcKey("Iptc.Application2.Byline"), &byline);
    iptc_.add(Exiv2::IptcKey("Iptc.Application2.Byline"), &byline);
    xmp_["Xmp.dc.title"] = "lang=x-default Old title";

    WriteStandardAttributeText(xmp_, exif_, iptc_, SA_Title, QString::fromUtf8("Caf\xc3\xa9"));
    WriteContactName(xmp_, exif_, iptc_, QStringLiteral("Bea"));
    // The title row has no Exif key.
    EXPECT_EQ(exif_.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription")), exif_.end());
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
    ASSERT_EQ(Exiv2::XmpParser::encode(packet, xmp_), 0);
    Exiv2::XmpData decoded;
    ASSERT_EQ(Exiv2::XmpParser::decode(decoded, packet), 0);
    EXPECT_EQ(decoded["Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork"].toString(), "bea@example.com");
    EXPECT_EQ(decoded["Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr"].toString(), "1 Road");
}

TEST_F(CatalogFieldWritersTest, OrientationsOutsideTheExifRangeBecomeZero)
{
    for (int value : {-1, 0, 9, 100})
        EXPECT_EQ(NormaliseOrientation(value), 0) << value;
    for (int value = 1; value <= 8; ++value)
        EXPECT_EQ(NormaliseOrientation(value), value);
}

TEST_F(CatalogFieldWritersTest, InvalidEditedCaptureTimeWritesNothing)
{
    WriteEditedCaptureTime(xmp_, QDateTime());
    EXPECT_TRUE(xmp_.empty());
    WriteEditedCaptureTime(xmp_, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(xmp_["Xmp.brackenfoldlumivane.edited_capture_time"].toString(), "2020-01-02T03:04:05Z");
}

} // namespace
