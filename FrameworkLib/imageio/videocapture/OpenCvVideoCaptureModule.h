#pragma once

#include "VideoCaptureModule.h"

// The video capture module over OpenCV's videoio.
class OpenCvVideoCaptureModule : public VideoCaptureModule
{
public:
    std::unique_ptr<VideoFrameCapture> open(const std::string& path) const override;
    std::vector<std::string> backendNames() const override;
    VideoFileDiagnosis diagnose(const std::string& path) const override;
};
