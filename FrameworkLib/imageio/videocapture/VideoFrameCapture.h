#pragma once

namespace cv {
class Mat;
}

// One opened video file of the video capture module. No call throws.
class VideoFrameCapture
{
public:
    virtual ~VideoFrameCapture() = default;

    virtual bool isOpened() const = 0;
    // The frame size the container states, as the capture reports it (not
    // checked).
    virtual double frameWidth() const = 0;
    virtual double frameHeight() const = 0;
    // The next frame in BGR order; false, and the frame untouched or
    // emptied, when there is none.
    virtual bool read(cv::Mat& frame) = 0;
};
