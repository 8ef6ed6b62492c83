#include "GradPyrDenoise.h"

#include "AbortTester.h"
#include "GradPyrRows.h"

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
void linkCoefficients(std::vector<float>& A, std::vector<EdgePair> const& field, bool useY, int w, int h,
                      float coefficient)
{
    GradPyrRows::linkCoefficients(A.data(), field.data(), useY, size_t(h - 1) * size_t(w), coefficient);
}

// A pass whose neighbours lie on the row before or after (dr = -1 or 1):
// each row depends only on that finished row, so a row is taken whole; the
// link of (r, c) is A at (r + ar, c + ac).
template <int Channels>
void crossRowPass(float* pixels, float const* A, int w, int firstRow, int lastRow, int firstColumn, int lastColumn,
                  int dr, int dc, int ar, int ac)
{
    static_assert(Channels == 1 || Channels == 3, "rows of one or three channels");
    if (firstRow < 0 || lastRow < 0 || firstColumn < 0 || lastColumn < 0)
        return;
    int const rowStep = firstRow <= lastRow ? 1 : -1;
    int const left = std::min(firstColumn, lastColumn);
    int const count = std::abs(lastColumn - firstColumn) + 1;
    for (int r = firstRow;; r += rowStep)
    {
        float* const target = pixels + (size_t(r) * size_t(w) + size_t(left)) * Channels;
        float const* const neighbour = pixels + (size_t(r + dr) * size_t(w) + size_t(left + dc)) * Channels;
        float const* const links = A + size_t(r + ar) * size_t(w) + size_t(left + ac);
        if (Channels == 1)
            GradPyrRows::blend(target, neighbour, links, count);
        else
            GradPyrRows::blendThree(target, neighbour, links, count);
        if (r == lastRow)
            break;
    }
}

// A one-channel pass along the rows (neighbour at (r, c + dc), link at
// (r, c + ac)): every step waits for the one before it, so eight rows go in
// one vector where the processor has them (two such side by side while
// sixteen rows are left), else four side by side, to keep the divider busy.
void alongRowPass(float* pixels, float const* A, int w, int firstRow, int lastRow, int firstColumn, int lastColumn,
                  int dc, int ac)
{
    if (firstRow < 0 || lastRow < 0 || firstColumn < 0 || lastColumn < 0)
        return;
    int const top = std::min(firstRow, lastRow);
    int const bottom = std::max(firstRow, lastRow);
    int const columnStep = firstColumn <= lastColumn ? 1 : -1;
    constexpr int together = 4;
    int r = top;
    if (GradPyrRows::supportsEightRows())
    {
        for (; r + 15 <= bottom; r += 16)
            GradPyrRows::alongSixteenRowsWide(pixels + size_t(r) * size_t(w), A + size_t(r) * size_t(w), size_t(w),
                                              firstColumn, lastColumn, dc, ac);
        for (; r + 7 <= bottom; r += 8)
            GradPyrRows::alongEightRowsWide(pixels + size_t(r) * size_t(w), A + size_t(r) * size_t(w), size_t(w),
                                            firstColumn, lastColumn, dc, ac);
    }
    for (; r + together - 1 <= bottom; r += together)
    {
        float* rows[together];
        float const* links[together];
        for (int j = 0; j < together; ++j)
        {
            rows[j] = pixels + size_t(r + j) * size_t(w);
            links[j] = A + size_t(r + j) * size_t(w);
        }
        for (int c = firstColumn;; c += columnStep)
        {
            for (int j = 0; j < together; ++j)
            {
                float const a = links[j][c + ac];
                rows[j][c] = (rows[j][c + dc] * a + rows[j][c]) / (a + 1.0f);
            }
            if (c == lastColumn)
                break;
        }
    }
    for (; r <= bottom; ++r)
    {
        float* const row = pixels + size_t(r) * size_t(w);
        float const* const link = A + size_t(r) * size_t(w);
        for (int c = firstColumn;; c += columnStep)
        {
            float const a = link[c + ac];
            row[c] = (row[c + dc] * a + row[c]) / (a + 1.0f);
            if (c == lastColumn)
                break;
        }
    }
}

// A three-channel pass along rows 0 .. lastRow (neighbour at (r, c + dc),
// link at (r, c + ac)), eight rows at a time where the processor has the
// wide form, the rows left over step by step.
template <typename Alpha>
void alongRowPassThree(float* pixels, float const* A, int w, int lastRow, int firstColumn, int lastColumn, int dc,
                       int ac, Alpha alpha)
{
    if (lastRow < 0 || firstColumn < 0 || lastColumn < 0)
        return;
    int r = 0;
    for (; r + 7 <= lastRow; r += 8)
        GradPyrRows::alongEightRowsThreeWide(pixels + size_t(r) * size_t(w) * 3, A + size_t(r) * size_t(w), size_t(w),
                                             firstColumn, lastColumn, dc, ac);
    if (r <= lastRow)
        pass<3>(pixels, w, r, lastRow, firstColumn, lastColumn, 0, dc, [&](int row, int c) { return alpha(row, c + ac); });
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
    // Ranges are inclusive; an empty one skips its pass. One channel takes
    // the row forms, three the cross-row one (the same floats as the steps
    // one by one).
    auto along = [&](int firstColumn, int lastColumn, int dc, int ac) {
        if (Channels == 1)
            alongRowPass(pixels, A.data(), w, 0, h - 2, firstColumn, lastColumn, dc, ac);
        else if (Channels == 3 && GradPyrRows::supportsEightRows())
            alongRowPassThree(pixels, A.data(), w, h - 2, firstColumn, lastColumn, dc, ac, [&](int r, int c) {
                return a(r, c);
            });
        else
            pass<Channels>(pixels, w, 0, h - 2, firstColumn, lastColumn, 0, dc,
                           [&](int r, int c) { return a(r, c + ac); });
    };
    auto across = [&](int firstRow, int lastRow, int firstColumn, int lastColumn, int dr, int dc, int ar, int ac) {
        if (Channels == 1 || Channels == 3)
            crossRowPass<Channels == 1 ? 1 : 3>(pixels, A.data(), w, firstRow, lastRow, firstColumn, lastColumn, dr,
                                                dc, ar, ac);
        else
            pass<Channels>(pixels, w, firstRow, lastRow, firstColumn, lastColumn, dr, dc,
                           [&](int r, int c) { return a(r + ar, c + ac); });
    };
    linkCoefficients(A, P, false, w, h, coefficient);
    if (wide)
        along(1, w - 2, -1, -1);
    if (w >= 2)
        along(w - 2, 0, 1, 0);
    linkCoefficients(A, P, true, w, h, coefficient);
    if (wide && tall)
        across(1, h - 2, 1, w - 2, -1, 0, -1, 0);
    if (wide)
        across(h - 2, 0, 1, w - 2, 1, 0, 0, 0);
    abort.ThrowIfAbortRequested();
    linkCoefficients(A, Q, false, w, h, coefficient);
    if (wide && tall)
        across(1, h - 2, 1, w - 2, -1, -1, -1, -1);
    if (w >= 2)
        across(h - 2, 0, w - 2, 0, 1, 1, 0, 0);
    linkCoefficients(A, Q, true, w, h, coefficient);
    if (wide && tall)
        across(1, h - 2, 1, w - 2, -1, 1, -1, 1);
    if (wide)
        across(h - 2, 0, 1, w - 2, 1, -1, 0, 0);
}

float iterationCoefficient(float k, int i)
{
    return k * std::pow(float(i + 1), 0.3f);
}

}  // namespace

void GradPyrDenoise(std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q, float* pixels, int w, float s,
                    int h, int L, AbortTester& abort, std::vector<float>* links)
{
    float const k = std::max(0.1f, 500.0f / (5.0f * s + 1.0f));
    // As for the luma: every link a pass reads is written before it.
    std::vector<float> own;
    std::vector<float>& A = links ? *links : own;
    A.resize(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    for (int i = 0; i < L; ++i)
    {
        abort.ThrowIfAbortRequested();
        iteration<3>(pixels, P, Q, A, w, h, iterationCoefficient(k, i), abort);
    }
}

void GradPyrDenoiseLuma(std::vector<float>& source, std::vector<EdgePair> const& P, std::vector<EdgePair> const& Q,
                        std::vector<float>& result, std::vector<float>& halfway, std::vector<float>& A, int w,
                        float x, int h, int L, AbortTester& abort)
{
    float const k = std::max(1.0f, 1001.0f - 10.0f * x);
    result = source;
    // Every link a pass reads is written before it (rows 0 .. h - 2); the
    // last row is never read.
    A.resize(L > 0 ? size_t(std::max(w, 0)) * size_t(std::max(h, 0)) : 0);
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
