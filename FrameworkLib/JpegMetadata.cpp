/*
 * Wraps the Exiv2 steps around a JPEG's metadata: opening an image, reading orientation and colour
 * space, and editing the GPS, thumbnail and XMP data. The editing functions change only the
 * metadata held by the Exiv2 image in memory; writing it to the file is left to the caller.
 * reduceXmp relies on xmpSize to measure after each step.
 */
#include "JpegMetadata.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <string>

namespace JpegMetadata
{

std::unique_ptr<Exiv2::Image> open(const QVariant& source)
{
    try {
        std::unique_ptr<Exiv2::Image> image;
        if (source.type() == QVariant::ByteArray) {
            const QByteArray bytes = source.toByteArray();
            if (bytes.isEmpty())
                return nullptr;
            // release hands ownership from Exiv2's own smart pointer to the unique_ptr returned
            // here.
            image.reset(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                                  static_cast<long>(bytes.size()))
                            .release());
        } else {
            image.reset(Exiv2::ImageFactory::open(QFile::encodeName(source.toString()).toStdString()).release());
        }
        if (!image)
            return nullptr;
        image->readMetadata();
        if (!image->good())
            return nullptr;
        return image;
    } catch (...) {
        return nullptr;
    }
}

int orientation(const Exiv2::ExifData& exif)
{
    const auto it = Exiv2::orientation(exif);
    if (it == exif.end() || it->count() == 0)
        return 0;
    // Values outside 1 to 8 are treated like a missing tag.
    const long value = it->toLong();
    return value >= 1 && value <= 8 ? int(value) : 0;
}

int colorSpace(const Exiv2::ExifData& exif)
{
    const auto space = exif.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace"));
    if (space == exif.end() || space->count() == 0)
        return 1000;
    const long value = space->toLong();
    if (value == 2)
        return 1002;
    if (value == 65535) {
        const auto index = exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
        if (index != exif.end() && index->count() > 0 && index->toString() == "R03")
            return 1002;
    }
    return 1000;
}

void stripGps(Exiv2::Image& image)
{
    Exiv2::ExifData& exif = image.exifData();
    for (auto it = exif.begin(); it != exif.end();) {
        // Removes the pointer to the GPS directory along with its entries. Continuing from the
        // iterator erase returns is required, as the erased one is no longer valid.
        if (it->groupName() == "GPSInfo" || it->key() == "Exif.Image.GPSTag")
            it = exif.erase(it);
        else
            ++it;
    }
    Exiv2::XmpData& xmp = image.xmpData();
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->groupName() == "exif" && it->tagName().compare(0, 3, "GPS") == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
}

void embedThumbnail(Exiv2::Image& image, const ThumbnailDataList& thumbnails)
{
    Exiv2::ExifThumb thumb(image.exifData());
    // The old thumbnail goes first, so an empty list or empty JPEG data leaves none behind.
    thumb.erase();
    if (thumbnails.isEmpty() || thumbnails.first().jpegData.isEmpty())
        return;
    const QByteArray& jpeg = thumbnails.first().jpegData;
    // The final 2 is the Exif resolution unit for inches.
    thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), static_cast<long>(jpeg.size()),
                           Exiv2::URational(300, 1), Exiv2::URational(300, 1), 2);
}

size_t xmpSize(const Exiv2::Image& image)
{
    // In this mode Exiv2 writes the stored packet as it is, so its length counts and not that of
    // the parsed properties.
    if (image.writeXmpFromPacket())
        return image.xmpPacket().size();
    std::string packet;
    Exiv2::XmpParser::encode(packet, image.xmpData(), Exiv2::XmpParser::useCompactFormat);
    return packet.size();
}

void reduceXmp(Exiv2::Image& image, size_t limit)
{
    // The limit itself is already too large: a packet of exactly limit bytes is reduced.
    if (xmpSize(image) < limit)
        return;
    // Without this the stored packet would still be written and measured, and the removals below
    // would have no effect.
    image.writeXmpFromPacket(false);
    Exiv2::XmpData& xmp = image.xmpData();

    const char* const ownApplied = "Xmp.brackenfoldlumivane.AlreadyApplied";
    const char* const crsApplied = "Xmp.crs.AlreadyApplied";
    std::string applied;
    // The mark has to be read before the loop below, which erases the whole crs group and one of
    // the two keys with it. The first key that has a value wins.
    for (const char* key : {ownApplied, crsApplied}) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end() && it->count() > 0) {
            applied = it->toString();
            break;
        }
    }
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->groupName() == "crs" && it->count() > 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    // The value is written under both keys, even if only one was present.
    if (!applied.empty()) {
        xmp[ownApplied] = applied;
        xmp[crsApplied] = applied;
    }
    if (xmpSize(image) < limit)
        return;

    const auto params = xmp.findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.renderparams"));
    if (params != xmp.end() && params->count() > 0) {
        xmp.erase(params);
        if (xmpSize(image) < limit)
            return;
    }
    xmp.clear();
}

} // namespace JpegMetadata
