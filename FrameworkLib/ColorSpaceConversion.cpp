/*
 * Converts single colours from encoded ProPhoto RGB to LCh and from LCh to encoded sRGB. Both
 * directions work through Lab's f values relative to the D50 white: one removes the transfer curve
 * and goes through XYZ to polar form, the other retraces that path and ends with sRGB's primaries
 * and curve. No state is kept between calls.
 */
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
// D50 reference white.
constexpr double kWhite[3] = {0.96422, 1.0, 0.82521};

// The branches meet at t = 216/24389: the cube root gives 6/29 and the line (8 + 16) / 116, both
// 0.2069. The line keeps the slope finite near black.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = f * f * f;
    // Testing the cube against e equals testing f against 6/29, so the branch mirrors labF. Black
    // has f = 16/116, takes the line and returns to 0.
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

// ROMM RGB transfer: linear below 1/512.
double proPhotoToLinear(double v)
{
    return v < 16.0 / 512.0 ? v / 16.0 : std::pow(v, 1.8);
}

double linearToSRGB(double v)
{
    // Colours outside sRGB's gamut give components below 0 or above 1. They are cut per channel,
    // which can shift the hue.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}
} // namespace

ColorSpaceConversion &ColorSpaceConversion::instance()
{
    static ColorSpaceConversion conversion;
    return conversion;
}

void ColorSpaceConversion::ProPhotoToLCH(const float rgb[3], float &lightness, float &chroma,
                                         float &hue) const
{
    const double r = proPhotoToLinear(rgb[0]);
    const double g = proPhotoToLinear(rgb[1]);
    const double b = proPhotoToLinear(rgb[2]);
    // The rows sum to kWhite, so RGB (1, 1, 1) gives three f values of 1: lightness 100 and chroma
    // 0, up to rounding.
    const double xyz[3] = {0.7976749 * r + 0.1351917 * g + 0.0313534 * b,
                           0.2880402 * r + 0.7118741 * g + 0.0000857 * b,
                           0.8252100 * b};
    const double fx = labF(xyz[0] / kWhite[0]);
    const double fy = labF(xyz[1] / kWhite[1]);
    const double fz = labF(xyz[2] / kWhite[2]);
    const double l = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    double h = std::atan2(bb, a);
    // atan2 answers within -π..π, so a hue of -π/2 becomes 3π/2.
    if (h < 0.0)
        h += kTwoPi;
    lightness = float(l);
    chroma = float(std::hypot(a, bb));
    hue = float(h);
}

void ColorSpaceConversion::LCHToSRGB(float lightness, float chroma, float hue, float rgb[3]) const
{
    const double a = chroma * std::cos(double(hue));
    const double b = chroma * std::sin(double(hue));
    const double fy = (lightness + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double x = labFInverse(fx) * kWhite[0];
    const double y = labFInverse(fy) * kWhite[1];
    const double z = labFInverse(fz) * kWhite[2];
    // XYZ under D50 to linear sRGB, Bradford-adapted to D65.
    rgb[0] = float(linearToSRGB(3.1338561 * x - 1.6168667 * y - 0.4906146 * z));
    rgb[1] = float(linearToSRGB(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z));
    rgb[2] = float(linearToSRGB(0.0719453 * x - 0.2289914 * y + 1.4052427 * z));
}
