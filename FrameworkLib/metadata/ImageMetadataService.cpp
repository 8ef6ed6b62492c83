/*
 * Forwards each call with its arguments unchanged to MetaDataIO or to the free output metadata
 * functions, so results and errors are those of the function called.
 */
#include "ImageMetadataService.h"

#include "MetaDataIO.h"
#include "OutputMetadata.h"

#include <exiv2/exiv2.hpp>

bool ImageMetadataService::readEmbeddedPreview(const QString& path, BFImageBufferPtr& image,
                                               const ReadImageOptions& request) const
{
    // The MetaDataIO object lives for this one call, so it carries nothing over to the next
    // preview.
    return MetaDataIO().readEmbeddedPreview(path, image, request);
}

IImageMetadata::ImagePtr ImageMetadataService::openExiv(const QString& path) const
{
    return MetaDataIO::OpenExiv(path);
}

IImageMetadata::ImagePtr ImageMetadataService::openExivFromMemory(const unsigned char* data, long size) const
{
    // The free function's name differs from this method's only in its capital first letter; a
    // lower-case call would call this method again without end. The same holds for the methods
    // below.
    return OpenExivFromMemory(data, size);
}

FilePathString ImageMetadataService::sourceFileOfItem(const MediaItem& item) const
{
    return SourceFileOfItem(item);
}

IImageMetadata::ImagePtr ImageMetadataService::prepareOutputMetadataFromFile(const FilePathString& file,
                                                                             const ImageSaveOptions& options,
                                                                             int flags, QString* failure) const
{
    // failure is handed on untouched; nothing is written to it here.
    return PrepareOutputMetadataFromFile(file, options, flags, failure);
}

IImageMetadata::ImagePtr ImageMetadataService::prepareOutputMetadataForItem(const MediaItem& item,
                                                                            const ImageSaveOptions& options,
                                                                            int flags, QString* failure) const
{
    return PrepareOutputMetadataForItem(item, options, flags, failure);
}

void ImageMetadataService::finishOutputMetadata(Exiv2::Image* image, const ThumbnailDataList& thumbnails,
                                                bool resources) const
{
    FinishOutputMetadata(image, thumbnails, resources);
}
