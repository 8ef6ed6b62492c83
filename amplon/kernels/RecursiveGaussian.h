#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace amplon {

// Young and van Vliet's recursive Gaussian: a third-order forward and
// backward recursion per line, coefficients from sigma, lines padded by P
// samples at each end.
struct RecursiveGaussian
{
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
    void Filter(float* f, float* g, int n, bool divide) const { FilterLanes(f, g, n, 1, divide); }

    // The same for several lines at once, interleaved: sample k of lane c at
    // [k * lanes + c]. Each lane gets exactly the arithmetic of Filter; the
    // lanes only let the loops run side by side.
    void FilterLanes(float* f, float* g, int n, int lanes, bool divide) const
    {
        if (divide)
            Recurse(f, g, n, lanes, [this](float sum) { return sum / b0; });
        else
            Recurse(f, g, n, lanes, [inverse = 1.0f / b0](float sum) { return sum * inverse; });
    }

private:
    template <typename Scale>
    void Recurse(float* f, float* g, int n, int lanes, Scale scale) const
    {
        int const P = padding;
        int const end = 2 * P + n;
        ptrdiff_t const L = lanes;
        for (int k = P; k < end; ++k)
        {
            float* fk = f + k * L;
            for (ptrdiff_t c = 0; c < L; ++c)
                fk[c] = scale(b3 * fk[c - 3 * L] + (b2 * fk[c - 2 * L] + b1 * fk[c - L])) + B * fk[c];
        }
        for (ptrdiff_t i = (end - 3) * L; i < end * L; ++i)
            g[i] = f[i];
        for (int k = end - 4; k >= P; --k)
        {
            float* gk = g + k * L;
            float const* fk = f + k * L;
            for (ptrdiff_t c = 0; c < L; ++c)
                gk[c] = scale(b3 * gk[c + 3 * L] + (b2 * gk[c + 2 * L] + b1 * gk[c + L])) + B * fk[c];
        }
    }
};

} // namespace amplon
