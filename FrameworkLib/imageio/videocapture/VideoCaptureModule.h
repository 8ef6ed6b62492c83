#pragma once

#include "VideoFileDiagnosis.h"
#include "VideoFrameCapture.h"

#include <memory>
#include <string>
#include <vector>

// What the video capture module offers the program that loads it. No call
// throws.
class VideoCaptureModule
{
public:
    virtual ~VideoCaptureModule() = default;

    // The file opened with FFmpeg where that back end is there, else with
    // any; a capture that is not open when the file cannot be read, null
    // only when no capture could be made at all.
    virtual std::unique_ptr<VideoFrameCapture> open(const std::string& path) const = 0;
    // The names of the registered back ends, in the capture's order.
    virtual std::vector<std::string> backendNames() const = 0;
    // Opens the file with every back end in the default order and reads its
    // first frame, for the Debug menu.
    virtual VideoFileDiagnosis diagnose(const std::string& path) const = 0;
};

// The module's one exported symbol: a function returning its module object,
// which lives as long as the module stays loaded.
#define LV_VIDEO_CAPTURE_MODULE_ENTRY "lvVideoCaptureModule"
extern "C" {
using VideoCaptureModuleEntry = const VideoCaptureModule* (*)();
}
