#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "BFImageBuffer.h"
#include "FilePathString.h"
#include "ImageSaveOptions.h"
#include "ReadImageOptions.h"
#include "ReadImageResult.h"
#include "ThumbnailData.h"
#include "WriteImageResult.h"

class MediaItem;
class ProgressAbortDelegate;
class QImage;

// The reader and writer of one image file. An object is bound to one path at
// construction (empty for writers made by type, or one of the host
// pseudo-paths); each read or write creates its own object, and objects are
// not shared between threads. Every operation reports through its result and
// never throws; a read that does not succeed delivers no image.
class ImageIO2
{
public:
    // The image and the mask handed over by the host plug-in.
    static const QString kHostImagePath;      // "::VUDIVODER_SINGLE_IMAGE::"
    static const QString kHostImageMaskPath;  // "::VUDIVODER_SINGLE_IMAGE_MASK::"
    // Header checks refuse images with more pixels than this.
    static constexpr int64_t kMaxPixels = 600000000;

    explicit ImageIO2(const QString& path);
    virtual ~ImageIO2();
    ImageIO2(const ImageIO2&) = delete;
    ImageIO2& operator=(const ImageIO2&) = delete;

    // ---- Reading
    // Forwards to readImage.
    virtual ReadImageResult read(BFImageBufferPtr& output, const ReadImageOptions& options);
    virtual ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) = 0;
    // Unsupported here: clears the output, {Failed, 0, 0, 0}.
    virtual ReadImageResult readFullSizeMask(BFImageBufferPtr& output, const ReadImageOptions& options);
    virtual ReadImageResult readMask(BFImageBufferPtr& output, const ReadImageOptions& options);
    // applyOrientation swaps width and height for orientations 5 to 8 where a
    // reader honours it. Unsupported here: {Failed, 0, 0, 0}.
    virtual ReadImageResult readImageSize(QSize& size, bool applyOrientation);
    // Off, a size read trusts the header where a reader would otherwise
    // check the image data as well (so that a size is given only for a file
    // a whole read takes): for a caller whose next read of the image
    // judges them anyway. On unless set.
    void setSizeReadChecksData(bool checks) { sizeReadChecksData = checks; }

    // ---- Writing; readers that cannot write return {Failed, 0, 0, 0}.
    virtual WriteImageResult writeImageWithItemMetadata(BFImageBufferPtr image,
                                                        const MediaItem& source,
                                                        const ThumbnailDataList& thumbnails,
                                                        const QString& destination,
                                                        std::shared_ptr<ProgressAbortDelegate> progress);
    // The same with the thumbnails made by makeThumbnails, which a writer
    // may call on another thread while it encodes the pixels; it is done
    // before this returns. Here: made first, then written as above.
    using ThumbnailMaker = std::function<ThumbnailDataList()>;
    virtual WriteImageResult writeImageMakingThumbnails(BFImageBufferPtr image, const MediaItem& source,
                                                        const ThumbnailMaker& makeThumbnails,
                                                        const QString& destination,
                                                        std::shared_ptr<ProgressAbortDelegate> progress);
    // Without metadata.
    virtual WriteImageResult writeImage(BFImageBufferPtr image,
                                        const QString& destination,
                                        std::shared_ptr<ProgressAbortDelegate> progress);
    virtual WriteImageResult writeImageWithFileMetadata(BFImageBufferPtr image,
                                                        const FilePathString& source,
                                                        const ThumbnailDataList& thumbnails,
                                                        const QString& destination,
                                                        std::shared_ptr<ProgressAbortDelegate> progress);

    virtual bool hasMask();
    // True only for the host's image handed over together with a selection.
    virtual bool hasHostSelection();
    // Whether the writer stores the thumbnails it is handed; one that makes
    // its own (or stores none) is not handed any.
    virtual bool usesThumbnails() const { return true; }
    // Writers keep a copy; the base ignores it.
    virtual void setSaveOptions(const ImageSaveOptions& options);
    // Raw colour facts; the base knows none: false, outputs untouched.
    virtual bool readWhiteXY(double& x, double& y);
    virtual bool readCameraNeutral(double& r, double& g, double& b);

    // ---- Factories
    // The reader of a path: the host reader for the two pseudo-paths (exact
    // text), the Qt reader for Qt resources (":/"), otherwise by file type;
    // null when no implementation takes the path.
    static std::shared_ptr<ImageIO2> create(const QString& path);
    // A writer with an empty path for a file-type code; null when there is none.
    static std::shared_ptr<ImageIO2> createForType(int fileType);
    // Reads path with the default options; the output is cleared unless the
    // read succeeded. A path no reader takes gives {Failed, 0, Unavailable, 0}.
    static ReadImageResult readImageFile(const QString& path, BFImageBufferPtr& output);

    // ---- Buffers to files and QImage
    // Writes a buffer of any layout as a file of the given type, converting it
    // first into the layouts the writers take: interleaved RGB, 8 bits, or 16
    // bits for TIFF (type 4), which also keeps a fourth channel.
    static WriteImageResult writeImageFile(const BFImageBuffer& image, const QString& path, int fileType);
    static WriteImageResult writeBufferToFile(const BFImageBuffer& image, const QString& path, int fileType);
    // The buffer as a QImage, sharing its memory where the layout allows (the
    // caller keeps the buffer alive as long as it uses the image); null for
    // layouts it does not handle (gray with alpha, 16-bit RGB, float, planar).
    static std::shared_ptr<QImage> toQImage(BFImageBufferPtr image);

    // ---- Thumbnail image resources ("8BIM" blocks)
    // Appends one thumbnail resource holding jpeg to output; true.
    static bool encode8BIM(const QByteArray& jpeg, int width, int height, QByteArray& output);
    // Walks the resource blocks of data for a thumbnail resource and decodes
    // the first that qualifies (with requireRequestedSize, only one covering
    // the requested size); true when a thumbnail was decoded into output.
    static bool decode8BIM(const QByteArray& data,
                           BFImageBufferPtr& output,
                           const ReadImageOptions& options,
                           bool requireRequestedSize);

    // ---- For implementations
    // The common end of readImage: when result succeeded, applies the
    // orientation stored in output (the result is upright with orientation 1)
    // and turns an empty outcome into Aborted or Failed; when it failed,
    // clears the output.
    static void finishRead(ReadImageResult& result, BFImageBufferPtr& output, const ReadImageOptions& options);
    // Whether a read of path that holds bytes while it decodes keeps within
    // the options' memory budget; when it does not, result fails (SizeLimit,
    // OverMemoryBudget) with the reason in its detail, and the file is
    // noted as refused by the budget, not as unreadable.
    static bool fitsMemoryBudget(const QString& path, uint64_t bytes, const ReadImageOptions& options,
                                 ReadImageResult& result);
    // Why a read needing bytes does not fit budget bytes, in the program's words.
    static QString memoryBudgetReason(uint64_t bytes, uint64_t budget);
    // The failed write of destination whose source's metadata cannot be
    // read (why, in words), with a log line naming both.
    static WriteImageResult unreadableSourceMetadata(const QString& source, const QString& why,
                                                     const QString& destination);

    const QString path;

protected:
    bool sizeReadChecksData = true;
};

using ImageIO2Ptr = std::shared_ptr<ImageIO2>;
