#pragma once

#include "StandardAttributeKeys.h"

#include "MediaList.h"
#include "VirtualPaths.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
}

// Writers of catalog values into metadata, for sidecars and exported files.
// Each creates the datum or replaces its value (every earlier IPTC dataset
// of the key goes). The own keys need the program's XMP namespaces
// registered. Exiv2 errors reach the caller.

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
// An empty label removes "Xmp.xmp.Label".
void WriteColorLabel(Exiv2::XmpData& xmp, const QString& label);
void WritePickFlag(Exiv2::XmpData& xmp, int flag);
void WriteCopyName(Exiv2::XmpData& xmp, const QString& name);
// On the camera's clock (CaptureClockText): with the offset it recorded
// (seconds east of UTC), else as the wall time it was read in, with no zone.
// An invalid time removes the key.
void WriteEditedCaptureTime(Exiv2::XmpData& xmp, const QDateTime& time, const QVariant& offset = QVariant());
void WriteCopyright(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, const QString& copyright);
// The Creator row, and the IPTC source, credit and contact.
void WriteContactName(Exiv2::XmpData& xmp, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, const QString& name);
void WriteContactEmail(Exiv2::XmpData& xmp, const QString& email);
// The IPTC contact field alone (a card copy puts the e-mail there).
void WriteIptcContact(Exiv2::IptcData& iptc, const QString& contact);
void WriteContactAddress(Exiv2::XmpData& xmp, const QString& address);
// The edit's text form.
void WriteRenderParams(Exiv2::XmpData& xmp, const QString& text);
// The edit history's stored document, byte for byte.
void WriteRenderParamsHistory(Exiv2::XmpData& xmp, const QByteArray& history);

// The own properties of the sidecar.
void setXmpLensName(Exiv2::XmpData& xmp, const QString& lens);
void setXmpCameraSerial(Exiv2::XmpData& xmp, const QString& serial);
// As the edited capture time: with the camera clock's offset the time is
// written on that clock with the offset ("2024-06-13T10:02:00+02:00",
// "+00:00" for 0), so that a reader gets the offset back; without one, as
// the wall time without a zone ("2024-06-13T10:02:00"), which a reader in any
// zone takes for the same clock. An invalid time removes the key.
void setXmpCaptureTime(Exiv2::XmpData& xmp, const QDateTime& time, const QVariant& offset = QVariant());
// Six significant digits; a value that is not finite removes the key.
void setXmpFocusDistance(Exiv2::XmpData& xmp, float distance);
void setXmpBrightness(Exiv2::XmpData& xmp, float brightness);
void setXmpFloat(Exiv2::XmpData& xmp, const char* key, float value);
// The white point's x and y, and the camera neutral's red, green and blue,
// each with 17 significant digits so that the double reads back exactly.
// Without the set flag (or with a value that is not finite) the keys go.
void setWhitePoint(Exiv2::XmpData& xmp, double x, double y, bool set);
void setCameraNeutral(Exiv2::XmpData& xmp, double red, double green, double blue, bool set);

// The item's virtual paths in three forms: every path's encoded text in
// "Xmp.brackenfoldlumivane.virtualpaths", each keyword path's levels joined
// by "|" in "Xmp.lr.hierarchicalSubject", and each distinct last level as an
// IPTC keyword (which a sidecar carries as "Xmp.dc.subject"). Keywords the
// metadata held before are replaced, not merged.
void setKeywords(Exiv2::IptcData& iptc, Exiv2::XmpData& xmp, const VirtualPaths& paths);

// Removes the keyword lists of other programs (Windows' last keywords,
// digiKam's tags, Media Pro's catalog sets, ACDSee's categories, the MWG
// keywords), which would show a reader keywords beside the program's; the
// catalog does not read them.
void RemoveOtherKeywordLists(Exiv2::XmpData& xmp);

// The virtual-copy array, rewritten from the copies in list order (entries
// from 1); an empty list only removes the array the container held.
void setVirtualCopies(Exiv2::XmpData& xmp, const MediaList& copies);

// 1 to 8 stay; anything else is 0.
int NormaliseOrientation(int orientation);
