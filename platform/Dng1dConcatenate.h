#pragma once

#include "Dng1dFunction.h"

// second(first(x)). Holds references: both functions must outlive the chain
// (callers build a table from it at once).
class Dng1dConcatenate : public Dng1dFunction
{
public:
    Dng1dConcatenate(const Dng1dFunction& first, const Dng1dFunction& second);

    bool isIdentity() const override;
    double evaluate(double x) const override;
    double evaluateInverse(double y) const override;

private:
    const Dng1dFunction& m_first;
    const Dng1dFunction& m_second;
};
