/*
 * Puts the metadata functions behind the IImageMetadata interface, so that code holding only the
 * interface can use them; the class adds no fields, and its methods are const.
 */
#pragma once

#include "IImageMetadata.h"

// The metadata library's answers to the image readers and writers: MetaDataIO
// and the output metadata functions of OutputMetadata.h.
class ImageMetadataService : public IImageMetadata
{
public:
    bool readEmbeddedPreview(const QString& path, BFImageBufferPtr& image,
                             const ReadImageOptions& request) const override;
    ImagePtr openExiv(const QString& path) const override;
    ImagePtr openExivFromMemory(const unsigned char* data, long size) const override;
    FilePathString sourceFileOfItem(const MediaItem& item) const override;
    ImagePtr prepareOutputMetadataFromFile(const FilePathString& file, const ImageSaveOptions& options, int flags,
                                           QString* failure) const override;
    ImagePtr prepareOutputMetadataForItem(const MediaItem& item, const ImageSaveOptions& options, int flags,
                                          QString* failure) const override;
    // Takes a plain pointer, not the ImagePtr the prepare methods return, so the call itself moves
    // no ownership away from the caller.
    void finishOutputMetadata(Exiv2::Image* image, const ThumbnailDataList& thumbnails, bool resources) const override;
};
