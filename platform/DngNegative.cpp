/*
 * Stores the white point and baseline exposure, turning unusable input into a cleared white point
 * or an exposure of 0.
 */
#include "DngNegative.h"

#include <cmath>

void DngNegative::setCameraWhiteXY(double x, double y)
{
    if (!(x > 0.0) || !(y > 0.0) || !std::isfinite(x) || !std::isfinite(y)) {
        clearCameraWhiteXY();
        return;
    }
    m_hasWhiteXY = true;
    m_whiteX = x;
    m_whiteY = y;
}

void DngNegative::clearCameraWhiteXY()
{
    m_hasWhiteXY = false;
    m_whiteX = 0.0;
    m_whiteY = 0.0;
}

void DngNegative::setBaselineExposure(double ev)
{
    // Rounds to hundredths: 0.337 is held as 0.34.
    m_baselineExposure = std::isfinite(ev) ? std::round(ev * 100.0) / 100.0 : 0.0;
}
