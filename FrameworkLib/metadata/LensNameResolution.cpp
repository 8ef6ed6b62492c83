/*
 * Picks one lens name for an image by trying its XMP and Exif sources in turn until one gives
 * non-empty text. resolveLensName asks resolvedLensName and writes the answer into the item. The
 * helpers return an empty string for "nothing here", which is what moves the search on to the next
 * source. The check for corrections already applied comes last and can discard a name that was
 * found. The only changing state kept between calls is each thread's last lens specification.
 */
#include "LensNameResolution.h"

#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "ExifEasyAccess.h"
#include "ImageMediaItem.h"
#include "MetadataLookup.h"
#include "NikonLensTable.h"

#include <QRegularExpression>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <vector>

namespace {

// The lens specification as it prints: the library prints the tag as its
// plain value, which for its own type (unsigned rationals) is each "n/d"
// with a space between; other types take the print.
QString specificationText(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif)
{
    const auto* value = dynamic_cast<const Exiv2::URationalValue*>(&datum.value());
    // specificationLensName makes the same test before it uses its kept name, so the two
    // conditions must change together.
    if (!value || datum.tag() != 0xa432 || datum.ifdId() != exifPhotoIfd())
        return datumPrinted(datum, exif);
    QString text;
    for (const Exiv2::URational& part : value->value_) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        // Fractions are neither reduced nor divided: 24/1, 70/1, 28/10 and 28/10 give "24/1 70/1
        // 28/10 28/10".
        text += QString::number(part.first) + QLatin1Char('/') + QString::number(part.second);
    }
    return text;
}

// The lens name of a lens specification. A folder's files were mostly taken
// with one lens: each thread keeps the last specification's rationals and
// name, as spelling the numbers out costs more than the rest of the name.
QString specificationLensName(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif)
{
    const auto* value = dynamic_cast<const Exiv2::URationalValue*>(&datum.value());
    // Values of another type or tag bypass the kept name, because last.parts can only be compared
    // with a list of unsigned rationals.
    if (!value || datum.tag() != 0xa432 || datum.ifdId() != exifPhotoIfd())
        return lensNameFromSpecification(specificationText(datum, exif));
    struct Last
    {
        bool set = false;
        Exiv2::URationalValue::ValueList parts;
        QString name;
    };
    thread_local Last last;
    // Without the set flag, an empty value on a thread's first call would equal the fresh, empty
    // parts and return a name that was never worked out. Numerators and denominators are compared
    // as stored, so 28/10 after 14/5 only costs a new computation.
    if (!last.set || last.parts != value->value_) {
        last.name = lensNameFromSpecification(specificationText(datum, exif));
        last.parts = value->value_;
        last.set = true;
    }
    return last.name;
}

// A maker-note lens code of 0 or 65535 names no lens.
bool namesALens(const Exiv2::Exifdatum& datum)
{
    const long long code = datumLong(datum);
    return code != 0 && code != 65535;
}

// An absent property and an empty one look alike to the callers, which test only the text.
QString xmpText(const Exiv2::XmpData& xmp, const char* key)
{
    const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
    return datum ? datumText(*datum) : QString();
}

QString canonLensName(const Exiv2::ExifData& exif)
{
    // A LensModel found here ends this function whatever it prints; if the print is empty,
    // resolvedLensName still tries its later sources.
    if (const Exiv2::Exifdatum* model = presentExif(exif, "Exif.Photo.LensModel"))
        return datumPrinted(*model, exif);
    for (const char* key : {"Exif.Canon.LensModel", "Exif.CanonCs.Lens"}) {
        const Exiv2::Exifdatum* datum = presentExif(exif, key);
        // A code that names no lens does not end the loop, so the second key still gets its turn.
        if (datum && namesALens(*datum))
            return datumPrinted(*datum, exif);
    }
    return QString();
}

QString dngLensProfileName(const Exiv2::XmpData& xmp)
{
    if (!xmpText(xmp, "Xmp.dc.format").contains(QLatin1String("image/dng")))
        return QString();
    // The anchors make the whole profile name fit, and the greedy group runs to the last
    // parenthesis: "Adobe (35mm f/2 (II))" gives "35mm f/2 (II)", while "Adobe Standard" gives no
    // name.
    static const QRegularExpression pattern(QStringLiteral("^Adobe \\((.+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(xmpText(xmp, "Xmp.crs.LensProfileName"));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString libraryLensName(const Exiv2::ExifData& exif)
{
    if (exif.empty())
        return QString();
    try {
        const auto it = ExifEasyAccess::lensName(exif);
        // The end() test must stay first, as the other two dereference the iterator.
        if (it == exif.end() || it->size() == 0 || !namesALens(*it))
            return QString();
        // An unnamed code printed as "(128)" has five characters and is dropped; six are enough to
        // be kept.
        const QString name = datumPrinted(*it, exif);
        // Shorter prints are lens codes Exiv2 could not name.
        return name.size() >= 6 ? name : QString();
    } catch (...) {
        // An exception counts as no name, so the sources after this one are still tried.
        return QString();
    }
}

bool correctionsAlreadyApplied(const Exiv2::XmpData& xmp)
{
    for (const char* key : {"Xmp.aux.DistortionCorrectionAlreadyApplied",
                            "Xmp.aux.LateralChromaticAberrationCorrectionAlreadyApplied",
                            "Xmp.aux.VignetteCorrectionAlreadyApplied"}) {
        // One "True" among the three, in any letter case, is enough; an absent property reads as
        // empty and does not count.
        if (xmpText(xmp, key).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString nikonLensName(const Exiv2::ExifData& exif)
{
    // The order is part of the data: NikonLensTable::match receives bare numbers and has only
    // their positions to go by.
    static const char* const keys[] = {
        "Exif.NikonLd3.LensIDNumber",          "Exif.NikonLd3.LensFStops",
        "Exif.NikonLd3.MinFocalLength",        "Exif.NikonLd3.MaxFocalLength",
        "Exif.NikonLd3.MaxApertureAtMinFocal", "Exif.NikonLd3.MaxApertureAtMaxFocal",
        "Exif.NikonLd3.MCUVersion",            "Exif.Nikon3.LensType",
    };
    std::vector<long long> lensData;
    for (const char* key : keys) {
        const Exiv2::Exifdatum* datum = presentExif(exif, key);
        // Stopping at the first gap keeps the values before it in their places; skipping the gap
        // would shift each later value into another's position. The list can therefore reach the
        // table with fewer than eight values, or none.
        if (!datum)
            break;
        lensData.push_back(datumLong(*datum));
    }
    const QString name = NikonLensTable::match(lensData);
    if (!name.isEmpty())
        return name;
    const Exiv2::Exifdatum* lens = presentExif(exif, "Exif.Nikon3.Lens");
    return lens ? datumPrinted(*lens, exif) : QString();
}

QString resolvedLensName(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif, int sidecarVersion,
                         const QString& make)
{
    QString name;
    // The two sidecar properties are consulted for this one sidecar kind only; for others the
    // search starts with the image's own data.
    if (sidecarVersion == BFXmpPathInfo::XmpBaseName) {
        name = xmpText(xmp, "Xmp.exifEX.LensModel");
        if (name.isEmpty())
            name = xmpText(xmp, "Xmp.aux.Lens");
    }
    // The make is compared exactly, letter case included, here and for Nikon below.
    if (name.isEmpty() && make == QLatin1String("Canon"))
        name = canonLensName(exif);
    if (name.isEmpty())
        name = dngLensProfileName(xmp);
    if (name.isEmpty())
        name = libraryLensName(exif);
    if (name.isEmpty() && make == QLatin1String("Nikon"))
        name = nikonLensName(exif);
    if (name.isEmpty()) {
        if (const Exiv2::Exifdatum* specification = presentExif(exif, "Exif.Photo.LensSpecification"))
            name = specificationLensName(*specification, exif);
    }
    // This has to follow all the sources, so that it also drops a name taken from a sidecar.
    if (correctionsAlreadyApplied(xmp))
        name.clear();
    return name;
}

void resolveLensName(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif, int sidecarVersion,
                     const QString& make, ImageMediaItem& item)
{
    const QString name = resolvedLensName(xmp, exif, sidecarVersion, make);
    if (name.isEmpty())
        return;
    // The metadata is fetched, changed in one field and set back whole, which keeps the item's
    // other fields.
    ImageMediaItemMetadata metadata = item.metadata();
    metadata.lensName = name;
    item.setMetadata(metadata);
}
