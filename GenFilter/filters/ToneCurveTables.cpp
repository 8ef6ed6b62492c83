/*
 * Evaluates the encoded tone scale and tabulates it in both directions. The forward table is
 * sampled from ToneEncode, and the inverse is then solved numerically against that finished table,
 * not against the formula. Both live in one static object that callers share.
 */
#include "ToneCurveTables.h"

#include <cmath>

namespace {

constexpr int kEntries = 65536;
constexpr int kLast = kEntries - 1;

std::vector<int> BuildForward()
{
    std::vector<int> forward(kEntries);
    for (int i = 0; i < kEntries; ++i)
    {
        float const y = ToneEncode(float(i) / float(kLast));
        if (y > 1.0f)
            forward[i] = kLast;
        else if (y < 0.0f)
            forward[i] = 0;
        else
            forward[i] = int(std::floor(y * float(kLast)));
    }
    // The ends are pinned because the cubic gives about 0.9999988 at 1, which floor would turn
    // into 65534 instead of 65535.
    forward[0] = 0;
    forward[kLast] = kLast;
    return forward;
}

// The forward table read as a continuous function of x in [0, 1].
double ForwardAt(std::vector<int> const& forward, double p, double lo, double hi)
{
    int const l = int(lo);
    int const h = int(hi);
    // At a whole position both weights below would be 0 and so would the result. At p = 10.25 the
    // entries 10 and 11 weigh 0.75 and 0.25.
    if (l == h)
        return forward[l] / double(kLast);
    return (forward[h] * (p - lo) + forward[l] * (hi - p)) / double(kLast);
}

// Secant solve of forward(x) = t, at most 30 steps.
int InvertAt(std::vector<int> const& forward, double t)
{
    double x0 = 0.0;
    double f0 = forward[0] / double(kLast);
    double x1 = 1.0;
    double f1 = forward[kLast] / double(kLast);
    double lo = 0.0;
    for (int step = 0; step < 30; ++step)
    {
        // Stops when two successive values agree, which also keeps the division below away from
        // zero. For t = 1 the first step lands on x = 1 again, and the second returns 65535 here.
        if (std::fabs(f1 - f0) < 1e-10)
            return int(std::floor(x1 * kLast));
        double xn = x1 + (x1 - x0) * (t - f1) / (f1 - f0);
        // A secant step can overshoot; the limit keeps both table indices within 0..65535.
        xn = xn < 0.0 ? 0.0 : (xn > 1.0 ? 1.0 : xn);
        double const p = xn * kLast;
        lo = std::floor(p);
        double const hi = std::ceil(p);
        double const fn = ForwardAt(forward, p, lo, hi);
        x0 = x1;
        f0 = f1;
        x1 = xn;
        f1 = fn;
    }
    return int(lo);
}

std::vector<int> BuildInverse(std::vector<int> const& forward)
{
    std::vector<int> inverse(kEntries);
    for (int i = 0; i < kEntries; ++i)
        inverse[i] = InvertAt(forward, i / double(kLast));
    return inverse;
}

struct ToneTables
{
    std::shared_ptr<std::vector<int>> forward;
    std::shared_ptr<std::vector<int>> inverse;
};

ToneTables const& SharedTables()
{
    // A function-local static is built exactly once even when first callers
    // race; later calls only read it.
    static ToneTables const tables = [] {
        ToneTables t;
        t.forward = std::make_shared<std::vector<int>>(BuildForward());
        t.inverse = std::make_shared<std::vector<int>>(BuildInverse(*t.forward));
        return t;
    }();
    return tables;
}

}  // namespace

float ToneEncode(float x)
{
    // The two pieces meet at about 0.4196, so the curve has no visible jump at the joint.
    if (x < 0.196078f)
        return x + 14.841116f * x * x - 46.038177f * x * x * x;
    return -0.0430912f + 2.87626f * x - 2.829453f * x * x + 0.996283f * x * x * x;
}

void GetToneCurveTables(std::shared_ptr<std::vector<int>>& forward, std::shared_ptr<std::vector<int>>& inverse)
{
    ToneTables const& tables = SharedTables();
    // The vectors are shared, not copied: a caller that wrote to them would change the tables for
    // all others.
    forward = tables.forward;
    inverse = tables.inverse;
}
