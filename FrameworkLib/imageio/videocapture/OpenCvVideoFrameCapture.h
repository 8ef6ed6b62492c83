/*
 * Adapts cv::VideoCapture to the VideoFrameCapture interface.
 */
#pragma once

#include "VideoFrameCapture.h"

#include <memory>
#include <string>

namespace cv {
class VideoCapture;
}

// A video file opened with OpenCV's VideoCapture.
class OpenCvVideoFrameCapture : public VideoFrameCapture
{
public:
    explicit OpenCvVideoFrameCapture(const std::string& path);
    // Defined in the .cpp, where cv::VideoCapture is a complete type, as unique_ptr needs to
    // delete it.
    ~OpenCvVideoFrameCapture() override;

    bool isOpened() const override;
    double frameWidth() const override;
    double frameHeight() const override;
    bool read(cv::Mat& frame) override;

private:
    double property(int id) const;

    std::unique_ptr<cv::VideoCapture> capture_;
};
