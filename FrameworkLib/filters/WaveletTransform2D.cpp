/*
 * Runs a separable periodic wavelet transform on a zero-padded square and measures noise and
 * structure in its coefficients. setup comes first: it sizes the square and the band bounds that
 * the other methods share. forward loads the input plane and transforms it; inverse transforms the
 * square back and stores it, so coefficients can be changed between the two. waveletTransform2D
 * drives both directions and takes the one-dimensional step as a parameter. coefficientStatistics
 * only reads the square, through the level bounds.
 */
#include "WaveletTransform2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr float C0 = 0.4829629f;
constexpr float C1 = 0.8365163f;
constexpr float C2 = 0.22414386f;
constexpr float C3 = -0.12940952f;

// Smallest power of two that holds size, with its exponent: 5 gives 8 and 3, 1 gives 1 and 0. A
// size of zero or less gives 2 and 1.
void paddedOf(int size, int& padded, int& exponent)
{
    if (size <= 0)
    {
        padded = 2;
        exponent = 1;
        return;
    }
    padded = 1;
    exponent = 0;
    while (padded < size)
    {
        padded *= 2;
        ++exponent;
    }
}

// Mean and count of values, for sqrt(E[x^2] - E[x]^2).
struct Spread
{
    double sum = 0.0;
    double squares = 0.0;
    long long count = 0;

    void add(double v)
    {
        sum += v;
        squares += v * v;
        ++count;
    }
    float deviation() const
    {
        if (count == 0)
            return 0.0f;
        double const mean = sum / double(count);
        double const variance = squares / double(count) - mean * mean;
        // Rounding can push the variance of equal values slightly below zero, where the root would
        // be NaN. Values 1 and 3 give 10 / 2 - 4 = 1.
        return variance > 0.0 ? float(std::sqrt(variance)) : 0.0f;
    }
};

}  // namespace

void daub4Step(float* a, int n, int direction)
{
    if (n < 4)
        return;
    std::vector<float> w(size_t(n) + 1, 0.0f);
    int const h = n / 2;
    if (direction >= 0)
    {
        int i = 1;
        for (int j = 1; j <= n - 3; j += 2, ++i)
        {
            w[i] = C0 * a[j] + C1 * a[j + 1] + C2 * a[j + 2] + C3 * a[j + 3];
            w[i + h] = C3 * a[j] - C2 * a[j + 1] + C1 * a[j + 2] - C0 * a[j + 3];
        }
        // The loop leaves i at h. The last window wraps round to a[1] and a[2], which makes the
        // transform periodic.
        w[i] = C0 * a[n - 1] + C1 * a[n] + C2 * a[1] + C3 * a[2];
        w[i + h] = C3 * a[n - 1] - C2 * a[n] + C1 * a[1] - C0 * a[2];
    }
    else
    {
        // The inverse applies the transpose of the orthonormal step. The wrapped window also
        // touched the first two values, so they combine the last pair, a[h] and a[n], with the
        // first pair.
        w[1] = C2 * a[h] + C1 * a[n] + C0 * a[1] + C3 * a[h + 1];
        w[2] = C3 * a[h] - C0 * a[n] + C1 * a[1] - C2 * a[h + 1];
        for (int i = 1; i <= h - 1; ++i)
        {
            int const j = 2 * i + 1;
            w[j] = C2 * a[i] + C1 * a[i + h] + C0 * a[i + 1] + C3 * a[i + h + 1];
            w[j + 1] = C3 * a[i] - C0 * a[i + h] + C1 * a[i + 1] - C2 * a[i + h + 1];
        }
    }
    for (int i = 1; i <= n; ++i)
        a[i] = w[i];
}

void filterStep(WaveletFilterSet const& f, float* a, int n, int direction)
{
    if (n < 4)
        return;
    std::vector<float> w(size_t(n) + 1, 0.0f);
    int const h = n / 2;
    int const mask = n - 1;
    // A multiple of n, so it does not alter the masked index but keeps the sum non-negative under
    // the negative offsets. The mask acts as a modulo only because n is a power of two.
    int const base = f.count * n;
    int const si = base + f.smoothOffset;
    int const di = base + f.detailOffset;
    if (direction >= 0)
    {
        for (int i = 1, ii = 1; i <= n; i += 2, ++ii)
            for (int k = 1; k <= f.count; ++k)
            {
                w[ii] += f.smooth[k] * a[(mask & (i + si + k)) + 1];
                w[ii + h] += f.detail[k] * a[(mask & (i + di + k)) + 1];
            }
    }
    else
    {
        for (int i = 1, ii = 1; i <= n; i += 2, ++ii)
        {
            float const x = a[ii];
            float const y = a[ii + h];
            for (int k = 1; k <= f.count; ++k)
            {
                // Spreads each smooth and detail value over the positions the forward step read it
                // from, the transpose of that loop.
                w[(mask & (i + si + k)) + 1] += f.smooth[k] * x;
                w[(mask & (i + di + k)) + 1] += f.detail[k] * y;
            }
        }
    }
    for (int i = 1; i <= n; ++i)
        a[i] = w[i];
}

void waveletTransform2D(float* square, int columns, int rows, int direction, WaveletStep const& step, int levels)
{
    if (!square || columns <= 0 || rows <= 0 || levels <= 0)
        return;
    // Columns are transformed in blocks gathered side by side, each a
    // one-based vector, so that the square is read and written row by row.
    constexpr int kBlock = 16;
    // One extra element per column, since the steps address their vector from index 1.
    size_t const stride = size_t(rows) + 1;
    std::vector<float> block(size_t(kBlock) * stride, 0.0f);
    // One level on the top-left nx x ny corner, rows first, then columns. Row and column steps of
    // a separable transform commute, so the inverse can keep this order.
    auto pass = [&](int nx, int ny, int dir) {
        for (int r = 0; r < ny; ++r)
        {
            float* const row = square + size_t(r) * size_t(columns);
            // A row of zeros (the padding) stays zeros.
            if (std::all_of(row, row + nx, [](float v) { return v == 0.0f; }))
                continue;
            step(row - 1, nx, dir);
        }
        for (int c0 = 0; c0 < nx; c0 += kBlock)
        {
            int const nb = std::min(kBlock, nx - c0);
            for (int r = 0; r < ny; ++r)
            {
                float const* const from = square + size_t(r) * size_t(columns) + size_t(c0);
                for (int b = 0; b < nb; ++b)
                    block[size_t(b) * stride + size_t(r) + 1] = from[b];
            }
            for (int b = 0; b < nb; ++b)
                step(block.data() + size_t(b) * stride, ny, dir);
            for (int r = 0; r < ny; ++r)
            {
                float* const to = square + size_t(r) * size_t(columns) + size_t(c0);
                for (int b = 0; b < nb; ++b)
                    to[b] = block[size_t(b) * stride + size_t(r) + 1];
            }
        }
    };
    if (direction >= 0)
    {
        int nx = columns;
        int ny = rows;
        for (int l = 0; l < levels; ++l)
        {
            pass(nx, ny, direction);
            nx /= 2;
            ny /= 2;
        }
    }
    else
    {
        // Starts at the approximation's side and doubles before each pass, undoing the coarsest
        // level first: 16 columns and 2 levels give passes of 8, then 16.
        int nx = columns >> levels;
        int ny = rows >> levels;
        for (int l = 0; l < levels; ++l)
        {
            nx *= 2;
            ny *= 2;
            pass(nx, ny, direction);
        }
    }
}

float selectMedian(std::vector<float>& v)
{
    if (v.empty())
        return 0.0f;
    // For an even count this is the lower middle value: 4 values give rank 1.
    auto const rank = v.begin() + std::ptrdiff_t((v.size() - 1) / 2);
    std::nth_element(v.begin(), rank, v.end());
    return *rank;
}

// ---- WaveletTransform2D

void WaveletTransform2D::setup(float const* in, float* out, int w, int h, int requestedLevels, int kind, int length)
{
    input = in;
    output = out;
    width = w;
    height = h;
    paddedOf(w, paddedWidth, widthLog2);
    paddedOf(h, paddedHeight, heightLog2);
    // The larger padded side decides: 100 x 30 pads to 128 and 32, so N is 128.
    N = std::max(paddedWidth, paddedHeight);
    maxLevels = std::max(widthLog2, heightLog2);
    square_ = nullptr;
    state = 0;
    try
    {
        storage_.assign(size_t(N) * size_t(N) + 1, 0.0f);
    }
    catch (std::bad_alloc const&)
    {
        std::vector<float>().swap(storage_);
        return;
    }
    // Element 0 of the storage lies before the square because the row steps get a pointer one
    // element ahead of their first value.
    square_ = storage_.data() + 1;
    squareBounds.assign(size_t(maxLevels) + 2, 0);
    widthBounds.assign(size_t(maxLevels) + 2, 0);
    heightBounds.assign(size_t(maxLevels) + 2, 0);
    levels = (requestedLevels >= 1 && requestedLevels <= maxLevels) ? requestedLevels : 1;
    // Each bound doubles the one before: N = 16 with 2 levels gives 0, 4, 8, 16.
    squareBounds[1] = N >> levels;
    for (int k = 1; k <= levels; ++k)
        squareBounds[size_t(k) + 1] = 2 * squareBounds[size_t(k)];
    for (int k = 0; k <= levels; ++k)
    {
        // The same bounds scaled to the unpadded plane, rounded down: width 10 with 2 levels gives
        // 0, 2, 5, 10.
        widthBounds[size_t(k) + 1] = int((long long)width * (1LL << k) >> levels);
        heightBounds[size_t(k) + 1] = int((long long)height * (1LL << k) >> levels);
    }
    filterKind = kind;
    filterLength = (length == 4 || length == 12 || length == 20) ? length : 12;
    filterSet = WaveletFilterSet(filterLength);
    state = 1;
}

void WaveletTransform2D::load()
{
    if (!square_)
        return;
    // Clears what an earlier transform left, so that the padding is zero again; without an input
    // the whole square stays zero.
    std::fill(square_, square_ + size_t(N) * size_t(N), 0.0f);
    if (!input || width < 1 || height < 1)
        return;
    for (int r = 0; r < height; ++r)
        std::memcpy(square_ + size_t(r) * size_t(N), input + size_t(r) * size_t(width), sizeof(float) * size_t(width));
}

void WaveletTransform2D::store()
{
    if (!square_ || !output)
        return;
    for (int r = 0; r < height; ++r)
        std::memcpy(output + size_t(r) * size_t(width), square_ + size_t(r) * size_t(N), sizeof(float) * size_t(width));
}

void WaveletTransform2D::transform(int direction)
{
    if (!square_)
        return;
    if (filterKind == 0)
        waveletTransform2D(square_, N, N, direction, daub4Step, levels);
    else if (filterKind == 1)
    {
        WaveletFilterSet const& f = filterSet;
        waveletTransform2D(
            square_, N, N, direction, [&f](float* a, int n, int d) { filterStep(f, a, n, d); }, levels);
    }
}

// Loading overwrites the square, so coefficients set through copyCoefficientsFrom are lost here;
// inverse is the call that uses them.
void WaveletTransform2D::forward(int direction)
{
    load();
    transform(direction);
    if (square_)
        state = direction >= 0 ? 1 : -1;
}

void WaveletTransform2D::inverse()
{
    transform(-1);
    if (square_)
        state = -1;
    store();
}

int WaveletTransform2D::paddedSize(int& w, int& h) const
{
    w = paddedWidth;
    h = paddedHeight;
    return N;
}

// The sizes stay those of setup, so the new planes must hold width x height floats.
void WaveletTransform2D::setBuffers(float const* in, float* out)
{
    input = in;
    output = out;
}

// Copies the whole square, padding included: destination needs N x N floats, not width x height.
void WaveletTransform2D::copyCoefficientsTo(float* destination) const
{
    if (square_ && destination)
        std::memcpy(destination, square_, sizeof(float) * size_t(N) * size_t(N));
}

void WaveletTransform2D::copyCoefficientsFrom(float const* source)
{
    if (square_ && source)
        std::memcpy(square_, source, sizeof(float) * size_t(N) * size_t(N));
}

// ---- Coefficient statistics

double WaveletTransform2D::neighbourContrastSum(int r0, int r1, int c0, int c1) const
{
    double sum = 0.0;
    // Only cells with all eight neighbours inside the range count, so a range narrower than 3 has
    // none. A lone 8 amid zeros in a 3 x 3 range gives 8.
    if (!square_ || r1 - r0 < 3 || c1 - c0 < 3)
        return sum;
    for (int r = r0 + 1; r < r1 - 1; ++r)
        for (int c = c0 + 1; c < c1 - 1; ++c)
        {
            float around = 0.0f;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (dr != 0 || dc != 0)
                        around += std::fabs(at(r + dr, c + dc));
            sum += std::fabs(std::fabs(at(r, c)) - around / 8.0f);
        }
    return sum;
}

int WaveletTransform2D::productSide() const
{
    if (levels < 2 || squareBounds.size() < 4)
        return 0;
    return squareBounds[3] - squareBounds[2];
}

bool WaveletTransform2D::interScaleProducts(std::vector<float>& products, int kind) const
{
    if (kind < 1 || kind > 3 || !square_)
        return false;
    int const n = productSide();
    if (n <= 0)
        return true;
    // Grows but never shrinks. deviationBelow reads the whole vector, so a vector meant for it
    // should not be longer than n x n beforehand.
    if (products.size() < size_t(n) * size_t(n))
        products.resize(size_t(n) * size_t(n));
    std::vector<int> const& b = squareBounds;
    int const fineRow = kind == 1 ? 0 : b[2];
    int const fineColumn = kind == 2 ? 0 : b[2];
    int const coarseRow = kind == 1 ? 0 : b[1];
    int const coarseColumn = kind == 2 ? 0 : b[1];
    int const coarseEndRow = kind == 1 ? b[1] : b[2];
    int const coarseEndColumn = kind == 2 ? b[1] : b[2];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            float const f = at(fineRow + i, fineColumn + j);
            // The coarse band has half the side, so even positions take its value directly and odd
            // ones average it with the next: i = 5 uses rows 2 and 3. At the band's last row or
            // column there is no next value and the own one stands, which keeps reads out of the
            // neighbouring band.
            int const r = coarseRow + i / 2;
            int const c = coarseColumn + j / 2;
            bool const down = (i % 2 == 1) && r + 1 < coarseEndRow;
            bool const right = (j % 2 == 1) && c + 1 < coarseEndColumn;
            float u;
            if (down && right)
                u = (at(r, c) + at(r, c + 1) + at(r + 1, c) + at(r + 1, c + 1)) / 4.0f;
            else if (down)
                u = (at(r, c) + at(r + 1, c)) / 2.0f;
            else if (right)
                u = (at(r, c) + at(r, c + 1)) / 2.0f;
            else
                u = at(r, c);
            products[size_t(i) * size_t(n) + size_t(j)] = std::fabs(u * f);
        }
    return true;
}

float WaveletTransform2D::meanBandMaximum(std::vector<float> const& products, int flags) const
{
    int const n = productSide();
    if (n <= 0 || products.size() < size_t(n) * size_t(n))
        return 0.0f;
    double sum = 0.0;
    int taken = 0;
    // Bit 1 adds the maximum of each row, bit 2 that of each column. Rows (1, 4) and (2, 3) have
    // row maxima 4, 3 and column maxima 2, 4, so flags 3 give 13 / 4 = 3.25.
    if (flags & 1)
        for (int i = 0; i < n; ++i)
        {
            float m = products[size_t(i) * size_t(n)];
            for (int j = 1; j < n; ++j)
                m = std::max(m, products[size_t(i) * size_t(n) + size_t(j)]);
            sum += m;
            ++taken;
        }
    if (flags & 2)
        for (int j = 0; j < n; ++j)
        {
            float m = products[size_t(j)];
            for (int i = 1; i < n; ++i)
                m = std::max(m, products[size_t(i) * size_t(n) + size_t(j)]);
            sum += m;
            ++taken;
        }
    return taken > 0 ? float(sum / taken) : 0.0f;
}

float WaveletTransform2D::deviationBelow(std::vector<float> const& products, float threshold)
{
    Spread s;
    // Strictly below, so all-zero products, whose threshold is 0, take nothing and give 0.
    for (float p : products)
        if (p < threshold)
            s.add(p);
    return s.deviation();
}

int WaveletTransform2D::coefficientStatistics(std::vector<float>& values, int& count) const
{
    int const L = levels;
    // Layout: 0 approximation, 1..L detail spread, L+1..2L diagonal noise, 2L+1..3L contrast, then
    // three orientations; 2 levels give 10 values. A longer vector keeps its old tail, so callers
    // go by count.
    count = 3 * L + 4;
    if (values.size() < size_t(count))
        values.resize(size_t(count));
    std::fill(values.begin(), values.begin() + count, 0.0f);
    if (!square_ || L < 1)
        return count;
    std::vector<int> const& b = squareBounds;

    Spread approximation;
    for (int r = 0; r < b[1]; ++r)
        for (int c = 0; c < b[1]; ++c)
            approximation.add(at(r, c));
    values[0] = approximation.deviation();

    std::vector<float> magnitudes;
    for (int k = 1; k <= L; ++k)
    {
        int const lo = b[size_t(k)];
        int const hi = b[size_t(k) + 1];
        int const d = hi - lo;

        magnitudes.clear();
        double absolute = 0.0;
        for (int r = lo; r < hi; ++r)
            for (int c = lo; c < hi; ++c)
            {
                float const v = std::fabs(at(r, c));
                magnitudes.push_back(v);
                absolute += v;
            }
        // For zero-mean normal noise the median magnitude is about 0.6745 standard deviations, so
        // this estimates the deviation with little pull from a few strong coefficients.
        // selectMedian reorders magnitudes, which are refilled for each level.
        values[size_t(L + k)] = selectMedian(magnitudes) / 0.6745f;

        double contrast = neighbourContrastSum(lo, hi, lo, hi);
        long long total = (long long)d * d;
        long long interior = (long long)(d - 2) * (d - 2);
        Spread detail;
        // Walks the level's horizontal and vertical bands in strips cut at the coarser bounds,
        // which together cover [0, lo). Contrast is summed per strip, so no neighbourhood crosses
        // a cut. The diagonal band enters contrast and absolute but not detail.
        for (int m = 0; m < k; ++m)
        {
            int const mlo = b[size_t(m)];
            int const mhi = b[size_t(m) + 1];
            int const dm = mhi - mlo;
            for (int r = lo; r < hi; ++r)
                for (int c = mlo; c < mhi; ++c)
                {
                    detail.add(at(r, c));
                    absolute += std::fabs(at(r, c));
                }
            for (int r = mlo; r < mhi; ++r)
                for (int c = lo; c < hi; ++c)
                {
                    detail.add(at(r, c));
                    absolute += std::fabs(at(r, c));
                }
            contrast += neighbourContrastSum(lo, hi, mlo, mhi) + neighbourContrastSum(mlo, mhi, lo, hi);
            // With bounds 0, 4, 8, 16 and k = 2 the total is 64 + 64 + 64 = 192, which is 16 x 16
            // - 8 x 8.
            total += 2LL * d * dm;
            interior += 2LL * (d - 2) * (dm - 2);
        }
        values[size_t(k)] = detail.deviation();
        if (total <= 0)
            total = 1;
        if (interior <= 0)
            interior = 1;
        // Mean contrast over mean magnitude; the added constant makes an all-zero level give 0
        // instead of 0 / 0.
        values[size_t(2 * L + k)] =
            float((contrast / double(interior)) / (absolute / double(total) + 0.0001));
    }

    std::vector<float> products;
    for (int kind = 1; kind <= 3; ++kind)
    {
        if (productSide() <= 0 || !interScaleProducts(products, kind))
            continue;
        // kind doubles as the flags: 1 takes row maxima, 2 column maxima, 3 both. Products at or
        // above the threshold are left out of the spread. Below 2 levels these three values keep
        // the 0 of the fill.
        float const threshold = 0.8f * meanBandMaximum(products, kind);
        values[size_t(3 * L + kind)] = 1.6f * deviationBelow(products, threshold);
    }
    return count;
}
