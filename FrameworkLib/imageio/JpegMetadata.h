#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Exiv2 {
class ExifData;
class Image;
}

// The Exif and XMP steps of the JPEG reader and writer, over Exiv2.
namespace JpegMetadata
{

// The Exif orientation 1 to 8, else 0. May throw Exiv2 errors.
int orientation(const Exiv2::ExifData& exif);

// 1002 (Adobe RGB) for Exif colour space 2, or 65535 with interoperability
// index "R03"; otherwise 1000 (sRGB). May throw Exiv2 errors.
int colorSpace(const Exiv2::ExifData& exif);

// Brings the XMP under limit bytes, so that it fits one APP1 segment: first
// without the camera-raw settings (keeping the "AlreadyApplied" marks), then
// without the render parameters. What is still too large (thousands of
// keywords) goes into extended XMP, the largest properties first: returned
// are its APP1 segments, to be written among the file's application
// segments, and the main packet names them by their GUID
// (xmpNote:HasExtendedXMP). movedNames, when given, gets the properties
// moved. Without anything to move the XMP is cleared. May throw Exiv2 errors.
std::vector<unsigned char> reduceXmp(Exiv2::Image& image, size_t limit, std::string* movedNames = nullptr);

// Where the leading application segments (APP0 to APP15) of a JPEG header
// end; 0 for bytes that are no JPEG header.
size_t afterApplicationSegments(const unsigned char* bytes, size_t size);

} // namespace JpegMetadata
