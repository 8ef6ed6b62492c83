#pragma once

#include "DngMatrix.h"

#include <string>

// The colour part of a DNG camera profile: the two calibration illuminants
// (EXIF light-source codes) with their XYZ-to-camera colour matrices, and the
// forward and reduction matrices carried beside them. A default profile has
// no matrices and illuminants 0 (unknown).
class DngCameraProfile
{
public:
    std::string calibrationSignature;
    int calibrationIlluminant1 = 0;
    int calibrationIlluminant2 = 0;
    DngMatrix colorMatrix1;
    DngMatrix colorMatrix2;
    DngMatrix forwardMatrix1;
    DngMatrix forwardMatrix2;
    DngMatrix reductionMatrix1;
    DngMatrix reductionMatrix2;
};
