// One lens name per image from the sources in their order of trust.
#include <gtest/gtest.h>

#include "ImageMediaItem.h"
#include "LensNameResolution.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Checks which tag supplies an image's lens name when several are present. Each test puts a few
// tags into the fixture's Exiv2 containers and asks resolvedLensName for the name, passing one of
// these two constants as the sidecar version and a camera maker. Tags set earlier in a test stay
// in place, so a changed answer after adding one shows that the new source outranks the old. The
// Nikon lookup is also called directly, and the last test goes through resolveLensName, which
// stores its result in an item.
constexpr int kNoSidecar = -10;
constexpr int kForeignSidecar = -3;

class LensNameResolution : public ::testing::Test
{
protected:
    // The local static is built once, before the suite's first test, and lives until the program
    // exits, so it outlasts every fixture's XMP data.
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    QString resolved(int version, const char* make) const
    {
        return resolvedLensName(xmp_, exif_, version, QString::fromLatin1(make));
    }

    // Values pair with keys by position: seven NikonLd3 fields, then LensType. A ninth value would
    // index past the array; a shorter list leaves the remaining tags as they were.
    void setNikonLensData(std::initializer_list<int> values)
    {
        const char* keys[] = {"Exif.NikonLd3.LensIDNumber",          "Exif.NikonLd3.LensFStops",
                              "Exif.NikonLd3.MinFocalLength",        "Exif.NikonLd3.MaxFocalLength",
                              "Exif.NikonLd3.MaxApertureAtMinFocal", "Exif.NikonLd3.MaxApertureAtMaxFocal",
                              "Exif.NikonLd3.MCUVersion",            "Exif.Nikon3.LensType"};
        int i = 0;
        for (int value : values)
            exif_[keys[i++]] = uint8_t(value);
    }

    // GoogleTest builds a new fixture for each test, so both containers start empty and no tag
    // leaks between tests.
    Exiv2::XmpData xmp_;
    Exiv2::ExifData exif_;
};

TEST_F(LensNameResolution, ForeignSidecarLensModelOnlyFromSuchASidecar)
{
    xmp_["Xmp.aux.Lens"] = "Aux lens";
    EXPECT_EQ(resolved(kForeignSidecar, "Sony"), QStringLiteral("Aux lens"));
    xmp_["Xmp.exifEX.LensModel"] = "FE 24-70mm F2.8 GM";
    EXPECT_EQ(resolved(kForeignSidecar, "Sony"), QStringLiteral("FE 24-70mm F2.8 GM"));
    // Both XMP names are still set; only the version differs from the call above.
    EXPECT_EQ(resolved(kNoSidecar, "Sony"), QString());
}

TEST_F(LensNameResolution, CanonLensModelThenMakerNoteCodes)
{
    exif_["Exif.Canon.LensModel"] = "EF-S18-55mm f/3.5-5.6 IS";
    EXPECT_EQ(resolved(kNoSidecar, "Canon"), QStringLiteral("EF-S18-55mm f/3.5-5.6 IS"));
    // Exif.Canon.LensModel stays set, so this answer proves that the standard Exif tag comes
    // first.
    exif_["Exif.Photo.LensModel"] = "RF24-105mm F4 L IS USM";
    EXPECT_EQ(resolved(kNoSidecar, "Canon"), QStringLiteral("RF24-105mm F4 L IS USM"));
    // Only for the maker named exactly "Canon".
    exif_.erase(exif_.findKey(Exiv2::ExifKey("Exif.Photo.LensModel")));
    EXPECT_NE(resolved(kNoSidecar, "CANON"), QStringLiteral("EF-S18-55mm f/3.5-5.6 IS"));
}

TEST_F(LensNameResolution, DngLensProfileNameInParentheses)
{
    xmp_["Xmp.dc.format"] = "image/dng";
    xmp_["Xmp.crs.LensProfileName"] = "adobe (Sigma 35mm F1.4 DG HSM A013)";
    EXPECT_EQ(resolved(kNoSidecar, "Nikon"), QStringLiteral("Sigma 35mm F1.4 DG HSM A013"));
    xmp_["Xmp.crs.LensProfileName"] = "Sigma 35mm F1.4 DG HSM A013";
    EXPECT_EQ(resolved(kNoSidecar, "Nikon"), QString());
    // The name has its parentheses again, so the format alone accounts for the empty result.
    xmp_["Xmp.dc.format"] = "image/jpeg";
    xmp_["Xmp.crs.LensProfileName"] = "Adobe (Sigma 35mm)";
    EXPECT_EQ(resolved(kNoSidecar, "Nikon"), QString());
}

TEST_F(LensNameResolution, NikonTableThenMakerNoteLensThenSpecification)
{
    // The rationals are shortest and longest focal length, then the aperture at each: 35/10 is
    // f/3.5 and 56/10 is f/5.6.
    exif_["Exif.Photo.LensSpecification"] = "18/1 55/1 35/10 56/10";
    EXPECT_EQ(resolved(kNoSidecar, "Nikon"), QStringLiteral("18-55mm f/3.5-5.6"));

    // The specification remains as a fallback, so the full product name below must come from the
    // table. 0xCA is the MCUVersion erased later.
    setNikonLensData({0xA0, 0x40, 0x2D, 0x53, 0x2C, 0x3C, 0xCA, 0x0E});
    EXPECT_EQ(nikonLensName(exif_), QStringLiteral("AF-P DX Nikkor 18-55mm f/3.5-5.6G VR"));
    EXPECT_EQ(resolved(kNoSidecar, "Nikon"), QStringLiteral("AF-P DX Nikkor 18-55mm f/3.5-5.6G VR"));
    // The table is for Nikon bodies only.
    EXPECT_EQ(resolved(kNoSidecar, "Sigma"), QStringLiteral("18-55mm f/3.5-5.6"));

    // Without MCUVersion the table is skipped; the maker note's lens range follows.
    exif_.erase(exif_.findKey(Exiv2::ExifKey("Exif.NikonLd3.MCUVersion")));
    EXPECT_EQ(nikonLensName(exif_), QString());
    Exiv2::URationalValue range;
    // 180/10 and 550/10 reduce to 18 and 55, the range looked for below.
    range.read("180/10 550/10 35/10 56/10");
    exif_.add(Exiv2::ExifKey("Exif.Nikon3.Lens"), &range);
    EXPECT_FALSE(nikonLensName(exif_).isEmpty());
    EXPECT_TRUE(nikonLensName(exif_).contains(QLatin1String("18-55")));
}

// A thread keeps its last specification's name: each file still gets the
// name of its own specification, however little it differs from the last.
TEST_F(LensNameResolution, EachSpecificationInARowGivesItsOwnName)
{
    // Row order matters: an exact repeat, a change in the last aperture only, a prime whose equal
    // ends print once, a return to the first, then the same values as other fractions (240/10 is
    // 24).
    const struct
    {
        const char* specification;
        const char* name;
    } rows[] = {
        {"24/1 70/1 28/10 28/10", "24-70mm f/2.8"}, {"24/1 70/1 28/10 28/10", "24-70mm f/2.8"},
        {"24/1 70/1 28/10 40/10", "24-70mm f/2.8-4"}, {"50/1 50/1 18/10 18/10", "50mm f/1.8"},
        {"24/1 70/1 28/10 28/10", "24-70mm f/2.8"},   {"240/10 700/10 28/10 28/10", "24-70mm f/2.8"},
    };
    for (const auto& row : rows) {
        exif_["Exif.Photo.LensSpecification"] = row.specification;
        EXPECT_EQ(resolved(kNoSidecar, "Sony"), QString::fromLatin1(row.name)) << row.specification;
    }
}

TEST_F(LensNameResolution, CorrectionsAlreadyAppliedLeaveTheItemsLens)
{
    exif_["Exif.Photo.LensSpecification"] = "24/1 70/1 28/10 28/10";
    EXPECT_EQ(resolved(kNoSidecar, "Sony"), QStringLiteral("24-70mm f/2.8"));
    xmp_["Xmp.aux.VignetteCorrectionAlreadyApplied"] = "true";
    EXPECT_EQ(resolved(kNoSidecar, "Sony"), QString());

    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(10, 10));
    ImageMediaItemMetadata metadata;
    metadata.lensName = QStringLiteral("kept");
    item.setMetadata(metadata);
    // With corrections already applied the item is left alone, not given an empty name.
    resolveLensName(xmp_, exif_, kNoSidecar, QStringLiteral("Sony"), item);
    EXPECT_EQ(item.metadata().lensName, QStringLiteral("kept"));
    // The flag's value counts, not its presence: "False" lets the specification's name replace
    // "kept".
    xmp_["Xmp.aux.VignetteCorrectionAlreadyApplied"] = "False";
    resolveLensName(xmp_, exif_, kNoSidecar, QStringLiteral("Sony"), item);
    EXPECT_EQ(item.metadata().lensName, QStringLiteral("24-70mm f/2.8"));
}

} // namespace
