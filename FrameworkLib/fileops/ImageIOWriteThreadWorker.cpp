/*
 * Writes one rendered image to a file on the worker's own thread and reports the outcome in one
 * signal. execute() finds the type from the path and wraps write(), so that exceptions also end as
 * a failure text. write() prepares the preview maker and the sample depth, takes the path locks,
 * pauses the watcher and hands the image to the writer of that type. Since the image is moved away
 * there, nothing after that call may use it.
 */
#include "ImageIOWriteThreadWorker.h"

#include "AppEnvironment.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "FileTypes.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "JpegImageIO2.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "PathLock.h"
#include "PipelineRunHelpers.h"
#include "SharedFolderLinks.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdint>

namespace {

// For this type no folder is made or announced and no preview is prepared.
constexpr int kHostImageType = 6;
// The file types whose samples may have 16 bits.
constexpr int kTiffType = 4;
constexpr int kPsdType = 9;

// A render has no more bits than its source: a JPEG's gives 8. A TIFF or
// PSD chosen at 16 bits is written at 16, each sample widened to the whole
// 16-bit range (v * 257 for 8-bit full scale), so that the file has the
// depth its export asked for. An export in the original format keeps the
// depth of its render.
std::shared_ptr<BFImageBuffer> atChosenDepth(std::shared_ptr<BFImageBuffer> image, const ImageSaveOptions& options,
                                             int type)
{
    // The type chosen in the options must also be the type of the path being written; otherwise
    // the image keeps its depth.
    const bool chosen = options.fileType == type && (type == kTiffType || type == kPsdType);
    if (!image || image->bytesPerSample != 1 || options.bytesPerChannel != 2 || !chosen)
        return image;
    auto wide = std::make_shared<BFImageBuffer>(image->organization, image->area, 2, image->userFlag);
    wide->maxValue = 65535;
    // The sample value that stands for full scale; 255 is used when the image does not name one.
    const int full = image->maxValue > 0 ? image->maxValue : 255;
    uint16_t widened[256];
    // Adding full / 2 rounds to the nearest value. With a full scale of 100, sample 50 gives
    // (3276750 + 50) / 100 = 32768, and samples above 100 are capped at 65535. The largest
    // product, 255 * 65535, fits an int. The table spares a division for each sample.
    for (int v = 0; v < 256; ++v)
        widened[v] = uint16_t(std::min(65535, (v * 65535 + full / 2) / full));
    const IntRect& a = image->area;
    const int channels = image->organization.totalChannels;
    // Right and bottom are exclusive. Both buffers cover the same area, so the same coordinates
    // address the same sample in each.
    for (int y = a.top; y < a.bottom; ++y) {
        for (int x = a.left; x < a.right; ++x) {
            for (int c = 0; c < channels; ++c)
                *TypedSample<uint16_t>(*wide, x, y, c) = widened[*TypedSample<uint8_t>(*image, x, y, c)];
        }
    }
    return wide;
}

// An 8-bit RGB copy without alpha in sRGB, for the JPEG encoder.
std::shared_ptr<BFImageBuffer> toEightBitRgb(const std::shared_ptr<BFImageBuffer>& image)
{
    // Such an image comes back as the same shared buffer, not as a copy.
    if (image->bytesPerSample == 1 && !image->organization.hasAlpha)
        return image;
    PixelOrganization target(ColorModelRGB, 3, false);
    target.SetColorSpace(ColorManager::kSRGB);
    ColorManager::ColorProfilePtr profile = ColorManager::instance().profileFor(target);
    return RunOutputPipeline(image, image->area, 0, 255, target, profile, QThread::idealThreadCount(), true);
}

} // namespace

ImageIOWriteThreadWorker::ImageIOWriteThreadWorker(const QString& readPath, const QString& writePath,
                                                   const ImageSaveOptions& options,
                                                   std::shared_ptr<BFImageBuffer> image, MediaItemPtr item,
                                                   WatcherPtr watcher)
    : FileOp(QStringLiteral("FOImageIOWriteThreadWorker"), new QThread, std::move(watcher))
    , readPath_(readPath)
    , writePath_(writePath)
    , options_(options)
    , image_(std::move(image))
    , item_(std::move(item))
{
}

// Static and free of worker state, so it can be called later through the maker that write() hands
// over. Any step that fails gives an empty list rather than an error.
ThumbnailDataList ImageIOWriteThreadWorker::makePreview(const std::shared_ptr<BFImageBuffer>& image,
                                                        const ImageSaveOptions& options)
{
    // Widened before multiplying, as the product of two int sides could overflow. 1200 x 1200 is
    // exactly 1440000 and gets no preview; 1600 x 1000 gets one.
    if (!image || static_cast<long long>(image->Width()) * image->Height() <= kPreviewPixelThreshold)
        return {};
    const bool jpeg = options.fileType == 3;
    const QSize box = jpeg ? QSize(500, 500) : QSize(1200, 1200);
    int quality = jpeg ? options.jpegQuality : 100;
    IntRect fitted;
    double scale = 1.0;
    MediaCache::scaleRectToFit(image->area, box, fitted, scale, false);
    auto resized = RunResizePipeline(image, image->area, fitted, fitted, QThread::idealThreadCount(), nullptr);
    if (!resized)
        return {};
    // Converted after the resize, so that only the preview's few pixels go through the colour
    // conversion.
    resized = toEightBitRgb(resized);
    if (!resized)
        return {};
    QByteArray stream;
    if (!JpegImageIO2::encodeJpegToMemory(stream, resized, quality).Succeeded())
        return {};
    // Lower the quality until the stream fits, never below the floor.
    while (jpeg && stream.size() > kJpegPreviewByteLimit && quality - 10 >= kLowestPreviewQuality) {
        // From quality 85 the steps are 75, 65 and so on down to 15; the next would be 5, below
        // the floor, so the loop ends and the last stream is used whatever its size. Each try
        // encodes the same resized pixels again, so losses do not add up.
        quality -= 10;
        QByteArray smaller;
        if (!JpegImageIO2::encodeJpegToMemory(smaller, resized, quality).Succeeded())
            return {};
        stream = smaller;
    }
    return {ThumbnailData{resized->Width(), resized->Height(), stream}};
}

// An exception must not leave the work body, so both handlers turn it into a failure text, and
// `result` is emitted on success and failure alike.
void ImageIOWriteThreadWorker::execute()
{
    const int type = fileTypeForPath(writePath_);
    bool success = false;
    try {
        success = write(type);
    } catch (const std::exception& error) {
        failure_ = QString::fromLocal8Bit(error.what());
        LogToConsole(QStringLiteral("Writing %1 failed: %2").arg(writePath_, failure_));
    } catch (...) {
        failure_ = QStringLiteral("the writer failed");
        LogToConsole(QStringLiteral("Writing %1 failed").arg(writePath_));
    }
    // Makes sure that a failure never arrives with an empty text, which the receiver would read as
    // success.
    if (!success && failure_.isEmpty())
        failure_ = QStringLiteral("the writer failed");
    // The written path replaces the requested one only after a success, and only when the writer
    // gave one.
    emit result(readPath_, success && !writtenPath_.isEmpty() ? writtenPath_ : writePath_, item_, image_, success,
                success ? QString() : failure_);
}

// Goes from the most telling reason to the least: a cancel first, then the writer's own words,
// then the general codes.
QString ImageIOWriteThreadWorker::failureText(const WriteImageResult& written)
{
    if (written.code == GenericResultCode::Aborted)
        return QStringLiteral("cancelled");
    if (!written.failureDetail.isEmpty())
        return written.failureDetail;
    if (written.failReason == WriteImageFailReason::Encoder)
        return QStringLiteral("the encoder failed");
    return written.failInfo == WriteImageFailInfo::NotWritable ? QStringLiteral("the file cannot be written there")
                                                                : QStringLiteral("the file cannot be made there");
}

// Each way of returning false sets failure_ first, which execute() then passes on.
bool ImageIOWriteThreadWorker::write(int type)
{
    std::shared_ptr<ImageIO2> writer = ImageIO2::createForType(type);
    if (!writer || !image_ || !item_) {
        failure_ = writer ? QStringLiteral("no image") : QStringLiteral("no writer for this type");
        LogToConsole(QStringLiteral("Writing %1: %2").arg(writePath_, failure_));
        return false;
    }
    writer->setSaveOptions(options_);
    // The preview is made from the image as it is handed over; a writer may
    // make it while it encodes the pixels.
    ImageIO2::ThumbnailMaker makePreviews;
    // The maker holds its own reference to the image and a copy of the options, so it still works
    // after image_ has been moved away. It must be set up before the next step, which may replace
    // the image by a 16-bit one.
    if (type != kHostImageType && writer->usesThumbnails())
        makePreviews = [shown = image_, options = options_] { return makePreview(shown, options); };
    image_ = atChosenDepth(std::move(image_), options_, type);

    const bool toHost = writePath_ == ImageIO2::kHostImagePath;
    PathLock writeLock(writePath_);
    PathLock readLock(readPath_);
    // The host path is not a file and needs no lock. When source and destination are the same
    // path, one lock covers both. A false answer from either lock means that the operation was
    // cancelled while waiting.
    if (!toHost && (!lockPath(writeLock) || (readPath_ != writePath_ && !lockPath(readLock)))) {
        failure_ = QStringLiteral("cancelled while the file was in use");
        LogToConsole(QStringLiteral("Writing %1: %2").arg(writePath_, failure_));
        return false;
    }
    // Paused only once the locks are held, so a cancel during the wait leaves nothing to resume.
    suspendWatching(readPath_);
    suspendWatching(writePath_);
    bool success = false;
    const QFileInfo destination(writePath_);
    if (type != kHostImageType && !AppEnvironment::instance().makePath(destination.absolutePath())) {
        // Looked up only after the failure, to name a refused link as the reason where there is
        // one.
        const QString link = SharedFolderLinks::refusedLinkOn(destination.absolutePath());
        failure_ = link.isEmpty() ? QStringLiteral("the folder cannot be made")
                                  : QStringLiteral("the folder cannot be made: ") + SharedFolderLinks::refusal(link);
        LogToConsole(QStringLiteral("Writing %1: %2").arg(writePath_, failure_));
    } else {
        if (type != kHostImageType)
            emit folderAdded(destination.absolutePath());
        // The worker's reference to the image goes to the writer here, and image_ is empty from
        // then on, also when the write fails.
        const WriteImageResult written =
            writer->writeImageMakingThumbnails(std::move(image_), *item_, makePreviews, writePath_, nullptr);
        success = written.Succeeded();
        writtenPath_ = written.writtenPath;
        // File creation times cannot be set on this platform's file systems,
        // so the written file keeps the time of writing.
        if (!success) {
            failure_ = failureText(written);
            LogToConsole(QStringLiteral("Writing %1 failed: %2").arg(writePath_, failure_));
        }
        else if (!writtenPath_.isEmpty() && writtenPath_ != writePath_)
            LogToConsole(QStringLiteral("Writing %1: the name was taken meanwhile; written as %2")
                             .arg(writePath_, writtenPath_));
    }
    // Both the failed folder and the finished write come through here, so each pause above is
    // matched by a resume, in reverse order.
    resumeWatching(writePath_);
    resumeWatching(readPath_);
    return success;
}
