// Camera maker and model names, lens names from the lens specification, and
// orientation codes.
#include <gtest/gtest.h>

#include "CameraLensHelpers.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

TEST(CameraLensHelpers, MakerNamesMapToTheFirstContainedTableName)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"NIKON CORPORATION", "Nikon"},
        {"KONICA MINOLTA", "Minolta"}, // Minolta stands before Konica
        {"PENTAX RICOH IMAGING", "Pentax"},
        {"Canonical", "Canon"},
        {"CASIO COMPUTER CO.,LTD.", "Casio"},
        {"Leaf", "Leaf"},
        {"Hasselblad", "Hasselblad"},
        {"", ""},
    };
    // Each name twice in a row, then all again: a thread keeps its last answer.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            for (int again = 0; again < 2; ++again) {
                EXPECT_EQ(normalizedMakerName(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
                EXPECT_EQ(normalizedLeafModelName(QString::fromLatin1(c.text)), QString::fromLatin1(c.text)) << c.text;
            }
        }
    }
    EXPECT_EQ(normalizedLeafModelName(QStringLiteral("Leaf Aptus 75S")), QStringLiteral("Aptus 75S"));
    EXPECT_EQ(normalizedLeafModelName(QStringLiteral("Leaf Aptus 75")), QStringLiteral("Aptus 75"));
    EXPECT_EQ(normalizedLeafModelName(QStringLiteral("EOS R5")), QStringLiteral("EOS R5"));
}

TEST(CameraLensHelpers, MakeAndModelFromExifThenXmp)
{
    const struct {
        const char* exifMake;
        const char* exifModel;
        const char* xmpMake;
        const char* xmpModel;
        const char* make;
        const char* model;
    } cases[] = {
        {"Canon", "Canon EOS R5", nullptr, nullptr, "Canon", "EOS R5"},
        {"NIKON CORPORATION", "NIKON D850", nullptr, nullptr, "Nikon", "D850"},
        // A make of blanks lets XMP name the maker.
        {"   ", "X100V", "FUJIFILM", nullptr, "Fujifilm", "X100V"},
        // The Sony placeholder model is dropped, XMP's model is taken as it is.
        {"SONY", "MODEL-NAME", nullptr, "ILCE-7M3", "Sony", "ILCE-7M3"},
        {"SONY", "MODEL-NAME", nullptr, nullptr, "Sony", ""},
        {nullptr, nullptr, "Apple", "Apple iPhone 12", "Apple", "Apple iPhone 12"},
    };
    for (const auto& c : cases) {
        Exiv2::ExifData exif;
        Exiv2::XmpData xmp;
        if (c.exifMake)
            exif["Exif.Image.Make"] = c.exifMake;
        if (c.exifModel)
            exif["Exif.Image.Model"] = c.exifModel;
        if (c.xmpMake)
            xmp["Xmp.tiff.Make"] = c.xmpMake;
        if (c.xmpModel)
            xmp["Xmp.tiff.Model"] = c.xmpModel;
        const QPair<QString, QString> camera = readCameraMakeAndModel(xmp, exif, QStringLiteral("/none/a.jpg"));
        EXPECT_EQ(camera.first, QString::fromLatin1(c.make)) << c.exifModel;
        EXPECT_EQ(camera.second, QString::fromLatin1(c.model)) << c.exifModel;
    }
}

TEST(CameraLensHelpers, LensNamesFromTheLensSpecification)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"18/1 55/1 35/10 56/10", "18-55mm f/3.5-5.6"},
        {"50/1 50/1 14/10 14/10", "50mm f/1.4"},
        {"35/1 35/1 0/0 0/0", "35mm"},
        {"0/0 0/0 0/0 0/0", ""},
        {"0/1 70/1 0/0 0/0", "-70mm"},
        // The pattern is not anchored; a number beyond int range reads as 0.
        {"lens 24/1 70/1 40/10 40/10 end", "24-70mm f/4"},
        {"99999999999/1 70/1 0/0 0/0", "-70mm"},
        {"24-70mm", "24-70mm"},
        // Any run of white space between the four; three rationals are no name.
        {"24/1\t 70/1\n28/10  28/10", "24-70mm f/2.8"},
        {"24/1 70/1 28/10", "24/1 70/1 28/10"},
        {"24/1 70/1 28/10 28/", "24/1 70/1 28/10 28/"},
        // A false start is passed over for the first place the four begin.
        {"7 24/1 70/1 40/10 40/10", "24-70mm f/4"},
        {"1/2 24/1 70/1 40/10 40/10", "0.5-24mm f/70-4"},
        {"", ""},
        // Six significant digits, as for any printed number.
        {"100/3 100/3 0/0 0/0", "33.3333mm"},
    };
    // Each text twice in a row, then all again: a thread keeps its last name.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            for (int again = 0; again < 2; ++again)
                EXPECT_EQ(lensNameFromSpecification(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
        }
    }
}

TEST(CameraLensHelpers, OrientationCodes)
{
    for (long long o : {-1LL, 0LL, 9LL, 4294967297LL})
        EXPECT_EQ(validOrientation(o), 0) << o;
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(validOrientation(o), o);
        EXPECT_EQ(isQuarterTurnOrientation(o), o >= 5);
    }
    EXPECT_EQ(sizeInFileOrientation(QSize(4000, 3000), 8), QSize(3000, 4000));
    EXPECT_EQ(sizeInFileOrientation(QSize(4000, 3000), 3), QSize(4000, 3000));
}

} // namespace
