/*
 * Filters float planes either by summing taps or kernel entries directly, or by reading box means
 * from a summed-area table, where the cost per position does not grow with the radius. Rows and
 * columns share one strided line routine. When the sizes do not fit, the direct filters copy the
 * plane, while the table functions return without writing. BuildIntegralImage has to run before
 * BoxMeanFromIntegral, with the same w and h.
 */
#include "PlaneFilters.h"

#include <algorithm>

namespace {

// One line of n samples at source[first + k * step], filtered into the same
// positions of destination with the parity-keeping edges.
void FilterLine(float const* source, float* destination, int n, long step, std::vector<float> const& t, int r)
{
    for (int x = 0; x < n; ++x)
    {
        int k0 = 0;
        int k1 = 2 * r;  // inclusive
        if (x < r)
        {
            // Tap j is the first whose sample lies inside; rounding up to an even index keeps the
            // phase of tap 0. With r = 2 and x = 1, k0 is 2: samples 1 to 3 count, sample 0 does
            // not.
            int const j = r - x;
            k0 = (j % 2 == 0) ? j : j + 1;
        }
        else if (x > n - r - 1)
        {
            // g counts the taps up to the line's end; made odd, it leaves the last tap at an even
            // index. With n = 10, r = 2 and x = 8, g drops from 4 to 3 and sample 9 is left out.
            int g = n + r - x;
            if (g % 2 == 0)
                --g;
            k1 = g - 1;
        }
        float sum = 0.0f;
        for (int k = k0; k <= k1; ++k)
            sum += t[size_t(k)] * source[long(x + k - r) * step];
        destination[long(x) * step] = (k0 > k1) ? 0.0f : sum;
    }
}

int UsableRadius(std::vector<float> const& taps, int r)
{
    int const n = int(taps.size());
    if (n < 2 * r + 1)
        r = (n - 1) / 2;
    return r;
}

}  // namespace

void FilterRows(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                std::vector<float> const& taps, int r)
{
    r = UsableRadius(taps, r);
    // FilterLine trims only one end per position, so a line too short for the taps could be read
    // past its other end.
    if (r <= 0 || w < 2 * r + 1)
    {
        std::copy(source.begin(), source.begin() + long(w) * h, destination.begin());
        return;
    }
    for (int y = 0; y < h; ++y)
        FilterLine(source.data() + long(y) * w, destination.data() + long(y) * w, w, 1, taps, r);
}

void FilterColumns(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                   std::vector<float> const& taps, int r)
{
    r = UsableRadius(taps, r);
    if (r <= 0 || h < 2 * r + 1)
    {
        std::copy(source.begin(), source.begin() + long(w) * h, destination.begin());
        return;
    }
    for (int x = 0; x < w; ++x)
        FilterLine(source.data() + x, destination.data() + x, h, w, taps, r);
}

void SeparableFilter(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                     std::vector<float> const& rowTaps, int rowRadius, std::vector<float> const& columnTaps,
                     int columnRadius, bool columnsFirst)
{
    // The first pass needs a plane of its own, since filtering in place would mix filtered
    // neighbours into later sums.
    std::vector<float> temporary(size_t(w) * size_t(h), 0.0f);
    if (columnsFirst)
    {
        FilterColumns(source, temporary, w, h, columnTaps, columnRadius);
        FilterRows(temporary, destination, w, h, rowTaps, rowRadius);
    }
    else
    {
        FilterRows(source, temporary, w, h, rowTaps, rowRadius);
        FilterColumns(temporary, destination, w, h, columnTaps, columnRadius);
    }
}

void ConvolveKernel2D(std::vector<float> const& source, std::vector<float>& destination, int w, int h,
                      std::vector<float> const& kernel, int a, int b)
{
    if (a <= 0 || b <= 0 || kernel.size() < size_t(2 * a + 1) * size_t(2 * b + 1) || w < 2 * a + 1 || h < 2 * b + 1)
    {
        std::copy(source.begin(), source.begin() + long(w) * h, destination.begin());
        return;
    }
    int const kw = 2 * a + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The sum is not rescaled at the edges: with a plane of ones and a 3 x 3 kernel of
            // ones, an interior pixel gives 9 and a corner 4.
            float sum = 0.0f;
            for (int dy = -b; dy <= b; ++dy)
            {
                int const sy = y + dy;
                if (sy < 0 || sy >= h)
                    continue;
                for (int dx = -a; dx <= a; ++dx)
                {
                    int const sx = x + dx;
                    if (sx < 0 || sx >= w)
                        continue;
                    sum += kernel[size_t((dy + b) * kw + (dx + a))] * source[size_t(sy) * size_t(w) + size_t(sx)];
                }
            }
            destination[size_t(y) * size_t(w) + size_t(x)] = sum;
        }
}

void BuildIntegralImage(std::vector<float> const& source, int w, int h, std::vector<double>& table, int mode)
{
    if (w < 4 || h < 4)
        return;
    size_t const n = size_t(w) * size_t(h);
    if (table.size() < n)
        table.resize(n, 0.0);
    for (int y = 0; y < h; ++y)
    {
        double row = 0.0;
        size_t const i = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
        {
            double const v = source[i + size_t(x)];
            row += mode == 2 ? v * v : v;
            // The entry above already covers all earlier lines, so the lines must be filled from
            // the top down.
            table[i + size_t(x)] = row + (y > 0 ? table[i - size_t(w) + size_t(x)] : 0.0);
        }
    }
}

void BoxMeanFromIntegral(std::vector<double> const& table, int w, int h, std::vector<float>& destination, int r)
{
    if (r + 1 >= h - r || r + 1 >= w - r)
        return;
    double const area = double(2 * r + 1) * double(2 * r + 1);
    auto S = [&](int x, int y) { return table[size_t(y) * size_t(w) + size_t(x)]; };
    // Starts at r + 1 because the sum needs entries one column left of the square and one row
    // above it. For r = 1 in a 4 x 4 plane of ones only (2, 2) is written: (16 - 4 - 4 + 1) / 9 =
    // 1.
    for (int y = r + 1; y <= h - r - 1; ++y)
        for (int x = r + 1; x <= w - r - 1; ++x)
            destination[size_t(y) * size_t(w) + size_t(x)] =
                float((((S(x + r, y + r) - S(x - r - 1, y + r)) - S(x + r, y - r - 1)) + S(x - r - 1, y - r - 1)) / area);
}
