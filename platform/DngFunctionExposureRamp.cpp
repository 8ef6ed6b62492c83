#include "DngFunctionExposureRamp.h"

#include <algorithm>

DngFunctionExposureRamp::DngFunctionExposureRamp(double white, double black, double minBlack)
{
    // A white at or below black would give an infinite or negative slope;
    // keep at least a tiny positive range.
    const double range = std::max(white - black, 1e-9);
    m_slope = 1.0 / range;
    m_black = black;
    m_radius = std::max(0.0, std::min(0.5 * minBlack, (1.0 / 16.0) / m_slope));
    m_qScale = m_radius > 0.0 ? m_slope / (4.0 * m_radius) : 0.0;
}

double DngFunctionExposureRamp::evaluate(double x) const
{
    if (x <= m_black - m_radius)
        return 0.0;
    if (x >= m_black + m_radius)
        return std::min(1.0, (x - m_black) * m_slope);
    const double d = x - (m_black - m_radius);
    return m_qScale * d * d;
}
