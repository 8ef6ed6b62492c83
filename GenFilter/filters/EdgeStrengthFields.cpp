#include "EdgeStrengthFields.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float a0 = 0.25137913f;
constexpr float a1 = 0.2218413f;
constexpr float a2 = 0.15246914f;

// Filters n values x[k * stride] of one component into out.
void smoothLine(EdgePair const* x, size_t stride, int n, std::vector<EdgePair>& out)
{
    auto filter = [&](float EdgePair::*c) {
        auto at = [&](int j) { return x[size_t(j) * stride].*c; };
        out[0].*c = 2 * a2 * at(2) + 2 * a1 * at(1) + a0 * at(0);
        out[1].*c = 2 * a2 * at(3) + a1 * (at(0) + at(2)) + a0 * at(1);
        for (int j = 2; j <= n - 3; ++j)
            out[size_t(j)].*c = a2 * (at(j - 2) + at(j + 2)) + a1 * (at(j - 1) + at(j + 1)) + a0 * at(j);
        out[size_t(n - 2)].*c = 2 * a2 * at(n - 4) + a1 * (at(n - 3) + at(n - 1)) + a0 * at(n - 2);
        out[size_t(n - 1)].*c = 2 * a2 * at(n - 3) + 2 * a1 * at(n - 2) + a0 * at(n - 1);
    };
    filter(&EdgePair::x);
    filter(&EdgePair::y);
}

// smoothLine down every column, the same sums, taken a whole row at a time
// (both components side by side) so that the field is read row by row; the
// two rows above the one written are kept as they were. h >= 4.
void smoothColumns(std::vector<EdgePair>& field, int w, int h)
{
    size_t const n = 2 * size_t(w);
    float* const values = reinterpret_cast<float*>(field.data());
    std::vector<float> kept(2 * n), current(n);
    float* above = kept.data();      // row r - 2 as it was
    float* justAbove = kept.data() + n;  // row r - 1 as it was
    auto row = [&](int j) { return values + size_t(j) * n; };
    for (int r = 0; r < h; ++r)
    {
        float* const out = row(r);
        std::copy(out, out + n, current.data());
        float const* const at = current.data();
        if (r == 0)
        {
            float const* const next = row(1);
            float const* const second = row(2);
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * second[k] + 2 * a1 * next[k] + a0 * at[k];
        }
        else if (r == 1)
        {
            float const* const next = row(2);
            float const* const second = row(3);
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * second[k] + a1 * (justAbove[k] + next[k]) + a0 * at[k];
        }
        else if (r == h - 2)
        {
            float const* const next = row(h - 1);
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * above[k] + a1 * (justAbove[k] + next[k]) + a0 * at[k];
        }
        else if (r == h - 1)
        {
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * above[k] + 2 * a1 * justAbove[k] + a0 * at[k];
        }
        else
        {
            float const* const next = row(r + 1);
            float const* const second = row(r + 2);
            for (size_t k = 0; k < n; ++k)
                out[k] = a2 * (above[k] + second[k]) + a1 * (justAbove[k] + next[k]) + a0 * at[k];
        }
        std::swap(above, justAbove);
        std::copy(current.begin(), current.end(), justAbove);
    }
}

template <typename Difference, typename Brightness>
void computeGradients(std::vector<EdgePair>& P, std::vector<EdgePair>& Q, int w, int h, Difference difference,
                      Brightness brightness)
{
    if (h >= 2 && w >= 3)
        for (int r = 0; r <= h - 2; ++r)
            for (int c = 1; c <= w - 2; ++c)
            {
                size_t const i = size_t(r) * size_t(w) + size_t(c);
                size_t const down = i + size_t(w);
                P[i] = {difference(i, i + 1), difference(i, down)};
                Q[i] = {difference(i, down + 1), difference(i, down - 1)};
            }
    SmoothGradientField(P, w, h);
    SmoothGradientField(Q, w, h);
    size_t const n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    for (size_t i = 0; i < n; ++i)
    {
        float const b = 0.5f * brightness(i) + 0.5f;
        P[i].x *= b;
        P[i].y *= b;
        Q[i].x *= b;
        Q[i].y *= b;
    }
}

}  // namespace

void SmoothGradientField(std::vector<EdgePair>& field, int w, int h)
{
    if (w <= 3 || h <= 3)
        return;
    std::vector<EdgePair> line(size_t(std::max(w, h)));
    smoothColumns(field, w, h);
    for (int r = 0; r < h; ++r)
    {
        EdgePair* row = field.data() + size_t(r) * size_t(w);
        smoothLine(row, 1, w, line);
        std::copy(line.begin(), line.begin() + w, row);
    }
}

void ComputeLumaGradients(float const* luma, std::vector<EdgePair>& P, std::vector<EdgePair>& Q, int w, int h)
{
    computeGradients(
        P, Q, w, h, [luma](size_t a, size_t b) { return std::fabs(luma[b] - luma[a]); },
        [luma](size_t i) { return luma[i]; });
}

void ComputeColorGradients(float const* pixels, std::vector<EdgePair>& P, std::vector<EdgePair>& Q, int w, int h,
                           float w0, float w1, float w2)
{
    computeGradients(
        P, Q, w, h,
        [=](size_t a, size_t b) {
            float const* p = pixels + 3 * a;
            float const* q = pixels + 3 * b;
            return std::fabs(w0 * (q[0] - p[0])) + std::fabs(w1 * (q[1] - p[1])) + std::fabs(w2 * (q[2] - p[2]));
        },
        [pixels](size_t i) { return pixels[3 * i]; });
}
