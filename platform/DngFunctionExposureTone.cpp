/*
 * Evaluates the tone curve of a negative exposure from coefficients fixed in the constructor; any
 * other exposure, NaN included, passes values through.
 */
#include "DngFunctionExposureTone.h"

#include <cmath>

DngFunctionExposureTone::DngFunctionExposureTone(double exposure)
{
    m_identity = !(exposure < 0.0);
    if (m_identity)
        return;
    // Exposure -1 gives slope 0.5 and curve 0.5 / 0.5625, about 0.889.
    m_slope = std::pow(2.0, exposure);
    // slope * 1 + curve * (1 - knee)^2 = 1
    m_curve = (1.0 - m_slope) / ((1.0 - kKnee) * (1.0 - kKnee));
}

double DngFunctionExposureTone::evaluate(double x) const
{
    if (m_identity)
        return x;
    if (x <= kKnee)
        return m_slope * x;
    const double d = x - kKnee;
    return m_slope * x + m_curve * d * d;
}
