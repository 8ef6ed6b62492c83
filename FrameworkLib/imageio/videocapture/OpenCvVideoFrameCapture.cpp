#include "OpenCvVideoFrameCapture.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <opencv2/videoio/registry.hpp>

#include <limits>

OpenCvVideoFrameCapture::OpenCvVideoFrameCapture(const std::string& path)
{
    try {
        // FFmpeg alone where it is there: when it refuses a damaged file, the
        // catch-all order goes on to GStreamer, whose pipeline can wait for
        // ever on a cut file.
        const int api = cv::videoio_registry::hasBackend(cv::CAP_FFMPEG) ? int(cv::CAP_FFMPEG) : int(cv::CAP_ANY);
        capture_ = std::make_unique<cv::VideoCapture>(path, api);
    } catch (...) {
        capture_.reset();
    }
}

OpenCvVideoFrameCapture::~OpenCvVideoFrameCapture() = default;

bool OpenCvVideoFrameCapture::isOpened() const
{
    try {
        return capture_ && capture_->isOpened();
    } catch (...) {
        return false;
    }
}

double OpenCvVideoFrameCapture::property(int id) const
{
    try {
        return capture_ ? capture_->get(id) : -1.0;
    } catch (...) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double OpenCvVideoFrameCapture::frameWidth() const
{
    return property(cv::CAP_PROP_FRAME_WIDTH);
}

double OpenCvVideoFrameCapture::frameHeight() const
{
    return property(cv::CAP_PROP_FRAME_HEIGHT);
}

bool OpenCvVideoFrameCapture::read(cv::Mat& frame)
{
    try {
        return capture_ && capture_->read(frame);
    } catch (...) {
        frame.release();
        return false;
    }
}
