/*
 * Builds two fields of edge strengths from a luma or three-channel image and smooths them. Both
 * gradient functions hand computeGradients two lambdas, one for the difference of two pixels and
 * one for a pixel's brightness. It writes the raw differences, smooths down the columns in place,
 * then smooths each row into a scratch line while applying the brightness scale.
 * SmoothGradientField runs the same two passes with a scale of one. A grid with a side of 3 or
 * less is not smoothed, because the end formulas need four entries.
 */
#include "EdgeStrengthFields.h"

#include "RowClones.h"

#include <algorithm>
#include <cmath>

namespace
{

// Centre, near and far tap weights. a0 + 2 a1 + 2 a2 is 1 to float precision (0.25138 + 0.44368 +
// 0.30494), so a constant field passes through unchanged.
constexpr float a0 = 0.25137913f;
constexpr float a1 = 0.2218413f;
constexpr float a2 = 0.15246914f;

// The five-tap sums along one row of w pairs (2 w interleaved floats, so a
// neighbour of the same component lies 2 or 4 floats away) into out, each
// float times its scale; plain float loops the compiler vectorises.
LV_ROW_CLONES void smoothRow(float const* x, int w, float const* scale, float* out)
{
    int const n = 2 * w;
    for (int k = 0; k < 2; ++k)
    {
        // A tap that falls before the row is replaced by its opposite, hence the doubled weights:
        // pair 0 counts pairs 1 and 2 twice, and pair 1 counts pair 3 twice, which is why w must
        // be at least 4. out must not overlap x, since later sums still read unsmoothed entries.
        out[k] = (2 * a2 * x[k + 4] + 2 * a1 * x[k + 2] + a0 * x[k]) * scale[k];
        out[k + 2] = (2 * a2 * x[k + 6] + a1 * (x[k] + x[k + 4]) + a0 * x[k + 2]) * scale[k + 2];
    }
#pragma omp simd
    // Keeps two pairs away from both ends so that k - 4 and k + 4 stay inside the row; with w = 4
    // the range is empty and the end formulas cover everything.
    for (int k = 4; k < n - 4; ++k)
        out[k] = (a2 * (x[k - 4] + x[k + 4]) + a1 * (x[k - 2] + x[k + 2]) + a0 * x[k]) * scale[k];
    for (int k = n - 4; k < n - 2; ++k)
    {
        out[k] = (2 * a2 * x[k - 4] + a1 * (x[k - 2] + x[k + 2]) + a0 * x[k]) * scale[k];
        out[k + 2] = (2 * a2 * x[k - 2] + 2 * a1 * x[k] + a0 * x[k + 2]) * scale[k + 2];
    }
}

// smoothLine down every column, the same sums, taken a whole row at a time
// (both components side by side) so that the field is read row by row; the
// two rows above the one written are kept as they were. h >= 4.
LV_ROW_CLONES void smoothColumns(std::vector<EdgePair>& field, int w, int h)
{
    size_t const n = 2 * size_t(w);
    // Treating the pairs as one run of floats holds only while EdgePair is exactly two floats
    // without padding.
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
        // With h of 4 or more the four end cases are distinct rows; at h = 3, row 1 would ask for
        // row 3, past the end.
        if (r == 0)
        {
            float const* const next = row(1);
            float const* const second = row(2);
#pragma omp simd
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * second[k] + 2 * a1 * next[k] + a0 * at[k];
        }
        else if (r == 1)
        {
            float const* const next = row(2);
            float const* const second = row(3);
#pragma omp simd
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * second[k] + a1 * (justAbove[k] + next[k]) + a0 * at[k];
        }
        else if (r == h - 2)
        {
            float const* const next = row(h - 1);
#pragma omp simd
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * above[k] + a1 * (justAbove[k] + next[k]) + a0 * at[k];
        }
        else if (r == h - 1)
        {
#pragma omp simd
            for (size_t k = 0; k < n; ++k)
                out[k] = 2 * a2 * above[k] + 2 * a1 * justAbove[k] + a0 * at[k];
        }
        else
        {
            float const* const next = row(r + 1);
            float const* const second = row(r + 2);
#pragma omp simd
            for (size_t k = 0; k < n; ++k)
                out[k] = a2 * (above[k] + second[k]) + a1 * (justAbove[k] + next[k]) + a0 * at[k];
        }
        // The buffers rotate: the old r - 1 becomes r - 2, and the freed one takes this row's
        // values from current, because the row in field is already overwritten.
        std::swap(above, justAbove);
        std::copy(current.begin(), current.end(), justAbove);
    }
}

template <typename Difference, typename Brightness>
void computeGradients(std::vector<EdgePair>& P, std::vector<EdgePair>& Q, int w, int h, Difference difference,
                      Brightness brightness)
{
    // Columns 0 and w - 1 and the last row are not written, since a neighbour would lie outside
    // the grid; they keep the caller's values.
    if (h >= 2 && w >= 3)
        for (int r = 0; r <= h - 2; ++r)
#pragma omp simd
            for (int c = 1; c <= w - 2; ++c)
            {
                size_t const i = size_t(r) * size_t(w) + size_t(c);
                size_t const down = i + size_t(w);
                P[i] = {difference(i, i + 1), difference(i, down)};
                Q[i] = {difference(i, down + 1), difference(i, down - 1)};
            }
    // Negative sides are raised to 0 first, as the cast to size_t would turn them into huge
    // counts.
    size_t const n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    if (w <= 3 || h <= 3)
    {
        for (size_t i = 0; i < n; ++i)
        {
            // Brightness 0 halves a strength, 0.2 scales it by 0.6 and 1 leaves it whole.
            float const b = 0.5f * brightness(i) + 0.5f;
            P[i].x *= b;
            P[i].y *= b;
            Q[i].x *= b;
            Q[i].y *= b;
        }
        return;
    }
    // Smoothed down the columns, then along each row with the brightness
    // scale taken in the same pass.
    smoothColumns(P, w, h);
    smoothColumns(Q, w, h);
    std::vector<float> line(2 * size_t(w)), scale(2 * size_t(w));
    for (int r = 0; r < h; ++r)
    {
        size_t const first = size_t(r) * size_t(w);
#pragma omp simd
        // Each scale is stored twice, because smoothRow works on single floats and both components
        // of a pair share their pixel's brightness.
        for (int c = 0; c < w; ++c)
            scale[2 * size_t(c)] = scale[2 * size_t(c) + 1] = 0.5f * brightness(first + size_t(c)) + 0.5f;
        for (std::vector<EdgePair>* field : {&P, &Q})
        {
            float* const row = reinterpret_cast<float*>(field->data() + first);
            smoothRow(row, w, scale.data(), line.data());
            std::copy(line.begin(), line.end(), row);
        }
    }
}

}  // namespace

void SmoothGradientField(std::vector<EdgePair>& field, int w, int h)
{
    if (w <= 3 || h <= 3)
        return;
    smoothColumns(field, w, h);
    std::vector<float> line(2 * size_t(w)), ones(2 * size_t(w), 1.0f);
    for (int r = 0; r < h; ++r)
    {
        float* const row = reinterpret_cast<float*>(field.data() + size_t(r) * size_t(w));
        smoothRow(row, w, ones.data(), line.data());
        std::copy(line.begin(), line.end(), row);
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
            // Absolute values are taken per channel, so opposite changes add up instead of
            // cancelling: with weights of 1, +0.2 and -0.2 give 0.4.
            return std::fabs(w0 * (q[0] - p[0])) + std::fabs(w1 * (q[1] - p[1])) + std::fabs(w2 * (q[2] - p[2]));
        },
        [pixels](size_t i) { return pixels[3 * i]; });
}
