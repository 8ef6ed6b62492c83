#pragma once

#include "DngMatrix.h"

// Linear ProPhoto (ROMM) RGB against the D50 profile connection space (XYZ).
class DngSpaceProPhoto
{
public:
    // Linear ProPhoto RGB to XYZ (D50); white (1, 1, 1) maps to D50.
    static const DngMatrix& matrixToPCS();
    // XYZ (D50) to linear ProPhoto RGB, the inverse of matrixToPCS.
    static const DngMatrix& matrixFromPCS();
};
