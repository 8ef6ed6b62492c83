/*
 * Finds the real roots of a cubic by removing its square term, then rescaling what remains to an
 * equation in z with a single parameter o. Vanishing terms are handled first, directly or by
 * SolveQuadratic. Otherwise t = 1 + o decides: three real roots when its absolute value is below
 * 1, one when it is above. Every root found in z is mapped back as z R - S.
 */
#include "SolveCubic.h"

#include "BFMath.h"

#include <cmath>

int SolveCubic(double a, double b, double c, double d, double& r0, double& r1, double& r2)
{
    constexpr double kEps = 1e-16;
    constexpr double h = 0.8660254037844386; // sqrt(3) / 2
    constexpr double kSqrt6 = 2.449489742783178;

    r0 = 0.0;
    r1 = 0.0;
    r2 = 0.0;

    // Depressed form in y = x + S: P and Q are a times its linear and
    // constant terms.
    double P = 0.0;
    double Q = 0.0;
    double S = 0.0;
    // When a vanishes, P and Q stay 0, which leads to the quadratic branch below.
    if (std::fabs(a) > kEps)
    {
        double const f = b / a;
        P = c + (f * b) / -3.0;
        Q = d + ((c - (f * b / 9.0) * 2.0) * f) / -3.0;
        S = f * (1.0 / 3.0);
    }

    bool const smallP = std::fabs(P) < kEps;
    bool const smallQ = std::fabs(Q) < kEps;

    if (smallP && smallQ)
    {
        if (std::fabs(a) > kEps)
        {
            // y^3 = 0: a triple root.
            r0 = -S;
            return 1;
        }
        return SolveQuadratic(b, c, d, r0, r1);
    }
    // From here on P or Q is nonzero, which happens only when a is above kEps in size, so dividing
    // by a is possible.
    if (smallP)
    {
        // y^3 = -Q / a.
        double const k = std::pow(std::fabs(Q / a), 0.3333333333333333);
        double const u = Q / a > 0.0 ? -k : k;
        r0 = u - S;
        return 1;
    }
    if (smallQ)
    {
        // y (y^2 + P / a) = 0: y = 0, and y = +-sqrt(-P / a) when real.
        r0 = -S;
        double const square = -P / a;
        if (square > 0.0)
        {
            double const k = std::sqrt(square);
            r1 = k - S;
            r2 = -k - S;
            return 3;
        }
        return 1;
    }

    // x = z R - S, where z solves 2 o z^3 + 3 z - 1 = 0.
    double const ratio = Q / P;
    // For x^3 - 7x + 6, P = -7 and Q = 6 give o = -1.417, t = -0.417 and R = 2.571. The z values
    // -1.167, 0.389 and 0.778 then yield the roots -3, 1 and 2.
    double const o = ratio * ratio * (a / P) * 13.5;
    double const R = -3.0 * ratio;
    double const t = 1.0 + o;
    double const absT = std::fabs(t);

    if (absT < 0.9999999999998)
    {
        double z0 = 0.0;
        double z1 = 0.0;
        double z2 = 0.0;
        // The distance of absT from 1, taken from o directly when t >= 0 so that a tiny o is not
        // lost in 1 + o. Close to 1 acos loses digits, so the series take over.
        double const u = t >= 0.0 ? -o : 1.0 + t;
        if (u > 0.0001)
        {
            double const phi = std::acos(absT) * 0.16666666666666666;
            double const s = std::sin(phi);
            double const k = std::cos(phi);
            if (t >= 0.0)
            {
                z0 = 0.25 / ((s / 2.0 - h * k) * s);
                z1 = 0.25 / ((s / 2.0 + h * k) * s);
                z2 = 0.25 / ((h - s) * (s + h));
            }
            else
            {
                z0 = 0.25 / ((k + h) * (h - k));
                z1 = 0.25 / ((k / 2.0 + h * s) * k);
                z2 = 0.25 / ((k / 2.0 - h * s) * k);
            }
        }
        else if (t >= 0.0)
        {
            // Near a double root: series in u.
            double const v =
                ((0.0016257684296093074 * u + 0.0054869684499314125) * u + 0.024691358024691357) * u +
                0.3333333333333333;
            double const w =
                kSqrt6 *
                (1.0 - ((0.0011919391098917848 * u + 0.0045010288065843625) * u + 0.027777777777777776) * u) /
                std::sqrt(u);
            z0 = -(v + w) / 2.0;
            z1 = v;
            z2 = -(v - w) / 2.0;
        }
        else
        {
            double const v = ((0.034141137021795456 * u + 0.0823045267489712) * u + 0.2222222222222222) * u + 1.0;
            double const w =
                kSqrt6 * std::sqrt(u) *
                (((0.009166579345120154 * u + 0.021454903978052126) * u + 0.05401234567901234) * u +
                 0.16666666666666666);
            // The three z values sum to 0, as the equation has no z^2 term.
            z0 = -v;
            z1 = (v - w) / 2.0;
            z2 = (v + w) / 2.0;
        }
        r0 = z0 * R - S;
        r1 = z1 * R - S;
        r2 = z2 * R - S;
        return 3;
    }

    if (absT <= 1.0000000000002)
    {
        double const z0 = t > 0.0 ? -0.5 : -1.0;
        double const z1 = t > 0.0 ? 1.0 : 0.5;
        r0 = z0 * R - S;
        r1 = z1 * R - S;
        return 2;
    }

    // eta is acosh(absT) / 6; the factored square root keeps its digits when absT is just above 1.
    // For x^3 + 3x - 4, t = 9 gives m^2 = 1.25, z0 = 0.25 and, with R = 4, the root 1.
    double const eta = std::log(std::sqrt((1.0 + absT) * (absT - 1.0)) + absT) / 6.0;
    double const m = std::cosh(eta);
    double const z0 = t > 0.0 ? -0.25 / ((m + 0.5) * (0.5 - m)) : 0.25 / ((h - m) * (m + h));
    r0 = z0 * R - S;
    return 1;
}
