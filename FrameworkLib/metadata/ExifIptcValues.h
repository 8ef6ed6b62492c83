#pragma once

namespace Exiv2 {
class ExifData;
class IptcData;
}

// Small steps on Exif and IPTC containers shared by the metadata writers,
// beside those on XMP. Keys are full Exiv2 keys; Exiv2 errors reach the
// caller.

// Removes every datum of the key: a file may hold a tag more than once.
void EraseExifKey(Exiv2::ExifData& exif, const char* key);
void EraseIptcKey(Exiv2::IptcData& iptc, const char* key);
