#pragma once

// How a brush slider's 0..100 maps onto the value painted: a hyperbola
// y = a / (1 - x - b) + b through (0, 0) and (1, 1), so the low end of the
// slider gets the fine steps.
class BrushResponseCurve
{
public:
    constexpr BrushResponseCurve(double a, double b, bool linear = false) : a(a), b(b), linear(linear) {}

    // v in slider units (0..100); the result is the fraction 0..1.
    double map(double v) const;

    static const BrushResponseCurve& size();
    static const BrushResponseCurve& feathering();
    static const BrushResponseCurve& flow();

private:
    double a;
    double b;
    bool linear;
};
