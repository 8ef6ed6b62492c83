#include "GradPyrLift.h"

#include "WaveletTransform2D.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace
{

// The four-tap filter's taps, as the transform takes them.
constexpr float C0 = 0.4829629f;
constexpr float C1 = 0.8365163f;
constexpr float C2 = 0.22414386f;
constexpr float C3 = -0.12940952f;

int paddedSide(int size)
{
    int padded = size <= 0 ? 2 : 1;
    while (padded < size)
        padded *= 2;
    return padded;
}

// A rows x columns grid of floats.
struct Grid
{
    int rows = 0;
    int columns = 0;
    std::vector<float> values;

    Grid(int r, int c) : rows(r), columns(c), values(size_t(r) * size_t(c)) {}
    // In the memory of storage, whose samples are not read.
    Grid(int r, int c, std::vector<float>&& storage) : rows(r), columns(c), values(std::move(storage))
    {
        values.resize(size_t(r) * size_t(c));
    }
    float* row(int r) { return values.data() + size_t(r) * size_t(columns); }
    float const* row(int r) const { return values.data() + size_t(r) * size_t(columns); }
};

// The low half of one forward step along each of `rows` rows of `columns`
// floats at values (rows without gaps) into out, periodic over n (values at
// n or past the row's end read as 0): out[i] = C0 x[2i] + C1 x[2i + 1] +
// C2 x[2i + 2] + C3 x[2i + 3].
Grid lowAlongRows(float const* values, int rows, int columns, int n, Grid out)
{
    int const half = n / 2;
    // The row, then its first two values again: the period without a wrap.
    std::vector<float> line(size_t(n) + 2, 0.0f);
    int const used = std::min(columns, n);
    for (int r = 0; r < rows; ++r)
    {
        float const* const in = values + size_t(r) * size_t(columns);
        std::copy(in, in + used, line.begin());
        line[size_t(n)] = line[0];
        line[size_t(n) + 1] = line[1];
        float const* const x = line.data();
        float* const o = out.row(r);
#pragma omp simd
        for (int i = 0; i < half; ++i)
            o[i] = C0 * x[2 * i] + C1 * x[2 * i + 1] + C2 * x[2 * i + 2] + C3 * x[2 * i + 3];
    }
    return out;
}

// The same over a grid.
Grid lowAlongRows(Grid const& in, int n)
{
    return lowAlongRows(in.values.data(), in.rows, in.columns, n, Grid(in.rows, n / 2));
}

// The same down the columns, periodic over n rows (rows from in.rows on read
// as 0); whole rows at a time.
Grid lowDownColumns(Grid const& in, int n)
{
    int const half = n / 2;
    Grid out(half, in.columns);
    std::vector<float> const zeros(size_t(in.columns), 0.0f);
    auto rowOf = [&](int r) { return r < in.rows ? in.row(r) : zeros.data(); };
    for (int i = 0; i < half; ++i)
    {
        int const j = 2 * i;
        float const* a = rowOf(j);
        float const* b = rowOf(j + 1);
        float const* c = rowOf((j + 2) & (n - 1));
        float const* d = rowOf((j + 3) & (n - 1));
        float* const o = out.row(i);
#pragma omp simd
        for (int x = 0; x < in.columns; ++x)
            o[x] = C0 * a[x] + C1 * b[x] + C2 * c[x] + C3 * d[x];
    }
    return out;
}

// One inverse step from the low half alone (the details 0), along rows:
// a row of m coefficients gives 2m values, of which the first `keep`:
// out[2i] = C2 s[i - 1] + C0 s[i], out[2i + 1] = C3 s[i - 1] + C1 s[i],
// s[-1] = s[m - 1].
Grid upAlongRows(Grid const& in, int keep)
{
    int const m = in.columns;
    Grid out(in.rows, keep);
    for (int r = 0; r < in.rows; ++r)
    {
        float const* const s = in.row(r);
        float* const o = out.row(r);
        int const pairs = keep / 2;
        if (pairs > 0)
        {
            o[0] = C2 * s[m - 1] + C0 * s[0];
            o[1] = C3 * s[m - 1] + C1 * s[0];
        }
        for (int i = 1; i < pairs; ++i)
        {
            o[2 * i] = C2 * s[i - 1] + C0 * s[i];
            o[2 * i + 1] = C3 * s[i - 1] + C1 * s[i];
        }
        if (keep % 2 == 1)
        {
            int const i = pairs;
            o[keep - 1] = C2 * s[(i + m - 1) % m] + C0 * s[i];
        }
    }
    return out;
}

// The same down the columns, the first `keep` of 2 x in.rows rows.
Grid upDownColumns(Grid const& in, int keep, Grid out)
{
    int const m = in.rows;
    for (int k = 0; k < keep; ++k)
    {
        int const i = k / 2;
        float const* const before = in.row((i + m - 1) % m);
        float const* const at = in.row(i);
        float const first = (k % 2 == 0) ? C2 : C3;
        float const second = (k % 2 == 0) ? C0 : C1;
        float* const o = out.row(k);
#pragma omp simd
        for (int x = 0; x < in.columns; ++x)
            o[x] = first * before[x] + second * at[x];
    }
    return out;
}

Grid upDownColumns(Grid const& in, int keep)
{
    return upDownColumns(in, keep, Grid(keep, in.columns));
}

// upAlongRows of in to w columns added onto the rows of plane.
void addUpAlongRows(Grid const& in, int w, float* plane)
{
    int const m = in.columns;
    for (int r = 0; r < in.rows; ++r)
    {
        float const* const s = in.row(r);
        float* const p = plane + size_t(r) * size_t(w);
        for (int i = 0; 2 * i < w; ++i)
        {
            int const before = (i + m - 1) % m;
            float const even = C2 * s[before] + C0 * s[i];
            p[2 * i] += even;
            if (2 * i + 1 < w)
            {
                float const odd = C3 * s[before] + C1 * s[i];
                p[2 * i + 1] += odd;
            }
        }
    }
}

}  // namespace

void GradPyrLift::applyWhole(std::vector<float>& plane, int w, int h)
{
    WaveletTransform2D wavelet;
    wavelet.setup(plane.data(), plane.data(), w, h, 2, 0, 4);
    if (wavelet.state != 1)
        throw std::bad_alloc();
    wavelet.forward(1);
    int const end = wavelet.squareBounds[1];
    float* const square = wavelet.coefficients();
    for (int r = 0; r < end; ++r)
        for (int c = 0; c < end; ++c)
        {
            float& v = square[size_t(r) * size_t(wavelet.N) + size_t(c)];
            v = (v - 0.12f) * 1.05f + 0.12f;
        }
    wavelet.inverse();
}

void GradPyrLift::apply(std::vector<float>& plane, int w, int h, std::vector<float>* scratch)
{
    int const n = std::max(paddedSide(w), paddedSide(h));
    if (n < 16 || w <= 0 || h <= 0)
    {
        applyWhole(plane, w, h);
        return;
    }
    std::vector<float> own;
    std::vector<float>& spare = scratch ? *scratch : own;
    // Forward, low halves only: n x n, then n/2 x n/2, to the n/4 corner.
    Grid rows = lowAlongRows(plane.data(), h, w, n, Grid(h, n / 2, std::move(spare)));
    Grid corner = lowDownColumns(rows, n);
    corner = lowDownColumns(lowAlongRows(corner, n / 2), n / 2);
    for (float& v : corner.values)
        v = (v - 0.12f) * 1.05f + 0.12f - v;
    // Back up with the details 0, keeping only the rows and columns the
    // plane has, the last step added onto the plane.
    Grid const change = upAlongRows(upDownColumns(corner, n / 2), n / 2);
    int const keep = std::min(h, n);
    rows = upDownColumns(change, keep, Grid(keep, change.columns, std::move(rows.values)));
    addUpAlongRows(rows, std::min(w, n), plane.data());
    spare = std::move(rows.values);
}
