#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

#include "ThumbnailData.h"

namespace Exiv2 {
class ExifData;
class Image;
}

// The Exif and XMP steps of the JPEG reader and writer, over Exiv2.
namespace JpegMetadata
{

// The Exiv2 image of a file path (QString) or of file bytes (QByteArray)
// with its metadata read; null when it cannot be opened, read, or is not good.
std::unique_ptr<Exiv2::Image> open(const QVariant& source);

// The Exif orientation 1 to 8, else 0. May throw Exiv2 errors.
int orientation(const Exiv2::ExifData& exif);

// 1002 (Adobe RGB) for Exif colour space 2, or 65535 with interoperability
// index "R03"; otherwise 1000 (sRGB). May throw Exiv2 errors.
int colorSpace(const Exiv2::ExifData& exif);

// Removes the location data (GPS Exif tags and XMP properties).
void stripGps(Exiv2::Image& image);

// Replaces the Exif thumbnail by the first of thumbnails (none when the list
// is empty), at 300 pixels per inch.
void embedThumbnail(Exiv2::Image& image, const ThumbnailDataList& thumbnails);

// The size of the XMP packet the image would write.
size_t xmpSize(const Exiv2::Image& image);

// Brings the XMP under limit bytes, so that it fits one APP1 segment: first
// without the camera-raw settings (keeping the "AlreadyApplied" marks), then
// without the render parameters, at last without any XMP.
void reduceXmp(Exiv2::Image& image, size_t limit);

} // namespace JpegMetadata
