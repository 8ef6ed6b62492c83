/*
 * Implements the video module over OpenCV: a host calls the exported lvVideoCaptureModule and uses
 * the returned object to open files, list back ends or diagnose a file. The catch blocks turn
 * exceptions into results: null, the names gathered so far, or a failure text.
 */
#include "OpenCvVideoCaptureModule.h"
#include "OpenCvVideoFrameCapture.h"

#include <opencv2/videoio.hpp>
#include <opencv2/videoio/registry.hpp>

#include <exception>

std::unique_ptr<VideoFrameCapture> OpenCvVideoCaptureModule::open(const std::string& path) const
{
    try {
        return std::make_unique<OpenCvVideoFrameCapture>(path);
    } catch (...) {
        return nullptr;
    }
}

std::vector<std::string> OpenCvVideoCaptureModule::backendNames() const
{
    std::vector<std::string> names;
    try {
        for (const cv::VideoCaptureAPIs api : cv::videoio_registry::getBackends())
            names.push_back(cv::videoio_registry::getBackendName(api));
    } catch (...) {
    }
    // When a call throws midway, the names gathered before it are still returned.
    return names;
}

VideoFileDiagnosis OpenCvVideoCaptureModule::diagnose(const std::string& path) const
{
    VideoFileDiagnosis diagnosis;
    try {
        cv::VideoCapture capture(path);
        diagnosis.opened = capture.isOpened();
        diagnosis.openChecked = true;
        if (!diagnosis.opened)
            return diagnosis;
        const double width = capture.get(cv::CAP_PROP_FRAME_WIDTH);
        const double height = capture.get(cv::CAP_PROP_FRAME_HEIGHT);
        const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
        // Stored only after all three reads, so a throw in one of them leaves the zeros and
        // sizeRead false.
        diagnosis.width = width;
        diagnosis.height = height;
        diagnosis.frameCount = count;
        diagnosis.sizeRead = true;
        cv::Mat frame;
        if (capture.read(frame) && !frame.empty() && frame.type() == CV_8UC3)
            diagnosis.frame = frame;
        // Set even when no frame was kept, so an empty frame with frameChecked true means the read
        // gave nothing of the wanted type.
        diagnosis.frameChecked = true;
    } catch (const cv::Exception& error) {
        diagnosis.failure = std::string("cv::Exception: ") + error.what();
    } catch (const std::exception& error) {
        diagnosis.failure = std::string("std::exception: ") + error.what();
    }
    return diagnosis;
}

extern "C" __attribute__((visibility("default"))) const VideoCaptureModule* lvVideoCaptureModule()
{
    static const OpenCvVideoCaptureModule module;
    return &module;
}
