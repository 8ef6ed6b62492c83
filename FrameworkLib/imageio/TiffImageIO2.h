#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "ImageIO2.h"
#include "ImageSaveOptions.h"

class AbortTester;
class TiffHandle;

namespace Exiv2
{
class Image;
}

// The reader and writer of TIFF files, over libtiff.
//
// Reading: 8-bit and 16-bit grey, RGB and RGB with alpha, and 32-bit float
// grey and RGB, are read line by line straight into the buffer; tiled, YCbCr
// and other layouts libtiff can convert go through its RGBA interface as
// 8-bit RGB with alpha. Alpha comes back straight (associated alpha is
// divided out). The ICC profile travels with the buffer. A sized request may
// be answered from the file's thumbnail resource. Headers are checked before
// anything is allocated.
//
// Writing: 8-bit, 16-bit and float buffers as one image directory in strips,
// uncompressed or Deflate (or the lossless codec of a TIFF source kept as it
// was), with the ICC profile, size, resolution and
// program name; the source's metadata is carried over with Exiv2. The
// destination is replaced only by a finished file: every failure and every
// abort leave an existing file as it was.
class TiffImageIO2 : public ImageIO2
{
public:
    explicit TiffImageIO2(const QString& path);
    ~TiffImageIO2() override;

    // Reads the file under the process-wide lock of its path and makes the
    // result upright.
    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    ReadImageResult readFullSizeMask(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    ReadImageResult readMask(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // ImageWidth and ImageLength; applyOrientation is ignored.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;

    // The item does not expose its file here, so the image is written with
    // the program's own tags only.
    WriteImageResult writeImageWithItemMetadata(BFImageBufferPtr image,
                                                const MediaItem& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    // The thumbnails are made on another thread while the strips are coded.
    WriteImageResult writeImageMakingThumbnails(BFImageBufferPtr image, const MediaItem& source,
                                                const ThumbnailMaker& makeThumbnails, const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImage(BFImageBufferPtr image,
                                const QString& destination,
                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    // Carries the source file's metadata over (GPS removed when the options
    // say so, stale thumbnails replaced by the given ones).
    WriteImageResult writeImageWithFileMetadata(BFImageBufferPtr image,
                                                const FilePathString& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;

    bool hasMask() override;
    void setSaveOptions(const ImageSaveOptions& options) override;

    const ImageSaveOptions& saveOptions() const { return m_saveOptions; }

    // A file or bytes in memory, decoded. The output is cleared unless the
    // read succeeded. No orientation is applied: the buffer carries the
    // file's orientation code.
    static ReadImageResult readTiffFile(const QString& path, BFImageBufferPtr& output,
                                        const ReadImageOptions& options);
    static ReadImageResult readTiffFromMemory(const QByteArray& data, BFImageBufferPtr& output,
                                              const ReadImageOptions& options);
    // Decodes the current directory of an open handle. On failure or abort
    // the output may hold a partly filled buffer, which must not be used.
    static ReadImageResult decodeTiff(TiffHandle& handle, BFImageBufferPtr& output,
                                      const ReadImageOptions& options);

    // Writes image to destination. sourcePath names the file the metadata
    // came from (may be empty); metadata may be null. When metadata is given
    // the program stamps orientation, size, resolution and (unless
    // metadataStripping is set) its name into it before copying it over.
    // finishMetadata, when given, runs once the pixels are encoded, before
    // the metadata is copied over.
    static WriteImageResult writeTiffFile(const BFImageBufferPtr& image, const QString& destination,
                                          const QString& sourcePath, Exiv2::Image* metadata,
                                          const ImageSaveOptions& options, AbortTester* abortTester,
                                          const std::function<void()>& finishMetadata = {});

    // "Lumivane Software Lumivane X7".
    static QString softwareText();
    // The libtiff compression that writing with options uses, before the
    // "ORIGINAL" rule looks at the source.
    static int compressionForText(const QString& text);
    // Rows per strip for a compression and an image row of rowBytes bytes.
    static uint32_t rowsPerStrip(int compression, int64_t rowBytes, uint32_t length);

private:
    // The item's output metadata and the path of its source; the failure to
    // return when the source's metadata cannot be read.
    std::optional<WriteImageResult> prepareItemMetadata(const MediaItem& source, const QString& destination,
                                                        std::unique_ptr<Exiv2::Image>& metadata,
                                                        QString& sourcePath) const;

    ImageSaveOptions m_saveOptions;
};
