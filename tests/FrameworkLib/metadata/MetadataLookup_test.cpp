// Keys looked up in opened metadata, and dates as metadata store them.
#include <gtest/gtest.h>

#include "MetadataLookup.h"
#include "XmpKeyIndex.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <utility>
#include <vector>

namespace {

TEST(PresentKeys, FindTheFirstDatumWithAValueHoweverTheKeyIsSpelt)
{
    static XMPLibInitContainer xmpLibrary;
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "NIKON";
    exif.add(Exiv2::ExifKey("Exif.Image.Make"), Exiv2::Value::create(Exiv2::asciiString).get());
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif.add(Exiv2::ExifKey("Exif.Image.Model"), Exiv2::Value::create(Exiv2::asciiString).get());
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.format"] = "image/jpeg";
    xmp["Xmp.xmp.Label"] = "";
    const struct {
        const char* key;
        const char* text;  // null: absent
    } exifCases[] = {
        {"Exif.Image.Make", "NIKON"},
        {"Exif.Image.0x010f", "NIKON"},        // the tag by number
        {"Exif.Photo.0x010f", nullptr},        // the same number in another group
        {"Exif.Photo.ExposureTime", "1/250"},
        {"Exif.Image.Model", nullptr},         // present but empty
        {"Exif.Image.NoSuchTag", nullptr},
        {"not a key", nullptr},
    };
    // Twice: the second round finds the keys already parsed.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : exifCases) {
            const Exiv2::Exifdatum* datum = presentExif(exif, c.key);
            ASSERT_EQ(datum != nullptr, c.text != nullptr) << c.key;
            if (datum) {
                EXPECT_EQ(datum->toString(), c.text) << c.key;
            }
        }
        ASSERT_TRUE(presentXmp(xmp, "Xmp.dc.format"));
        EXPECT_EQ(presentXmp(xmp, "Xmp.dc.format")->toString(), "image/jpeg");
        EXPECT_FALSE(presentXmp(xmp, "Xmp.xmp.Label"));
        EXPECT_FALSE(presentXmp(xmp, "Xmp.xmp.Rating"));
        EXPECT_FALSE(presentXmp(xmp, "Xmp.nosuchprefix.Thing"));
        EXPECT_FALSE(presentExif(Exiv2::ExifData(), "Exif.Image.Make"));
        EXPECT_FALSE(presentExif(exif, nullptr));
    }
}

// An Exif text reads as the library prints it: up to its first NUL, in
// UTF-8, whatever it was written with.
TEST(DatumText, ExifTextsReadAsTheLibraryPrintsThem)
{
    const std::string texts[] = {std::string("NIKON CORPORATION"), std::string(""), std::string("a\0b", 3),
                                 std::string("trailing\0\0", 10), std::string("caf\xc3\xa9"),
                                 std::string("\xff\xfe bytes"), std::string(" spaced  ")};
    for (const std::string& text : texts) {
        Exiv2::ExifData exif;
        Exiv2::AsciiValue value;
        value.read(text);
        exif.add(Exiv2::ExifKey("Exif.Image.Make"), &value);
        const Exiv2::Exifdatum& datum = *exif.begin();
        EXPECT_EQ(datumText(datum), QString::fromStdString(datum.toString())) << text;
    }
    // A datum without a value and other types keep the library's text.
    Exiv2::Exifdatum bare{Exiv2::ExifKey("Exif.Image.Make")};
    EXPECT_EQ(datumText(bare), QString::fromStdString(bare.toString()));
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(6);
    EXPECT_EQ(datumText(*exif.begin()), QStringLiteral("6"));
}

// An XMP text reads as the number the library makes of it, plain digits or
// not.
TEST(DatumLong, XmpTextsReadAsTheLibraryReadsThem)
{
    for (const char* text : {"5", "0", "007", "123456789", "1234567890", "99999999999999999999", " 5", "5 ", "+5",
                             "-1", "5.5", "1e3", "3/2", "True", "false", "abc", "5x"}) {
        Exiv2::XmpData xmp;
        xmp["Xmp.xmp.Rating"] = text;
        const Exiv2::Xmpdatum& datum = *xmp.begin();
        const long long expected = datum.count() > 0 ? (long long)datum.toLong(0) : 0;
        EXPECT_EQ(datumLong(datum), expected) << text;
    }
    Exiv2::XmpData xmp;
    xmp["Xmp.xmp.Rating"] = "4";
    EXPECT_EQ(datumLong(*xmp.begin()), 4);
}

// An XMP datum counts as present when the library's printed size of it is
// not zero, for every kind of value.
TEST(PresentKeys, XmpValuesArePresentWhenTheyPrintSomething)
{
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.format"] = "";
    xmp["Xmp.xmp.Label"] = "Red";
    xmp["Xmp.xmp.Rating"] = "0";
    {
        Exiv2::XmpTextValue typed;
        typed.read("");
        typed.setXmpArrayType(Exiv2::XmpValue::xaBag);
        xmp.add(Exiv2::XmpKey("Xmp.dc.source"), &typed);
    }
    {
        Exiv2::XmpTextValue structure;
        structure.setXmpStruct();
        xmp.add(Exiv2::XmpKey("Xmp.iptc.CreatorContactInfo"), &structure);
    }
    const std::vector<std::vector<const char*>> arrays = {{}, {""}, {"a"}, {"", ""}, {"a", "b"}};
    const char* arrayKeys[] = {"Xmp.dc.subject", "Xmp.dc.type", "Xmp.dc.publisher", "Xmp.dc.contributor",
                               "Xmp.dc.language"};
    for (size_t i = 0; i < arrays.size(); ++i) {
        Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
        for (const char* item : arrays[i])
            bag.read(item);
        xmp.add(Exiv2::XmpKey(arrayKeys[i]), &bag);
    }
    {
        Exiv2::LangAltValue none;
        xmp.add(Exiv2::XmpKey("Xmp.dc.title"), &none);
        Exiv2::LangAltValue empty;
        empty.read("lang=x-default ");
        xmp.add(Exiv2::XmpKey("Xmp.dc.description"), &empty);
        Exiv2::LangAltValue two;
        two.read("lang=x-default Hello");
        two.read("lang=de-DE Hallo");
        xmp.add(Exiv2::XmpKey("Xmp.dc.rights"), &two);
    }
    for (const Exiv2::Xmpdatum& datum : xmp) {
        const bool printed = datum.size() != 0;
        EXPECT_EQ(presentXmp(xmp, datum.key().c_str()) != nullptr, printed) << datum.key();
    }
}

TEST(ParseMetadataDate, IsoAndExifFormsWithAndWithoutOffset)
{
    const QDateTime utc(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T07:08:09Z")), utc);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T09:08:09+02:00")), utc);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:05:06 02:38:09-0430")), utc);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T07:08:09.250Z")), utc.addMSecs(250));
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024-05-06T07:08Z")), utc.addSecs(-9));
    // Without an offset the time is local.
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:05:06 07:08:09")),
              QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime).toUTC());
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:05:06 07:08:09")).timeSpec(), Qt::UTC);
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024/05/06")), QDateTime(QDate(2024, 5, 6), QTime(0, 0), Qt::LocalTime).toUTC());
}

// Exif's own form is read to the same instants as the same date in ISO form,
// valid or not.
TEST(ParseMetadataDate, ExifFormMatchesTheIsoForm)
{
    for (const char* exif : {"2024:05:06 07:08:09", "2024:02:29 23:59:59", "2023:02:29 12:00:00",
                             "1999:12:31 00:00:00", "2024:13:01 00:00:00", "2024:05:06 24:00:00",
                             "2024:05:06 07:60:00", "2024:00:10 10:10:10", "0000:00:00 00:00:00"}) {
        QString iso = QString::fromLatin1(exif);
        iso[4] = QLatin1Char('-');
        iso[7] = QLatin1Char('-');
        iso[10] = QLatin1Char('T');
        EXPECT_EQ(parseMetadataDate(QString::fromLatin1(exif)), parseMetadataDate(iso)) << exif;
    }
    EXPECT_EQ(parseMetadataDate(QStringLiteral("2024:02:29 23:59:59")),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::LocalTime).toUTC());
    EXPECT_FALSE(parseMetadataDate(QStringLiteral("2023:02:29 12:00:00")).isValid());
}

TEST(ParseMetadataDate, RefusesWhatDoesNotFit)
{
    for (const char* text : {"", "0000:00:00 00:00:00", "2024-02-30T00:00:00Z", "2024-05-06T25:00:00Z",
                             "2024-05-06T07:61:00Z", "2024-05-06T07:08:09+99:00", "yesterday", "2024-05",
                             "2024-05-06T07:08:09Z trailing", "12024-05-06"})
        EXPECT_FALSE(parseMetadataDate(QString::fromLatin1(text)).isValid()) << text;
}

// With an index standing over the packet, presentXmp and firstXmp find the
// very datums the walk finds: the first of a repeated key, empty or not,
// keys only in their exact case; a packet grown meanwhile is walked again.
TEST(XmpKeyIndex, FindsWhatTheWalkFinds)
{
    static XMPLibInitContainer xmpLibrary;
    // Each key in the order added; an empty text adds an empty datum.
    const std::pair<const char*, const char*> added[] = {
        {"Xmp.xmp.Rating", "3"},
        {"Xmp.xmp.Rating", ""},
        {"Xmp.dc.format", ""},
        {"Xmp.dc.format", "image/jpeg"},
        {"Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork", "ann@example.org"},
    };
    Exiv2::XmpData xmp;
    for (const auto& datum : added) {
        Exiv2::XmpTextValue value(datum.second);
        xmp.add(Exiv2::XmpKey(datum.first), &value);
    }
    const char* keys[] = {"Xmp.xmp.Rating", "Xmp.xmp.rating", "Xmp.dc.format",
                          "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork", "Xmp.dc.title",
                          "Xmp.nosuchprefix.Thing", "not a key"};
    std::vector<const Exiv2::Xmpdatum*> walked;
    std::vector<const Exiv2::Xmpdatum*> walkedFirst;
    for (const char* key : keys) {
        walked.push_back(presentXmp(xmp, key));
        walkedFirst.push_back(firstXmp(xmp, key));
    }
    EXPECT_EQ(walked[0]->toString(), "3");
    EXPECT_FALSE(walked[1]);
    EXPECT_FALSE(walked[2]);      // the first is empty
    EXPECT_TRUE(walkedFirst[2]);  // but there
    EXPECT_EQ(walked[3]->toString(), "ann@example.org");
    EXPECT_FALSE(walkedFirst[4]);

    {
        const XmpKeyIndex index(xmp);
        ASSERT_EQ(XmpKeyIndex::standingFor(xmp), &index);
        for (size_t i = 0; i < std::size(keys); ++i) {
            EXPECT_EQ(presentXmp(xmp, keys[i]), walked[i]) << keys[i];
            EXPECT_EQ(firstXmp(xmp, keys[i]), walkedFirst[i]) << keys[i];
        }
        // Another packet is not this index's.
        Exiv2::XmpData other = xmp;
        EXPECT_FALSE(XmpKeyIndex::standingFor(other));
        EXPECT_EQ(presentXmp(other, "Xmp.xmp.Rating")->toString(), "3");

        xmp["Xmp.dc.title"] = "lang=x-default Heron";
        EXPECT_FALSE(XmpKeyIndex::standingFor(xmp));
        ASSERT_TRUE(presentXmp(xmp, "Xmp.dc.title"));
        EXPECT_EQ(presentXmp(xmp, "Xmp.dc.title")->toString(), "lang=\"x-default\" Heron");
    }
    EXPECT_FALSE(XmpKeyIndex::standingFor(xmp));
}

} // namespace
