#include "Dng1dFunction.h"

double Dng1dFunction::evaluateInverse(double y) const
{
    double lo = 0.0;
    double hi = 1.0;
    if (!(y > evaluate(lo)))
        return lo;
    if (!(y < evaluate(hi)))
        return hi;
    // 50 halvings leave an interval below 1e-15, finer than any table step.
    for (int step = 0; step < 50; ++step) {
        const double mid = 0.5 * (lo + hi);
        if (evaluate(mid) < y)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}
