#pragma once

#include "ImageIO2.h"

class PngRowReader;

// Reads and writes the formats of Qt's image plug-ins (PNG, Qt resources).
// Reads give 8-bit buffers (sRGB or the file's profile); it keeps no save
// options. PNG files of the common layouts are decoded row by row straight
// into the buffer (PngRowReader), others through a whole image of Qt's. A
// read with a requested size at most half the picture's decodes every PNG
// row by row into a picture reduced as the rows come (BoxReduction).
class QImageIO2 : public ImageIO2
{
public:
    explicit QImageIO2(const QString& path);

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // Decodes the whole image (a damaged file fails here), holding no more
    // than a row of it where PngRowReader takes the file.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;

    // Saves through Qt, the format chosen from the destination's extension. An
    // existing file is replaced only once the new one is complete. The
    // formats written here carry no source metadata: the forms that take a
    // source write the pixels alone.
    WriteImageResult writeImage(BFImageBufferPtr image,
                                const QString& destination,
                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImageWithItemMetadata(BFImageBufferPtr image,
                                                const MediaItem& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImageWithFileMetadata(BFImageBufferPtr image,
                                                const FilePathString& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;

private:
    ReadImageResult readPngRows(PngRowReader& png, BFImageBufferPtr& output, const ReadImageOptions& options);
    ReadImageResult readPngReduced(PngRowReader& png, int factor, BFImageBufferPtr& output,
                                   const ReadImageOptions& options);
};
