#pragma once

#include <cstdint>

// A distortion calibration of one camera (or one camera and lens) at one
// focal length. Lengths are fractions of the calibrated frame's longer side;
// cy is measured in a square of that side centred on the frame.
struct CameraDistortionRecord
{
    float focalLength = 0;
    float cropFactor = 0;
    int32_t width = 0;
    int32_t height = 0;
    float fx = 0;
    float fy = 0;
    float cx = 0;
    float cy = 0;
    float kr0 = 0;
    float kr1 = 0;
    float kr2 = 0;
    float kr3 = 0;
    float kt0 = 0;
    float kt1 = 0;
    // Scale about the centre applied after the distortion.
    float scale = 0;
    // 0: no distortion; 1: rectilinear polynomial.
    int32_t model = 0;
};
