#pragma once

#include <cstddef>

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
// without the render parameters, at last without any XMP.
void reduceXmp(Exiv2::Image& image, size_t limit);

} // namespace JpegMetadata
