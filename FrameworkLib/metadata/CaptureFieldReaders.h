#pragma once

#include "CamNeutral.h"
#include "StandardAttributeKeys.h"
#include "WhiteXY.h"

#include <QString>

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
}

// Readers of single capture values from opened metadata. Each fills its
// output and answers whether it found a value; none changes the metadata
// and none throws. A key counts only when its container is not empty, the
// key is there and its value is not empty.

// The first present of the reader's keys, in order of precedence; false when
// none is present or the first present one is empty (later keys are not
// tried then). Values are as stored, in the tag's own unit.
bool readFlash(const Exiv2::ExifData& exif, int& flash);
bool readFocusDistance(const Exiv2::ExifData& exif, float& distance);
bool readBrightness(const Exiv2::ExifData& exif, float& brightness);

// The program's own XMP values. Numbers that are not finite are refused.
bool readXmpFocusDistance(const Exiv2::XmpData& xmp, float& distance);
bool readXmpBrightness(const Exiv2::XmpData& xmp, float& brightness);
bool readXmpName(const Exiv2::XmpData& xmp, QString& name);

// The stored camera neutral (CamNeutralR_/G_/B_): all three must be finite
// numbers above 0, else false with neutral.set false.
bool readCamNeutral(const Exiv2::XmpData& xmp, CamNeutral& neutral);
// The stored white point (WhiteX/WhiteY): both must be finite and inside
// (0, 1), else false with white cleared.
bool readWhiteXY(const Exiv2::XmpData& xmp, WhiteXY& white);

// One text attribute from XMP, else Exif, else IPTC, by the attribute's keys.
// An XMP language alternative gives its "x-default" text, any other XMP
// value its plain text.
bool readMetadataField(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                       StandardAttribute row, QString& text);
