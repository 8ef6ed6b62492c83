// Single capture values: first-found Exif readers, the program's own XMP
// values, the stored white point and camera neutral, and text attributes
// from XMP, Exif or IPTC, in memory and from files written by exiftool.
#include <gtest/gtest.h>

#include "CaptureFieldReaders.h"
#include "ExternalTools.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "RawCaptureValues.h"
#include "XMPLibInitContainer.h"

#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>

namespace {

// The static local in the setup is built once and lives until the program ends, so it is there for
// each test that reads or parses XMP.
class CaptureFieldReaders : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }
};

TEST_F(CaptureFieldReaders, FirstPresentExifKeyWins)
{
    Exiv2::ExifData exif;
    // The outputs start at -1, a value no reader here is expected to give, so the 0 after the
    // failed read shows that readFlash resets its output even when it finds nothing.
    int flash = -1;
    float distance = -1.0f;
    float brightness = -1.0f;
    EXPECT_FALSE(readFlash(exif, flash));
    EXPECT_EQ(flash, 0);

    exif["Exif.Image.Flash"] = uint16_t(1);
    // Added after the Image key and yet preferred: the reader's own order of keys decides, not the
    // order in the container.
    exif["Exif.Photo.Flash"] = uint16_t(16);
    ASSERT_TRUE(readFlash(exif, flash));
    EXPECT_EQ(flash, 16);

    exif["Exif.Photo.SubjectDistance"] = Exiv2::URational(35, 10);
    ASSERT_TRUE(readFocusDistance(exif, distance));
    EXPECT_FLOAT_EQ(distance, 3.5f);
    // A Canon maker-note value comes first, in its own unit.
    exif["Exif.CanonFi.FocusDistanceLower"] = uint16_t(412);
    // The subject distance of 3.5 is still present, so 412 shows which key is asked first, and
    // that the number is passed on without conversion.
    ASSERT_TRUE(readFocusDistance(exif, distance));
    EXPECT_FLOAT_EQ(distance, 412.0f);

    // For brightness the maker note comes last: its 7 counts only until the standard key is added,
    // whose -25/10 then gives -2.5.
    exif["Exif.Sony1Cs.Brightness"] = int16_t(7);
    ASSERT_TRUE(readBrightness(exif, brightness));
    EXPECT_FLOAT_EQ(brightness, 7.0f);
    exif["Exif.Photo.BrightnessValue"] = Exiv2::Rational(-25, 10);
    ASSERT_TRUE(readBrightness(exif, brightness));
    EXPECT_FLOAT_EQ(brightness, -2.5f);
}

// Presence decides, not content. The reader stops at the Photo key although it holds no value, and
// does not fall back to the 1 in the Image key; the result is false and 0.
TEST_F(CaptureFieldReaders, AnEmptyFirstKeyHidesTheLaterOnes)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Flash"] = uint16_t(1);
    Exiv2::UShortValue empty;
    exif.add(Exiv2::ExifKey("Exif.Photo.Flash"), &empty);
    int flash = -1;
    EXPECT_FALSE(readFlash(exif, flash));
    EXPECT_EQ(flash, 0);
}

TEST_F(CaptureFieldReaders, OwnValuesRefuseWhatIsNotAFiniteNumber)
{
    // A null y leaves the WhiteY key out. Besides text, "nan" and "inf", finite numbers such as
    // 1.5 and -0.1 are refused too, and one bad coordinate refuses the pair.
    const struct {
        const char* x;
        const char* y;
        bool found;
    } whites[] = {
        {"0.3127", "0.329", true}, {"0.3127", nullptr, false}, {"nan", "0.329", false},
        {"inf", "0.329", false},   {"0.3127", "1.5", false},   {"-0.1", "0.3", false},
        {"abc", "0.3", false},
    };
    for (const auto& c : whites) {
        Exiv2::XmpData xmp;
        xmp["Xmp.brackenfoldlumivane.WhiteX"] = c.x;
        if (c.y)
            xmp["Xmp.brackenfoldlumivane.WhiteY"] = c.y;
        // Prefilled with a valid-looking point, so a refused read has to clear both coordinates
        // and the flag, not just return false.
        WhiteXY white{0.5, 0.5, true};
        EXPECT_EQ(readWhiteXY(xmp, white), c.found) << c.x << " " << (c.y ? c.y : "-");
        EXPECT_EQ(white.set, c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(white.x, 0.3127);
            EXPECT_DOUBLE_EQ(white.y, 0.329);
        } else {
            EXPECT_EQ(white.x, 0.0);
            EXPECT_EQ(white.y, 0.0);
        }
    }

    Exiv2::XmpData xmp;
    xmp["Xmp.brackenfoldlumivane.CamNeutralR_"] = "0.5";
    xmp["Xmp.brackenfoldlumivane.CamNeutralG_"] = "green";
    xmp["Xmp.brackenfoldlumivane.CamNeutralB_"] = "0.7";
    // All three components must be readable: "green" alone makes the read fail and clears the flag
    // that was true before. Once it is replaced by "1", the same data is accepted.
    CamNeutral neutral{9.0, 9.0, 9.0, true};
    EXPECT_FALSE(readCamNeutral(xmp, neutral));
    EXPECT_FALSE(neutral.set);
    xmp["Xmp.brackenfoldlumivane.CamNeutralG_"] = "1";
    ASSERT_TRUE(readCamNeutral(xmp, neutral));
    EXPECT_TRUE(neutral.set);
    EXPECT_DOUBLE_EQ(neutral.r, 0.5);
    EXPECT_DOUBLE_EQ(neutral.g, 1.0);
    EXPECT_DOUBLE_EQ(neutral.b, 0.7);

    float distance = -1.0f;
    xmp["Xmp.brackenfoldlumivane.focusdistance"] = "nan";
    EXPECT_FALSE(readXmpFocusDistance(xmp, distance));
    xmp["Xmp.brackenfoldlumivane.focusdistance"] = "2.25";
    ASSERT_TRUE(readXmpFocusDistance(xmp, distance));
    EXPECT_FLOAT_EQ(distance, 2.25f);

    // Unlike the white point, a missing name leaves the caller's text as it was, so a caller can
    // pass in its default.
    QString name = QStringLiteral("kept");
    EXPECT_FALSE(readXmpName(xmp, name));
    EXPECT_EQ(name, QStringLiteral("kept"));
    // The bytes are UTF-8 for an accented e; reading them as Latin-1 would give two characters for
    // each.
    xmp["Xmp.brackenfoldlumivane.name"] = "Copy \xc3\xa9t\xc3\xa9";
    ASSERT_TRUE(readXmpName(xmp, name));
    EXPECT_EQ(name, QString::fromUtf8("Copy \xc3\xa9t\xc3\xa9"));
}

TEST_F(CaptureFieldReaders, TitleOfAnyXmpTypeIsItsText)
{
    // A title stored as plain XMP text is that text, not what the buffer held.
    Exiv2::XmpData xmp;
    // Adding an XmpTextValue explicitly keeps the plain type; assigning a string to this key would
    // make a language alternative, the usual type of a title.
    Exiv2::XmpTextValue plain("Plain title");
    xmp.add(Exiv2::XmpKey("Xmp.dc.title"), &plain);
    QString text = QStringLiteral("item name");
    ASSERT_TRUE(readMetadataField(xmp, Exiv2::ExifData(), Exiv2::IptcData(), SA_Title, text));
    EXPECT_EQ(text, QStringLiteral("Plain title"));
}

// Title and description written by exiftool into a real JPEG, read in the
// order XMP, Exif, IPTC.
TEST_F(CaptureFieldReaders, TextAttributesFromFilesWrittenByExiftool)
{
    if (!ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "exiftool is needed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, MetadataTestFiles::jpegOf(8, 8, 1, 2, 3)));

    // The rows build on each other, as they all write to one file and exiftool leaves other tags
    // alone. The second row's Exif text therefore wins over the IPTC caption of the first, and the
    // third row's XMP text over both. Within XMP the default language wins over the German one.
    // Changing the order of the rows changes what they test.
    const struct {
        QStringList assignments;
        StandardAttribute row;
        bool found;
        const char* text;
    } cases[] = {
        {{QStringLiteral("-IPTC:Caption-Abstract=Iptc caption")}, SA_Description, true, "Iptc caption"},
        {{QStringLiteral("-EXIF:ImageDescription=Exif description")}, SA_Description, true, "Exif description"},
        {{QStringLiteral("-XMP-dc:Description-de=Beschreibung"), QStringLiteral("-XMP-dc:Description=Default")},
         SA_Description, true, "Default"},
        {{QStringLiteral("-IPTC:ObjectName=Iptc title")}, SA_Title, true, "Iptc title"},
        {{QStringLiteral("-XMP-dc:Title=Xmp title")}, SA_Title, true, "Xmp title"},
    };
    QString text;
    EXPECT_FALSE(readMetadataField(Exiv2::XmpData(), Exiv2::ExifData(), Exiv2::IptcData(), SA_Title, text));
    for (const auto& c : cases) {
        ASSERT_TRUE(ExternalTools::exiftoolWrite(path, c.assignments));
        // Opened anew after each write, since an image already open would not show the tags just
        // added.
        MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path);
        ASSERT_TRUE(image);
        // Without this, a read that left the text alone could pass on the previous row's value.
        text.clear();
        EXPECT_EQ(readMetadataField(image->xmpData(), image->exifData(), image->iptcData(), c.row, text), c.found);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.assignments.join(' ').toStdString();
    }
}

TEST_F(CaptureFieldReaders, RawRecordOfAFileLibRawCannotOpenKeepsItsDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.cr3"));
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, QByteArray("not a raw file")));
    // The name has a raw file's extension but the content is plain text, so the failure comes from
    // opening it. The fields then hold their negative defaults, not zeros, and ok is what tells a
    // caller not to use them.
    const RawCaptureValues raw = RawCaptureValues::read(path);
    EXPECT_FALSE(raw.ok);
    EXPECT_EQ(raw.rawSize, QSize(-1, -1));
    EXPECT_EQ(raw.shutter, -10000.0f);
    EXPECT_EQ(raw.timestamp, -1);
}

} // namespace
