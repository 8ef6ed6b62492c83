/*
 * Holds the common part of the image readers and writers: the factories that pick an
 * implementation, the defaults for operations an implementation does not offer, and the shared end
 * of a read. A caller gets an object from create or createForType and calls it through the base;
 * an operation that is not overridden reports failure or false instead of throwing.
 * Implementations check their memory need with fitsMemoryBudget before decoding and pass the
 * decoded buffer through finishRead, which turns it upright and keeps result and output in
 * agreement.
 */
#include "ImageIO2.h"

#include <new>

#include "FileTypes.h"
#include "HEIFImageIO2.h"
#include "ImageIODNG.h"
#include "IImageOrientation.h"
#include "ImageOrientation.h"
#include "JpegImageIO2.h"
#include "LogToConsole.h"
#include "ProgressAbortDelegate.h"
#include "QImageIO2.h"
#include "QPSDImageIO.h"
#include "RawImageIO2.h"
#include "TiffImageIO2.h"
#include "UnreadableFiles.h"
#include "VideoIO2.h"
#include "VudivoderPluginImageIO2.h"

const QString ImageIO2::kHostImagePath = QStringLiteral("::VUDIVODER_SINGLE_IMAGE::");
const QString ImageIO2::kHostImageMaskPath = QStringLiteral("::VUDIVODER_SINGLE_IMAGE_MASK::");

ImageIO2::ImageIO2(const QString& p) : path(p) {}

ImageIO2::~ImageIO2() = default;

ReadImageResult ImageIO2::read(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    // Virtual, so an implementation that overrides just readImage serves read as well.
    return readImage(output, options);
}

ReadImageResult ImageIO2::readFullSizeMask(BFImageBufferPtr& output, const ReadImageOptions&)
{
    output.reset();
    return ReadImageResult();
}

ReadImageResult ImageIO2::readMask(BFImageBufferPtr& output, const ReadImageOptions&)
{
    output.reset();
    return ReadImageResult();
}

ReadImageResult ImageIO2::readImageSize(QSize&, bool)
{
    // The caller's size is left as it was, so it means nothing unless the result succeeded.
    return ReadImageResult();
}

WriteImageResult ImageIO2::writeImageWithItemMetadata(BFImageBufferPtr, const MediaItem&, const ThumbnailDataList&,
                                                      const QString&, std::shared_ptr<ProgressAbortDelegate>)
{
    return WriteImageResult();
}

WriteImageResult ImageIO2::writeImageMakingThumbnails(BFImageBufferPtr image, const MediaItem& source,
                                                      const ThumbnailMaker& makeThumbnails, const QString& destination,
                                                      std::shared_ptr<ProgressAbortDelegate> progress)
{
    // Calling an empty std::function throws, so a missing maker counts as no thumbnails.
    const ThumbnailDataList thumbnails = makeThumbnails ? makeThumbnails() : ThumbnailDataList();
    // Goes through the virtual call: a writer that overrides just writeImageWithItemMetadata gets
    // this entry too.
    return writeImageWithItemMetadata(std::move(image), source, thumbnails, destination, std::move(progress));
}

WriteImageResult ImageIO2::writeImage(BFImageBufferPtr, const QString&, std::shared_ptr<ProgressAbortDelegate>)
{
    return WriteImageResult();
}

WriteImageResult ImageIO2::writeImageWithFileMetadata(BFImageBufferPtr, const FilePathString&,
                                                      const ThumbnailDataList&, const QString&,
                                                      std::shared_ptr<ProgressAbortDelegate>)
{
    return WriteImageResult();
}

bool ImageIO2::hasMask()
{
    return false;
}

bool ImageIO2::hasHostSelection()
{
    return false;
}

void ImageIO2::setSaveOptions(const ImageSaveOptions&) {}

bool ImageIO2::readWhiteXY(double&, double&)
{
    return false;
}

bool ImageIO2::readCameraNeutral(double&, double&, double&)
{
    return false;
}

std::shared_ptr<ImageIO2> ImageIO2::create(const QString& path)
{
    if (path == kHostImagePath || path == kHostImageMaskPath)
        return std::make_shared<VudivoderPluginImageIO2>(path);
    // The host pseudo-paths begin with "::" and so never match this prefix; resources are taken
    // here before their file type is asked for.
    if (path.startsWith(QLatin1String(":/")))
        return std::make_shared<QImageIO2>(path);
    switch (fileTypeForPath(path)) {
    case 1:
    case 2:
        return std::make_shared<RawImageIO2>(path, true);
    case 3:
        return std::make_shared<JpegImageIO2>(path);
    case 4:
        return std::make_shared<TiffImageIO2>(path);
    case 5:
        return std::make_shared<QImageIO2>(path);
    case 7:
        return std::make_shared<ImageIODNG>(path);
    case 8:
        return std::make_shared<VideoIO2>(path);
    case 9:
        return std::make_shared<QPSDImageIO>(path);
    case 10:
        return std::make_shared<HEIFImageIO2>(path);
    default:
        return nullptr;
    }
}

std::shared_ptr<ImageIO2> ImageIO2::createForType(int fileType)
{
    // Differs from create in three codes: 7 gives the raw class instead of the DNG one, 6 gives
    // the host writer, which create reaches by path alone, and 8 (video) has no writer.
    switch (fileType) {
    case 1:
    case 2:
    case 7:
        return std::make_shared<RawImageIO2>(QString(), true);
    case 3:
        return std::make_shared<JpegImageIO2>(QString());
    case 4:
        return std::make_shared<TiffImageIO2>(QString());
    case 5:
        return std::make_shared<QImageIO2>(QString());
    case 6:
        return std::make_shared<VudivoderPluginImageIO2>(kHostImagePath);
    case 9:
        return std::make_shared<QPSDImageIO>(QString());
    case 10:
        return std::make_shared<HEIFImageIO2>(QString());
    default:
        return nullptr;
    }
}

ReadImageResult ImageIO2::readImageFile(const QString& path, BFImageBufferPtr& output)
{
    ReadImageResult result;
    std::shared_ptr<ImageIO2> reader = create(path);
    if (!reader) {
        result.fail(ReadImageFailReason::Unavailable);
    } else {
        result = reader->read(output, ReadImageOptions());
    }
    // Also drops a buffer the caller passed in, which would otherwise survive when no reader takes
    // the path.
    if (!result.Succeeded())
        output.reset();
    return result;
}

// Call it last, once the pixels are in output: the result may still change from success to failure
// here. Afterwards a success always comes with an image, and a failure with an empty output.
void ImageIO2::finishRead(ReadImageResult& result, BFImageBufferPtr& output, const ReadImageOptions& options)
{
    if (!result.Succeeded()) {
        output.reset();
        return;
    }
    if (!output) {
        // Never report success without an image.
        result.fail(ReadImageFailReason::Unavailable);
        return;
    }
    BFImageBufferPtr upright;
    // Orientation may allocate a second full image, so running out of memory is a real outcome
    // here. Reads promise not to throw, so every exception becomes a failed result, with lack of
    // memory told apart from other errors.
    try {
        upright = IImageOrientation::installed()->orient(output, options.progress);
    } catch (const std::bad_alloc&) {
        // The decoded image is not upright yet and must not go out with a failed result.
        output.reset();
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
        return;
    } catch (...) {
        output.reset();
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
        return;
    }
    output = upright;
    if (!output) {
        // The orientation run returns the same empty buffer for an abort and for a failure, so the
        // progress object, which may be null, decides which one is reported.
        const bool aborted = options.progress && options.progress->AbortRequested();
        result.set(aborted ? GenericResultCode::Aborted : GenericResultCode::Failed);
    }
}

bool ImageIO2::fitsMemoryBudget(const QString& path, uint64_t bytes, const ReadImageOptions& options,
                                ReadImageResult& result)
{
    // A budget of 0 means no limit, and a need exactly equal to the budget still fits.
    if (options.memoryBudget == 0 || bytes <= options.memoryBudget)
        return true;
    const QString why = memoryBudgetReason(bytes, options.memoryBudget);
    // Not the file's fault: a later real failure of it is told with its own
    // reason.
    UnreadableFiles::refusedByBudget(path, why);
    result.fail(ReadImageFailReason::SizeLimit, ReadImageFailInfo::OverMemoryBudget);
    result.failureDetail = why;
    return false;
}

QString ImageIO2::memoryBudgetReason(uint64_t bytes, uint64_t budget)
{
    // Rounds up to whole megabytes: a need of 1048577 bytes against a budget of 1048576 reads as 2
    // MB against 1 MB, where rounding down would show 1 MB for both.
    const auto megabytes = [](uint64_t value) { return QString::number((value + 1048575) / 1048576); };
    return QStringLiteral("decoding it needs %1 MB, more than the %2 MB of the Image RAM Cache")
        .arg(megabytes(bytes), megabytes(budget));
}

WriteImageResult ImageIO2::unreadableSourceMetadata(const QString& source, const QString& why,
                                                    const QString& destination)
{
    WriteImageResult result;
    // Must come before the log line, which takes its wording from the result's failureDetail.
    result.failForSourceMetadata(source, why);
    LogToConsole(QStringLiteral("%1 is not written: %2").arg(destination, result.failureDetail));
    return result;
}
