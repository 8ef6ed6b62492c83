#pragma once

#include "DngMatrix.h"

#include <string>

// The colour data of a raw image as the DNG colour model uses it: channel
// count, the per-camera calibrations with their signature, the as-shot
// neutral or white point, the analog balance and the baseline exposure.
class DngNegative
{
public:
    int colorChannels = 0;
    int colorimetricReference = 0;
    std::string cameraCalibrationSignature;
    DngMatrix cameraCalibration1;
    DngMatrix cameraCalibration2;
    // The DNG ShadowScale (1 when the file has none) and the gain of the
    // developed image relative to the stored data (1 for our developments).
    double shadowScale = 1.0;
    double stage3Gain = 1.0;

    const DngVector& cameraNeutral() const { return m_cameraNeutral; }
    void setCameraNeutral(const DngVector& neutral) { m_cameraNeutral = neutral; }

    // Kept only when both coordinates are greater than 0.
    bool hasCameraWhiteXY() const { return m_hasWhiteXY; }
    double cameraWhiteX() const { return m_whiteX; }
    double cameraWhiteY() const { return m_whiteY; }
    void setCameraWhiteXY(double x, double y);
    void clearCameraWhiteXY();

    const DngVector& analogBalance() const { return m_analogBalance; }
    void setAnalogBalance(const DngVector& balance) { m_analogBalance = balance; }

    // In EV, held in hundredths as the file's signed rational.
    double baselineExposure() const { return m_baselineExposure; }
    void setBaselineExposure(double ev);

private:
    DngVector m_cameraNeutral;
    bool m_hasWhiteXY = false;
    double m_whiteX = 0.0;
    double m_whiteY = 0.0;
    DngVector m_analogBalance;
    double m_baselineExposure = 0.0;
};
