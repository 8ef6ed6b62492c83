#pragma once

// A function of one variable on [0, 1], the unit the DNG tone pipeline works
// in: tables are sampled from it and functions are chained.
class Dng1dFunction
{
public:
    virtual ~Dng1dFunction() = default;

    // True when evaluate is x itself; lets tables and chains skip work.
    virtual bool isIdentity() const { return false; }

    virtual double evaluate(double x) const = 0;

    // The x in [0, 1] with evaluate(x) = y, for a non-decreasing function; y
    // outside the function's range gives the nearer end. Found by bisection
    // unless a function knows its inverse.
    virtual double evaluateInverse(double y) const;
};
