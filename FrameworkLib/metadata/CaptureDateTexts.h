#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <string>

namespace Exiv2 {
class ExifData;
class XmpData;
}

// The three dates of an image file (its capture, its digitizing and its
// modification) as the file itself gives them, for metadata that a sidecar
// or the catalog completes. An XMP date carries the camera's offset where
// the file records one and no zone where it records none; a date the file
// does not have is not made from another.
class CaptureDateTexts
{
public:
    // From the file's own Exif and XMP, before anything is added to them.
    CaptureDateTexts(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp);
    ~CaptureDateTexts();
    CaptureDateTexts(const CaptureDateTexts&) = delete;
    CaptureDateTexts& operator=(const CaptureDateTexts&) = delete;

    // Puts the file's dates into metadata built from it: the Exif dates with
    // their sub-second and offset tags exactly as the file has them, none the
    // file lacks; each XMP date (exif:DateTimeOriginal and photoshop:DateCreated
    // for the capture, exif:DateTimeDigitized and xmp:CreateDate for the
    // digitizing, tiff:DateTime and xmp:ModifyDate for the modification)
    // the file's own XMP value, else its Exif date in XMP's form with the
    // sub-seconds and offset, else none.
    void apply(Exiv2::ExifData& exif, Exiv2::XmpData& xmp) const;

    enum Which { Capture = 0, Digitized = 1, Modified = 2 };
    // One of the Exif dates at the offset the file records beside it: the
    // instant, and the offset in seconds east of UTC. False, nothing set,
    // where the date is not in Exif's form or no offset is recorded for it.
    static bool atRecordedOffset(const Exiv2::ExifData& exif, Which date, QDateTime& instant, int& offset);
    // The date as XMP gives it, where the first of its two XMP keys that is
    // present holds a date with a zone ("Z" or "+02:00"): its instant, and
    // the zone's text. False, nothing set, for a date without a zone: that
    // is the wall clock Exif has too.
    static bool zonedXmpDate(const Exiv2::XmpData& xmp, Which date, QDateTime& instant, QString& zone);

private:
    struct Date
    {
        // The file's Exif texts for XMP; empty where it has none. The date
        // is taken only in Exif's form, the sub-seconds only as digits.
        std::string exifDate;
        std::string subSeconds;
        QString offset;
        // The file's own XMP values of the date's two XMP keys.
        std::array<std::string, 2> ownXmp;
        std::string xmpForm() const;
    };
    std::array<Date, 3> dates_;
    // The file's own data of the Exif date, sub-second and offset tags.
    std::unique_ptr<Exiv2::ExifData> ownExif_;
};
