#pragma once

#include "Dng1dFunction.h"

// The sRGB transfer curve (IEC 61966-2-1): linear light to encoded values.
class DngFunctionGammaEncodeSrgb : public Dng1dFunction
{
public:
    double evaluate(double x) const override;
    double evaluateInverse(double y) const override;

    static const DngFunctionGammaEncodeSrgb& instance();
};
