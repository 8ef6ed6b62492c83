#pragma once

#include "FileOp.h"
#include "ImageSaveOptions.h"
#include "MediaItem.h"
#include "ThumbnailData.h"
#include "WriteImageResult.h"

#include <QString>

#include <memory>

class BFImageBuffer;

// Writes one rendered image to one file through the writer of the file's
// type, with the item's metadata and, for large images, an embedded JPEG
// preview. The outcome goes back only through `result`, whose write path is
// the file the writer made: the one asked for, or the next free name beside
// it when the options keep existing files and the name was taken meanwhile;
// a failed write comes with why, in the words of its log line.
// The image is handed to the file's writer, which may let it go as soon as
// it is coded: the worker keeps no reference of its own, and `result` carries
// the image only when the write stopped before the writer took it.
class ImageIOWriteThreadWorker : public FileOp
{
    Q_OBJECT

public:
    ImageIOWriteThreadWorker(const QString& readPath, const QString& writePath, const ImageSaveOptions& options,
                             std::shared_ptr<BFImageBuffer> image, MediaItemPtr item, WatcherPtr watcher);

    bool showsProgressNotification() const override { return false; }
    bool mayEjectDevices() const override { return false; }
    bool countsAsOperation() const override { return false; }

    // Images above this many pixels get an embedded preview.
    static constexpr long long kPreviewPixelThreshold = 1440000;
    // The preview of a JPEG export is kept at most this large.
    static constexpr int kJpegPreviewByteLimit = 60000;
    // The preview quality loop stops here.
    static constexpr int kLowestPreviewQuality = 10;

    // The embedded preview of an image: none at or below the threshold; a
    // JPEG within 500 x 500 at the export's quality (lowered in steps of 10
    // until it fits the byte limit) for JPEG exports, else 1200 x 1200 at 100.
    static ThumbnailDataList makePreview(const std::shared_ptr<BFImageBuffer>& image, const ImageSaveOptions& options);

signals:
    // failure: why the file was not written, in words; empty on success.
    void result(QString read_path, QString write_path, MediaItemPtr mi, std::shared_ptr<BFImageBuffer> image_buffer,
                bool result, QString failure);

protected:
    void execute() override;

private:
    bool write(int type);
    // The words of a write failure for the log.
    static QString failureText(const WriteImageResult& written);

    QString readPath_;
    QString writePath_;
    QString writtenPath_;
    QString failure_;
    ImageSaveOptions options_;
    std::shared_ptr<BFImageBuffer> image_;
    MediaItemPtr item_;
};
