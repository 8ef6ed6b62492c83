#pragma once

#include "CameraColorSpecParams.h"

#include <cstdint>

// A camera's (or an RGB space's) mapping to CIE XYZ under a chosen white, in
// single precision, after the DNG camera model: colour and optional forward
// matrices for up to two calibration illuminants, interpolated by the
// reciprocal correlated colour temperature of the white; linear Bradford
// adaptation to the D50 connection space; white points as (x, y) or as a
// temperature in kelvin with a tint (Robertson's isotemperature lines).
//
// A default-constructed specification has three channels, calibrations
// 2850 K and 6500 K, zero matrices and the fixed constants; the conversion
// helpers (temperature and tint, Bradford, normalisation, pseudo-inverse)
// read only those constants and may be used on it.
class CameraColorSpec
{
public:
    static constexpr float kTintScale = -3000.0f;

    CameraColorSpec();
    explicit CameraColorSpec(CameraColorSpecParams params);

    // Sets the white and recomputes cameraWhite, pcsToCamera and cameraToPCS.
    void setWhiteXY(float x, float y);

    // The colour matrix (4 x 3) and forward matrix (3 x 4, zero without
    // forward matrices) interpolated for the white (x, y).
    void findXYZtoCamera(float x, float y, float colorMatrix[12], float forwardMatrix[12]) const;

    // Robertson's method. xyToTemperatureTint ends by taking 1.819 K and
    // 9.596 off, which temperatureTintToXY does not add back: a round trip
    // moves the values by those amounts, so stored slider values must not be
    // passed through both.
    void temperatureTintToXY(float temperature, float tint, float xy[2]) const;
    void xyToTemperatureTint(float x, float y, float* temperature, float* tint) const;

    // Row-major 3 x 3 linear Bradford adaptation of XYZ from white1 to white2.
    void mapWhiteMatrix(float const white1[2], float const white2[2], float result[9]) const;
    // Scales a 4 x 3 matrix by 1 / its largest row sum when that is positive
    // and more than 1 % away from 1.
    void normalizeColorMatrix(float matrix[12]) const;
    // (A^T A)^-1 A^T of the first count rows of a 4 x 3 matrix, into 3 rows
    // of 4 (the fourth column 0 for count 3). False, result untouched, for
    // count outside 1..4 or a singular A^T A.
    bool pseudoInverse(float const matrix[12], float result[12], int count) const;

    // XYZ of a chromaticity with Y = 1, x and y kept inside the diagram.
    static void xyToXYZ(float x, float y, float xyz[3]);

    int32_t channels = 3;
    float temperature1 = 2850.0f;
    float temperature2 = 6500.0f;
    float colorMatrix1[12] = {};
    float colorMatrix2[12] = {};
    float forwardMatrix1[12] = {};
    float forwardMatrix2[12] = {};
    bool twoIlluminants = true;
    bool hasForwardMatrices = false;
    float whiteXY[2] = {};
    float cameraWhite[4] = {};
    float cameraToPCS[12] = {};
    float pcsToCamera[12] = {};
    float reductionHint[12] = {1, 1, -1, 0, 1, 0, 0, 0, 1, 1, 0, -1};
    float pcsWhiteXY[2] = {0.345669f, 0.358496f};
};
