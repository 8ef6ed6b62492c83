#include "ApplyExportMetadataOptions.h"

#include "CatalogFieldWriters.h"
#include "RemoveVirtualCopies.h"
#include "VirtualPathsFromMetadata.h"
#include "VirtualPathsPoolPrivate.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

const char* const kLocationExifKeys[] = {
    "Exif.GPSInfo.GPSLongitude",    "Exif.GPSInfo.GPSLatitude",        "Exif.GPSInfo.GPSLatitudeRef",
    "Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSDestLatitude",    "Exif.GPSInfo.GPSDestLongitude",
    "Exif.GPSInfo.GPSAreaInformation",
};
// The same position as XMP carries it (references folded into the values).
const char* const kLocationXmpKeys[] = {
    "Xmp.exif.GPSLongitude",     "Xmp.exif.GPSLatitude",        "Xmp.exif.GPSDestLatitude",
    "Xmp.exif.GPSDestLongitude", "Xmp.exif.GPSAreaInformation",
};

const char* const kCopyrightExif[] = {"Exif.Image.Copyright"};
const char* const kCopyrightIptc[] = {"Iptc.Application2.Copyright"};
const char* const kCopyrightXmp[] = {"Xmp.dc.rights", "Xmp.iptcExt.AOCopyrightNotice"};
const char* const kContactIptc[] = {"Iptc.Application2.Copyright", "Iptc.Application2.Source",
                                    "Iptc.Application2.Credit", "Iptc.Application2.Contact"};
const char* const kContactXmp[] = {"Xmp.dc.rights", "Xmp.iptcExt.AOCopyrightNotice", "Xmp.dc.creator",
                                   "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork",
                                   "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr"};

template <size_t N>
bool listed(const char* const (&keys)[N], const std::string& key)
{
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// Erases every datum of the container whose key the predicate does not keep.
template <typename Container, typename Keep>
void keepOnly(Container& data, Keep keep)
{
    for (auto it = data.begin(); it != data.end();) {
        if (keep(it->key()))
            ++it;
        else
            it = data.erase(it);
    }
}

template <typename Container, typename Key>
void eraseAll(Container& data, const char* key)
{
    for (auto it = data.findKey(Key(key)); it != data.end(); it = data.findKey(Key(key)))
        data.erase(it);
}

void removeLocation(Exiv2::Image& image)
{
    Exiv2::ExifData& exif = image.exifData();
    for (const char* key : kLocationExifKeys)
        eraseAll<Exiv2::ExifData, Exiv2::ExifKey>(exif, key);
    // Exported XMP would otherwise still tell where the picture was taken.
    Exiv2::XmpData& xmp = image.xmpData();
    for (const char* key : kLocationXmpKeys)
        eraseAll<Exiv2::XmpData, Exiv2::XmpKey>(xmp, key);
}

// The keywords and collections the metadata carries, written again in the
// three keyword forms without those the options drop. Only reads the
// catalog: an exported file's keywords never become catalog keywords.
void rewriteKeywords(Exiv2::Image& image, const ExportMetadataOptions& options)
{
    const VirtualPaths found = readVirtualPaths(image.xmpData(), image.iptcData(), KeywordRegistration::LookOnly);
    // Nothing to write again: files without keywords keep their metadata as
    // it is, except keyword texts no reader understood when all must go.
    if (found.isEmpty()) {
        if (options.removeKeywords && options.keywordSetsToRemove.isEmpty()) {
            eraseAll<Exiv2::IptcData, Exiv2::IptcKey>(image.iptcData(), "Iptc.Application2.Keywords");
            eraseAll<Exiv2::XmpData, Exiv2::XmpKey>(image.xmpData(), "Xmp.dc.subject");
            eraseAll<Exiv2::XmpData, Exiv2::XmpKey>(image.xmpData(), "Xmp.lr.hierarchicalSubject");
        }
        return;
    }
    KeywordPaths keywords = found.keywords();
    VirtualPaths kept;
    if (options.carryCollections)
        kept.setCollections(found.collections());
    if (options.removeKeywords) {
        if (options.keywordSetsToRemove.isEmpty()) {
            keywords.clear();
        } else {
            for (const QString& set : options.keywordSetsToRemove) {
                for (const VirtualPath& path : VirtualPathsPoolPrivate::paths(VirtualPath::KeywordScheme, set))
                    keywords.remove(path);
            }
        }
    }
    if (!keywords.isEmpty())
        kept.setKeywords(keywords);
    setKeywords(image.iptcData(), image.xmpData(), kept);
}

// Every IPTC datum in its XMP form, so that the exported XMP carries the
// keywords as "Xmp.dc.subject" and what only IPTC held (a city, say). The
// XMP's own values stay otherwise: they are where the catalog's edits (the
// title, the caption) went, while the file's IPTC may hold older texts.
void mirrorIptcInXmp(Exiv2::Image& image)
{
    Exiv2::XmpData converted;
    Exiv2::copyIptcToXmp(image.iptcData(), converted);
    Exiv2::XmpData& xmp = image.xmpData();
    const Exiv2::XmpKey subject("Xmp.dc.subject");
    if (converted.findKey(subject) != converted.end())
        eraseAll<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.dc.subject");
    for (const Exiv2::Xmpdatum& datum : converted) {
        if (xmp.findKey(Exiv2::XmpKey(datum.key())) == xmp.end())
            xmp.add(datum);
    }
}

void reduceToMode(Exiv2::Image& image, int mode)
{
    if (mode == ExportMetadataOptions::NoMetadata) {
        image.exifData().clear();
        image.iptcData().clear();
        image.xmpData().clear();
        return;
    }
    if (mode != ExportMetadataOptions::CopyrightOnly && mode != ExportMetadataOptions::CopyrightAndContact)
        return;
    const bool contact = mode == ExportMetadataOptions::CopyrightAndContact;
    keepOnly(image.exifData(), [](const std::string& key) { return listed(kCopyrightExif, key); });
    keepOnly(image.iptcData(), [contact](const std::string& key) {
        return contact ? listed(kContactIptc, key) : listed(kCopyrightIptc, key);
    });
    keepOnly(image.xmpData(), [contact](const std::string& key) {
        return contact ? listed(kContactXmp, key) : listed(kCopyrightXmp, key);
    });
}

void shortenSubSecondTimes(Exiv2::ExifData& exif)
{
    for (const char* key :
         {"Exif.Photo.SubSecTime", "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.SubSecTimeDigitized"}) {
        auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end())
            continue;
        const std::string text = it->toString();
        if (text.size() > 2)
            it->setValue(text.substr(0, 2));
    }
}

} // namespace

void ApplyExportMetadataOptions(Exiv2::Image& image, const ExportMetadataOptions& options)
{
    if (options.removeLocation)
        removeLocation(image);
    RemoveVirtualCopies(image.xmpData());
    image.xmpData()["Xmp.tiff.Orientation"] = std::string("1");
    rewriteKeywords(image, options);
    mirrorIptcInXmp(image);
    reduceToMode(image, options.includeMetadata);
    shortenSubSecondTimes(image.exifData());
}
