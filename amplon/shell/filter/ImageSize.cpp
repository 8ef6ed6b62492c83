/*
 * Converts one size between pixels and the units it is shown in. The size is stored as pixels and
 * the resolution per inch; values in units are worked out when asked, by ValueIn one way and
 * PixelsFor the other. SetValue takes a size in the current unit and clamps it, while SetPixels
 * and Assign store pixels unclamped.
 */
#include "ImageSize.h"

#include <algorithm>
#include <cmath>

namespace amplon {

ImageSize::ImageSize(int unit_, int resolutionUnit_, double originalPixels_, double value, double resolution_)
    : originalPixels(originalPixels_), unit(unit_), resolutionUnit(resolutionUnit_)
{
    if (unit < InPixels || unit > InPicas)
        unit = InPixels;
    if (resolutionUnit < PerInch || resolutionUnit > PerCentimetre)
        resolutionUnit = PerInch;
    // A stored resolution of 0 would make every physical size infinite.
    resolution = std::max(1.0, ResolutionToPerInch(resolutionUnit_, resolution_));
    initialResolution = resolution;
    SetValue(value);
}

// 600 pixels at 300 per inch give 2 inches, 5.08 centimetres, 144 points or 12 picas.
double ImageSize::ValueIn(int u) const
{
    double const r = resolution;
    switch (u)
    {
    case InPixels:
        return pixels;
    case InPercent:
        // No source yet: nothing to take a share of.
        return originalPixels > 0.0 ? pixels / originalPixels * 100.0 : 100.0;
    case InInches:
        return pixels / r;
    case InCentimetres:
        return pixels / (r / 2.54);
    case InMillimetres:
        return pixels / (r / 2.54) * 10.0;
    case InPoints:
        return pixels / r * 72.0;
    case InPicas:
        return pixels / r * 6.0;
    default:
        return 1.0;
    }
}

double ImageSize::PixelsFor(int u, double v) const
{
    double const r = resolution;
    switch (u)
    {
    case InPixels:
        return v;
    case InPercent:
        return v / 100.0 * originalPixels;
    case InInches:
        return v * r;
    case InCentimetres:
        return v * (r / 2.54);
    case InMillimetres:
        return v * ((r / 2.54) / 10.0);
    case InPoints:
        return r * v / 72.0;
    case InPicas:
        return r * v / 6.0;
    default:
        return 1.0;
    }
}

bool ImageSize::SetValue(double v)
{
    // Taken before pixels changes, as the old value is gone afterwards.
    double const difference = std::abs(ValueInUnits() - v);
    double p = PixelsFor(unit, v);
    if (!(p >= kSmallest)) // also a NaN
        p = kSmallest;
    if (p > kLargest)
        p = kLargest;
    pixels = p;
    // Without a source the first size set becomes the 100 %; later ones do not move it.
    if (originalPixels == 0.0)
        originalPixels = pixels;
    return difference > 0.01;
}

bool ImageSize::SetPixels(double p)
{
    // Written as a negation so that a NaN is refused too.
    if (!(std::abs(pixels - p) > 0.01))
        return false;
    pixels = p;
    return true;
}

bool ImageSize::SetUnits(unsigned u)
{
    if (u > InPicas)
        return false;
    bool const changed = int(u) != unit;
    unit = int(u);
    return changed;
}

bool ImageSize::SetResolutionUnits(unsigned u)
{
    if (u > PerCentimetre || int(u) == resolutionUnit)
        return false;
    resolutionUnit = int(u);
    return true;
}

double ImageSize::ResolutionIn(int u) const
{
    return u == PerCentimetre ? resolution / 2.54 : resolution;
}

bool ImageSize::SetResolution(double v, bool keepPhysicalSize)
{
    double const wanted = std::max(1.0, std::isfinite(v) ? v : 1.0);
    bool const changed = std::abs(ResolutionIn(resolutionUnit) - wanted) > 0.001;
    // Read before resolution changes. With 600 pixels at 300 per inch shown as 2 inches, going to
    // 150 per inch sets 2 inches again and gives 300 pixels; 50 % of 1200 stays 600.
    double const shown = ValueInUnits();
    resolution = ResolutionToPerInch(resolutionUnit, wanted);
    if (!keepPhysicalSize)
        return false;
    if (unit != InPixels)
        SetValue(shown);
    return changed;
}

void ImageSize::SetResolutionPerInch(double v)
{
    // max alone would let infinity through, and every physical size would then become 0.
    resolution = std::max(1.0, std::isfinite(v) ? v : 1.0);
}

double ImageSize::ResolutionToPerInch(int u, double v)
{
    if (u == PerInch)
        return v;
    if (u == PerCentimetre)
        return v * 2.54;
    return 1.0;
}

bool ImageSize::Assign(double p, double original, double resolutionPerInch)
{
    // A change of 0.01 or less leaves pixels as it was; the answer is true either way.
    SetPixels(p);
    originalPixels = original;
    resolution = std::max(1.0, resolutionPerInch);
    initialResolution = resolutionPerInch;
    return true;
}

} // namespace amplon
