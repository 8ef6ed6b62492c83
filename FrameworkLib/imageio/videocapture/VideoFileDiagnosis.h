#pragma once

#include <opencv2/core.hpp>

#include <string>

// How far a diagnosis of one video file got with OpenCV's default back-end
// order, step by step; an exception ends it at the step it came from.
struct VideoFileDiagnosis
{
    bool openChecked = false;
    bool opened = false;
    // The stated frame size and frame count, all three read.
    bool sizeRead = false;
    double width = 0;
    double height = 0;
    double frameCount = 0;
    // The first frame was asked for; `frame` holds it in BGR order when it is
    // a whole 8-bit three-channel frame, else it is empty.
    bool frameChecked = false;
    cv::Mat frame;
    // "cv::Exception: …" or "std::exception: …" when one ended the diagnosis.
    std::string failure;
};
