#include "GradPyrDenoise.h"

#include "AbortTester.h"

#include <algorithm>
#include <cmath>

namespace
{

// One recursive pass: rows first .. last (step rowStep), in each row columns
// firstColumn .. lastColumn (step columnStep), the neighbour at (dr, dc) and
// the link strength from edge(r, c).
template <int Channels, typename Edge>
void pass(float* pixels, int w, int firstRow, int lastRow, int firstColumn, int lastColumn, int dr, int dc,
          float coefficient, Edge edge)
{
    int const rowStep = firstRow <= lastRow ? 1 : -1;
    int const columnStep = firstColumn <= lastColumn ? 1 : -1;
    if (firstRow < 0 || lastRow < 0 || firstColumn < 0 || lastColumn < 0)
        return;
    for (int r = firstRow;; r += rowStep)
    {
        for (int c = firstColumn;; c += columnStep)
        {
            float const a = std::exp(-coefficient * edge(r, c));
            float* target = pixels + (size_t(r) * size_t(w) + size_t(c)) * Channels;
            float const* neighbour = pixels + (size_t(r + dr) * size_t(w) + size_t(c + dc)) * Channels;
            for (int k = 0; k < Channels; ++k)
                target[k] = (neighbour[k] * a + target[k]) / (a + 1.0f);
            if (c == lastColumn)
                break;
        }
        if (r == lastRow)
            break;
    }
}

// The eight passes of one iteration; the abort test between the fourth and the fifth.
template <int Channels>
void iteration(float* pixels, std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q, int w, int h,
               float coefficient, AbortTester& abort)
{
    if (h < 2)
        return;
    auto p = [&](int r, int c) -> EdgePair const& { return P[size_t(r) * size_t(w) + size_t(c)]; };
    auto q = [&](int r, int c) -> EdgePair const& { return Q[size_t(r) * size_t(w) + size_t(c)]; };
    bool const wide = w >= 3;
    bool const tall = h >= 3;
    // Ranges are inclusive; an empty one skips its pass.
    if (wide)
        pass<Channels>(pixels, w, 0, h - 2, 1, w - 2, 0, -1, coefficient, [&](int r, int c) { return p(r, c - 1).x; });
    if (w >= 2)
        pass<Channels>(pixels, w, 0, h - 2, w - 2, 0, 0, 1, coefficient, [&](int r, int c) { return p(r, c).x; });
    if (wide && tall)
        pass<Channels>(pixels, w, 1, h - 2, 1, w - 2, -1, 0, coefficient, [&](int r, int c) { return p(r - 1, c).y; });
    if (wide)
        pass<Channels>(pixels, w, h - 2, 0, 1, w - 2, 1, 0, coefficient, [&](int r, int c) { return p(r, c).y; });
    abort.ThrowIfAbortRequested();
    if (wide && tall)
        pass<Channels>(pixels, w, 1, h - 2, 1, w - 2, -1, -1, coefficient,
                       [&](int r, int c) { return q(r - 1, c - 1).x; });
    if (w >= 2)
        pass<Channels>(pixels, w, h - 2, 0, w - 2, 0, 1, 1, coefficient, [&](int r, int c) { return q(r, c).x; });
    if (wide && tall)
        pass<Channels>(pixels, w, 1, h - 2, 1, w - 2, -1, 1, coefficient,
                       [&](int r, int c) { return q(r - 1, c + 1).y; });
    if (wide)
        pass<Channels>(pixels, w, h - 2, 0, 1, w - 2, 1, -1, coefficient, [&](int r, int c) { return q(r, c).y; });
}

float iterationCoefficient(float k, int i)
{
    return k * std::pow(float(i + 1), 0.3f);
}

}  // namespace

void GradPyrDenoise(std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q, float* pixels, int w, float s,
                    int h, int L, AbortTester& abort)
{
    float const k = std::max(0.1f, 500.0f / (5.0f * s + 1.0f));
    for (int i = 0; i < L; ++i)
    {
        abort.ThrowIfAbortRequested();
        iteration<3>(pixels, P, Q, w, h, iterationCoefficient(k, i), abort);
    }
}

void GradPyrDenoiseLuma(std::vector<float>& source, std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q,
                        std::vector<float>& result, std::vector<float>& halfway, int w, float x, int h, int L,
                        AbortTester& abort)
{
    float const k = std::max(1.0f, 1001.0f - 10.0f * x);
    result = source;
    for (int i = 0; i < L; ++i)
    {
        abort.ThrowIfAbortRequested();
        iteration<1>(result.data(), P, Q, w, h, iterationCoefficient(k, i), abort);
        if (i == 0)
            source = result;
        if (i == L / 2)
            halfway = result;
    }
}
