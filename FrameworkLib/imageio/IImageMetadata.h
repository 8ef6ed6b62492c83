#pragma once

#include "BFImageBuffer.h"
#include "FilePathString.h"
#include "ThumbnailData.h"

#include <QString>

#include <memory>

class MediaItem;
struct ImageSaveOptions;
struct ReadImageOptions;

namespace Exiv2 {
class Image;
}

// Output flag of the TIFF writer: the source's layer data (ImageSourceData)
// does not describe the written pixels.
constexpr int kOutputMetadataForTiff = 1;

// What the image readers and writers need of the metadata library, which
// sits above them: embedded previews, Exiv2 images of files and bytes, and
// the metadata a written file takes from its source (see OutputMetadata.h
// for each function's contract). The metadata library installs the
// implementation at start. Until then previews and metadata are not found
// and written files carry only their writer's own stamps, each time with a
// log line.
class IImageMetadata
{
public:
    using ImagePtr = std::unique_ptr<Exiv2::Image>;

    virtual ~IImageMetadata() = default;

    virtual bool readEmbeddedPreview(const QString& path, BFImageBufferPtr& image,
                                     const ReadImageOptions& request) const = 0;
    virtual ImagePtr openExiv(const QString& path) const = 0;
    virtual ImagePtr openExivFromMemory(const unsigned char* data, long size) const = 0;
    virtual FilePathString sourceFileOfItem(const MediaItem& item) const = 0;
    // Null with failure set when the source's metadata cannot be read.
    virtual ImagePtr prepareOutputMetadataFromFile(const FilePathString& file, const ImageSaveOptions& options,
                                                   int flags, QString* failure) const = 0;
    virtual ImagePtr prepareOutputMetadataForItem(const MediaItem& item, const ImageSaveOptions& options,
                                                  int flags, QString* failure) const = 0;
    virtual void finishOutputMetadata(Exiv2::Image* image, const ThumbnailDataList& thumbnails,
                                      bool resources) const = 0;

    // The installed metadata library; a stand-in that finds nothing while none is.
    static std::shared_ptr<const IImageMetadata> installed();
    static void install(std::shared_ptr<const IImageMetadata> metadata);
};
