#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "BlurLanes.h"

namespace amplon {

// Young and van Vliet's recursive Gaussian: a third-order forward and
// backward recursion per line, coefficients from sigma, lines padded by P
// samples at each end.
//
// The coefficients are single precision, the recursion runs in double. A
// line that starts or ends elsewhere (a strip's working buffer against the
// whole block) differs only by the response to other starting values, which
// falls off geometrically; in double it reaches the bits of the whole line
// within SettlingDistance samples. In single precision the rounding noise of
// the two runs stays a few units of the last place apart for good once sigma
// is above about 2.5, so no margin gave strips the same bytes.
struct RecursiveGaussian
{
    using Sample = double;

    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, B = 0;
    int padding = 0;

    RecursiveGaussian(double s, bool extendEdges)
    {
        float const q = float(s >= 2.5 ? 0.98711 * s - 0.96330 : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * s));
        float const q2 = q * q, q3 = q2 * q;
        b0 = 1.57825f + 2.44413f * q + 1.4281f * q2 + 0.422205f * q3;
        b1 = 2.44413f * q + 2.85619f * q2 + 1.26661f * q3;
        b2 = -(1.4281f * q2 + 1.26661f * q3);
        b3 = 0.422205f * q3;
        B = 1.0f - (b1 + b2 + b3) / b0;
        padding = extendEdges ? std::max(int(std::floor(6.0 * s + 0.5)), 10) : std::max(int(std::floor(3.0 * s + 0.5)), 3);
    }

    // Filters f[0 .. 2P + n) forward in place and backward into g; the
    // backward recursion starts from the forward results at the line's end.
    // divide: divide by b0 (the one-direction blurs) instead of multiplying
    // by its reciprocal.
    void Filter(Sample* f, Sample* g, int n, bool divide) const { FilterLanes(f, g, n, 1, divide); }

    // The same for several lines at once, interleaved: sample k of lane c at
    // [k * lanes + c]. Each lane gets exactly the arithmetic of Filter; the
    // lanes only let the loops run side by side.
    void FilterLanes(Sample* f, Sample* g, int n, int lanes, bool divide) const
    {
        double const c[4] = {Sample(b1), Sample(b2), Sample(b3), Sample(B)};
        BlurLanes::Recurse(f, g, padding, 2 * padding + n, lanes, c, divide ? Sample(b0) : Sample(1.0f / b0), divide);
    }

    // How many samples from a line's end its results can still depend on
    // what lies beyond it: past this distance a difference of up to full in
    // the three starting values has fallen below 1e-11 of a level, the
    // double rounding's own size, in the forward pass and so in the backward
    // one that adds it up (the recursion's response summed over all three
    // starting values, bounded from then on by its slowest pole).
    int SettlingDistance(double full) const
    {
        double const a1 = double(b1) / b0, a2 = double(b2) / b0, a3 = double(b3) / b0;
        // Responses to a unit difference in each of the three starting values.
        std::array<std::array<double, 3>, 3> h{};
        for (int j = 0; j < 3; ++j)
            h[size_t(j)][size_t(j)] = 1.0;
        double const limit = 1e-11 / std::max(full, 1.0);
        int quiet = 0;
        for (int n = 1; n < 100000; ++n)
        {
            double sum = 0.0;
            for (auto& r : h)
            {
                double const next = a1 * r[0] + a2 * r[1] + a3 * r[2];
                r = {next, r[0], r[1]};
                sum += std::fabs(next) + std::fabs(r[1]) + std::fabs(r[2]);
            }
            // Complex poles swing through zero: the sum must stay below the
            // limit over a stretch longer than their period.
            quiet = sum < limit ? quiet + 1 : 0;
            if (quiet == 64)
                return n - 63;
        }
        return 100000;
    }
};

} // namespace amplon
