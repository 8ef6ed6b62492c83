#include "GradPyrDenoise.h"

#include "AbortTester.h"

#include <algorithm>
#include <cmath>

namespace
{

// One recursive pass: rows first .. last (step rowStep), in each row columns
// firstColumn .. lastColumn (step columnStep), the neighbour at (dr, dc) and
// the link coefficient alpha(r, c).
template <int Channels, typename Alpha>
void pass(float* pixels, int w, int firstRow, int lastRow, int firstColumn, int lastColumn, int dr, int dc,
          Alpha alpha)
{
    int const rowStep = firstRow <= lastRow ? 1 : -1;
    int const columnStep = firstColumn <= lastColumn ? 1 : -1;
    if (firstRow < 0 || lastRow < 0 || firstColumn < 0 || lastColumn < 0)
        return;
    for (int r = firstRow;; r += rowStep)
    {
        for (int c = firstColumn;; c += columnStep)
        {
            float const a = alpha(r, c);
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

// The coefficients exp(-coefficient g) of the links whose strengths g one
// component of a field holds, for rows 0 .. h - 2 (every link a pass reads):
// each pair of passes along a direction reads them from here, so every
// exponential is taken once per iteration and direction.
void linkCoefficients(std::vector<float>& A, std::vector<EdgePair> const& field, float EdgePair::*component, int w,
                      int h, float coefficient)
{
    size_t const n = size_t(h - 1) * size_t(w);
    for (size_t i = 0; i < n; ++i)
        A[i] = std::exp(-coefficient * (field[i].*component));
}

// The eight passes of one iteration; the abort test between the fourth and
// the fifth. A is the scratch plane of w x h coefficients.
template <int Channels>
void iteration(float* pixels, std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q, std::vector<float>& A,
               int w, int h, float coefficient, AbortTester& abort)
{
    if (h < 2)
        return;
    auto a = [&](int r, int c) { return A[size_t(r) * size_t(w) + size_t(c)]; };
    bool const wide = w >= 3;
    bool const tall = h >= 3;
    // Ranges are inclusive; an empty one skips its pass.
    linkCoefficients(A, P, &EdgePair::x, w, h, coefficient);
    if (wide)
        pass<Channels>(pixels, w, 0, h - 2, 1, w - 2, 0, -1, [&](int r, int c) { return a(r, c - 1); });
    if (w >= 2)
        pass<Channels>(pixels, w, 0, h - 2, w - 2, 0, 0, 1, a);
    linkCoefficients(A, P, &EdgePair::y, w, h, coefficient);
    if (wide && tall)
        pass<Channels>(pixels, w, 1, h - 2, 1, w - 2, -1, 0, [&](int r, int c) { return a(r - 1, c); });
    if (wide)
        pass<Channels>(pixels, w, h - 2, 0, 1, w - 2, 1, 0, a);
    abort.ThrowIfAbortRequested();
    linkCoefficients(A, Q, &EdgePair::x, w, h, coefficient);
    if (wide && tall)
        pass<Channels>(pixels, w, 1, h - 2, 1, w - 2, -1, -1, [&](int r, int c) { return a(r - 1, c - 1); });
    if (w >= 2)
        pass<Channels>(pixels, w, h - 2, 0, w - 2, 0, 1, 1, a);
    linkCoefficients(A, Q, &EdgePair::y, w, h, coefficient);
    if (wide && tall)
        pass<Channels>(pixels, w, 1, h - 2, 1, w - 2, -1, 1, [&](int r, int c) { return a(r - 1, c + 1); });
    if (wide)
        pass<Channels>(pixels, w, h - 2, 0, 1, w - 2, 1, -1, a);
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
    std::vector<float> A(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    for (int i = 0; i < L; ++i)
    {
        abort.ThrowIfAbortRequested();
        iteration<3>(pixels, P, Q, A, w, h, iterationCoefficient(k, i), abort);
    }
}

void GradPyrDenoiseLuma(std::vector<float>& source, std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q,
                        std::vector<float>& result, std::vector<float>& halfway, int w, float x, int h, int L,
                        AbortTester& abort)
{
    float const k = std::max(1.0f, 1001.0f - 10.0f * x);
    result = source;
    std::vector<float> A(L > 0 ? size_t(std::max(w, 0)) * size_t(std::max(h, 0)) : 0);
    for (int i = 0; i < L; ++i)
    {
        abort.ThrowIfAbortRequested();
        iteration<1>(result.data(), P, Q, A, w, h, iterationCoefficient(k, i), abort);
        if (i == 0)
            source = result;
        if (i == L / 2)
            halfway = result;
    }
}
