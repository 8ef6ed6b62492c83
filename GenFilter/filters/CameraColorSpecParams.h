#pragma once

#include <cstdint>

// What a camera colour specification is built from: one or two calibration
// illuminants with their XYZ-to-camera colour matrices (row k = camera
// channel k; row 3 zero for three-channel cameras) and optional
// camera-to-XYZ forward matrices (row j = XYZ component j).
struct CameraColorSpecParams
{
    int32_t channels = 3;
    float calibrationTemperature1 = 0.0f;
    float calibrationTemperature2 = 0.0f;
    float colorMatrix1[12] = {};
    float colorMatrix2[12] = {};
    float forwardMatrix1[12] = {};
    float forwardMatrix2[12] = {};
    // Not read: the specification decides this from the two temperatures.
    bool twoIlluminants = false;
    bool hasForwardMatrices = false;
};
