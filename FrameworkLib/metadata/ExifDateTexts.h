#pragma once

#include <QDateTime>
#include <QString>

namespace Exiv2 {
class ExifData;
class XmpData;
}

// The dates a sidecar carries for the three Exif dates (the capture, its
// digitizing and the file's modification), each from its own Exif date: the
// camera's wall-clock time with its sub-seconds, and its offset only where
// the file gives one. A time written without a zone stays without one.
class ExifDateTexts
{
public:
    // The texts of the source's Exif, read before anything is added to it;
    // `capture` (the catalog's capture time, UTC) stands in where the source
    // has no date of the capture at all.
    ExifDateTexts(const Exiv2::ExifData& exif, const QDateTime& capture);

    // Exif's form ("2024:06:13 18:40:00") of the capture, for the Exif dates
    // the source lacks; empty when there is none.
    QString captureInExifForm() const { return captureExif_; }

    // Sets exif:DateTimeOriginal, exif:DateTimeDigitized and tiff:DateTime.
    // A valid date the XMP holds already stays (a sidecar's own were written
    // from the file, another program's may carry a zone Exif cannot); else
    // each takes its Exif date; without that, the capture. Removed when there
    // is nothing to write.
    void writeXmp(Exiv2::XmpData& xmp) const;

private:
    QString original_;
    QString digitized_;
    QString modified_;
    QString captureXmp_;
    QString captureExif_;
};
