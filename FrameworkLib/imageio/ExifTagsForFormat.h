#pragma once

namespace Exiv2
{
class ExifData;
}

// Exif carried from a source file into a written one keeps only the tags
// that belong in the written file's format: the structure of a TIFF source
// (its sample layout, compression, strips) says nothing true about a JPEG,
// and the JPEG-only tags of the Exif directory have no place in a TIFF, nor
// either kind in a PSD, whose header and resources hold its layout. The
// size of the new image goes where its format keeps it.
class ExifTagsForFormat
{
public:
    static void fitForJpeg(Exiv2::ExifData& exif, int width, int height);
    static void fitForTiff(Exiv2::ExifData& exif, int width, int height);
    static void fitForPsd(Exiv2::ExifData& exif, int width, int height);
};
