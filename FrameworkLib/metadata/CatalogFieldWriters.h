#pragma once

#include "StandardAttributeKeys.h"

#include <QDateTime>
#include <QString>

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
}

// Writers of catalog values into metadata, for exported files. Each creates
// the datum or replaces its value (every earlier IPTC dataset of the key
// goes). The own keys need the program's XMP namespace registered. Exiv2
// errors reach the caller.

// The text into every key of the row: XMP as a language alternative
// ("x-default") where the property is one, else as the property's own type;
// Exif and IPTC as text.
void WriteStandardAttributeText(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc,
                                StandardAttribute row, const QString& text);
// The value into every key of the row: XMP as decimal text, Exif as a
// signed 32-bit value, IPTC as a 16-bit value.
void WriteStandardAttributeInt(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc,
                               StandardAttribute row, int value);

// The stars into the Rating row, and 20 times them as the Windows rating.
void WriteRating(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, int stars);
void WriteColorLabel(Exiv2::XmpData& xmp, const QString& label);
void WritePickFlag(Exiv2::XmpData& xmp, int flag);
void WriteCopyName(Exiv2::XmpData& xmp, const QString& name);
// ISO 8601; nothing for an invalid time.
void WriteEditedCaptureTime(Exiv2::XmpData& xmp, const QDateTime& time);
void WriteCopyright(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, const QString& copyright);
// The Creator row, and the IPTC source, credit and contact.
void WriteContactName(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, const QString& name);
void WriteContactEmail(Exiv2::XmpData& xmp, const QString& email);
void WriteContactAddress(Exiv2::XmpData& xmp, const QString& address);
// The edit's text form.
void WriteRenderParams(Exiv2::XmpData& xmp, const QString& text);

// 1 to 8 stay; anything else is 0.
int NormaliseOrientation(int orientation);
