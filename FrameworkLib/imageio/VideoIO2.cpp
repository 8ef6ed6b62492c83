/*
 * Opens a capture through the module in the constructor, decodes one frame on the first
 * readImage() and serves later reads from copies of it. Size queries use the capture's properties
 * and leave the frame alone. Without the module capture_ stays null, and isOpen() turns both reads
 * away before they touch it.
 */
#include "VideoIO2.h"
#include "ColorManager.h"

#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"
#include "VideoCaptureModule.h"
#include "VideoCaptureModuleLoader.h"

#include <QByteArray>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <new>
#include <string>

namespace {

namespace Reason = ReadImageFailReason;
namespace Info = ReadImageFailInfo;

// A capture property as a size, or -1 when it is not a usable count.
int propertyAsSize(double value)
{
    // Tested before the cast, since converting NaN or a double beyond int's range is undefined.
    // 1920.0 gives 1920, while -1.0 and 3e9 give -1.
    if (!std::isfinite(value) || value < 0.0 || value > 2147483647.0)
        return -1;
    return int(value);
}

} // namespace

VideoIO2::VideoIO2(const QString& p)
    : ImageIO2(p)
    , frame_(std::make_unique<cv::Mat>())
{
    if (const VideoCaptureModule* module = VideoCaptureModuleLoader::module()) {
        const QByteArray name = path.toUtf8();
        capture_ = module->open(std::string(name.constData(), size_t(name.size())));
    }
}

// Defined here, where the types held by the unique_ptr members are complete, as their deleters
// need.
VideoIO2::~VideoIO2() = default;

void VideoIO2::setSaveOptions(const ImageSaveOptions& options)
{
    saveOptions_ = options;
}

bool VideoIO2::isOpen() const
{
    return capture_ && capture_->isOpened();
}

ReadImageResult VideoIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    if (!isOpen())
        return result;
    const int width = propertyAsSize(capture_->frameWidth());
    const int height = propertyAsSize(capture_->frameHeight());
    // The caller's size is left as it was when either dimension is unusable.
    if (width < 0 || height < 0)
        return result;
    size = QSize(width, height);
    result.set(GenericResultCode::Succeeded);
    return result;
}

ReadImageResult VideoIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    output.reset();
    if (!isOpen())
        return result;
    // Asked once, before decoding; a frame already being fetched is not interrupted.
    if (options.progress && options.progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    // Another capture read would move on to the next frame, so the flag is set even after a
    // failure: the empty frame then stands for it and is not retried.
    if (!frameRead_) {
        try {
            if (!capture_->read(*frame_))
                frame_->release();
            // OpenCV delivers BGR. The swap is done in place inside this branch, because repeating
            // it on a later read would turn the colours back.
            if (!frame_->empty())
                cv::cvtColor(*frame_, *frame_, cv::COLOR_BGR2RGB);
        } catch (...) {
            frame_->release();
        }
        frameRead_ = true;
    }
    // Only whole 8-bit three-channel frames are taken.
    if (frame_->empty() || frame_->type() != CV_8UC3 || frame_->dims != 2 || frame_->cols <= 0 ||
        frame_->rows <= 0)
        return result;
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    if (int64_t(frame_->cols) * int64_t(frame_->rows) > kMaxPixels)
        return result;

    PixelOrganization organization(ColorModelRGB, 3, false);
    setImageOrientationCode(organization, options.orientation);
    organization.SetColorSpace(ColorManager::kSRGB);
    try {
        // Each read hands out its own copy of the kept frame, which the buffer
        // keeps alive after this object is gone.
        std::shared_ptr<cv::Mat> pixels = std::make_shared<cv::Mat>(frame_->clone());
        // Bytes from one row to the next. A clone has no gaps, so a 1920 x 1080 frame has a step
        // of 5760 and a buffer of 6220800 bytes.
        const int64_t step = int64_t(pixels->step[0]);
        output = std::make_shared<BFImageBuffer>(pixels->data, uint64_t(step) * uint64_t(pixels->rows),
                                                 IntRect(0, 0, pixels->cols, pixels->rows), int(step), 1,
                                                 organization, pixels);
    } catch (const std::bad_alloc&) {
        output.reset();
        result.fail(Reason::Unavailable, Info::OutOfMemory);
        return result;
    } catch (...) {
        output.reset();
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    result.set(GenericResultCode::Succeeded);
    finishRead(result, output, options);
    return result;
}

// Needs no open video, but loads the module if nothing has done so yet.
QStringList VideoIO2::backendNames()
{
    QStringList names;
    if (const VideoCaptureModule* module = VideoCaptureModuleLoader::module())
        for (const std::string& name : module->backendNames())
            names.append(QString::fromStdString(name));
    return names;
}
