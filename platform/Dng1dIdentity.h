#pragma once

#include "Dng1dFunction.h"

// y = x.
class Dng1dIdentity : public Dng1dFunction
{
public:
    bool isIdentity() const override { return true; }
    double evaluate(double x) const override { return x; }
    double evaluateInverse(double y) const override { return y; }

    // One shared instance; the function has no state.
    static const Dng1dIdentity& instance();
};
