#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "ThumbnailData.h"

class MediaItem;
struct ImageSaveOptions;

namespace Exiv2
{
class Image;
}

// The Exiv2 side of writing TIFF files: the source's metadata prepared for
// an exported TIFF, the program's stamps, and the copy into the written file.
// Exiv2 errors never escape: every operation catches them and reports
// through its result.
class TiffMetadataCarrier
{
public:
    // The metadata of a source file and its sidecar prepared for a TIFF
    // export by the metadata layer (the options applied, the layer data tag
    // 0x935C removed), the Exif thumbnail removed, and the thumbnail resources replaced by the given
    // thumbnails (removed when there are none, so that no stale thumbnail
    // of the source survives). Null when the file's metadata cannot be read.
    static std::shared_ptr<Exiv2::Image> openForExport(const QString& sourcePath, const ImageSaveOptions& options,
                                                       const ThumbnailDataList& thumbnails);
    // The same for a catalog item's file, with what the user set in the
    // program over it (IImageMetadata::prepareOutputMetadataForItem).
    static std::shared_ptr<Exiv2::Image> openForExport(const MediaItem& item, const ImageSaveOptions& options,
                                                       const ThumbnailDataList& thumbnails);

    static bool isGood(Exiv2::Image* image);
    // The bytes of "Exif.Image.InterColorProfile"; empty when absent.
    static QByteArray iccProfile(Exiv2::Image* image);
    // The first value of "Exif.Image.Compression"; 0 when absent.
    static int compression(Exiv2::Image* image);

    // Orientation 1, the written size and resolution (unit 2 inch, 3
    // centimetre) in Exif and XMP and, when software is not empty, the software tag, the
    // creator tool and the two "already applied" marks.
    static void stamp(Exiv2::Image* image, int width, int length, int resolution, int resolutionUnit,
                      const QString& software);

    // The metadata of source copied into the TIFF held in tiff; the result
    // in output, which views the memory the update was written to (not a
    // copy of it): holder keeps that memory and must outlive every use of
    // output. The written ICC profile stays iccProfile (none when empty).
    // False, output and holder untouched, when the TIFF cannot be opened or
    // updated.
    static bool copyIntoMemory(Exiv2::Image* source, const QByteArray& tiff, const QByteArray& iccProfile,
                               QByteArray& output, std::shared_ptr<void>& holder);
    // The same for a TIFF file, updated in place. False when it failed; the
    // file may then have lost none or part of the metadata, never pixels,
    // unless spoiled is set: a memory fault inside Exiv2 ended its write, and
    // the file must be thrown away.
    static bool copyIntoFile(Exiv2::Image* source, const QString& path, const QByteArray& iccProfile,
                             bool* spoiled = nullptr);
};
