#pragma once

#include "FilePathString.h"
#include "IImageMetadata.h"
#include "MetaDataIO.h"
#include "ThumbnailData.h"

class MediaItem;
struct ImageSaveOptions;

namespace Exiv2 {
class ExifData;
class Image;
class XmpData;
}

// The metadata a written JPEG or TIFF takes from its source: the source
// file's Exif, IPTC and XMP completed from its sidecar, trimmed by the
// save's options, with fresh thumbnails. Every function catches Exiv2
// errors. A source whose metadata cannot be read or prepared gives null
// with the reason in failure, and the writer then writes nothing; a source
// of a kind that holds no metadata read here gives null without a reason,
// and the writer stores only its own stamps. A file that does not open is
// tried once more after a short pause, since another program may be
// replacing it at that moment.

// The item's media file. Image items that only name their folder and file
// name give those.
FilePathString SourceFileOfItem(const MediaItem& item);

// The media file's metadata with every datum of its sidecar whose key the
// file lacks: the file's own values win, and its dates are only its own
// (CaptureDateTexts). The sidecar is the one BFXmpPathInfo
// finds, unless it belongs to an earlier version of the program.
// A sidecar that cannot be read is left out, with a log line.
MetaDataIO::ImagePtr OpenImageWithSidecar(const FilePathString& file, QString* failure = nullptr);

// The file's metadata with its sidecar, the own lens name copied to Exif,
// the raw-only tags removed, the save's metadata options applied and, for
// kOutputMetadataForTiff, the layer data removed. Null when the file's metadata cannot be read.
MetaDataIO::ImagePtr PrepareOutputMetadataFromFile(const FilePathString& file, const ImageSaveOptions& options,
                                                   int flags, QString* failure = nullptr);
// The same for a catalog item's file, and before the options: what the user
// set in the program (OutputCatalogValues: rating, label, flag, names,
// texts, contact, copyright, keywords and collections, capture time, the
// edit with its history), for the file's own item and a virtual copy alike,
// over whatever the file and a sidecar written a little earlier hold; the
// capture values of a CR3 file as the raw decoder reads them; and the Exif
// block of a HEIF file.
MetaDataIO::ImagePtr PrepareOutputMetadataForItem(const MediaItem& item, const ImageSaveOptions& options, int flags,
                                                  QString* failure = nullptr);

// Replaces the thumbnails of the metadata: the Exif thumbnail always goes.
// With resources, every thumbnail becomes an image resource after the
// source's other resources (its own thumbnail resources dropped); without,
// the first thumbnail becomes the Exif thumbnail at 300 dpi. Nothing for a
// null image.
void FinishOutputMetadata(Exiv2::Image* image, const ThumbnailDataList& thumbnails, bool resources);

// The program's own lens name ("Xmp.brackenfoldlumivane.lens") as "Exif.Photo.LensModel".
void CopyOwnLensToExif(const Exiv2::XmpData& xmp, Exiv2::ExifData& exif);
// Erases every datum of tag 0x935C (ImageSourceData), in any group.
void RemoveImageSourceData(Exiv2::ExifData& exif);
// Erases what describes a raw file's sensor data rather than a picture: the
// DNG tags and the colour filter layout of the first directory, and the
// further directories (raw data, previews) with their pointer. The camera's
// serial number and lens range stay, under their Exif tags when the source
// has none there.
void RemoveRawOnlyTags(Exiv2::ExifData& exif);
