#include "OutputCatalogValues.h"

#include "CatalogFieldWriters.h"
#include "ExifIptcValues.h"
#include "ImageMediaItem.h"
#include "MediaItem.h"
#include "MediaParamsHistory.h"
#include "MetadataLookup.h"
#include "StandardAttributeKeys.h"
#include "UserCaptureTime.h"
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QSet>
#include <QStringList>

#include <string>

namespace {

// A rating a reader takes in place of the stars.
const char* const kRatingPercent = "Exif.Image.RatingPercent";
const char* const kExifRating = "Exif.Image.Rating";

// The property with its items, fields and qualifiers.
void eraseProperty(Exiv2::XmpData& xmp, const std::string& key)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string& name = it->key();
        const bool within = name == key ||
                            (name.size() > key.size() && name.compare(0, key.size(), key) == 0 &&
                             (name[key.size()] == '[' || name[key.size()] == '/'));
        it = within ? xmp.erase(it) : std::next(it);
    }
}

// A Windows XP tag, which the catalog does not read, stays when the program
// has no value of its own or says what the program says.
void keepXpTagIf(Exiv2::ExifData& exif, const char* key, const QString& text)
{
    const Exiv2::Exifdatum* held = presentExif(exif, key);
    if (!held || text.isEmpty())
        return;
    if (QString::fromStdString(held->print(&exif)).trimmed() != text)
        EraseExifKey(exif, key);
}

// The text in every key of the row, or none of them when it is empty.
void writeText(Exiv2::Image& image, StandardAttribute row, const QString& text)
{
    if (!text.isEmpty()) {
        WriteStandardAttributeText(image.xmpData(), image.exifData(), image.iptcData(), row, text);
        return;
    }
    const StandardAttributeKeys& keys = StandardAttributeKeys::of(row);
    if (keys.xmp)
        eraseProperty(image.xmpData(), keys.xmp);
    if (keys.exif)
        EraseExifKey(image.exifData(), keys.exif);
    if (keys.iptc)
        EraseIptcKey(image.iptcData(), keys.iptc);
}

void writeCopyright(Exiv2::Image& image, const QString& copyright)
{
    if (!copyright.isEmpty()) {
        WriteCopyright(image.xmpData(), image.exifData(), image.iptcData(), copyright);
        return;
    }
    EraseExifKey(image.exifData(), "Exif.Image.Copyright");
    EraseIptcKey(image.iptcData(), "Iptc.Application2.Copyright");
    eraseProperty(image.xmpData(), "Xmp.dc.rights");
    eraseProperty(image.xmpData(), "Xmp.iptcExt.AOCopyrightNotice");
}

void writeContact(Exiv2::Image& image, const ImageMediaItemMetadata& values)
{
    Exiv2::XmpData& xmp = image.xmpData();
    if (!values.contactName.isEmpty()) {
        WriteContactName(xmp, image.exifData(), image.iptcData(), values.contactName);
    } else {
        // Where the catalog reads the contact from; the Exif artist, which
        // it does not read, stays.
        eraseProperty(xmp, "Xmp.dc.creator");
        for (const char* key : {"Iptc.Application2.Byline", "Iptc.Application2.Source", "Iptc.Application2.Credit",
                                "Iptc.Application2.Contact"})
            EraseIptcKey(image.iptcData(), key);
    }
    const char* const email = "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork";
    const char* const address = "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr";
    if (!values.contactEmail.isEmpty())
        WriteContactEmail(xmp, values.contactEmail);
    else
        EraseXmpKey(xmp, email);
    if (!values.contactAddress.isEmpty())
        WriteContactAddress(xmp, values.contactAddress);
    else
        EraseXmpKey(xmp, address);
    keepXpTagIf(image.exifData(), "Exif.Image.XPAuthor", values.contactName);
}

void writeKeywords(Exiv2::Image& image, const MediaItem& item)
{
    setKeywords(image.iptcData(), image.xmpData(), item.virtualPaths());
    QSet<QString> leaves;
    for (const VirtualPath& path : item.virtualPaths().toSet()) {
        if (path.schemeType() == VirtualPath::KeywordScheme && !path.fragments().isEmpty())
            leaves.insert(path.fragments().last());
    }
    // The lists the catalog does not read stay when it has no keywords.
    if (leaves.isEmpty())
        return;
    RemoveOtherKeywordLists(image.xmpData());
    // Windows lists the keywords it shows as "a;b".
    const Exiv2::Exifdatum* xp = presentExif(image.exifData(), "Exif.Image.XPKeywords");
    if (!xp)
        return;
    QSet<QString> held;
    for (const QString& word : QString::fromStdString(xp->print(&image.exifData())).split(QLatin1Char(';')))
        if (!word.trimmed().isEmpty())
            held.insert(word.trimmed());
    if (held != leaves)
        EraseExifKey(image.exifData(), "Exif.Image.XPKeywords");
}

} // namespace

void OutputCatalogValues::write(Exiv2::Image& image, const MediaItem& item)
{
    Exiv2::XmpData& xmp = image.xmpData();
    Exiv2::ExifData& exif = image.exifData();
    Exiv2::IptcData& iptc = image.iptcData();
    // A handle without its image data holds none of the catalog's values.
    const auto* imageItem = dynamic_cast<const ImageMediaItem*>(&item);
    if (!imageItem)
        return;
    const ImageMediaItemMetadata values = imageItem->metadata();

    WriteCopyName(xmp, values.name);
    WritePickFlag(xmp, item.pickFlag());
    WriteColorLabel(xmp, item.colorLabel());
    // No stars is no rating where the catalog reads one.
    if (item.starRating() > 0) {
        WriteRating(xmp, exif, iptc, item.starRating());
        EraseExifKey(exif, kRatingPercent);
    } else {
        // Nor what the file came with in its Exif: other programs fall back
        // on it when the XMP says nothing.
        EraseXmpKey(xmp, "Xmp.xmp.Rating");
        EraseXmpKey(xmp, "Xmp.MicrosoftPhoto.Rating");
        EraseExifKey(exif, kExifRating);
        EraseExifKey(exif, kRatingPercent);
    }

    writeText(image, SA_Title, values.title);
    keepXpTagIf(exif, "Exif.Image.XPTitle", values.title);
    writeText(image, SA_Description, values.description);
    keepXpTagIf(exif, "Exif.Image.XPSubject", values.description);
    keepXpTagIf(exif, "Exif.Image.XPComment", values.description);
    writeCopyright(image, values.copyright);
    writeContact(image, values);
    writeKeywords(image, item);

    const QVariant offset = values.hasCaptureOffset ? QVariant(values.captureOffset) : QVariant();
    setXmpCaptureTime(xmp, values.captureTime, offset);
    WriteEditedCaptureTime(xmp, values.editedCaptureTime, offset);
    UserCaptureTime::apply(exif, xmp, iptc, values);

    // The edit the output was rendered with, which a sidecar written a
    // little later may not hold yet.
    WriteRenderParams(xmp, imageItem->params().toXmlString(true, QString(), false));
    WriteRenderParamsHistory(xmp, imageItem->history().serialize(false).history);
}
