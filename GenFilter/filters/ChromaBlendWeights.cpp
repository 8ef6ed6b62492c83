/*
 * Computes per-pixel weights between a horizontal and a vertical estimate, once in floats and once
 * in integers. Both forms go through the same steps: gradients of M, their smoothed sums, squares
 * of the estimates, squared one-sided discrepancies, and a final pass that turns these into two
 * ratios and picks one. The steps must keep this order because the discrepancies overwrite the
 * gradient planes. The two float entry points share BlendWeights and differ in their size check
 * and in what the checkpoint does.
 */
#include "ChromaBlendWeights.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "AbortTester.h"

#include "DemosaicSupport.h"

namespace {

// The weights of the float members; checkpoint() runs after the work planes
// are made, after the gradients, after the squares and after the
// discrepancies.
template <typename Checkpoint>
bool BlendWeights(float const* M, float const* C2h, float const* C2v, int w, int h, float* E, Checkpoint checkpoint)
{
    size_t const size = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    std::vector<float> GH, GV, SH, SV, QH, QV;
    if (!AssignZeroedPlanes(size, {&GH, &GV, &SH, &SV, &QH, &QV}))
        return false;
    checkpoint();
    float const eps = 0.001f;
    auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };

    bool const hasInterior = w >= 3 && h >= 3;
    // The outer ring is skipped because its neighbours lie outside the block, so the work planes
    // keep their initial zeros there.
    if (hasInterior)
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x)
            {
                GH[at(x, y)] = std::fabs(M[at(x + 1, y)] - M[at(x - 1, y)]);
                GV[at(x, y)] = std::fabs(M[at(x, y + 1)] - M[at(x, y - 1)]);
            }
    checkpoint();
    if (hasInterior)
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x)
            {
                // eps keeps each interior sum above zero, so the divisions for aL and aU below
                // have a positive denominator even in a flat area.
                SH[at(x, y)] = ((GH[at(x, y)] + eps) + GH[at(x - 1, y)]) + GH[at(x + 1, y)];
                SV[at(x, y)] = ((GV[at(x, y)] + eps) + GV[at(x, y - 1)]) + GV[at(x, y + 1)];
            }
    for (size_t i = 0; i < size; ++i)
    {
        QH[i] = C2h[i] * C2h[i];
        QV[i] = C2v[i] * C2v[i];
    }
    checkpoint();
    // GH and GV are reused here for squared discrepancies, which is possible only because SH and
    // SV have already taken what they need from the gradients.
    if (w >= 5 && h >= 5)
        for (int y = 2; y <= h - 3; ++y)
            for (int x = 2; x <= w - 3; ++x)
            {
                float const m = M[at(x, y)];
                // Each side extrapolates the centre from its neighbour plus half the difference
                // two pixels apart. On the ramp 10 20 30 40 50 both sides give 30 and the
                // discrepancy is 0. On the step 10 10 10 50 50 left is 10 and right is 30, so 400
                // is stored.
                float const left = M[at(x - 1, y)] + (m - M[at(x - 2, y)]) * 0.5f;
                float const right = M[at(x + 1, y)] + (m - M[at(x + 2, y)]) * 0.5f;
                float const up = M[at(x, y - 1)] + (m - M[at(x, y - 2)]) * 0.5f;
                float const down = M[at(x, y + 1)] + (m - M[at(x, y + 2)]) * 0.5f;
                GH[at(x, y)] = (left - right) * (left - right);
                GV[at(x, y)] = (up - down) * (up - down);
            }
    checkpoint();
    // Filling everything first gives the border its neutral weight and lets a block under 7 pixels
    // in either direction return with a complete result.
    for (size_t i = 0; i < size; ++i)
        E[i] = 0.5f;
    if (w < 7 || h < 7)
        return true;

    for (int y = 3; y <= h - 4; ++y)
        for (int x = 3; x <= w - 4; ++x)
        {
            // Offsets are added in the order given. Float addition is not associative, so
            // reordering them can change the last bits of the result.
            auto row = [&](float const* p, int a, int b, int c, int d) {
                return ((p[at(x + a, y)] + p[at(x + b, y)]) + p[at(x + c, y)]) + p[at(x + d, y)];
            };
            auto column = [&](float const* p, int a, int b, int c, int d) {
                return ((p[at(x, y + a)] + p[at(x, y + b)]) + p[at(x, y + c)]) + p[at(x, y + d)];
            };
            float const sHL = row(C2h, -1, 0, -2, -3);
            float const sHR = row(C2h, 0, 1, 2, 3);
            float const qHL = row(QH.data(), -1, 0, -2, -3);
            float const qHR = row(QH.data(), 0, 1, 2, 3);
            float const sVU = column(C2v, -1, 0, -2, -3);
            float const sVD = column(C2v, 0, 1, 2, 3);
            float const qVU = column(QV.data(), -1, 0, -2, -3);
            float const qVD = column(QV.data(), 0, 1, 2, 3);

            // Four times the sum of squares less the squared sum is 16 times the variance of the
            // four samples. For 1 1 3 3 that is 4 * 20 - 64 = 16, and for equal samples it is 0.
            // The centre pixel belongs to both sides.
            float const varL = 4.0f * qHL - sHL * sHL;
            float const varR = 4.0f * qHR - sHR * sHR;
            float const varU = 4.0f * qVU - sVU * sVU;
            float const varD = 4.0f * qVD - sVD * sVD;

            // aL grows with the gradient on the left but weights the right side, so the side with
            // the stronger gradient counts less. With sums 3 and 1, aL is 0.75 and the left
            // variance gets 0.25.
            float const aL = SH[at(x - 1, y)] / (SH[at(x - 1, y)] + SH[at(x + 1, y)]);
            float const aU = SV[at(x, y - 1)] / (SV[at(x, y - 1)] + SV[at(x, y + 1)]);

            float const varH = varL * (1.0f - aL) + (varR * aL + eps);
            float const varV = varU * (1.0f - aU) + (varD * aU + eps);

            float const dL = GH[at(x - 2, y)] + (GH[at(x - 1, y)] + GH[at(x, y)]);
            float const dR = GH[at(x + 2, y)] + (GH[at(x + 1, y)] + GH[at(x, y)]);
            float const dU = GV[at(x, y - 2)] + (GV[at(x, y - 1)] + GV[at(x, y)]);
            float const dD = GV[at(x, y + 2)] + (GV[at(x, y + 1)] + GV[at(x, y)]);
            float const discH = dL * (1.0f - aL) + (dR * aL + eps);
            float const discV = dU * (1.0f - aU) + (dD * aU + eps);

            // wd and wv are the horizontal share of the trouble, so a low value favours the
            // horizontal estimate. With discH 1 and discV 3, wd is 0.25, and the inversion at the
            // end makes E 0.75.
            float const wd = discH / (discH + discV);
            float const wv = varH / (varH + varV);
            float chosen = wd;
            // The product is positive only when both ratios lie on the same side of one half. With
            // wd 0.4 and wv 0.1, wv is taken and E is 0.9. With wd 0.4 and wv 0.8 they disagree,
            // so wd stays and E is 0.6.
            if ((0.5f - wd) * (0.5f - wv) > 0.0f && std::fabs(0.5f - wv) > std::fabs(0.5f - wd))
                chosen = wv;
            E[at(x, y)] = 1.0f - chosen;
        }
    return true;
}

}  // namespace

bool ComputeChromaBlendWeights(std::vector<float> const& M, std::vector<float> const& C2h,
                               std::vector<float> const& C2v, int w, int h, std::vector<float>& E)
{
    size_t const size = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    // Planes that do not cover the block would be read past their end.
    if (M.size() < size || C2h.size() < size || C2v.size() < size || E.size() < size)
        return false;
    // The empty checkpoint means this form runs to the end without asking about an abort.
    return BlendWeights(M.data(), C2h.data(), C2v.data(), w, h, E.data(), [] {});
}

// Raw pointers carry no length, so the caller must guarantee w x h entries in all four arrays.
bool ComputeChromaBlendWeights(float const* M, float const* C2h, float const* C2v, int w, int h, float* E,
                               AbortTester& abort)
{
    return BlendWeights(M, C2h, C2v, w, h, E, [&abort] { abort.ThrowIfAbortRequested(); });
}

bool ComputeChromaBlendWeightsFixed(int32_t const* M, int32_t const* C2h, int32_t const* C2v, int w, int h,
                                    int32_t* E)
{
    size_t const size = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
    // One allocation is cut into six planes of equal size. The extra element keeps the request
    // non-empty for a block without pixels.
    std::unique_ptr<int64_t[]> planes(new (std::nothrow) int64_t[size * 6 + 1]());
    if (!planes)
        return false;
    int64_t* GH = planes.get();
    int64_t* GV = GH + size;
    int64_t* SH = GV + size;
    int64_t* SV = SH + size;
    int64_t* QH = SV + size;
    int64_t* QV = QH + size;
    auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
    auto m = [&](int x, int y) { return int64_t(M[at(x, y)]); };

    if (w >= 3 && h >= 3)
    {
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x)
            {
                GH[at(x, y)] = std::llabs(m(x + 1, y) - m(x - 1, y));
                GV[at(x, y)] = std::llabs(m(x, y + 1) - m(x, y - 1));
            }
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x)
            {
                // The added 1 keeps the divisors of aL and aU positive.
                SH[at(x, y)] = GH[at(x, y)] + GH[at(x - 1, y)] + GH[at(x + 1, y)] + 1;
                SV[at(x, y)] = GV[at(x, y)] + GV[at(x, y - 1)] + GV[at(x, y + 1)] + 1;
            }
    }
    for (size_t i = 0; i < size; ++i)
    {
        // One factor is widened before multiplying, so the square is formed in 64 bits.
        QH[i] = int64_t(C2h[i]) * C2h[i];
        QV[i] = int64_t(C2v[i]) * C2v[i];
    }
    if (w >= 5 && h >= 5)
        for (int y = 2; y <= h - 3; ++y)
            for (int x = 2; x <= w - 3; ++x)
            {
                int64_t const c = m(x, y);
                // Each half is truncated by itself, so merging the two divisions would change
                // results. Differences of 3 and -3 give 1 + 1 = 2, while halving their combined 6
                // would give 3.
                int64_t const dh = m(x - 1, y) - m(x + 1, y) + (c - m(x - 2, y)) / 2 - (c - m(x + 2, y)) / 2;
                int64_t const dv = m(x, y - 1) - m(x, y + 1) + (c - m(x, y - 2)) / 2 - (c - m(x, y + 2)) / 2;
                GH[at(x, y)] = dh * dh;
                GV[at(x, y)] = dv * dv;
            }
    for (size_t i = 0; i < size; ++i)
        E[i] = 5000;
    if (w < 7 || h < 7)
        return true;

    for (int y = 3; y <= h - 4; ++y)
        for (int x = 3; x <= w - 4; ++x)
        {
            auto row = [&](auto value, int from) {
                // A start of -3 covers the centre and three pixels before it, and a start of 0 the
                // centre and three after it.
                return value(x + from) + value(x + from + 1) + value(x + from + 2) + value(x + from + 3);
            };
            auto c2h = [&](int i) { return int64_t(C2h[at(i, y)]); };
            auto qh = [&](int i) { return QH[at(i, y)]; };
            auto c2v = [&](int j) { return int64_t(C2v[at(x, j)]); };
            auto qv = [&](int j) { return QV[at(x, j)]; };
            auto column = [&](auto value, int from) {
                return value(y + from) + value(y + from + 1) + value(y + from + 2) + value(y + from + 3);
            };
            int64_t const sHL = row(c2h, -3), sHR = row(c2h, 0);
            int64_t const qHL = row(qh, -3), qHR = row(qh, 0);
            int64_t const sVU = column(c2v, -3), sVD = column(c2v, 0);
            int64_t const qVU = column(qv, -3), qVD = column(qv, 0);
            int64_t const varL = 4 * qHL - sHL * sHL;
            int64_t const varR = 4 * qHR - sHR * sHR;
            int64_t const varU = 4 * qVU - sVU * sVU;
            int64_t const varD = 4 * qVD - sVD * sVD;

            // Sums of 3 and 1 give 7500, the integer form of 0.75.
            int64_t const aL = SH[at(x - 1, y)] * 10000 / (SH[at(x - 1, y)] + SH[at(x + 1, y)]);
            int64_t const aU = SV[at(x, y - 1)] * 10000 / (SV[at(x, y - 1)] + SV[at(x, y + 1)]);
            int64_t const varH = varL * (10000 - aL) + varR * aL;
            int64_t const varV = varU * (10000 - aU) + varD * aU;

            int64_t const dL = GH[at(x - 2, y)] + GH[at(x - 1, y)] + GH[at(x, y)];
            int64_t const dR = GH[at(x + 2, y)] + GH[at(x + 1, y)] + GH[at(x, y)];
            int64_t const dU = GV[at(x, y - 2)] + GV[at(x, y - 1)] + GV[at(x, y)];
            int64_t const dD = GV[at(x, y + 2)] + GV[at(x, y + 1)] + GV[at(x, y)];
            int64_t const discH = dL * (10000 - aL) + dR * aL;
            int64_t const discV = dU * (10000 - aU) + dD * aU;

            // The added 1 and 2 make the ratio exactly 5000 when both sides are 0.
            int64_t const wd = (discH + 1) * 10000 / (discH + discV + 2);
            // Headroom is small here. Estimates swinging between -65535 and 65535 bring varH to
            // about 6.9e14, and the factor 10000 lifts that to 6.9e18, against an int64_t limit
            // near 9.2e18.
            int64_t const wv = (varH + 1) * 10000 / (varH + varV + 2);
            int64_t chosen = wd;
            if ((5000 - wd) * (5000 - wv) > 0 && std::llabs(5000 - wv) > std::llabs(5000 - wd))
                chosen = wv;
            E[at(x, y)] = int32_t(10000 - chosen);
        }
    return true;
}
