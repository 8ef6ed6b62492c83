#pragma once

#include "Dng1dFunction.h"

#include <vector>

// A natural cubic spline through points given in ascending x (a profile's
// tone curve). Two points give the straight line; outside the first and
// last x the end values hold. Add the points, call solve, then evaluate.
class DngSplineSolver : public Dng1dFunction
{
public:
    void reset();
    void add(double x, double y);
    // Computes the second derivatives; false (and evaluate gives 0) when
    // fewer than two points were added or x is not strictly ascending.
    bool solve();

    int count() const { return int(m_x.size()); }
    bool isIdentity() const override;
    double evaluate(double x) const override;

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_s;  // second derivatives at the points
    bool m_solved = false;
};
