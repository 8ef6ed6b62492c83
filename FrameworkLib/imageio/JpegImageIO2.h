#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

#include "ImageIO2.h"

namespace Exiv2 {
class Image;
}

// Reader and writer of JPEG files over libjpeg-turbo, with metadata through
// Exiv2.
//
// Reading decodes into 8-bit grey or RGB, reduced already by libjpeg's DCT
// scaling when a smaller size is asked for; the orientation and colour space
// come from the Exif data, an embedded ICC profile from the APP2 markers.
// Writing compresses 8-bit RGB or grey (other sample sizes are scaled by the
// buffer's maximum value) into memory with the colour space's ICC profile,
// adds the metadata and only then replaces the destination file, so that a
// failed write leaves an existing file as it was.
//
// libjpeg errors are thrown as libjpegException inside and reported through
// the results; no operation throws to the caller.
class JpegImageIO2 : public ImageIO2
{
public:
    explicit JpegImageIO2(const QString& path);
    ~JpegImageIO2() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;

    WriteImageResult writeImageWithItemMetadata(BFImageBufferPtr image,
                                                const MediaItem& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImage(BFImageBufferPtr image,
                                const QString& destination,
                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImageWithFileMetadata(BFImageBufferPtr image,
                                                const FilePathString& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    void setSaveOptions(const ImageSaveOptions& options) override;

    // The decode core. source is a file path (QString) or the whole file in
    // memory (QByteArray). With a requested size the decode takes the smallest
    // DCT scaling factor that still reaches it (2/1 down to 1/8); with
    // requireRequestedSize it fails when the image cannot cover the request
    // without enlarging. The output is upright only after the caller applies
    // the orientation stored in it.
    static ReadImageResult decodeJpeg(const QVariant& source,
                                      BFImageBufferPtr& output,
                                      const ReadImageOptions& options,
                                      bool requireRequestedSize);
    static ReadImageResult decodeJpegBytes(const QByteArray& bytes,
                                           BFImageBufferPtr& output,
                                           const ReadImageOptions& options,
                                           bool requireRequestedSize);
    // Header-only check: a readable header of a grey or RGB image, and with
    // checkPixelCount no more than kMaxPixels pixels.
    static ReadImageResult checkJpegFile(const QString& path, bool checkPixelCount);
    // The same check of a whole file held in memory; imageSize, when given,
    // receives the image's size as stored whenever the header reads.
    static ReadImageResult checkJpegData(const unsigned char* data, qint64 size, bool checkPixelCount,
                                         QSize* imageSize = nullptr);

    // Compresses image (grey or RGB) and writes it with its metadata to
    // destination. sourcePath names the file whose compression tables are
    // reused when it is a JPEG and options.fileType is 0; metadata (may be
    // null) is the prepared metadata of the source. The image is let go
    // once it is coded, before the metadata and the file are written.
    static WriteImageResult writeJpegFile(BFImageBufferPtr image,
                                          const QString& destination,
                                          const QString& sourcePath,
                                          Exiv2::Image* metadata,
                                          const ImageSaveOptions& options,
                                          const std::shared_ptr<ProgressAbortDelegate>& progress);
    // A plain JPEG of image in memory with its colour space's ICC profile
    // (none for colour space 9999); output is replaced only on success.
    static WriteImageResult encodeJpegToMemory(QByteArray& output, const BFImageBufferPtr& image, int quality);

private:
    ReadImageResult decodeFile(BFImageBufferPtr& output, const ReadImageOptions& options) const;
    // decodeJpeg of a source known by name (empty: none), which a read over
    // its memory budget names in its reason.
    static ReadImageResult decodeNamedJpeg(const QVariant& source, const QString& name, BFImageBufferPtr& output,
                                           const ReadImageOptions& options, bool requireRequestedSize);

    ImageSaveOptions saveOptions_;
};
