/*
 * Converts between linear light and sRGB encoding, with a straight segment near black and a power
 * curve above it, and offers one shared instance.
 */
#include "DngFunctionGammaEncodeSrgb.h"

#include <cmath>

double DngFunctionGammaEncodeSrgb::evaluate(double x) const
{
    if (x <= 0.0031308)
        return x * 12.92;
    return 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double DngFunctionGammaEncodeSrgb::evaluateInverse(double y) const
{
    // The encoded side of the same breakpoint: 0.0031308 * 12.92 is about 0.04045.
    if (y <= 0.04045)
        return y / 12.92;
    return std::pow((y + 0.055) / 1.055, 2.4);
}

const DngFunctionGammaEncodeSrgb& DngFunctionGammaEncodeSrgb::instance()
{
    static const DngFunctionGammaEncodeSrgb function;
    return function;
}
