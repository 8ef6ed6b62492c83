#pragma once

#include "QuadraticBezierCurve.h"

#include <vector>

// The quadratic curves of one closed outline, in drawing order: each curve
// ends where the next begins and the last ends where the first begins.
class QuadraticBezierConnectedCurveList
{
public:
    QuadraticBezierConnectedCurveList() = default;
    QuadraticBezierConnectedCurveList(QuadraticBezierConnectedCurveList const&) = default;
    QuadraticBezierConnectedCurveList& operator=(QuadraticBezierConnectedCurveList const&) = default;
    virtual ~QuadraticBezierConnectedCurveList() = default;

    // Appends a copy of the curve. When the first curve's start lies less than
    // 1e-8 from the new curve's end, that start is moved onto the end so that
    // the outline closes exactly.
    void AddCurve(QuadraticBezierCurve const& curve);
    // Appends copies of the other list's curves in order; each incoming curve
    // ending less than 1.0 from the first curve's start moves that start onto
    // its end first.
    void AppendCurves(QuadraticBezierConnectedCurveList const& other);

    // Signed distance from p to the outline: positive inside, negative
    // outside, by the even-odd rule. `mode` selects where a distance is
    // wanted: bit 0 inside, bit 1 outside; elsewhere the result is 0. The
    // inside flag is always set. An empty list is outside at -1e11.
    double SignedDistance(Vector2<double> const& p, int mode, bool& inside) const;
    // True when p lies inside by the even-odd rule.
    bool Contains(Vector2<double> const& p) const;

    // Moves every control point p to R(theta) diag(a, b) R(-theta) p.
    void ScaleAlongAxis(double a, double b, double theta);

    std::vector<QuadraticBezierCurve> const& Curves() const { return curves_; }
    std::vector<QuadraticBezierCurve>& Curves() { return curves_; }
    size_t CurveCount() const { return curves_.size(); }
    bool IsEmpty() const { return curves_.empty(); }
    void Clear() { curves_.clear(); }

private:
    void Append(QuadraticBezierCurve const& curve, double closingDistance);

    std::vector<QuadraticBezierCurve> curves_;
};
