#pragma once

#include "DngMatrix.h"

class DngCameraProfile;
class DngNegative;

// The DNG colour model of one camera: XYZ-to-camera matrices for the
// profile's two calibration illuminants (each including the negative's
// analog balance and, when the calibration signatures agree, its camera
// calibration), interpolated by the reciprocal correlated colour
// temperature of a white point. Works with one matrix when the profile has
// only one, or when the illuminants' temperatures are unknown or equal.
class DngColorSpec
{
public:
    DngColorSpec(const DngNegative& negative, const DngCameraProfile& profile);
    // From XYZ-to-camera matrices and their calibration temperatures (K)
    // directly; the second matrix may be empty.
    DngColorSpec(const DngMatrix& matrix1, double temperature1, const DngMatrix& matrix2,
                 double temperature2);

    // False when the profile has no usable colour matrix (cameraChannels x 3,
    // with 3 or 4 channels) or it disagrees with the negative's channels.
    bool isValid() const { return m_valid; }
    int channels() const { return m_channels; }

    // Correlated colour temperature of an EXIF light source; 0 when unknown.
    static double illuminantTemperature(int lightSource);
    // The weight of the lower calibration (temperature1 < temperature2) for
    // the white point (x, y): linear in inverse temperature, 1 at or below
    // temperature1 and 0 at or above temperature2.
    static double temperatureWeight(double x, double y, double temperature1, double temperature2);

    // The interpolated XYZ-to-camera matrix for a white point.
    DngMatrix xyzToCamera(double x, double y) const;

    // The white point (x, y) that the camera records as `neutral`: starting
    // from D50, at most 30 refinements until the point moves by less than
    // 1e-7 (the middle of the last two points when it never settles).
    // False, outputs untouched, for an invalid model, a neutral of another
    // size, or one that maps to no colour (zero or not finite) on any pass.
    bool neutralToXY(const DngVector& neutral, double& x, double& y) const;

    // Sets the white point (x, y) and computes, for it, the camera's
    // response to that white (largest entry 1, entries in [0.001, 1]), the
    // D50 connection-space-to-camera matrix (Bradford-adapted from D50 to
    // the white, scaled so that D50 gives a largest response of 1) and the
    // camera-to-connection-space matrix: from the interpolated forward
    // matrix when the profile has forward matrices, else the (pseudo-)
    // inverse of the former. False, results cleared, for an invalid model,
    // a point outside the diagram or a singular matrix.
    bool setWhiteXY(double x, double y);
    double whiteX() const { return m_whiteX; }
    double whiteY() const { return m_whiteY; }
    const DngVector& cameraWhite() const { return m_cameraWhite; }
    const DngMatrix& pcsToCamera() const { return m_pcsToCamera; }
    const DngMatrix& cameraToPCS() const { return m_cameraToPCS; }

    // Linear Bradford adaptation of XYZ from white (x1, y1) to (x2, y2).
    static DngMatrix bradfordAdaptation(double x1, double y1, double x2, double y2);

private:
    double interpolationWeight(double x, double y) const;
    DngMatrix forwardMatrixFor(double w) const;

    void setMatrices(const DngMatrix& matrix1, double temperature1, const DngMatrix& matrix2,
                     double temperature2);

    bool m_valid = false;
    int m_channels = 0;
    bool m_singleMatrix = true;
    double m_temperature1 = 0.0;
    double m_temperature2 = 0.0;
    DngMatrix m_matrix1;
    DngMatrix m_matrix2;
    // Forward matrices (3 x channels) and, beside them, the analog balance
    // times camera calibration of each illuminant; empty without forward
    // matrices.
    DngMatrix m_forward1;
    DngMatrix m_forward2;
    DngMatrix m_reference1;
    DngMatrix m_reference2;

    double m_whiteX = 0.0;
    double m_whiteY = 0.0;
    DngVector m_cameraWhite;
    DngMatrix m_pcsToCamera;
    DngMatrix m_cameraToPCS;
};
