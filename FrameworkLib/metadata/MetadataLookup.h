#pragma once

#include <QDateTime>
#include <QString>

namespace Exiv2 {
class ExifData;
class Exifdatum;
class IptcData;
class Iptcdatum;
class Metadatum;
class XmpData;
class Xmpdatum;
}

// Looking keys up in opened metadata the one way the readers share: a key
// is present when its container is not empty, the key is found and its value
// is not empty. Never throw; an invalid key is simply absent.

const Exiv2::Exifdatum* presentExif(const Exiv2::ExifData& exif, const char* key);
// The first datum with the key, its value empty or not; null when none.
const Exiv2::Exifdatum* firstExif(const Exiv2::ExifData& exif, const char* key);
const Exiv2::Xmpdatum* presentXmp(const Exiv2::XmpData& xmp, const char* key);
// The first datum with the key, its value empty or not; null when none.
const Exiv2::Xmpdatum* firstXmp(const Exiv2::XmpData& xmp, const char* key);
const Exiv2::Iptcdatum* presentIptc(const Exiv2::IptcData& iptc, const char* key);

// The datum's plain text, taken as UTF-8.
QString datumText(const Exiv2::Metadatum& datum);
// The first component as an integer or float; 0 when it does not convert.
long long datumLong(const Exiv2::Metadatum& datum);
float datumFloat(const Exiv2::Metadatum& datum);
// The Exif datum as the library prints it (with the data for prints that
// look at other tags); empty when the print throws.
QString datumPrinted(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif);
// The number the library gives the Exif sub-directory ("Exif.Photo."), to
// tell its tags from those of the same number elsewhere.
int exifPhotoIfd();
// The text as a finite decimal number (point as separator); false for
// anything else, NaN and infinities included.
bool parseFiniteNumber(const QString& text, double& number);
// A date and time as metadata store it, in UTC: ISO 8601 with any
// punctuation between the date's parts (so Exif's "2024:05:06 07:08:09"
// too), a blank or "T" before the time, optional seconds, fraction and
// offset ("Z", "+02:00", "+0200"). Without an offset the time is local.
// Invalid for anything else, and for dates and times that do not exist.
QDateTime parseMetadataDate(const QString& text);
