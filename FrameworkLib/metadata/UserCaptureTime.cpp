/*
 * Writes a changed capture time over the old one in the Exif, XMP and IPTC containers, and touches
 * none of them when there is no change. Old Exif and IPTC values are erased before new ones are
 * set, so a tag the new time cannot fill disappears instead of keeping part of the old time. The
 * containers are changed one after another, so an exception on the way leaves the earlier changes
 * in place.
 */
#include "UserCaptureTime.h"

#include "CaptureClockText.h"
#include "ImageMediaItemMetadata.h"
#include "UtcOffsetText.h"
#include "XmpValues.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

const char* const kXmpCaptureKeys[] = {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"};
const char* const kExifDate = "Exif.Photo.DateTimeOriginal";
const char* const kExifSubSeconds = "Exif.Photo.SubSecTimeOriginal";
const char* const kExifOffset = "Exif.Photo.OffsetTimeOriginal";
const char* const kIptcDate = "Iptc.Application2.DateCreated";
const char* const kIptcTime = "Iptc.Application2.TimeCreated";

// Looks the key up afresh after each erase, as erasing invalidates iterators; this also removes
// duplicates of the tag.
void eraseExif(Exiv2::ExifData& exif, const char* key)
{
    const Exiv2::ExifKey wanted(key);
    for (auto it = exif.findKey(wanted); it != exif.end(); it = exif.findKey(wanted))
        exif.erase(it);
}

void eraseIptc(Exiv2::IptcData& iptc, const char* key)
{
    const Exiv2::IptcKey wanted(key);
    for (auto it = iptc.findKey(wanted); it != iptc.end(); it = iptc.findKey(wanted))
        iptc.erase(it);
}

void setIptc(Exiv2::IptcData& iptc, const char* key, const std::string& text)
{
    eraseIptc(iptc, key);
    iptc[key] = text;
}

} // namespace

void UserCaptureTime::apply(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, Exiv2::IptcData& iptc,
                            const ImageMediaItemMetadata& values)
{
    // Unchanged, the capture is the file's own dates, as they stand.
    const QDateTime time = values.editedCaptureTime;
    // QDateTime compares instants: the same moment expressed in another zone counts as unchanged.
    if (!time.isValid() || time == values.captureTime)
        return;
    // An invalid variant means that the offset is unknown; an offset of 0 is a known one, UTC.
    const QVariant offset = values.hasCaptureOffset ? QVariant(values.captureOffset) : QVariant();
    const std::string text = CaptureClockText::of(time, offset).toStdString();
    for (const char* key : kXmpCaptureKeys)
        ReplaceXmpText(xmp, key, text);
    // Exif's date is the wall time with the offset beside it; the camera's
    // sub-seconds belonged to its own time.
    eraseExif(exif, kExifDate);
    exif[kExifDate] = CaptureClockText::exifForm(time, offset).toStdString();
    eraseExif(exif, kExifSubSeconds);
    eraseExif(exif, kExifOffset);
    if (offset.isValid())
        exif[kExifOffset] = UtcOffsetText::of(offset.toInt()).toStdString();
    // IPTC's time carries a zone: without the camera's, it is left out
    // rather than made up.
    eraseIptc(iptc, kIptcDate);
    eraseIptc(iptc, kIptcTime);
    if (offset.isValid()) {
        // Date and time both come from the shifted clock, as the offset can change the day: 23:30
        // UTC on 1 May with 7200 seconds is 01:30 on 2 May.
        const QDateTime clock = time.toOffsetFromUtc(offset.toInt());
        setIptc(iptc, kIptcDate, clock.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
        setIptc(iptc, kIptcTime,
                (clock.toString(QStringLiteral("HH:mm:ss")) + UtcOffsetText::of(offset.toInt())).toStdString());
    }
}
