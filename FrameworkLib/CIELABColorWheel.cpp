/*
 * Samples 361 colours around the hue circle once, then answers hue lookups by linear interpolation
 * between neighbours. Making the wheel needs ColorSpaceConversion; lookups afterwards only read
 * the tables.
 */
#include "CIELABColorWheel.h"

#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kSamples = 360;
constexpr float kLightness = 70.0f;
constexpr float kChroma = 45.0f;
} // namespace

CIELABColorWheel &CIELABColorWheel::instance()
{
    static CIELABColorWheel wheel;
    return wheel;
}

CIELABColorWheel::CIELABColorWheel()
{
    // One extra sample closes the circle for the interpolation.
    for (int i = 0; i <= kSamples; ++i) {
        float rgb[3];
        ColorSpaceConversion::instance().LCHToSRGB(kLightness, kChroma,
                                                   float(kTwoPi * i / kSamples), rgb);
        m_red.append(rgb[0]);
        m_green.append(rgb[1]);
        m_blue.append(rgb[2]);
    }
}

void CIELABColorWheel::hueToRGB(double hue, int &red, int &green, int &blue) const
{
    if (hue < 0.0)
        hue += kTwoPi;
    else if (hue > kTwoPi)
        hue -= kTwoPi;
    // The clamp catches hues still outside after the single turn: 5π becomes 3π and ends at
    // position 360.
    const double position = std::clamp(hue / kTwoPi, 0.0, 1.0) * kSamples;
    // Capped at 359 so that i + 1 stays inside the tables: a hue of 2π gives i = 359 and t = 1,
    // which reads the closing sample.
    const int i = std::min(int(position), kSamples - 1);
    const double t = position - i;
    auto at = [i, t](const QVector<float> &table) {
        const double v = table.at(i) * (1.0 - t) + table.at(i + 1) * t;
        return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    red = at(m_red);
    green = at(m_green);
    blue = at(m_blue);
}
